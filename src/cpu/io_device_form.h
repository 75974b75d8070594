#pragma once
// The console window: the one input-output device of all CPUs.

#include "shell/form.h"

namespace pentavore {

class IODeviceForm : public Form {
 public:
  IODeviceForm();
  TextBox InputTextBox{"InputTextBox"};
  RichText DisplayTextBox{"DisplayTextBox"};
  Button CloseCommand{"CloseCommand", "CLOSE"};
};

}  // namespace pentavore
