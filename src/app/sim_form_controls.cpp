// The CPU window's control states: what it enables while it is idle and disables while it
// runs, steps or is driven by its OS, with the compiler window's RUN and LOAD, which every
// CPU holds in turn, and the cache windows' organisation controls.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/cache_form.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "os/kernel/os_user_form.h"
#include "shell/window_services.h"

namespace pentavore {

void SimForm::EnableSimControls(bool EnableIt) {
  // A closed CPU holds nothing and takes nothing again, whatever returns to it.
  if (Closed()) return;
  auto& compiler = *Sim.CompilerUserFrm;
  // While this CPU's OS scheduler runs, or any session holds the CPU, the controls stay
  // disabled.
  if (EnableIt) EnableIt = OSUserFrm->StopOS && !Sim.CPUTable[MyProcessorNo].TakenOver;
  const bool putBack = HoldCompilerCommands(!EnableIt);

  for (int page = 0; page < TabStripInstructions.TabCount(); ++page)
    SupportModule::EnableIndexedContainerControls(*this, "InstructionFrame", page, EnableIt);
  UndoCommand.SetEnabled(Sim.UndoStackCount > 0);
  for (int page = 0; page < RegisterFileTabStrip.TabCount(); ++page)
    SupportModule::EnableIndexedContainerControls(*this, "RegFileFrame", page, EnableIt);
  SupportModule::EnableIndexedContainerControls(*this, "EUFrame", 1, EnableIt);
  SupportModule::EnableContainerControls(*this, "StatusFlagsFrame", EnableIt);
  SupportModule::EnableContainerControls(*this, "StackFrame", EnableIt);
  CPURegistersCombo.SetEnabled(EnableIt);
  ResetCommandButton.SetEnabled(EnableIt);
  NewCPUCommand.SetEnabled(EnableIt);

  if (putBack) {
    PutBackCompilerCommands();
  } else if (!EnableIt || AnyCpuHoldsCompilerCommands()) {
    compiler.RunCommandButton.SetEnabled(false);
    compiler.TransferCommandButton.SetEnabled(false);
  }
  MemoryListView.SetTag(EnableIt ? "0" : "1");
  SupportModule::EnableContainerControls(*this, "ResetFrame", EnableIt, ShowMemoryCommand.Name());
  TransferCommandButton.SetEnabled(compiler.TransferCommandButton.Enabled() && EnableIt);
  ShowMemoryCommand.SetEnabled(true);
  InstCacheCommand.SetEnabled(true);
  ShowPipelineCommand.SetEnabled(true);

  EnableCacheControls(*InstCacheFrm, InstCacheFrm->InstCacheType(), EnableIt);
  EnableCacheControls(*DataCacheFrm, DataCacheFrm->DataCacheType(), EnableIt);
  SupportModule::EnableContainerControls(*DataCacheFrm, "WritePolicyFrame", EnableIt);
}

// The compiler's RUN and LOAD stay disabled while any CPU runs, steps or is driven by its OS.
// Their states are taken by the first CPU to hold them and put back by the last to let go,
// whatever the order in which the CPUs start and stop; each CPU takes and lets go once,
// however often its controls are disabled meanwhile. True when this call let the last hold go.
bool SimForm::HoldCompilerCommands(bool Hold) {
  if (Hold == HoldsCompilerCommands) return false;
  HoldsCompilerCommands = Hold;
  const SimForm* holder = nullptr;
  for (const CPUTableEntry& entry : Sim.CPUTable)
    if (entry.InUse && entry.CPUWindow && entry.CPUWindow != this && entry.CPUWindow->HoldsCompilerCommands)
      holder = entry.CPUWindow;
  if (!Hold) return holder == nullptr;
  if (holder) {
    SavedCompilerRunEnabled = holder->SavedCompilerRunEnabled;
    SavedCompilerLoadEnabled = holder->SavedCompilerLoadEnabled;
  } else {
    SavedCompilerRunEnabled = Sim.CompilerUserFrm->RunCommandButton.Enabled();
    SavedCompilerLoadEnabled = Sim.CompilerUserFrm->TransferCommandButton.Enabled();
  }
  return false;
}

// A button that the compiler enabled meanwhile (a compilation ended) stays enabled.
void SimForm::PutBackCompilerCommands() {
  auto& compiler = *Sim.CompilerUserFrm;
  compiler.RunCommandButton.SetEnabled(compiler.RunCommandButton.Enabled() || SavedCompilerRunEnabled);
  compiler.TransferCommandButton.SetEnabled(compiler.TransferCommandButton.Enabled() || SavedCompilerLoadEnabled);
  compiler.SetCPUTransferCommandButtonState(MyProcessorNo, compiler.TransferCommandButton.Enabled());
}

bool SimForm::AnyCpuHoldsCompilerCommands() const {
  for (const CPUTableEntry& entry : Sim.CPUTable)
    if (entry.InUse && entry.CPUWindow && entry.CPUWindow->HoldsCompilerCommands) return true;
  return false;
}

// The sets list applies only to a set associative cache, the replacement options to any
// cache that is not direct mapped.
void SimForm::EnableCacheControls(CacheForm& cache, int16_t type, bool EnableIt) {
  SupportModule::EnableContainerControls(cache, "CacheControlFrame", EnableIt);
  cache.SetsCombo.SetEnabled(type == 1 ? EnableIt : false);
  SupportModule::EnableContainerControls(cache, "ReplacementFrame", type != 0 ? EnableIt : false);
}

}  // namespace pentavore
