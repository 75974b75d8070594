// How processes and threads end: the end of a run, kills, a family's fate and the exit
// statistics.

#include <cstdlib>
#include <functional>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_form.h"
#include "os/kernel/exit_statistics.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/stop_reasons.h"
#include "os/monitor/prog_profile_form.h"
#include "os/monitor/shared_lib_form.h"
#include "programs/parent_link.h"
#include "programs/process_table.h"
#include "shell/force_fore.h"

namespace pentavore {
namespace {

bool ValidCPU(const Simulator& Sim, int16_t CPUNo) {
  return CPUNo >= 0 && CPUNo < kMaxCPUs && Sim.CPUTable[static_cast<size_t>(CPUNo)].CPUWindow;
}

bool InTable(const ProcessTableType& Table, int16_t Pid) { return Pid >= 0 && Pid < ProcessTableSize(Table); }

}  // namespace

void OSUserForm::EndOfRunNotification(int16_t ProcNo, bool ForceKill) {
  if (!ValidCPU(Sim, ProcNo)) return;
  // A stopped CPU or OS ignores the CPU's report, unless the OS raised the exception itself.
  const bool stopped = Sim.CPUTable[static_cast<size_t>(ProcNo)].CPUWindow->StopRun || StopOS;
  if (stopped && !StepRun && RaisingException_ == 0) return;
  // A thread stopped by its CPU ends as a thread, so that a parent waiting for it wakes.
  const int16_t pid = Sim.CPUTable[static_cast<size_t>(ProcNo)].CurrentProcess;
  if (IsValidPid(Sim.ProcessTable, pid) && Sim.ProcessTable[pid].IsThread && ForceKill)
    return HandleChildrenOnExit(pid, true);
  EndProcessOnCPU(ProcNo, ForceKill);
}

void OSUserForm::EndProcessOnCPU(int16_t ProcNo, bool ForceKill) {
  if (!ValidCPU(Sim, ProcNo)) return;
  CPUTableEntry& cpuEntry = Sim.CPUTable[static_cast<size_t>(ProcNo)];
  SimForm& cpu = *cpuEntry.CPUWindow;
  const int16_t pid = cpuEntry.CurrentProcess;
  if (!IsValidPid(Sim.ProcessTable, pid)) return;
  const CPUIdentity processCPU = Sim.IdentityOfCPU(ProcNo);
  const RecordIdentity ending = IdentityOfRecord(Sim.ProcessTable, pid);

  if (const int row = cpu.MemoryListView.SelectedIndex(); row >= 0) {
    cpu.MemoryListView.SetRedraw(false);
    cpu.Code.MarkPCRow(row);
    cpu.MemoryListView.SetRedraw(true);
  }
  if (!WalkToTheBin(pid)) return;

  // The threads die with the process, or live on as children of its parent.
  int handedOn = 0;
  for (int16_t i = 0; i < ProcessTableSize(Sim.ProcessTable); ++i) {
    const ProcessRecord& child = Sim.ProcessTable[i];
    if (i == pid || !child.IsThread || !IsParentOf(Sim.ProcessTable, pid, i)) continue;
    if (ParentDiesChildrenDie) {
      HandleChildrenOnExit(i, true);
    } else {
      ReparentToGrandparent(i);
      ++handedOn;
    }
  }
  // The threads' walks let events run: a process ended meanwhile by another road has gone.
  if (!RecordStillInUse(Sim.ProcessTable, ending)) return;

  ProcessRecord& process = Sim.ProcessTable[pid];
  MemoryForm& memory = *Sim.MemoryFrm;
  bool anySwappedOut = false;
  if (handedOn == 0 && !process.IsThread) {
    for (int16_t page = 0; page < process.AllocatedPages && page < kMaxDataPages; ++page) {
      const PageEntry& entry = process.PageEntries[static_cast<size_t>(page)];
      if (entry.SwappedOut)
        anySwappedOut = true;
      else
        memory.DeallocateMemoryBlock(entry.FrameNo);
    }
    Sim.DataMemoryFrms.Release(process);
  } else if (handedOn > 0) {
    // The threads go on with this data memory: every store made through a cache reaches it
    // before the record leaves use and its lines are dropped.
    for (const CPUTableEntry& entry : Sim.CPUTable)
      if (entry.InUse && entry.DataCacheWindow) entry.DataCacheWindow->WriteBackProcessLines(pid);
  }
  ReleaseProcessResources(pid);
  // A resource given on may have moved another process, and its walk let events run.
  if (!RecordStillInUse(Sim.ProcessTable, ending)) return;
  // The shape's walk to the bin may wait once the record is freed: the slot waits with it.
  const SlotKeptUntilGone kept(Sim.ProcessTable, pid);

  const std::vector<LibraryRef> libraries = process.LibraryRefs;
  const std::string name = process.ProcessName;
  OnCPUsOfScanRange([pid](SimForm& cpu) { cpu.RemoveSharedProgram(pid); });
  FindProcessAndRemoveFromListView(pid);
  // The display counts the swapped pages of records in use: this one's are gone now.
  if (anySwappedOut) memory.UpdateSwapMemoryInfoDisplay();
  ReleaseLibraryReferences(libraries, processCPU);

  WriteEndLog(name, pid, ForceKill ? "STOP_KILL" : "STOP_NORMAL", 2);
  process.StopReason = ForceKill ? StopReasons::Killed : StopReasons::EndedNormally;
  WriteEndLog(name, pid, ForceKill ? " killed" : " terminated normally", 1);
  if (process.ProfilingOn && process.ProfileWindow) {
    process.ProfileWindow->DisplayProfileInfo(true);
    ForceFore::ForceForegroundWindow(Sim.Host(), *process.ProfileWindow);
  }

  LetGoOfEndedProcess(pid);
  process.ProcessState = ProcessStates::Ended;
  if (Sim.OSLogFrm)
    for (const std::string& line : ExitStatistics::Lines(process, pid, Sim.UpTimeTicks))
      Sim.OSLogFrm->WriteToLog(ProcessorNo, line, 1);
  DisplayProcessList();
}

// No other OS takes a closed CPU's processes over, so none of them would ever run again:
// each ends as a kill ends it, its resources going to their next waiters. The OS's views
// and notices went with the CPU, so nothing is animated, stopped on or brought forward; the
// log keeps the end of each.
void OSUserForm::EndProcessesWithCPU() {
  for (;;) {
    ProcessQueue* queue = nullptr;
    for (ProcessQueue* candidate : {&Running, &Ready, &Waiting})
      if (!queue && !candidate->Empty()) queue = candidate;
    if (!queue) return;
    const int16_t pid = queue->Entry(0).Pid;
    if (IsValidPid(Sim.ProcessTable, pid)) {
      const RecordIdentity ending = IdentityOfRecord(Sim.ProcessTable, pid);
      const std::string name = Sim.ProcessTable[pid].ProcessName;
      // A release may wake this OS's own resource waiters: they end in their turn.
      ReleaseProcessResources(pid);
      if (RecordStillInUse(Sim.ProcessTable, ending)) DiscardProcess(pid);
      WriteEndLog(name, pid, "STOP_KILL", 2);
      if (SlotStillHolds(Sim.ProcessTable, ending)) {
        Sim.ProcessTable[pid].StopReason = StopReasons::Killed;
        Sim.ProcessTable[pid].ProcessState = ProcessStates::Ended;
      }
      WriteEndLog(name, pid, " killed", 1);
    }
    // An entry whose record had gone is only taken out.
    FindProcessAndRemoveFromListView(pid);
  }
}

// The CPU that still holds the ended process is free; a CPU closed meanwhile (whose close
// took the process off it) or one that holds another process by now is left as it is.
void OSUserForm::LetGoOfEndedProcess(int16_t Pid) {
  for (CPUTableEntry& entry : Sim.CPUTable) {
    if (!entry.InUse || entry.CurrentProcess != Pid) continue;
    entry.CurrentProcess = -1;
    entry.Busy = false;
  }
}

void OSUserForm::ReleaseLibraryReferences(const std::vector<LibraryRef>& References, const CPUIdentity& ProcessCPU) {
  // The library goes through the process's CPU, or through this OS's own when that CPU has
  // left the table (a new CPU under its number holds other memory): both hold the library's.
  SimForm* remover = Sim.CPUStillThere(ProcessCPU) ? CPUWindowOf(ProcessCPU.Number) : nullptr;
  if (!remover) remover = SimFrm;
  // Each reference counts on the record the call linked, not on another library of the
  // same name loaded since; a linked record that has gone counts on nothing.
  for (const LibraryRef& reference : References) {
    const int16_t lib = reference.LibraryPid;
    if (!IsValidPid(Sim.ProcessTable, lib)) continue;
    ProcessRecord& library = Sim.ProcessTable[lib];
    if (!library.IsLibrary || library.ProgramName != reference.LibraryName || library.LibraryUserCount <= 0) continue;
    // A library the OS attached goes with its last user, unless the shared libraries
    // view keeps unused libraries loaded.
    if (--library.LibraryUserCount == 0 && library.AttachedByOS && !Sim.SharedLibWindow().NoAutoUnloadCheck.Ticked())
      if (remover) remover->RemoveSelectedProgram(lib);
  }
}

void OSUserForm::ReparentToGrandparent(int16_t Pid) {
  ProcessRecord& record = Sim.ProcessTable[Pid];
  if (InTable(Sim.ProcessTable, record.ParentIndex)) record.ParentIndex = Sim.ProcessTable[record.ParentIndex].ParentIndex;
}

void OSUserForm::HandleChildrenOnExit(int16_t Pid, bool ForceKill) {
  if (!IsValidPid(Sim.ProcessTable, Pid)) return;
  for (int16_t i = 0; i < ProcessTableSize(Sim.ProcessTable); ++i) {
    const ProcessRecord& child = Sim.ProcessTable[i];
    // A loaded program's parent index 0 means it has none: programs are nobody's children.
    if (i == Pid || !child.InUse || !IsParentOf(Sim.ProcessTable, Pid, i) ||
        child.RecordKind == RecordKinds::RootProgram)
      continue;
    if (ParentDiesChildrenDie)
      HandleChildrenOnExit(i, ForceKill);
    else
      ReparentToGrandparent(i);
  }
  ProcessRecord& record = Sim.ProcessTable[Pid];
  if (record.ProcessState == ProcessStates::Running)
    KillProcessAndChildren(Pid, ForceKill);
  else
    record.KillPending = true;
}

bool OSUserForm::WalkToTheBin(int16_t Pid) {
  const RecordIdentity walker = IdentityOfRecord(Sim.ProcessTable, Pid);
  ReadyQueueFrm->KillProcessShape(Pid);
  return RecordStillInUse(Sim.ProcessTable, walker) && Sim.ProcessTable[Pid].ProcessState != ProcessStates::Ended;
}

void OSUserForm::KillProcessAndChildren(int16_t Pid, bool ForceKill) {
  const RecordIdentity ending = IdentityOfRecord(Sim.ProcessTable, Pid);
  if (!WalkToTheBin(Pid)) return;
  ProcessRecord& record = Sim.ProcessTable[Pid];
  const int16_t owner = GetRootThreadParentId(Pid);
  const int16_t cpuNo = record.RunningCPU;
  const CPUIdentity threadCPU = Sim.IdentityOfCPU(cpuNo);
  SimForm* cpu = LiveCPUWindowOf(cpuNo);
  // The family's owner resumes with the thread's final registers, which its CPU holds while
  // the thread is still on it.
  if (cpu && owner != Pid && Sim.CPUTable[static_cast<size_t>(cpuNo)].CurrentProcess == Pid) {
    std::vector<SavedRegisterEntry>& saved = Sim.ProcessTable[owner].SavedRegisters;
    const int16_t count = cpu->Registers.RegisterCount();
    if (static_cast<int16_t>(saved.size()) < count) saved.resize(static_cast<size_t>(count));
    for (int16_t r = 0; r < count; ++r) {
      saved[static_cast<size_t>(r)].AccessMark = cpu->Registers.AccessWord(r);
      saved[static_cast<size_t>(r)].Value = cpu->Registers.GetRegisterValue(r);
    }
  }
  ReleaseProcessResources(Pid);
  // A resource given on may have moved another process, and its walk let events run.
  if (!RecordStillInUse(Sim.ProcessTable, ending)) return;
  const SlotKeptUntilGone kept(Sim.ProcessTable, Pid);

  const std::string name = record.ProcessName;
  // A parent that ended before the thread has no count of it left: the record that took its
  // slot since is not the thread's parent.
  const RecordIdentity parent = IsParentOf(Sim.ProcessTable, record.ParentIndex, Pid)
                                    ? IdentityOfRecord(Sim.ProcessTable, record.ParentIndex)
                                    : RecordIdentity{};
  OnCPUsOfScanRange([Pid](SimForm& cpu) { cpu.DeleteCommandButtonClick(Pid); });
  FindProcessAndRemoveFromListView(Pid);
  // The CPU that holds the thread is freed before the parent's wake-up can wait: meanwhile
  // another record may take the slot, and the pid would name it.
  record.RunningCPU = -1;
  LetGoOfEndedProcess(Pid);

  if (RecordStillInUse(Sim.ProcessTable, parent)) {
    ProcessRecord& creator = Sim.ProcessTable[parent.Pid];
    if (--creator.ChildThreadCount == 0 && creator.ProcessState == ProcessStates::Waiting &&
        creator.StopReason == StopReasons::WaitsForThreads)
      WaitingToReadyState(parent.Pid);
  }
  // The parent's wake-up may have waited: the CPU is touched only if it is still there.
  EndRunStepAfterMove(threadCPU, ending);
  if (SlotStillHolds(Sim.ProcessTable, ending)) {
    record.ProcessState = ProcessStates::Ended;
    record.StopReason = ForceKill ? StopReasons::Killed : StopReasons::ParentEnded;
  }
  WriteEndLog(name, Pid, ForceKill ? "STOP_KILL" : "STOP_CHILD", 2);
  WriteEndLog(name, Pid, ForceKill ? " killed" : " stopped", 1);
  DisplayProcessList();
}

void OSUserForm::ForceToKillState() {
  const int row = Running.Selected();
  if (row < 0 || row >= Running.Count()) return;
  const QueueEntry& entry = Running.Entry(row);
  const auto cpuNo = static_cast<int16_t>(std::atoi(entry[kCPUColumn].c_str()));
  const int16_t pid = entry.Pid;
  if (!IsValidPid(Sim.ProcessTable, pid)) return;
  const CPUIdentity processCPU = Sim.IdentityOfCPU(cpuNo);
  const RecordIdentity ending = IdentityOfRecord(Sim.ProcessTable, pid);
  if (Sim.ProcessTable[pid].IsThread) {
    HandleChildrenOnExit(pid, true);
  } else {
    EndProcessOnCPU(cpuNo, true);
    if (SlotStillHolds(Sim.ProcessTable, ending)) Sim.ProcessTable[pid].RunningCPU = -1;
  }
  // The kill may have waited: the CPU's run step ends only where it has not gone (a new CPU
  // under its number is another) or taken another process meanwhile.
  EndRunStepAfterMove(processCPU, ending);
  ResetNameWhenIdle();
}

void OSUserForm::KillCommandButtonClick() {
  if (!RProcessListView.Enabled()) return;
  const int row = Running.Selected();
  if (row < 0 || row >= Running.Count()) return;
  const int16_t pid = Running.Entry(row).Pid;
  if (IsValidPid(Sim.ProcessTable, pid)) Sim.ProcessTable[pid].KillPending = true;
}

void OSUserForm::OnCPUsOfScanRange(const std::function<void(SimForm&)>& Action) {
  bool tight = false;
  int16_t first = 0, last = 0;
  SetCPUScanRange(ProcessorNo, first, last, tight);
  for (int16_t c = first; c <= last; ++c)
    if (ScanVisits(c, tight)) Action(*Sim.CPUTable[static_cast<size_t>(c)].CPUWindow);
}

void OSUserForm::ResetNameWhenIdle() {
  if (!Running.Empty() || !Ready.Empty() || !Waiting.Empty()) return;
  NextProcessNo = 1;
  ProcessNameTextBox.SetText("P1");
}

void OSUserForm::WriteEndLog(const std::string& Name, int16_t Pid, const std::string& Text, int16_t DetailLevel) {
  if (!Sim.OSLogFrm || ProcessorNo < 0) return;
  Sim.OSLogFrm->WriteToLog(ProcessorNo, Name + "(" + std::to_string(GlobalToLocalPid(Pid)) + ") " + Text,
                           DetailLevel);
}

}  // namespace pentavore
