#include "compiler/window/compiler_user_form.h"

#include "shell/sim_form.h"
#include "shell/simulator.h"

namespace pentavore {

CompilerUserForm::CompilerUserForm(Simulator& sim) : Form("CompilerUserForm"), Sim(sim) {
  ScaleWidth = 12000;
  ScaleHeight = 8000;
  ProgressTextBox.push_back(std::make_unique<RichText>("ProgressTextBox", 0));
  ProgressTextBox[0]->Caption = "COMPILER PROGRESS";
  Add(*ProgressTextBox[0]).Move(120, 4800, 11760, 3000);
  Add(DependencyCheck).Move(120, 120, 3000, 315);
  Add(OptimizeCheck).Move(120, 480, 3000, 315);
  Add(CPUListCombo).Move(3240, 480, 1200, 315);
  CPUListCombo.Caption = "Optimize for CPU";
  Add(CPUXferListCombo).Move(3240, 120, 1200, 315);
  Add(BaseAddressTextBox).Move(4560, 120, 1200, 315);
  BaseAddressTextBox.Caption = "Base Address";
  Add(RunCommandButton).Move(6000, 120, 1500, 435);
  Add(TransferCommandButton).Move(7620, 120, 2000, 435);
  OptimizeCheck.SetValue(1);
  RunCommandButton.SetEnabled(false);
  TransferCommandButton.SetEnabled(false);
  SystemUpTimer.Tick = [this] { SystemUpTimerTimer(); };
  SystemUpTimer.Attach(sim.Host());
  SystemUpTimer.SetEnabled(true);
  Add(SystemUpTimer);
}

void CompilerUserForm::SetCPUTransferCommandButtonState(int16_t CPUNo, bool Enabled) {
  if (SimForm* cpu = Sim.Cpu(CPUNo)) cpu->TransferCommandButton.SetEnabled(Enabled);
}

// The up-time counter starts again at 0 after 2147483646.
void CompilerUserForm::SystemUpTimerTimer() {
  Sim.UpTimeTicks = Sim.UpTimeTicks >= 2147483646 ? 0 : Sim.UpTimeTicks + 1;
}

}  // namespace pentavore
