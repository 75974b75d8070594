/*
 * Takes a program off one CPU, off every CPU that shares its code, or off a CPU that is closing,
 * and frees its process record. RemoveSelectedProgram runs RemoveProgram on each sharing CPU and
 * then repairs that CPU's caches and selection. RemoveProgram deletes shared instances and threads
 * first, then the code, the list rows and the labels, and frees the record before swapped-out
 * programs may return. The process table is common to all CPUs while list rows belong to each
 * window, so a record freed for one CPU is free for all.
 */
#include "programs/program_removal.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "memory/data_memory_windows.h"
#include "os/kernel/os_user_form.h"
#include "programs/coupled_cpus.h"
#include "programs/instruction_undo.h"
#include "programs/process_table.h"
#include "programs/program_list.h"
#include "programs/program_recovery.h"
#include "programs/program_swapping.h"

namespace pentavore {
namespace {

// The cell is text, and atoi gives 0 for an empty one, so such a row counts as standing at base 0.
int16_t BaseOfRow(const ListView& List, int Row) {
  return static_cast<int16_t>(std::atoi(List.Cell(Row, "BASEADDRESS").c_str()));
}

// The first row (from 0) whose record matches, or -1.
template <class Match>
int FindRow(const SimForm& Cpu, Match Matches) {
  const ListView& list = Cpu.ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row)
    if (Matches(row)) return row;
  return -1;
}

void ReleaseRecord(Simulator& Sim, int16_t Pid) {
  ProcessRecord& record = Sim.ProcessTable[Pid];
  // Makes a repeated call harmless, as when a second CPU lists the same record and RemoveProgram
  // runs there too.
  if (!record.InUse) return;
  for (const CPUTableEntry& entry : Sim.CPUTable)
    if (entry.InUse && entry.OSWindow && entry.OSWindow->FindProcessAndRemoveFromListView(Pid)) break;
  record.InUse = false;
  Sim.DataMemoryFrms.Release(record);
  for (const CPUTableEntry& entry : Sim.CPUTable)
    if (entry.InUse && entry.DataCacheWindow) entry.DataCacheWindow->DiscardProcessLines(Pid);
  record.CodeBytes.clear();
  record.StoredInstructions.clear();
  record.Subroutines.clear();
  record.DataStrings.clear();
  record.SavedRegisters.clear();
  record.ExceptionHandlers.clear();
  record.IpcPorts.clear();
}

void ShowNoPrograms(SimForm& Cpu, SimForm& Caller) {
  Simulator& sim = Cpu.Simulation();
  sim.CompilerUserFrm->BaseAddressTextBox.SetText("0");
  Caller.SelectedProgram = -1;
  sim.CPUTable[Cpu.MyProcessorNo].CurrentProcess = -1;
  for (Button* button : {&Cpu.AddNewCommand, &Cpu.InsertAboveCommand, &Cpu.InsertBelowCommand, &Cpu.DeleteCommand,
                         &Cpu.EditCommand, &Cpu.MoveUpCommand, &Cpu.MoveDownCommand, &Cpu.AssembleCommand,
                         &Cpu.OptimizeCommand, &Cpu.StepCommand, &Cpu.RunCommand, &Cpu.ShowMemoryCommand,
                         &Cpu.ResetCommandButton, &Cpu.ShowPCBCommand, &Cpu.ShareCommandButton,
                         &Cpu.RemoveCommandButton, &Cpu.DeleteCommandButton, &Cpu.ClearCommandButton,
                         &Cpu.ProgMemCommand, &Cpu.ResetCommand, &Cpu.RemProgCommand, &Cpu.SaveCommand})
    button->SetEnabled(false);
  Caller.FileBackupTimer.SetEnabled(false);
}

// Another CPU in use lists the record.
bool ListedElsewhere(const Simulator& Sim, int16_t Pid, int16_t Closing) {
  // Row tags hold the pid as decimal text, so the pid is converted once and compared as text.
  const std::string tag = std::to_string(Pid);
  for (int16_t number = 0; number < kMaxCPUs; ++number) {
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(number)];
    if (number == Closing || !entry.InUse || !entry.CPUWindow) continue;
    const ListView& list = entry.CPUWindow->ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row)
      if (list.Item(row).Tag == tag) return true;
  }
  return false;
}

// A record counts as used while it has linked library users, runs on a CPU, is the current process
// of a CPU other than the closing one, or is the root of another record in use.
bool StillUsed(const Simulator& Sim, int16_t Pid, int16_t Closing) {
  const ProcessRecord& record = Sim.ProcessTable[Pid];
  if (record.LibraryUserCount > 0 || record.RunningCPU != -1) return true;
  for (int16_t number = 0; number < kMaxCPUs; ++number) {
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(number)];
    if (number != Closing && entry.InUse && entry.CurrentProcess == Pid) return true;
  }
  for (int16_t other = 0; other < ProcessTableSize(Sim.ProcessTable); ++other) {
    const ProcessRecord& user = Sim.ProcessTable[other];
    // The record itself is left out, so a RootIndex naming its own pid does not count as use.
    if (other != Pid && user.InUse && user.RootIndex == Pid) return true;
  }
  return false;
}

}  // namespace

void ForgetProgramsOnlyOn(SimForm& Cpu) {
  Simulator& sim = Cpu.Simulation();
  ProcessTableType& table = sim.ProcessTable;
  const int16_t number = Cpu.MyProcessorNo;
  ListView& list = Cpu.ProgramInfoListView;
  // Goes from the last row up, so that taking a row out does not shift the rows still to be
  // visited.
  for (int row = list.Count() - 1; row >= 0; --row) {
    // One removal may take out several rows, which can leave the index past the new end.
    if (row >= list.Count()) continue;
    const int16_t pid = PidOfProgramRow(list, row);
    if (!IsValidPid(table, pid) || table[pid].RecordKind != RecordKinds::RootProgram) continue;
    if (ListedElsewhere(sim, pid, number) || StillUsed(sim, pid, number)) continue;
    RemoveProgramListRows(pid, list, &ProcessRecord::ProgramListRows, number, table);
    Cpu.RemoveFromProgramListCombo(pid);
    if (Cpu.OSUserFrm)
      RemoveProgramListRows(pid, Cpu.OSUserFrm->ProgramsListView, &ProcessRecord::OSListRows, number, table);
    // Compared before ReleaseRecord gives up the record's data memory, so that this CPU does not
    // go on pointing at that window.
    if (Cpu.MemoryPageFrm == table[pid].DataMemoryWindow) Cpu.MemoryPageFrm = nullptr;
    if (Cpu.SelectedProgram == pid) Cpu.SelectedProgram = -1;
    ReleaseRecord(sim, pid);
  }
}

bool RemoveProgram(SimForm& Cpu, int16_t PIndex, int16_t* InstCount) {
  Simulator& sim = Cpu.Simulation();
  ProcessTableType& table = sim.ProcessTable;
  if (PIndex < 0 || PIndex >= ProcessTableSize(table)) return false;
  ListView& list = Cpu.ProgramInfoListView;
  // Kept in a local because the instances, the fallback search and the labels are all matched by
  // this base after rows have begun to go.
  const int16_t base = table[PIndex].BaseAddress;
  if (FindRow(Cpu, [&](int row) { return BaseOfRow(list, row) == base; }) < 0) return false;

  // The program itself, or on a CPU that shares the code, that CPU's copy of it: one row
  // alone, whatever else happens to stand at the same base.
  const auto rootRow = [&] {
    const int own = FindRow(Cpu, [&](int r) { return PidOfProgramRow(list, r) == PIndex; });
    if (own >= 0) return own;
    return FindRow(Cpu, [&](int r) {
      const int16_t pid = PidOfProgramRow(list, r);
      return BaseOfRow(list, r) == base && pid >= 0 && pid < ProcessTableSize(table) &&
             table[pid].RecordKind == RecordKinds::RootProgram && table[pid].ProgramName == table[PIndex].ProgramName;
    });
  };
  int row = rootRow();
  // If the program is pid 3 but this CPU lists its own copy as pid 7, copy is 7, and instances
  // made from either pid are found below.
  const int16_t copy = row >= 0 ? PidOfProgramRow(list, row) : PIndex;

  // Its shared instances and the threads of their processes go first, with their
  // processes: those of this CPU's copy too, which the OS of this CPU made from it.
  for (int instance; (instance = FindRow(Cpu, [&](int r) {
                        // The search starts again after each deletion because the rows have moved.
                        // It ends only when nothing matches, so every deletion must take its row
                        // out of the list.
                        const int16_t pid = PidOfProgramRow(list, r);
                        return BaseOfRow(list, r) == base && pid >= 0 && pid < ProcessTableSize(table) &&
                               (table[pid].RecordKind == RecordKinds::SharedInstance ||
                                table[pid].RecordKind == RecordKinds::Thread) &&
                               (table[pid].RootIndex == PIndex || table[pid].RootIndex == copy);
                      })) >= 0;)
    Cpu.ProgramListPart.DeleteCommandButtonClick(PidOfProgramRow(list, instance));

  // The deletions above may have shifted the rows, so the earlier index is no longer valid.
  row = rootRow();
  int16_t root = PIndex;
  if (row >= 0 && table[PidOfProgramRow(list, row)].RecordKind == RecordKinds::RootProgram) {
    root = PidOfProgramRow(list, row);
    const int16_t count = SwapProgramOutOfMem(Cpu, root);
    // Written only when a root row was found, so the caller must set its variable beforehand, as
    // RemoveSelectedProgram does with 0.
    if (InstCount) *InstCount = count;
    RemoveProgramListRows(root, list, &ProcessRecord::ProgramListRows, Cpu.MyProcessorNo, table);
    Cpu.RemoveFromProgramListCombo(root);
  }
  ProcessRecord& record = table[root];
  if (Cpu.OSUserFrm && record.IsLibrary == 0)
    RemoveProgramListRows(root, Cpu.OSUserFrm->ProgramsListView, &ProcessRecord::OSListRows, Cpu.MyProcessorNo, table);
  if (Cpu.MemoryPageFrm == record.DataMemoryWindow) Cpu.MemoryPageFrm = nullptr;
  // SwapProgramOutOfMem leaves the labels listed for a program that may return; this one will not,
  // so they go here.
  Cpu.Labels.ClearProgramAddressLabels(base);
  // Has to precede the loop below: the swap-out marked this record SwappedOut, and while still in
  // use it could be brought straight back.
  ReleaseRecord(sim, root);

  // What this CPU swapped out for lack of room comes back, when it fits without pushing
  // anything else out.
  for (size_t pid = 0; pid < table.size(); ++pid) {
    // Each program that returns pushes the next one further up: with code and held ranges ending
    // at byte 100, the base is 192, the first multiple of 64 that leaves 32 bytes free.
    const ProcessRecord& other = table[pid];
    if (other.InUse && other.RecordKind == RecordKinds::RootProgram && other.SwappedOut &&
        other.OwnerCPU == Cpu.MyProcessorNo && other.IsLibrary == 0)
      SwapProgramInOn({&Cpu}, static_cast<int16_t>(pid), true);
  }
  return true;
}

void RemoveSelectedProgram(SimForm& Cpu, int16_t PIndex) {
  Simulator& sim = Cpu.Simulation();
  if (PIndex < 0 || PIndex >= ProcessTableSize(sim.ProcessTable)) return;
  const int selected = Cpu.ProgramInfoListView.SelectedIndex();
  const int16_t base = sim.ProcessTable[PIndex].BaseAddress;
  // The file name is made from the row's number and text, so this must happen while the row
  // exists. A row of -1 is ignored by the callee.
  TempRecoveryCodeFileRemove(Cpu, FindRow(Cpu, [&](int r) { return PidOfProgramRow(Cpu.ProgramInfoListView, r) == PIndex; }));

  // Each other CPU keeps the program it holds: only one whose program went chooses again,
  // at its own row.
  const std::vector<SimForm*> cpus = CpusSharingCodeWith(sim, Cpu.MyProcessorNo);
  std::vector<int> ownRows;
  // Noted before any removal changes a selection. A null CPU gets -1 too, which keeps both vectors
  // in step for the shared index.
  for (const SimForm* cpu : cpus) ownRows.push_back(cpu ? cpu->ProgramInfoListView.SelectedIndex() : -1);
  bool first = true;
  for (size_t at = 0; at < cpus.size(); ++at) {
    SimForm* cpu = cpus[at];
    if (!cpu) continue;
    int16_t rows = 0;
    if (!RemoveProgram(*cpu, PIndex, &rows)) continue;
    // Undo records are invalidated once, with the base noted before the removal and the row count
    // of the first CPU that held the program.
    if (first) InvalidateUndoActionsOf(sim, base, rows);
    first = false;
    // Both caches are flushed because they may still hold lines of the program that has just gone.
    cpu->InstCacheFrm->FlushInstCache(false);
    cpu->DataCacheFrm->FlushDataCache(false);
    if (cpu->MemoryListView.Count() == 0) cpu->InstIndexText.SetText("");
    cpu->SelectMemoryEntry();
    ListView& list = cpu->ProgramInfoListView;
    if (list.Count() > 0) {
      if (cpu != &Cpu && cpu->ProgramListPart.KeepHeldProgramSelected(PIndex)) continue;
      // This CPU had no row selected before, so it is left with none instead of being given the
      // first.
      if (cpu != &Cpu && ownRows[at] < 0) {
        list.SetSelectedIndex(-1);
        continue;
      }
      // With the last of three rows selected (2), two rows remain and the clamp gives 1, the new
      // last row. On the asking CPU a selection of -1 becomes row 0.
      list.SetSelectedIndex(std::clamp(cpu == &Cpu ? selected : ownRows[at], 0, list.Count() - 1));
      cpu->SelectProgramFromList();
      cpu->ProgramInfoListViewClickProg();
    } else {
      ShowNoPrograms(*cpu, Cpu);
    }
  }
  // A record no CPU lists is gone all the same.
  if (first) ReleaseRecord(sim, PIndex);
  // Comes last, after the undo records of the removed program have been invalidated.
  EnableUndoCommands(sim);
}

}  // namespace pentavore
