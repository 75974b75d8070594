#pragma once
// The jump prediction table window of one CPU.

#include <cstdint>

#include "shell/tool_form.h"

namespace pentavore {

class Simulator;
class SimForm;

class JPredictTableForm : public ToolForm {
 public:
  explicit JPredictTableForm(Simulator& sim);

  ListView JumpTableListView{"JumpTableListView",
                             {{"SET", "Set", 700},
                              {"JINSTADDR", "Jump Addr", 1200},
                              {"TARGETADDR", "Target", 1200},
                              {"STATUS", "Status", 900}}};

  void SetProcessorNo(SimForm& MySimForm, int16_t CPUNo);

  int16_t MyProcessorNo = -1;
  SimForm* MySimForm = nullptr;
};

}  // namespace pentavore
