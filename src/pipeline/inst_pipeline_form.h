#pragma once
// The window of one instruction pipeline of a CPU (slot 0 or 1): its options and stages.

#include <cstdint>

#include "shell/tool_form.h"

namespace pentavore {

class Simulator;
class SimForm;

class InstPipelineForm : public ToolForm {
 public:
  explicit InstPipelineForm(Simulator& sim);

  Frame ControlFrame{"ControlFrame", "Control"};
  CheckBox NoBubblesCheck{"NoBubblesCheck", "Do not insert bubbles"};
  CheckBox NoInstPipelineCheck{"NoInstPipelineCheck", "No instruction pipeline "};
  CheckBox NoHistoryCheck{"NoHistoryCheck", "No history recording"};
  CheckBox EnableSoundCheck{"EnableSoundCheck", "Enable hazard sounds"};
  CheckBox OpndFwdCheck{"OpndFwdCheck", "Enable operand forwarding"};
  CheckBox JumpPredCheck{"JumpPredCheck", "Enable jump prediction"};
  ComboBox PipelineStagesCombo{"PipelineStagesCombo", {"5", "4", "7"}};

  void SetProcessorNo(SimForm& MySimForm, int16_t CPUNo, int16_t PipelineNo);
  // Empties the pipeline's stage registers.
  void FlushPipeline();
  // Brings the option state in line with the check boxes.
  void UpdatePipelineOptions();

  int16_t CurrentPipelineStages = 5;
  bool LastInstDecoded = false;
  bool JumpDecisionPending = false;
  int16_t MyProcessorNo = -1;
  int16_t MyPipelineNo = 0;
  SimForm* MySimForm = nullptr;
};

}  // namespace pentavore
