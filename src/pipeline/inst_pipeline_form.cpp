#include "pipeline/inst_pipeline_form.h"

#include <cstdlib>

#include "shell/simulator.h"

namespace pentavore {

InstPipelineForm::InstPipelineForm(Simulator& sim) : ToolForm(sim, "InstPipelineForm") {
  ScaleWidth = 7200;
  ScaleHeight = 3600;
  Add(ControlFrame).Move(120, 120, 3600, 3240);
  PipelineStagesCombo.Caption = "Stages";
  AddArranged(ControlFrame,
              {&StayOnTopCheck, &NoBubblesCheck, &NoInstPipelineCheck, &NoHistoryCheck, &EnableSoundCheck,
               &OpndFwdCheck, &JumpPredCheck, &PipelineStagesCombo},
              1, 315);
  AddWindowControls(false);
  NoInstPipelineCheck.SetValue(1);
  NoHistoryCheck.SetValue(1);
  NoInstPipelineCheck.Click = [this] { UpdatePipelineOptions(); };
  PipelineStagesCombo.Click = [this] { UpdatePipelineOptions(); };
}

void InstPipelineForm::SetProcessorNo(SimForm& simForm, int16_t CPUNo, int16_t PipelineNo) {
  MySimForm = &simForm;
  MyProcessorNo = CPUNo;
  MyPipelineNo = PipelineNo;
}

void InstPipelineForm::FlushPipeline() {
  LastInstDecoded = false;
  JumpDecisionPending = false;
}

void InstPipelineForm::UpdatePipelineOptions() {
  const std::string stages = PipelineStagesCombo.Text();
  if (!stages.empty()) CurrentPipelineStages = static_cast<int16_t>(std::atoi(stages.c_str()));
}

}  // namespace pentavore
