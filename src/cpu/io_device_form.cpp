#include "cpu/io_device_form.h"

namespace pentavore {

IODeviceForm::IODeviceForm(Simulator& sim) : ToolForm(sim, "IODeviceForm") {
  SetCaption("Console");
  ScaleWidth = 6000;
  ScaleHeight = 4800;
  Add(DisplayTextBox).Move(120, 120, 5760, 3600);
  Add(InputTextBox).Move(120, 3840, 4200, 315);
  InputTextBox.Caption = "Input";
  AddWindowControls(false);
}

}  // namespace pentavore
