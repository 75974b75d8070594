#pragma once
// The help tool window: help topics for the compiler, the CPU and the OS.

#include "shell/tool_form.h"

namespace pentavore {

class ProgramToolForm : public ToolForm {
 public:
  explicit ProgramToolForm(Simulator& sim);
  TabStrip HelperTabStrip{"HelperTabStrip", {{"COMPILER", "COMPILER", ""}, {"CPU", "CPU", ""}, {"OS", "OS", ""}}};
  // Selects that tab (1 COMPILER, 2 CPU, 3 OS).
  void ClickHelperTab(int TabNo);
};

}  // namespace pentavore
