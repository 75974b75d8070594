#pragma once
// The console: the one input-output device of all CPUs. Programs write to its output
// screen and read the keys typed into its input box or on the on-screen keyboard, which
// wait in a 32-byte ring.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cpu/console_connections.h"
#include "cpu/console_input_buffer.h"
#include "shell/form.h"
#include "shell/window_services.h"

namespace pentavore {

class KeyboardForm;
class Simulator;

class IODeviceForm : public Form {
 public:
  explicit IODeviceForm(Simulator& sim);
  ~IODeviceForm() override;

  // ---- Operations of the device ----
  // Writes one item: a character (StreamOutput false; 10 starts a new line), a number
  // (LiteralVal true) or the typed value at offset SrcVal of page PageNo of the process's
  // data memory. DeviceFlag is not used by the console.
  void OutputToDisplay(int16_t CPUNo, int16_t ProcessId, int16_t PageNo, int16_t DeviceFlag, int16_t SrcVal,
                       bool StreamOutput, std::optional<bool> LiteralVal = std::nullopt);
  // Empties the key ring and forgets a waiting input; the output stays.
  void Initialise();
  // Takes the next key byte; with InputEcho a printable one is shown on the screen.
  uint8_t GetInputData(int16_t CPUNo, int16_t ProcessId, bool InputEcho);
  // A key typed in the input box or on the keyboard (its code, 0 to 255).
  void GetKeyPressedVal(int16_t KeyCode);

  uint8_t InputData = 0;
  bool InputDataValid = false;
  bool BlockingIO = false;
  int16_t BlockingPid = -1;
  // The memories, interrupt windows and OSes the console works with; none yet means keys
  // reach no interrupt window or OS and typed output has no memory to read.
  ConsoleConnections* Connections = nullptr;

  // ---- Controls ----
  Frame OutputFrame{"OutputFrame", "OUTPUT"};
  TextBox OutputTextBox{"OutputTextBox"};
  TextBox InputTextBox{"InputTextBox"};
  Button KbdCommand{"KbdCommand", "SHOW   KEYBD..."};
  Button PrintCommand{"PrintCommand", "PRINT..."};
  Button ClearCommandButton{"ClearCommandButton", "CLEAR"};
  Button CloseCommandButton{"CloseCommandButton", "CLOSE"};
  Frame ColoursFrame{"ColoursFrame", "Colours"};
  OptionButton BkgColourOption{"BkgColourOption", "Screen colour"};
  OptionButton FrgColourOption{"FrgColourOption", "Text colour"};
  Button SetColourCommand{"SetColourCommand", "SET..."};
  Frame FontsFrame{"FontsFrame", "Fonts"};
  Button SetFontsCommand{"SetFontsCommand", "SET..."};
  CheckBox StayOnTopCheck{"StayOnTopCheck", "Stay on top"};
  CheckBox DisplayIdTagCheck{"DisplayIdTagCheck", "Display CPU id"};
  CheckBox StopDisplayCheck{"StopDisplayCheck", "No output display"};

  // The on-screen keyboard, which types into this console.
  std::unique_ptr<KeyboardForm> KeyboardFrm;

  // ---- Event handlers ----
  void InputTextBoxKeyPress(int KeyAscii);
  void KbdCommandClick();
  void PrintCommandClick();
  void ClearCommandButtonClick();
  void CloseCommandButtonClick();
  void SetColourCommandClick();
  void SetFontsCommandClick();
  void StayOnTopCheckClick();
  void DisplayIdTagCheckClick() { DisplayCPUId = DisplayIdTagCheck.Ticked(); }
  void StopDisplayCheckClick() { NoOutputDisplay = StopDisplayCheck.Ticked(); }
  void FormActivate() override;
  void FormResize() override;
  void QueryClose() override { CloseCommandButtonClick(); }

 private:
  void DeclareControls();
  void BindHandlers();
  std::string Prefix(int16_t CPUNo, int16_t ProcessId) const;
  std::string ItemText(int16_t CPUNo, int16_t ProcessId, int16_t PageNo, int16_t SrcVal, bool StreamOutput,
                       bool LiteralVal) const;
  std::string TypedValueText(int16_t CPUNo, int16_t ProcessId, int16_t PageNo, int16_t SrcVal) const;
  void WriteAtCaret(const std::string& Text);
  void RequestInputInterrupts(int16_t CPUNo);

  Simulator& Sim;
  ConsoleInputBuffer InputBuffer;
  bool DisplayCPUId = false;
  bool NoOutputDisplay = false;
  size_t SavedCaret = 0;
  ControlLayout Layout;
};

// The text of a character of the console's 8-bit character set.
std::string ConsoleCharacter(uint8_t Code);

}  // namespace pentavore
