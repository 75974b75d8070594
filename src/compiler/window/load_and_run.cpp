/*
 * Forwards the window's transfer, run and profiling calls to free functions, handing them the
 * simulator or its process table. The one piece of logic kept here ties the automatic base address
 * box to its text field.
 */
#include "compiler/window/compiler_user_form.h"
#include "app/simulator.h"
#include "loader/load_commands.h"
#include "loader/routine_profiling.h"

// The compiler window's load and run commands and the profiling calls of the OS; the work
// is the loader's.

namespace pentavore {

void CompilerUserForm::TransferCommandButtonClick(int16_t* ProgBaseAddress, bool NoNotUploadedMsg, int16_t CPUNo) {
  TransferCompiledCode(Sim, ProgBaseAddress, NoNotUploadedMsg, CPUNo);
}

void CompilerUserForm::RunCommandButtonClick() { RunCompiledCode(Sim); }

void CompilerUserForm::AutoBaseAddressCheckClick() {
  const bool automatic = AutoBaseAddressCheck.Ticked();
  // Unticking enables the field again but leaves the -1 in it.
  BaseAddressTextBox.SetEnabled(!automatic);
  if (automatic) BaseAddressTextBox.SetText("-1");
}

void CompilerUserForm::IsASubCallAddress(int16_t CallAddr, int16_t PIndex, int32_t EnterTime) {
  // The qualifier is needed: inside this method the bare name would find the member itself, which
  // takes other arguments.
  pentavore::IsASubCallAddress(Sim.ProcessTable, CallAddr, PIndex, EnterTime, AllProfilesCheck.Ticked());
}

void CompilerUserForm::IsASubReturnAddress(int16_t PIndex, int32_t ExitTime) {
  pentavore::IsASubReturnAddress(Sim.ProcessTable, PIndex, ExitTime);
}

void CompilerUserForm::IsASubAddress(int16_t PIndex) { pentavore::IsASubAddress(Sim.ProcessTable, PIndex); }

}  // namespace pentavore
