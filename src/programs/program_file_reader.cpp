// Reading a program file: each block becomes a program placed on the CPU that reads it
// and on every CPU that shares its code memory.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/interrupt_vectors_form.h"
#include "loader/instruction_transfer.h"
#include "loader/program_identity.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/coupled_cpus.h"
#include "programs/jump_label_check.h"
#include "programs/process_table.h"
#include "programs/program_creation.h"
#include "programs/program_files.h"

namespace pentavore {
namespace {

constexpr int16_t kHighestCodeEnd = 8224;
constexpr int16_t kDuplicateLabelError = 1020;
constexpr int16_t kOutOfMemorySpace = 4010;
// A program file larger than this is no program file.
constexpr std::streamoff kLargestProgramFile = 16 * 1024 * 1024;

// What the load of one file carries from block to block.
struct FileLoad {
  SimForm& Cpu;
  Simulator& Sim;
  std::vector<SimForm*> Placing;  // the CPUs that hold the code, in number order
  bool TightlyCoupled;
  ProgramPlacement How;
  bool Result = true;
  bool BesideCurrent() const { return How == ProgramPlacement::BesideCurrent; }
};

// Whether a record lives in the code memory this CPU sees.
bool InThisMemory(const FileLoad& Load, const ProcessRecord& Record) {
  return Record.InUse && Record.OwnerCPU == (Load.TightlyCoupled ? int16_t{-1} : Load.Cpu.MyProcessorNo);
}

// The window whose program list tells whether the program is loaded already.
SimForm& ListingWindow(const FileLoad& Load) {
  return Load.TightlyCoupled ? *Load.Sim.CPUTable[0].CPUWindow : Load.Cpu;
}

// The identity is tested against CPU 0's window for shared memory, else against this CPU's.
int16_t LoadedProgram(const FileLoad& Load, const ProgramFileBlock& Block) {
  return ProgramIsInProgramList(Load.Sim, Load.TightlyCoupled ? int16_t{0} : Load.Cpu.MyProcessorNo,
                                Block.ProgramName, Block.CodeSize, Block.StartAddress,
                                static_cast<uint32_t>(Block.CodeCRC));
}

bool IsUploaded(const FileLoad& Load, const ProgramFileBlock& Block) {
  return ProgramIsUploaded(Load.Sim, ListingWindow(Load), Block.ProgramName, Block.StartAddress,
                           static_cast<uint32_t>(Block.CodeCRC));
}

// Why a chosen base cannot take the block, or nothing.
std::optional<std::string> ChosenBaseRefusal(const FileLoad& Load, const ProgramFileBlock& Block, int16_t Base) {
  const std::string& name = Block.ProgramName;
  if (Base < 0 || Base + Block.CodeSize > kHighestCodeEnd) return "Program " + name + " bad base address specified";
  for (const ProcessRecord& record : Load.Sim.ProcessTable)
    if (InThisMemory(Load, record) && record.BaseAddress == Base)
      return "Program " + record.ProgramName + " with the same base address already exists";
  const int end = Base + Block.CodeSize;
  for (const ProcessRecord& record : Load.Sim.ProcessTable) {
    if (!InThisMemory(Load, record) || record.CodeSize < 0) continue;
    const int b = record.BaseAddress, s = record.CodeSize;
    if ((end <= b + s && Base >= b) || (b < end && Base < b) || (b <= Base && Base < b + s))
      return "Program " + name + " address " + std::to_string(Base) + " is already in use";
  }
  return std::nullopt;
}

// Every text must be an instruction this CPU knows; a jump may name one of the labels.
bool CodeVerifies(FileLoad& Load, const ProgramFileBlock& Block, int16_t Base) {
  return CheckStoredInstructions(Load.Cpu, Block.Instructions, Base);
}

// ---------------------------------------------------------------------------
// Taking a block back

// Everything the block made goes again, on every CPU: its rows, its labels, its lists'
// entries, its data memory, and its slot is free.
void TakeBlockBack(FileLoad& Load, int16_t Pid, int16_t Base) {
  Simulator& sim = Load.Sim;
  for (SimForm* cpu : Load.Placing) {
    cpu->Code.RemoveProgramRows(Base);
    cpu->Labels.ClearProgramAddressLabels(Base);
    RemoveProgramListRows(Pid, cpu->ProgramInfoListView, &ProcessRecord::ProgramListRows, cpu->MyProcessorNo,
                          sim.ProcessTable);
    if (cpu->OSUserFrm)
      RemoveProgramListRows(Pid, cpu->OSUserFrm->ProgramsListView, &ProcessRecord::OSListRows, cpu->MyProcessorNo,
                            sim.ProcessTable);
    cpu->RemoveFromProgramListCombo(Pid);
    if (sim.CPUTable[cpu->MyProcessorNo].CurrentProcess == Pid) sim.CPUTable[cpu->MyProcessorNo].CurrentProcess = -1;
    if (cpu->MemoryPageFrm == sim.ProcessTable[Pid].DataMemoryWindow) cpu->MemoryPageFrm = nullptr;
  }
  Load.Cpu.Labels.ClearProgramAddressLabels(Base);
  ProcessRecord& record = sim.ProcessTable[Pid];
  if (record.DataMemoryWindow) sim.DataMemoryFrms.Release(record);
  record = ProcessRecord{};
}

// ---------------------------------------------------------------------------
// Setting the record up

void FillRecord(FileLoad& Load, const ProgramFileBlock& Block, int16_t Pid, int16_t Base) {
  ProcessRecord& record = Load.Sim.ProcessTable[Pid];
  record.InUse = true;
  record.SwappedOut = false;
  record.StartAddress = Block.StartAddress;
  record.ProgramName = Block.ProgramName;
  record.IsLibrary = Block.IsLibrary ? int16_t{-1} : int16_t{0};
  record.Priority = Block.Priority;
  record.CodeSize = Block.CodeSize;
  record.RecordKind = RecordKinds::RootProgram;
  record.BaseAddress = Base;
  record.SavedPC = Block.StartAddress;
  record.SavedBaseAddress = Base;
  record.CloneIndex = record.RootIndex = Pid;
  record.OwnerCPU = Load.TightlyCoupled ? int16_t{-1} : Load.Cpu.MyProcessorNo;
  const auto resources = static_cast<size_t>(Load.Sim.GetResourceCount());
  for (auto* flags : {&record.ResourcesAllocated, &record.ResourcesAllocatedWork, &record.ResourcesRequested,
                      &record.DeadlockMarks, &record.RequestNoBlock})
    flags->assign(resources, false);
  // Profiling follows the subroutine list, whatever the head says; the counters restart.
  record.ProfilingOn = !Block.Subroutines.empty();
  if (record.ProfilingOn) {
    record.Subroutines.assign(Block.Subroutines.size(), RoutineProfile{});
    record.Subroutines[0] = RoutineProfile{.Profiled = true, .Name = "Main", .CallCount = 1};
    for (size_t i = 1; i < Block.Subroutines.size(); ++i) {
      record.Subroutines[i].Name = Block.Subroutines[i].Name;
      record.Subroutines[i].StartAddress = Block.Subroutines[i].StartAddress;
      record.Subroutines[i].EndAddress = Block.Subroutines[i].EndAddress;
    }
  }
  // An export is known by its name, its exported flag and its start address.
  for (const SubroutineEntry& entry : Block.Exports) {
    SubroutineEntry& kept = record.Exports.emplace_back();
    kept.Name = entry.Name;
    kept.IsExported = entry.IsExported;
    kept.StartAddress = entry.StartAddress;
  }
  record.ExportCount = static_cast<int16_t>(record.Exports.size());
  record.InterruptVectors = Block.Vectors;
  record.ExceptionHandlers = Block.ExceptionRanges;
  record.ExceptionHandlerCount = static_cast<int16_t>(Block.ExceptionRanges.size());
  record.CodeCRC = static_cast<uint32_t>(Block.CodeCRC);
  record.ClearSavedRegisters(Load.Sim.RegisterCount);
  record.DataPages = Block.DataPages;
  record.AllocatedPages = 0;
  record.SwappedPageCount = Block.DataPages;
  record.DataTop = Block.DataTop;
  record.DataStrings = Block.DataStrings;
  record.DataStringCount = static_cast<int16_t>(Block.DataStrings.size());
}

// The data pages, with the program's strings written into them.
void FillDataMemory(FileLoad& Load, const ProgramFileBlock& Block, int16_t Pid) {
  for (const StringLiteral& literal : Block.DataStrings)
    if (literal.Address + 1 + static_cast<int>(literal.Text.size()) > Block.DataPages * kDataPageSize)
      throw SimError(kOutOfMemorySpace, "Out of memory space");
  GiveDataMemory(Load.Cpu, NewProgram{Pid, Block.ProgramName, Block.StartAddress, Load.Sim.ProcessTable[Pid].BaseAddress},
                 Block.DataPages);
  DataMemory& memory = Load.Sim.ProcessTable[Pid].DataMemoryWindow->Memory;
  if (Block.DataPages > 0) memory.WriteMemoryWord(0, 0, 0, false);
  for (const StringLiteral& literal : Block.DataStrings) {
    memory.WriteMemoryString(static_cast<int16_t>(literal.Address / kDataPageSize),
                             static_cast<int16_t>(literal.Address % kDataPageSize), literal.Text, true);
    Load.Sim.Host().DoEvents();
  }
}

// ---------------------------------------------------------------------------
// Placing

// Lists the program on one CPU and puts its rows into that CPU's code memory. False when
// the code does not fit there.
// Listed beside the CPU's current program, the program changes nothing of that program's
// but the rows it is laid out among, and the PC's row is shown again among them.
bool PlaceOnCpu(FileLoad& Load, SimForm& Cpu, const ProgramFileBlock& Block, int16_t Pid, int16_t Base) {
  const int16_t pc = Cpu.Registers.PCRegisterVirtual;
  const NewProgram program{Pid, Block.ProgramName, Block.StartAddress, Base};
  ListView& list = Cpu.ProgramInfoListView;
  int row = -1;
  if (Load.BesideCurrent()) {
    row = ListBesideCurrent(Cpu, Load.Cpu, program);
    // A program beside the current one is offered to the OS as any other; a library never.
    if (!Block.IsLibrary && Cpu.OSUserFrm) Cpu.OSUserFrm->AddProgramEntry(Block.ProgramName, Pid);
  } else {
    ListOnCpu(Cpu, Load.Cpu, program);
    row = list.SelectedIndex();
  }
  if (Block.IsLibrary) {
    list.SetCell(row, "CODETYPE", "L");
    if (!Load.BesideCurrent()) {
      for (Button* button : {&Cpu.ResetCommandButton, &Cpu.ShowPCBCommand, &Cpu.ShareCommandButton,
                             &Cpu.DeleteCommandButton, &Cpu.ProgMemCommand, &Cpu.ResetCommand, &Cpu.RemProgCommand,
                             &Cpu.StepCommand, &Cpu.RunCommand})
        button->SetEnabled(false);
      if (Cpu.OSUserFrm)
        RemoveProgramListRows(Pid, Cpu.OSUserFrm->ProgramsListView, &ProcessRecord::OSListRows, Cpu.MyProcessorNo,
                              Load.Sim.ProcessTable);
    }
  } else if (Cpu.OSUserFrm && !Load.BesideCurrent()) {
    Cpu.OSUserFrm->DispProfileOnExitCheck.SetEnabled(!Block.Subroutines.empty() && Block.ProfilingOn);
  }
  Load.Sim.ProcessTable[Pid].StoredInstructions = Block.Instructions;
  const TransferOptions options{
      .NoSwapOut = false, .NewBaseAddress = std::nullopt, .DontCheckLabel = true, .NoProgressDisplay = true};
  if (!TransferProcessInstToMem(Cpu, Pid, options) ||
      !Cpu.Code.UpdateMemoryInstructions(true))
    return false;
  if (!Load.BesideCurrent()) {
    Cpu.Registers.PCRegisterVirtual = pc;
    Cpu.PCRegister = pc;
  }
  Cpu.ShowInstAtPCAddress();
  Load.Sim.Host().DoEvents();
  return true;
}

void EnableCommands(FileLoad& Load, SimForm& Cpu, const ProgramFileBlock& Block, int16_t Pid) {
  if (Load.BesideCurrent()) {
    if (Cpu.MemoryListView.Count() == 0) Load.Result = false;
    return;
  }
  Cpu.MemoryPageFrm = Load.Sim.ProcessTable[Pid].DataMemoryWindow;
  if (!Block.IsLibrary) {
    for (Button* button : {&Cpu.ResetCommandButton, &Cpu.ShareCommandButton, &Cpu.DeleteCommandButton})
      button->SetEnabled(true);
    Cpu.ShowPCBCommand.SetEnabled(false);
  }
  for (Button* button : {&Cpu.ShowMemoryCommand, &Cpu.RemoveCommandButton, &Cpu.ClearCommandButton,
                         &Cpu.ProgMemCommand, &Cpu.ResetCommand, &Cpu.RemProgCommand})
    button->SetEnabled(true);
  if (Cpu.MemoryListView.Count() == 0) {
    Load.Result = false;
    return;
  }
  if (!Block.IsLibrary)
    for (Button* button : {&Cpu.RunCommand, &Cpu.StepCommand}) button->SetEnabled(true);
  for (Button* button : {&Cpu.SaveCommand, &Cpu.FetchCommand, &Cpu.AddNewCommand, &Cpu.AssembleCommand,
                         &Cpu.OptimizeCommand})
    button->SetEnabled(true);
  for (Button* button : {&Cpu.DecodeCommand, &Cpu.ExecuteCommand}) button->SetEnabled(false);
}

// A program the block describes, in Pid at Base. A failure takes the block back.
void PlaceProgram(FileLoad& Load, const ProgramFileBlock& Block, int16_t Pid, int16_t Base) {
  Simulator& sim = Load.Sim;
  try {
    // Every CPU knows the labels before the jumps that name them are checked.
    for (SimForm* cpu : Load.Placing) {
      for (const ProgramFileLabel& label : Block.Labels) {
        int16_t slot = 0;
        if (cpu->Labels.AddProgramLabel(label.Text, label.Address, Base, slot) && cpu == &Load.Cpu)
          throw SimError(kDuplicateLabelError, "Label " + label.Text + " already exists");
      }
    }
    if (!CodeVerifies(Load, Block, Base)) {
      sim.ShowMessage("Program " + Block.ProgramName + " code is not loaded", MessageStyle::Exclamation);
      TakeBlockBack(Load, Pid, Base);
      return;
    }
    FillRecord(Load, Block, Pid, Base);
    Load.Cpu.InstLocation = Base;
    for (SimForm* cpu : Load.Placing) {
      if (!PlaceOnCpu(Load, *cpu, Block, Pid, Base)) {
        TakeBlockBack(Load, Pid, Base);
        Load.Result = false;
        return;
      }
    }
    for (SimForm* cpu : Load.Placing) cpu->ValidateJumpAddresses(Base);
    if (!Load.BesideCurrent())
      for (SimForm* cpu : Load.Placing)
        for (int vector = 1; vector <= 6; ++vector)
          cpu->IntVectorsFrm->SetInterruptVectorAddress(vector, Block.Vectors[vector - 1]);
    FillDataMemory(Load, Block, Pid);
    for (SimForm* cpu : Load.Placing) EnableCommands(Load, *cpu, Block, Pid);
  } catch (const SimError&) {
    TakeBlockBack(Load, Pid, Base);
    throw;
  }
}

// One block: refused with a notice, placed, or (an empty program) created. Base receives
// the base the block was given, or its head's.
void LoadBlock(FileLoad& Load, const ProgramFileBlock& Block, int16_t Requested, int16_t& Base,
               int16_t& ProgStartAddress) {
  Simulator& sim = Load.Sim;
  Base = Block.BaseAddress;
  if (Block.Instructions.empty()) {
    // An empty program stands at its head's base, made the current program to be written;
    // beside the current programs it has no place.
    if (Load.BesideCurrent()) return;
    if (CreateNewProgram(Load.Cpu, Block.ProgramName, 0, Block.BaseAddress, 0, Block.DataPages)) {
      Load.Cpu.ProgramInfoListViewClickProg();
      ProgStartAddress = 0;
    }
    return;
  }
  const int16_t found = LoadedProgram(Load, Block);
  const bool uploaded = IsUploaded(Load, Block);
  if (found != -1 && uploaded) {
    sim.ShowMessage("Program " + Block.ProgramName + " code is already uploaded [Base Addr = " +
                        std::to_string(sim.ProcessTable[found].BaseAddress) +
                        ", Start Addr = " + std::to_string(Block.StartAddress) + "]",
                    MessageStyle::Information);
    return;
  }
  if (Requested == -1) {
    Base = GetFreeCodeSpaceBase(sim, Block.CodeSize, Load.Cpu.MyProcessorNo);
  } else {
    Base = Requested;
    if (const auto refusal = ChosenBaseRefusal(Load, Block, Base)) {
      sim.ShowMessage(*refusal, MessageStyle::Exclamation);
      return;
    }
  }
  if (uploaded) return;
  ProgStartAddress = Block.StartAddress;
  PlaceProgram(Load, Block, TakeLowestFreeSlot(sim.ProcessTable, sim.Identities), Base);
}

}  // namespace

namespace {

// The running OS of every CPU that shares the code memory is held while code is placed, and
// goes on when the load ends, whichever way it ends.
class SuspendedSchedulers {
 public:
  explicit SuspendedSchedulers(const std::vector<SimForm*>& Cpus) {
    for (SimForm* cpu : Cpus) {
      OSUserForm* os = cpu->OSUserFrm;
      if (!os || !os->OSCycleTimer.Enabled()) continue;
      os->SuspendRunningProcess();
      Suspended_.push_back(os);
    }
  }
  ~SuspendedSchedulers() {
    for (OSUserForm* os : Suspended_) os->ResumeRunningProcess();
  }
  SuspendedSchedulers(const SuspendedSchedulers&) = delete;
  SuspendedSchedulers& operator=(const SuspendedSchedulers&) = delete;

 private:
  std::vector<OSUserForm*> Suspended_;
};

}  // namespace

bool LoadSimContent(SimForm& Cpu, std::string_view Content, int16_t& NewBaseAddress, int16_t& ProgStartAddress,
                    ProgramPlacement How) {
  Simulator& sim = Cpu.Simulation();
  FileLoad load{Cpu, sim, CpusSharingCodeWith(sim, Cpu.MyProcessorNo),
                sim.CPUTable[Cpu.MyProcessorNo].LooselyCoupled != 1, How};
  // The OSs' cycles already waiting go on once the load has given them back.
  const CooperativeTasks::HoldOthers heldTasks(sim.Host().Tasks());
  const SuspendedSchedulers held(load.Placing);
  ProgramItemReader reader(Content);
  const int16_t requested = NewBaseAddress;
  int16_t base = requested;
  try {
    while (!reader.AtEnd()) {
      const ProgramFileBlock block = ReadProgramBlock(reader);
      LoadBlock(load, block, requested, base, ProgStartAddress);
      sim.Host().DoEvents();
      if (Cpu.SimpleCPUFrame) break;
    }
  } catch (const SimError& error) {
    sim.ReportProgramError(error.Number, error.Description);
    load.Result = false;
  }
  NewBaseAddress = base;
  return load.Result;
}

bool LoadSimFile(SimForm& Cpu, const std::string& FileName, int16_t& NewBaseAddress, int16_t& ProgStartAddress) {
  std::ifstream file(FileName, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 0 || size > kLargestProgramFile) return false;
  file.seekg(0);
  const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return LoadSimContent(Cpu, content, NewBaseAddress, ProgStartAddress);
}

}  // namespace pentavore
