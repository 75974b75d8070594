/*
 * Makes a new process record out of a parent's record, so that one loaded program can run as a
 * further thread or instance. Both creators take the lowest free slot, let the common fill copy or
 * reset the fields they treat alike, and then set the fields in which they differ. The list rows
 * come after that, because a row shows the base and start address already in the record. A thread
 * ends up attached to its parent's data memory window, while an instance gets a new window and
 * then a copy of the parent's bytes.
 */
#include "loader/program_records.h"

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "loader/os_services.h"
#include "loader/program_list_rows.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_page_form.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;  // as the list's colours are kept: blue, green, red from the high byte down

// What a thread and an instance both take from their parent.
void FillCommon(Simulator& Sim, ProcessRecord& Record, const ProcessRecord& Parent, int16_t PIndex) {
  // The slot may have held another record, so the fields are written outright. Start address,
  // state, priority, page counts and owner are left to the two callers.
  Record.InUse = true;
  Record.ParentIndex = PIndex;
  Record.BaseAddress = Record.SavedBaseAddress = Parent.BaseAddress;
  Record.InterruptVectors = Parent.InterruptVectors;
  Record.SavedSR = 0;
  Record.SavedStackDepth = 0;
  Record.SelectedRegisterRow = 1;
  Record.SavedStackFrameReg = -1;
  Record.LibraryRefs.clear();
  Record.LibraryRefCount = 0;
  Record.ExceptionHandlers = Parent.ExceptionHandlers;
  Record.ExceptionHandlerCount = Parent.ExceptionHandlerCount;
  Record.DataTop = Parent.DataTop;
  Record.CPUPinned = false;
  Record.WaitReason = Record.ForceWaitEvent = -1;
  Record.FirstRunTime = -1;
  Record.ProfilingOn = false;
  Record.PCBWindow = nullptr;
  // Each flag list gets one entry per resource, all false: with 4 resources the new record starts
  // with 4 cleared flags in every list, whatever its parent holds or has asked for.
  for (auto* flags : {&Record.ResourcesAllocated, &Record.ResourcesAllocatedWork, &Record.ResourcesRequested,
                      &Record.RequestNoBlock, &Record.DeadlockMarks})
    flags->assign(static_cast<size_t>(LoaderOS::GetResourceCount(Sim)), false);
  // Has to come before a thread copies its parent's registers, which this would otherwise wipe.
  Record.ClearSavedRegisters(Sim.RegisterCount);
  // The profile: the counters start again; names and marks stay with the parent's table.
  if (Parent.ProfilingOn && !Parent.Subroutines.empty()) {
    // The copy keeps the parent's order, since IsASubCallAddress finds a routine's index in the
    // root ancestor's table and counts under the same index here.
    Record.Subroutines.assign(Parent.Subroutines.size(), RoutineProfile{});
    Record.Subroutines[0] = RoutineProfile{.Profiled = false, .Name = "Main", .CallCount = 1};
    for (size_t i = 1; i < Parent.Subroutines.size(); ++i) {
      Record.Subroutines[i].StartAddress = Parent.Subroutines[i].StartAddress;
      Record.Subroutines[i].EndAddress = Parent.Subroutines[i].EndAddress;
    }
    // Stack entry 0 holding index 0 means that Main is the running routine.
    Record.RoutineStack.fill(0);
    Record.RoutineDepth = 0;
    Record.UntrackedRoutineCalls = 0;
  }
}

// The record's base and start address must be set before this call. The new row also becomes the
// selected one, and the caller has to store the returned row number in the record.
int AddRow(SimForm& Cpu, const std::string& Name, const ProcessRecord& Record, int16_t Pid, const std::string& Type) {
  const int row = AddProgramListRow(Cpu, Name, Pid, Record.BaseAddress, Record.StartAddress, Type);
  Cpu.ProgramInfoListView.SetSelectedIndex(row);
  return row;
}

}  // namespace

int16_t CreateThreadedProgramCode(Simulator& Sim, int16_t PIndex, const std::string& ThreadName, int16_t StartAddr,
                                  int16_t Priority, int16_t CPUNumber) {
  ProcessTableType& table = Sim.ProcessTable;
  const int16_t pid = TakeLowestFreeSlot(table, Sim.Identities);
  ProcessRecord& record = table[static_cast<size_t>(pid)];
  const ProcessRecord& parent = table.at(static_cast<size_t>(PIndex));
  FillCommon(Sim, record, parent, PIndex);
  record.RecordKind = RecordKinds::Thread;
  record.IsThread = true;
  record.ProgramName = ThreadName;
  record.StartAddress = record.SavedPC = StartAddr;
  record.CodeSize = -1;
  record.ProcessState = ProcessStates::Ready;
  record.RootIndex = parent.RootIndex;
  // Only -1 inherits: with a parent at 5, a Priority of -1 gives 5, while 0 stays 0.
  record.Priority = Priority == -1 ? parent.Priority : Priority;
  // A thread keeps its parent's registers.
  for (size_t i = 0; i < record.SavedRegisters.size() && i < parent.SavedRegisters.size(); ++i)
    record.SavedRegisters[i] = parent.SavedRegisters[i];
  // The parent's pages count as fully allocated for the thread: with 4 data pages it gets 4 and 4,
  // and nothing swapped.
  record.DataPages = record.AllocatedPages = parent.DataPages;
  record.SwappedPageCount = 0;
  record.RunningCPU = parent.RunningCPU;
  record.OSNo = parent.OSNo;
  // A thread lives in its parent's memory: clearing that memory takes it, clearing another
  // memory leaves it (a reused slot would otherwise keep the owner of the record before).
  record.OwnerCPU = parent.OwnerCPU;
  if (parent.DataMemoryWindow) Sim.DataMemoryFrms.Share(record, *parent.DataMemoryWindow);

  // The range test comes first, so that a CPUNumber such as -1 never indexes the CPU table and
  // simply means shared memory.
  const bool ownMemory = CPUNumber >= 0 && CPUNumber < kMaxCPUs &&
                         Sim.CPUTable[static_cast<size_t>(CPUNumber)].LooselyCoupled == 1;
  // A loosely coupled CPU 2 is scanned alone, from 2 to 2; otherwise the scan covers all CPUs from
  // 0. The bounds are kept in the simulator, so they still hold these values after the loop.
  Sim.ScanStartCPUNo = ownMemory ? CPUNumber : int16_t{0};
  Sim.ScanEndCPUNo = ownMemory ? CPUNumber : int16_t{kMaxCPUs - 1};
  for (int16_t cpu = Sim.ScanStartCPUNo; cpu <= Sim.ScanEndCPUNo; ++cpu) {
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(cpu)];
    // Cleared before the skip below, so that a scanned CPU without a new row does not keep the OS
    // row of an earlier record in this slot.
    record.OSListRows[static_cast<size_t>(cpu)] = -1;
    // In a shared scan the loosely coupled CPUs are passed over, because they do not run from the
    // common code memory.
    if (!entry.InUse || !entry.CPUWindow || (!ownMemory && entry.LooselyCoupled == 1)) continue;
    record.ProgramListRows[static_cast<size_t>(cpu)] =
        static_cast<int16_t>(AddRow(*entry.CPUWindow, ThreadName, record, pid, "T"));
  }
  return pid;
}

int16_t CreateSharedProgramCode(Simulator& Sim, int16_t ThisCPUNo, int16_t PIndex, int16_t NoOfPages,
                                std::optional<int16_t> Priority, bool RootType) {
  ProcessTableType& table = Sim.ProcessTable;
  SimForm* cpu = Sim.Cpu(ThisCPUNo);
  // Leaves before a slot is taken, so a missing CPU changes nothing in the table.
  if (!cpu) return -1;
  const int16_t pid = TakeLowestFreeSlot(table, Sim.Identities);
  {
    ProcessRecord& record = table[static_cast<size_t>(pid)];
    const ProcessRecord& parent = table.at(static_cast<size_t>(PIndex));
    FillCommon(Sim, record, parent, PIndex);
    record.RecordKind = RootType ? RecordKinds::RootProgram : RecordKinds::SharedInstance;
    record.ProgramName = parent.ProgramName;
    record.StartAddress = record.SavedPC = parent.StartAddress;
    record.CodeSize = parent.CodeSize;
    record.ProcessState = ProcessStates::Loaded;
    record.RootIndex = parent.RootIndex;
    record.CloneIndex = 0;
    record.Priority = Priority.value_or(3);
    record.DataPages = NoOfPages;
    // Every page starts as swapped out: with 3 pages, 0 are allocated and 3 swapped. The copy at
    // the end must therefore read the count again after AllocateMemory, as 0 would copy nothing.
    record.AllocatedPages = 0;
    record.SwappedPageCount = NoOfPages;
    record.RunningCPU = record.OSNo = -1;
    // -1 marks an instance in shared memory; a loosely coupled CPU owns its instance.
    record.OwnerCPU = Sim.CPUTable[static_cast<size_t>(ThisCPUNo)].LooselyCoupled == 1 ? ThisCPUNo : int16_t{-1};
    record.AllocMemBlocks = {AllocMemEntry{0, -1}};
    for (PageEntry& page : record.PageEntries) page = PageEntry{};
  }
  const ProcessRecord& parent = table[static_cast<size_t>(PIndex)];
  const int row = AddRow(*cpu, parent.ProgramName, table[static_cast<size_t>(pid)], pid, RootType ? "R" : "S");
  ListView& list = cpu->ProgramInfoListView;
  list.SetCell(row, "CLONEINDEX", std::to_string(parent.CloneIndex));
  list.SetItemStyle(row, RootType ? kBlack : kRed, false);
  table[static_cast<size_t>(pid)].ProgramListRows[static_cast<size_t>(ThisCPUNo)] = static_cast<int16_t>(row);
  table[static_cast<size_t>(pid)].OSListRows[static_cast<size_t>(ThisCPUNo)] = -1;

  MemoryPageForm& window = Sim.DataMemoryFrms.Create(ThisCPUNo);
  // The record points to its window before AllocateMemory is called with the pid.
  table[static_cast<size_t>(pid)].DataMemoryWindow = &window;
  window.AllocateMemory(pid, NoOfPages);
  window.SetCaption(parent.ProgramName + ": Pid " + std::to_string(pid));
  window.DataPagesText.SetText(std::to_string(NoOfPages));
  window.DataSizeText.SetText(std::to_string(NoOfPages * kDataPageSize));

  // Only the pages both have are copied: a smaller instance is no error of the copy.
  const ProcessRecord& source = table[static_cast<size_t>(PIndex)];
  if (source.DataMemoryWindow) {
    // The delay belongs to the whole simulator. It is zero only while the bytes are copied and is
    // put back below, so a return added in between would leave it at zero.
    const int16_t delay = Sim.RamAccessDelay;
    Sim.RamAccessDelay = 0;
    const DataMemory& from = source.DataMemoryWindow->Memory;
    DataMemory& to = window.Memory;
    // With 5 pages in the parent and 3 here, pages 0 to 2 are copied; with 2 and 4, pages 0 and 1
    // are copied and the others stay as allocated.
    const int pages = std::min<int>(source.AllocatedPages, table[static_cast<size_t>(pid)].AllocatedPages);
    for (int16_t page = 0; page < pages; ++page)
      for (int16_t offset = 0; offset < kDataPageSize; ++offset) to.WriteMemoryByte(page, offset, from.PeekByte(page, offset));
    window.UpdateMemInfoBoxes();
    Sim.RamAccessDelay = delay;
  }
  return pid;
}

}  // namespace pentavore
