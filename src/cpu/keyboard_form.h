#pragma once
// The on-screen keyboard: types console input with the mouse. Every key goes to the
// console exactly like a key pressed in its input box, which shows the last key sent.

#include <array>
#include <string>

#include "shell/form.h"

namespace pentavore {

class IODeviceForm;

class KeyboardForm : public Form {
 public:
  explicit KeyboardForm(IODeviceForm& console);

  static constexpr int kKeyCount = 40;
  std::array<Button, kKeyCount> KeyCommand;
  Button EnterCommand{"EnterCommand", "Enter"};
  Button SpaceCommand{"SpaceCommand", "Space"};
  CheckBox LowerCaseCheck{"LowerCaseCheck", "Lower    Case"};
  // The text of the last letter or sign key sent.
  std::string LastKeyText;

  void KeyCommandClick(int Index);
  void EnterCommandClick();
  void SpaceCommandClick();
  void LowerCaseCheckClick();

 private:
  void PlaceKeys();
  IODeviceForm& Console;
};

}  // namespace pentavore
