#pragma once
// The compiler window (one for the system), as far as the CPU windows and the compiler use
// it: its options, its load and run buttons, its source and progress boxes, the up-time
// clock with Wait, and the CRC-32 of compiled code.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "loader/crc32.h"
#include "shell/form.h"

namespace pentavore {

class Simulator;

class CompilerUserForm : public Form {
 public:
  explicit CompilerUserForm(Simulator& sim);

  CheckBox DependencyCheck{"DependencyCheck", "Show data dependencies"};
  CheckBox OptimizeCheck{"OptimizeCheck", "Enable optimizer"};
  ComboBox CPUXferListCombo{"CPUXferListCombo"};
  ComboBox CPUListCombo{"CPUListCombo"};
  Button RunCommandButton{"RunCommandButton", "RUN"};
  Button TransferCommandButton{"TransferCommandButton", "LOAD IN    MEMORY..."};
  TextBox BaseAddressTextBox{"BaseAddressTextBox", "0"};
  // One "COMPILER PROGRESS" box per source tab.
  std::vector<std::unique_ptr<RichText>> ProgressTextBox;

  // Passes the state of the load button to that CPU window's load button.
  void SetCPUTransferCommandButtonState(int16_t CPUNo, bool Enabled);
  bool UnsavedSourceFiles() const { return false; }

  bool CompilingSourceCode = false;
  int16_t CurrentSourceIndex = 0;
  int16_t TempFilesRecovered = 0;

  // ---- What the compiler reads and writes ----
  // One source box per source tab, indexed like the progress boxes.
  std::vector<std::unique_ptr<RichText>> SourceTextBox;
  // Ticked: every compile error is listed instead of ending the compilation.
  CheckBox DisplayOnlyFirstErrCheck{"DisplayOnlyFirstErrCheck", "Display all compiler errors"};
  CheckBox GenCodeCheck{"GenCodeCheck", "Generate program code"};
  CheckBox FastCompileCheckBox{"FastCompileCheckBox", "Enable fast compilation"};
  Button CancelCommandButton{"CancelCommandButton", "CANCEL"};
  TextBox LineNoTextBox{"LineNoTextBox", "1"};
  TextBox ColumnNoTextBox{"ColumnNoTextBox", "1"};
  bool DisplayAllCompilerErrors() const { return DisplayOnlyFirstErrCheck.Value() == 1; }
  // The boxes of the current source tab.
  RichText& CurrentSourceBox() const;
  RichText& CurrentProgressBox() const;
  // Shows the line and column of source box Index's caret (both counted from 1).
  void DisplayLineColNumbers(int16_t Index);
  // The 1-based line of character position ColNo in the current source box.
  int16_t GetSourceColLineNo(int16_t ColNo) const;
  void CancelCommandButtonClick();

  // ---- The up-time clock and Wait ----
  // Ticks every millisecond while the event loop runs, hidden or not.
  Timer SystemUpRSTimer{"SystemUpRSTimer", 1};
  // Countdowns of the precise waits pending; 0 is a free slot.
  std::array<int32_t, 16> WaitSlots{};
  // Lets the event loop run for WaitTime ticks (precise) or yields once and then sleeps
  // WaitTime milliseconds. With all slots taken, or a negative time, it returns at once.
  void Wait(int32_t WaitTime, bool DoPrecision = true);
  void SystemUpRSTimerTimer();

  // ---- The CRC-32 of compiled code ----
  CRC32TableType CRC32Table{};
  void BuildCRC32Table();
  // Over the code bytes of the compiled program, then its string literals with their NULs.
  int32_t GetCRC32OfCode() const;
  int32_t GetCRC32OfCodeData(const std::vector<uint8_t>& CodeData) const;

 private:
  Simulator& Sim;
};

}  // namespace pentavore
