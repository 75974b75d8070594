#include "programs/shared_code_change.h"

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/inst_cache_form.h"
#include "programs/coupled_cpus.h"
#include "programs/instruction_undo.h"
#include "programs/program_assembly.h"

namespace pentavore {

bool RefuseWhileCodeChanges(Simulator& Sim) {
  if (!Sim.UndoReplayInProgress && !Sim.CodeChangeInProgress) return false;
  Sim.ShowMessage(Sim.UndoReplayInProgress ? "Please wait until UNDO has finished"
                                           : "Please wait until the last edit has finished",
                  MessageStyle::Information);
  return true;
}

int ChangeSharedCode(SimForm& Origin, const SharedCodeChange& Change, const std::function<bool(SimForm&)>& ChangeOne) {
  Simulator& sim = Origin.Simulation();
  RefuseWhileCompiling(sim);
  if (RefuseCodeChangeWhileRunning(sim, Origin.MyProcessorNo)) return 0;
  // UNDO yields between the CPUs it takes an edit back on, and an edit waits on its notice
  // when it swaps a program out to make room: an edit made meanwhile would change the code
  // under the one under way, whose row numbers and undo record would then miss their mark.
  if (RefuseWhileCodeChanges(sim)) return 0;
  sim.CodeChangeInProgress = true;
  struct ChangeOver {
    Simulator& Sim;
    ~ChangeOver() { Sim.CodeChangeInProgress = false; }
  } over{sim};
  if (Change.Undo && Change.RecordFirst) PushUndoAction(sim, *Change.Undo);
  std::vector<int16_t> changed;
  try {
    for (SimForm* cpu : CpusSharingCodeWith(sim, Origin.MyProcessorNo)) {
      // The rows are laid out again: a code that showed the PC arrow shows it again, on the
      // row at the PC once the pipelines are emptied, and on no other.
      const bool arrow = cpu->Code.ShowsPCArrow();
      if (!ChangeOne(*cpu)) continue;
      if (Change.Undo) {
        if (changed.empty() && !Change.RecordFirst) PushUndoAction(sim, *Change.Undo);
        MarkUndoActionTaken(sim, cpu->MyProcessorNo);
      }
      changed.push_back(cpu->MyProcessorNo);
      cpu->Code.ValidateJumpAddresses(Change.BaseAddress);
      cpu->InstCacheFrm->FlushInstCache(false);
      cpu->FlushAllPipelines();
      if (arrow) cpu->Code.MarkRowAtPC();
    }
  } catch (...) {
    FollowSelectedRows(sim, changed);
    throw;
  }
  FollowSelectedRows(sim, changed);
  return static_cast<int>(changed.size());
}

void SettleAfterChange(SimForm& Cpu, int16_t AskedOn) {
  if (AskedOn == Cpu.MyProcessorNo) {
    // With no row left selected the row buttons have nothing to act on.
    if (!Cpu.Code.SelectMemoryEntry()) Cpu.Code.FollowSelectedRow();
    return;
  }
  // The view goes back to the row at the CPU's own PC, where its next step starts.
  Cpu.Code.SelectRowAtPC();
  Cpu.Code.FollowSelectedRow();
}

void ChooseSelectedRowsProgram(SimForm& Cpu) {
  const int row = Cpu.MemoryListView.SelectedIndex();
  if (row < 0 || row >= Cpu.Code.InstListPtr()) return;
  const int16_t programRow = Cpu.FindProgramRowByBaseAddress(Cpu.Code.Record(row).OwnerBaseAddress);
  if (programRow > 0 && programRow != Cpu.ProgramInfoListView.SelectedIndex() + 1)
    Cpu.SelectProgramOnCoupledCPUs(programRow, false);
}

void FollowSelectedRows(Simulator& Sim, const std::vector<int16_t>& CPUs) {
  for (const int16_t cpu : CPUs)
    if (Sim.CPUTable[cpu].InUse && Sim.CPUTable[cpu].CPUWindow) Sim.CPUTable[cpu].CPUWindow->Code.FollowSelectedRow();
}

}  // namespace pentavore
