#include "programs/program_swapping.h"

#include <algorithm>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "loader/instruction_transfer.h"
#include "programs/held_code_ranges.h"
#include "programs/coupled_cpus.h"
#include "programs/process_table.h"
#include "shell/number_text.h"
#include "programs/program_list.h"

namespace pentavore {
namespace {

constexpr int16_t kCodeAddressLimit = 8096;


// The rows on Cpu of the program, its shared instances and their threads show Base.
void ShowBase(SimForm& Cpu, int16_t Root, int16_t Base) {
  ProcessTableType& table = Cpu.Simulation().ProcessTable;
  ListView& list = Cpu.ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row) {
    const int16_t pid = PidOfProgramRow(list, row);
    if (!IsValidPid(table, pid)) continue;
    if (CodeOwnerOf(table, pid) == Root)
      list.SetCell(row, "BASEADDRESS", SupportModule::PaddedNumber(Base, 4));
  }
}

// The program, its shared instances and their threads take Base.
void MoveRecords(ProcessTableType& Table, int16_t Root, int16_t Base) {
  for (size_t pid = 0; pid < Table.size(); ++pid) {
    ProcessRecord& record = Table[pid];
    if (!record.InUse || CodeOwnerOf(Table, static_cast<int16_t>(pid)) != Root) continue;
    // A context saved in the program's code goes on there at the new base.
    if (record.SavedBaseAddress == record.BaseAddress) record.SavedBaseAddress = Base;
    record.BaseAddress = Base;
  }
}

// Appends the stored rows to Cpu's list at Base and lays the list out. On failure the rows
// that went in come out again.
bool TransferStoredCode(SimForm& Cpu, int16_t Root, int16_t Base, const std::vector<StoredInstruction>& Stored) {
  Simulator& sim = Cpu.Simulation();
  const ProcessRecord& record = sim.ProcessTable[Root];
  if (Cpu.Code.InstListPtr() + static_cast<int>(Stored.size()) > kMaxInstructionRecords ||
      Base + record.CodeSize > kCodeAddressLimit) {
    sim.ShowMessage("Cannot find space for " + record.ProgramName, MessageStyle::Exclamation);
    return false;
  }
  bool placed = true;
  try {
    sim.ProcessTable[Root].StoredInstructions = Stored;
    placed = TransferProcessInstToMem(Cpu, Root,
                                      TransferOptions{.NoSwapOut = true, .NewBaseAddress = Base, .DontCheckLabel = true,
                                                      .NoProgressDisplay = true}) &&
             Cpu.Code.UpdateMemoryInstructions(true);
  } catch (const SimError& error) {
    sim.ReportProgramError(error.Number, error.Description, error.Source);
    placed = false;
  }
  if (!placed) {
    Cpu.Code.RemoveProgramRows(Base);
    Cpu.Labels.ClearProgramAddressLabels(Base);
  }
  return placed;
}

}  // namespace

int16_t SwapProgramOutOfMem(SimForm& Cpu, int16_t PIndex) {
  ProcessTableType& table = Cpu.Simulation().ProcessTable;
  ProcessRecord& record = table.at(PIndex);
  const int16_t base = record.BaseAddress;
  // The labels stay listed while the program is out: a save of it writes them.
  const int16_t count = Cpu.Code.RemoveProgramRows(base);
  if (record.IsLibrary != 0) {
    // What was linked to this library at this base is linked no more: a later call finds
    // the library again. A library of the same name in another memory keeps its callers.
    for (ProcessRecord& user : table) {
      if (!user.InUse) continue;
      for (int16_t i = 0; i < user.LibraryRefCount && i < static_cast<int>(user.LibraryRefs.size()); ++i) {
        LibraryRef& ref = user.LibraryRefs[i];
        if (ref.LibraryPid == PIndex && ref.LibraryName == record.ProgramName && ref.LibraryBase == base)
          ref = LibraryRef{.LibraryName = {}, .LibraryPid = -1, .LibraryBase = -1, .SubroutineName = {},
                           .SubroutineAddress = -1};
      }
    }
  }
  record.SwappedOut = true;
  if (count == 0) Cpu.Code.UpdateMemoryInstructions(true);
  return count;
}

namespace {

// Another program leaving the code moves no CPU's place in it: the selected row stays on its
// instruction, whatever rows went before it (a row that left with the program gives way to
// the row at the PC, or to none), and a code that showed the PC arrow shows it again. The
// swap may come inside an edit asked on another CPU, before this CPU's own part of the edit
// notes where it stands.
int16_t SwapOutInPlace(SimForm& Cpu, int16_t PIndex) {
  InstructionMemory& code = Cpu.Code;
  const int selected = Cpu.MemoryListView.SelectedIndex();
  const RunIdentity identity =
      selected >= 0 && selected < code.InstListPtr() ? code.Record(selected).Identity : kNoIdentity;
  const bool arrow = code.ShowsPCArrow();
  const int16_t count = SwapProgramOutOfMem(Cpu, PIndex);
  if (const int row = code.FindRowByIdentity(identity); row >= 0)
    Cpu.MemoryListView.SetSelectedIndex(row);
  else if (identity != kNoIdentity)
    code.SelectOwnRowAtPC();
  if (arrow) code.MarkRowAtPC();
  return count;
}

}  // namespace

int16_t SwapProgramOut(SimForm& Cpu, int16_t PIndex) {
  Simulator& sim = Cpu.Simulation();
  int16_t result = 0;
  for (SimForm* cpu : CpusSharingCodeWith(sim, Cpu.MyProcessorNo)) {
    const ListView& list = cpu->ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row) {
      const int16_t pid = PidOfProgramRow(list, row);
      if (IsValidPid(sim.ProcessTable, pid) && sim.ProcessTable[pid].RecordKind == RecordKinds::RootProgram &&
          std::atoi(list.Cell(row, "BASEADDRESS").c_str()) == sim.ProcessTable[PIndex].BaseAddress)
        result = SwapOutInPlace(*cpu, pid);
    }
  }
  return result;
}

int16_t SwapInBase(const SimForm& Cpu) {
  const InstructionMemory& code = Cpu.Code;
  int end = 0;
  if (code.InstListPtr() > 0) {
    const InstructionRecord& last = code.Record(code.InstListPtr() - 1);
    end = last.Address + last.ByteSize();
  }
  // A program without code yet holds its base all the same.
  for (const HeldCodeRange& held : HeldCodeRanges(Cpu.Simulation(), Cpu)) end = std::max(end, held.End);
  if (end == 0) return 0;
  int base = 64;
  while (base < end + 32) base += 64;
  return static_cast<int16_t>(base);
}

bool SwapProgramInOn(const std::vector<SimForm*>& Cpus, int16_t PIndex, bool /*NoSwapOut*/) {
  if (Cpus.empty()) return false;
  Simulator& sim = Cpus.front()->Simulation();
  ProcessTableType& table = sim.ProcessTable;
  if (!IsValidPid(table, PIndex)) return false;
  const int16_t root = CodeOwnerOf(table, PIndex);
  ProcessRecord& record = table[root];
  if (!record.SwappedOut) return true;
  if (record.CodeSize <= 0) return false;

  const int16_t oldBase = record.BaseAddress;
  const int16_t newBase = SwapInBase(*Cpus.front());
  const std::vector<StoredInstruction> stored = record.StoredInstructions;
  MoveRecords(table, root, newBase);
  size_t done = 0;
  for (; done < Cpus.size(); ++done) {
    ShowBase(*Cpus[done], root, newBase);
    if (!TransferStoredCode(*Cpus[done], root, newBase, stored)) break;
  }
  if (done < Cpus.size()) {
    // Every CPU goes back to how it was: the program stays out, at its old base.
    for (size_t i = 0; i <= done; ++i) {
      if (i < done) {
        Cpus[i]->Code.RemoveProgramRows(newBase);
        Cpus[i]->Labels.ClearProgramAddressLabels(newBase);
      }
      ShowBase(*Cpus[i], root, oldBase);
    }
    MoveRecords(table, root, oldBase);
    table[root].StoredInstructions = stored;
    sim.ShowMessage("Failed to swap in program " + table[root].ProgramName, MessageStyle::Exclamation);
    return false;
  }
  table[root].SwappedOut = false;
  // The label rows brought the labels in at the new base; those kept at the old one go,
  // unless another program's code holds that base now.
  if (newBase != oldBase)
    for (SimForm* cpu : Cpus)
      if (!cpu->Code.HoldsProgramAt(oldBase)) cpu->Labels.ClearProgramAddressLabels(oldBase);
  for (SimForm* cpu : Cpus) {
    cpu->InstCacheFrm->FlushInstCache(false);
    cpu->DataCacheFrm->CleanDataCache();
  }
  return true;
}

}  // namespace pentavore
