#pragma once
// The console window: the one input-output device of all CPUs.

#include "shell/tool_form.h"

namespace pentavore {

class IODeviceForm : public ToolForm {
 public:
  explicit IODeviceForm(Simulator& sim);
  TextBox InputTextBox{"InputTextBox"};
  RichText DisplayTextBox{"DisplayTextBox"};
};

}  // namespace pentavore
