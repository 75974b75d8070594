#include "pipeline/inst_pipeline_form.h"

#include <cstdlib>

#include "shell/simulator.h"
#include "shell/window_services.h"

namespace pentavore {

InstPipelineForm::InstPipelineForm(Simulator& sim) : Form("InstPipelineForm"), Sim(sim) {
  ScaleWidth = 7200;
  ScaleHeight = 3600;
  Add(ControlFrame).Move(120, 120, 3600, 3240);
  for (CheckBox* box : {&StayOnTopCheck, &NoBubblesCheck, &NoInstPipelineCheck, &NoHistoryCheck, &EnableSoundCheck,
                        &OpndFwdCheck, &JumpPredCheck})
    Add(*box, &ControlFrame);
  Add(PipelineStagesCombo, &ControlFrame);
  PipelineStagesCombo.Caption = "Stages";
  SupportModule::ArrangeInGrid(ControlFrame, 1, 315);
  Add(CloseCommand).Move(5880, 3000, 1200, 435);
  NoInstPipelineCheck.SetValue(1);
  NoHistoryCheck.SetValue(1);
  StayOnTopCheck.Click = [this] { Sim.SetStayOnTop(StayOnTopCheck.Value(), *this); };
  NoInstPipelineCheck.Click = [this] { UpdatePipelineOptions(); };
  PipelineStagesCombo.Click = [this] { UpdatePipelineOptions(); };
  CloseCommand.Click = [this] { Hide(); };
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
