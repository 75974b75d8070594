#pragma once
// The compiler window (one for the system), as far as the CPU windows use it: its
// options, its load and run buttons, its progress boxes and the up-time clock.

#include <cstdint>
#include <memory>
#include <vector>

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
  Timer SystemUpTimer{"SystemUpTimer", 1};

  // Passes the state of the load button to that CPU window's load button.
  void SetCPUTransferCommandButtonState(int16_t CPUNo, bool Enabled);
  bool UnsavedSourceFiles() const { return false; }

  bool CompilingSourceCode = false;
  int16_t CurrentSourceIndex = 0;
  int16_t TempFilesRecovered = 0;

 private:
  void SystemUpTimerTimer();
  Simulator& Sim;
};

}  // namespace pentavore
