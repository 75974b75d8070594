#pragma once
// The help tool window: help topics for the compiler, the CPU and the OS.

#include "shell/form.h"

namespace pentavore {

class ProgramToolForm : public Form {
 public:
  ProgramToolForm();
  TabStrip HelperTabStrip{"HelperTabStrip", {{"COMPILER", "COMPILER", ""}, {"CPU", "CPU", ""}, {"OS", "OS", ""}}};
  Button CloseCommand{"CloseCommand", "CLOSE"};
  // Selects that tab (1 COMPILER, 2 CPU, 3 OS).
  void ClickHelperTab(int TabNo);
};

}  // namespace pentavore
