#include "loader/instruction_transfer.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/compiler_workspace.h"
#include "compiler/window/compiler_user_form.h"
#include "loader/os_services.h"
#include "programs/coupled_cpus.h"
#include "programs/jump_label_check.h"
#include "programs/process_table.h"
#include "programs/program_swapping.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

int16_t PidOfRow(const ListView& List, int Row) { return static_cast<int16_t>(std::atoi(List.Item(Row).Tag.c_str())); }

bool Lists(const SimForm& Cpu, int16_t Pid) {
  const ListView& list = Cpu.ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row)
    if (PidOfRow(list, row) == Pid) return true;
  return false;
}

// The row of the current code list that shows the instruction, selected and scrolled to.
void SelectCodeListRow(Simulator& Sim, const std::string& Instruction) {
  CompilerUserForm* compiler = Sim.CompilerUserFrm.get();
  if (!compiler) return;
  const auto index = static_cast<size_t>(std::max<int16_t>(compiler->CurrentSourceIndex, 0));
  if (index >= compiler->CodeListView.size()) return;
  ListView& list = *compiler->CodeListView[index];
  for (int row = 0; row < list.Count(); ++row) {
    const auto& cells = list.Item(row).SubItems;
    if (std::find(cells.begin() + 1, cells.end(), Instruction) == cells.end()) continue;
    list.SetSelectedIndex(row);
    list.EnsureVisible(row);
    return;
  }
}

// The labels the program's own label rows declare: a jump may name them before they are in
// the CPU window's label table.
std::set<std::string> OwnLabels(const std::vector<StoredInstruction>& Stored) {
  std::set<std::string> labels;
  for (const StoredInstruction& row : Stored)
    if (row.InstType == kLabelRowType) labels.insert(std::string(SupportModule::TrimBlanks(row.Instruction)));
  return labels;
}

}  // namespace

bool CheckStoredInstructions(SimForm& SimFrm, const std::vector<StoredInstruction>& Stored, int16_t Base) {
  Simulator& sim = SimFrm.Simulation();
  const std::set<std::string> own = OwnLabels(Stored);
  for (const StoredInstruction& row : Stored) {
    if (row.InstType == kLabelRowType) continue;
    const JumpLabel jump = IsJumpInstructionWithLabel(sim.OpcodeTable, SimFrm.Labels, row.Instruction, Base, true);
    if (jump.IsJumpWithLabel) {
      const std::string_view operand = FirstOperandOf(row.Instruction);
      if (jump.LogicalAddr < 0 && !own.contains(std::string(operand.substr(1))))
        IsJumpInstructionWithLabel(sim.OpcodeTable, SimFrm.Labels, row.Instruction, Base);  // raises 5010
      continue;
    }
    if (!SimFrm.VerifyInstruction(row.Instruction)) {
      SelectCodeListRow(sim, row.Instruction);
      return false;
    }
  }
  return true;
}

namespace {

bool LinksLibrary(const ProcessRecord& Process, int16_t Library, const std::string& Name) {
  return std::any_of(Process.LibraryRefs.begin(), Process.LibraryRefs.end(), [&](const LibraryRef& reference) {
    return reference.LibraryPid == Library && reference.LibraryName == Name;
  });
}

// True when Root's code must stay where it stands, since a process would go on in whatever
// took its place: a CPU holding this code runs or steps it, or a session holds a CPU on it;
// a process of it is inside a library call, which returns to Root's base; or Root is a
// library that a process has linked, whose calls go to the base they linked.
bool CodeInUse(const SimForm& SimFrm, int16_t Root) {
  const Simulator& sim = SimFrm.Simulation();
  const ProcessTableType& table = sim.ProcessTable;
  for (const SimForm* cpu : CpusSharingCodeWith(sim, SimFrm.MyProcessorNo)) {
    if (!cpu) continue;
    const CPUTableEntry& entry = sim.CPUTable[static_cast<size_t>(cpu->MyProcessorNo)];
    if ((cpu->MachineBusy() || entry.TakenOver) && IsValidPid(table, entry.CurrentProcess) &&
        CodeOwnerOf(table, entry.CurrentProcess) == Root)
      return true;
  }
  const ProcessRecord& program = table[Root];
  for (int16_t pid = 0; pid < ProcessTableSize(table); ++pid) {
    const ProcessRecord& record = table[pid];
    if (!record.InUse) continue;
    if (record.LibraryNesting >= 0 && CodeOwnerOf(table, pid) == Root) return true;
    if (program.IsLibrary != 0 && LinksLibrary(record, Root, program.ProgramName)) return true;
  }
  return false;
}

// Room for N more rows: the first root program in slot order that this window holds, other
// than the one being placed and not in use, with at least N stored rows is swapped out, and
// the program takes its base. False when there is none.
bool MakeRoom(SimForm& SimFrm, int16_t PIndex, size_t N, int16_t& Base) {
  Simulator& sim = SimFrm.Simulation();
  ProcessTableType& table = sim.ProcessTable;
  for (size_t pid = 0; pid < table.size(); ++pid) {
    const ProcessRecord& other = table[pid];
    if (static_cast<int16_t>(pid) == PIndex || !other.InUse || other.RecordKind != RecordKinds::RootProgram ||
        other.SwappedOut || other.StoredInstructions.size() < N || !Lists(SimFrm, static_cast<int16_t>(pid)) ||
        CodeInUse(SimFrm, static_cast<int16_t>(pid)))
      continue;
    SwapProgramOutOfMem(SimFrm, static_cast<int16_t>(pid));
    Base = table[pid].BaseAddress;
    table[PIndex].BaseAddress = Base;
    const std::string text = SupportModule::PaddedNumber(Base, 4);
    ListView& list = SimFrm.ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row)
      if (PidOfRow(list, row) == PIndex) list.SetCell(row, "BASEADDRESS", text);
    for (size_t child = 0; child < table.size(); ++child) {
      const ProcessRecord& record = table[child];
      if (!record.InUse || record.RecordKind == RecordKinds::RootProgram ||
          LoaderOS::GetRootThreadParentId(table, static_cast<int16_t>(child)) != PIndex)
        continue;
      const int16_t row = record.ProgramListRows[static_cast<size_t>(SimFrm.MyProcessorNo)];
      if (row >= 0 && row < list.Count()) list.SetCell(row, "BASEADDRESS", text);
    }
    return true;
  }
  return false;
}

}  // namespace

bool TransferProcessInstToMem(SimForm& SimFrm, int16_t PIndex, const TransferOptions& Options) {
  Simulator& sim = SimFrm.Simulation();
  if (!IsValidPid(sim.ProcessTable, PIndex)) return false;
  if (Options.NewBaseAddress) sim.ProcessTable[PIndex].BaseAddress = *Options.NewBaseAddress;
  int16_t base = sim.ProcessTable[PIndex].BaseAddress;
  // The rows are read from a copy: the assembly at the end writes the record's own.
  const std::vector<StoredInstruction> stored = sim.ProcessTable[PIndex].StoredInstructions;

  if (!CheckStoredInstructions(SimFrm, stored, base)) return false;

  // The list holds kMaxInstructionRecords rows, so room is made before the list refuses one.
  if (SimFrm.Code.InstListPtr() + static_cast<int>(stored.size()) > kMaxInstructionRecords &&
      (Options.NoSwapOut || !MakeRoom(SimFrm, PIndex, stored.size(), base))) {
    sim.ShowMessage("Cannot find space for " + sim.ProcessTable[PIndex].ProgramName, MessageStyle::Exclamation);
    return false;
  }

  ProgressBar* progress = sim.CompilerUserFrm && !Options.NoProgressDisplay ? &sim.CompilerUserFrm->UploadProgressBar
                                                                             : nullptr;
  if (progress) {
    progress->Max = static_cast<int>(stored.size());
    progress->SetValue(0);
  }
  bool complete = true;
  for (const StoredInstruction& row : stored) {
    const bool isLabel = row.InstType == kLabelRowType;
    if (!isLabel && !SimFrm.VerifyInstruction(row.Instruction)) {
      sim.ShowMessage("Instruction " + row.Instruction + " failed verification", MessageStyle::Exclamation);
      complete = false;
      break;
    }
    const AppendExtras extras{.RAWDependency = row.RAWDependency, .WAWDependency = row.WAWDependency,
                              .RAWRefDependency = row.RAWRefDependency, .WAWRefDependency = row.WAWRefDependency,
                              .DontCheckLabel = Options.DontCheckLabel, .NoLongUpdate = true};
    if (!SimFrm.Code.AddNewInstruction(PIndex, row.Instruction, row.InstType, row.BreakPoint,
                                       isLabel ? int16_t{0} : sim.CurrentInstBytes, base, extras)) {
      sim.ShowMessage("Base address is incompatible with current addressing", MessageStyle::Exclamation);
      complete = false;
      break;
    }
    if (progress) progress->SetValue(progress->Value() + 1);
  }
  SimFrm.Code.BubbleSortInstructionList();
  {
    // The assembly works on tables of its own: what the compiler's hold (the current tab's
    // program, or a compilation under way beside a library's load or a swap-in) stays as it
    // is, and placing code changes no program's identity.
    const uint32_t crc = sim.ProcessTable[PIndex].CodeCRC;
    {
      const CompilerTablesSetAside aside(sim);
      SimFrm.AssembleProgramInstructions(PIndex, false);
    }
    sim.ProcessTable[PIndex].CodeCRC = crc;
  }
  if (complete) sim.ProcessTable[PIndex].SwappedOut = false;
  return complete;
}

}  // namespace pentavore
