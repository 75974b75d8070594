// Dispatch: the first READY process whose pages come into memory goes onto a CPU that
// asks for work, when the CPU rules let it.

#include <cstdio>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/scheduler_session.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

// Past this total the session's average waiting time stops taking dispatches in.
constexpr int32_t kDispatchWaitCap = 0x1FFFFFFF;
constexpr int16_t kTimedWaitException = 12;

// A CPU still in the table, running no process, neither running a program of its own nor
// with a step held in the middle of an instruction (a system call stopped on a change of
// state): the rest of that instruction would act on a process put there meanwhile.
bool TakesAProcess(const CPUTableEntry& Entry) {
  return Entry.InUse && Entry.CPUWindow && !Entry.Busy && !Entry.CPUWindow->RunsOnItsOwn();
}

// A data memory is read and written through the data cache of the CPU it is bound to, the
// CPU of the last process dispatched with it; the threads of a family share one, and run on
// several CPUs at once through that one cache. When it moves to another CPU, the CPU it
// leaves writes its dirty lines back, and the CPU it comes to drops the lines it kept from
// before, which the other CPU's writes may have made stale since.
void BindDataMemory(Simulator& Sim, MemoryPageForm& Memory, int16_t CPUNo) {
  const int16_t before = Memory.ProcessorNo, owner = Memory.OwnerPid;
  if (before != CPUNo && owner >= 0) {
    auto cacheOf = [&Sim](int16_t Number) -> DataCacheForm* {
      if (Number < 0 || Number >= kMaxCPUs) return nullptr;
      const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(Number)];
      return entry.InUse ? entry.DataCacheWindow : nullptr;
    };
    if (DataCacheForm* left = cacheOf(before)) left->WriteBackProcessLines(owner);
    if (DataCacheForm* joined = cacheOf(CPUNo)) joined->DiscardProcessLines(owner);
  }
  Memory.SetProcessorNo(CPUNo);
}

}  // namespace

// The rules that bind a process to a CPU: pinned to the CPU it was dropped on, "Use Single
// CPU" (the OS's own CPU alone), or "Allow CPU Affinity" (the CPU it first ran on).
bool OSUserForm::KeptOffCPU(const ProcessRecord& Process, int16_t CPUNo) const {
  if (Process.CPUPinned) return Process.RunningCPU != CPUNo;
  if (UseSingleProcCheck.Ticked()) return CPUNo != ProcessorNo;
  if (CPUAffinityCheck.Ticked()) return Process.RunningCPU != -1 && Process.RunningCPU != CPUNo;
  return false;
}

bool OSUserForm::ReadyToRunningState(int16_t CPUNo, bool& NoProcessCPU) {
  NoProcessCPU = false;
  // A process is being brought in (by another OS, or a system call) and its swap pauses
  // between pages: the frames it frees are spoken for, and this CPU waits a cycle.
  if (Sim.MemoryFrm->SwapInsUnderway > 0) return true;
  // An edit of the code, or UNDO taking one back, checked that no CPU runs that code and may
  // then wait (on its notice that a program leaves memory to make room, between the CPUs it
  // changes): no process starts on code that is changing under it, nor on a program that is
  // leaving memory. The CPU waits a cycle.
  if (Sim.CodeChangeInProgress || Sim.UndoReplayInProgress) return true;
  // An idle CPU whose processes found no room waits quietly for a change that may make
  // some: it neither walks READY again nor says again that they cannot run.
  if (NothingToBringIn(CPUNo)) return false;
  int readyRow = -1;
  bool anyTried = false;
  for (int row = 0; row < Ready.Count(); ++row) {
    const int16_t pid = Ready.Entry(row).Pid;
    // A process the CPU rules keep off this CPU is passed by before its pages are brought
    // in: room made for it here would go to no use, and could push out the pages of one
    // that may run here.
    if (IsValidPid(Sim.ProcessTable, pid) && KeptOffCPU(Sim.ProcessTable[pid], CPUNo)) continue;
    anyTried = true;
    const RecordIdentity candidate = IdentityOfRecord(Sim.ProcessTable, pid);
    const DispatchGround before = DispatchGroundNow();
    // Its program's code may have left memory to make room for another's since it was
    // admitted: it comes back first, as selecting the program brings it back.
    const bool broughtIn = (!SimFrm || SimFrm->SwapProgramIn(pid, false)) && SwapProcessPagesIn(pid);
    // The swaps pause between pages: the process may have left READY meanwhile, and READY
    // is read again from where it stands now.
    const int now = RecordStillInUse(Sim.ProcessTable, candidate) ? Ready.Find(pid) : -1;
    if (broughtIn && now >= 0) {
      readyRow = now;
      break;
    }
    if (now >= 0) NoteFailedSwapIn(candidate, before);
    row = now >= 0 ? now : row - 1;
  }
  // Nothing READY may run here: the CPU stays idle, and no swap-in has failed.
  if (readyRow < 0 && !anyTried && !Ready.Empty()) return NoProcessCPU = true, true;
  if (readyRow < 0) return false;
  const int16_t pid = Ready.Entry(readyRow).Pid;
  const RecordIdentity dispatched = IdentityOfRecord(Sim.ProcessTable, pid);
  ProcessRecord& chosen = Sim.ProcessTable[pid];

  // Which CPU may take it.
  if (chosen.CPUPinned) {
    if (chosen.RunningCPU != CPUNo) return NoProcessCPU = true, true;
  } else if (UseSingleProcCheck.Ticked()) {
    if (CPUNo != ProcessorNo) return NoProcessCPU = true, true;
    chosen.RunningCPU = CPUNo;
  } else if (CPUAffinityCheck.Ticked()) {
    if (chosen.RunningCPU == -1) chosen.RunningCPU = CPUNo;
    if (chosen.RunningCPU != CPUNo) return NoProcessCPU = true, true;
  } else {
    if (chosen.RunningCPU != -1 && chosen.RunningCPU != CPUNo) {
      const CPUTableEntry& receiver = Sim.CPUTable[static_cast<size_t>(CPUNo)];
      if (receiver.InstCacheWindow) receiver.InstCacheWindow->FlushInstCache(false);
      if (receiver.DataCacheWindow) receiver.DataCacheWindow->FlushDataCache(false);
    }
    chosen.RunningCPU = CPUNo;
  }
  const auto cpuNo = chosen.RunningCPU;
  CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(cpuNo)];
  if (!TakesAProcess(entry)) return NoProcessCPU = true, true;
  const CPUIdentity target = Sim.IdentityOfCPU(cpuNo);
  // A dispatch of a running session places nothing once that session has ended.
  const bool forSession = !StopOS;
  const RunIdentity session = Session;

  // The entry moves from READY to the end of RUNNING.
  QProcessListView.SetEnabled(false);
  ReadyQueueFrm->AnimateReadyToRunning(pid);
  // The animation lets events run: READY and the process table may have changed meanwhile,
  // the session may have ended, and the CPU may have closed, a new CPU perhaps taking its
  // number: that one is no target of this dispatch. An edit begun meanwhile (it saw no CPU
  // running the code) may be changing the code, or have sent the program's code out of
  // memory: the process stays in READY, and a later cycle brings its code back.
  readyRow = Ready.Find(pid);
  const bool sameCPU = Sim.CPUStillThere(target);
  const bool sessionEnded = forSession && !SessionRuns(session);
  const bool codeUnsettled = Sim.CodeChangeInProgress || Sim.UndoReplayInProgress ||
                             (RecordStillInUse(Sim.ProcessTable, dispatched) &&
                              Sim.ProcessTable[CodeOwnerOf(Sim.ProcessTable, pid)].SwappedOut);
  if (readyRow < 0 || !RecordStillInUse(Sim.ProcessTable, dispatched) || !sameCPU || !TakesAProcess(entry) ||
      sessionEnded || codeUnsettled) {
    QProcessListView.SetEnabled(true);
    NoProcessCPU = !sameCPU || !TakesAProcess(entry) || sessionEnded;
    return true;
  }
  // The OS makes the CPU its own as it places the process there (a CPU that joined the scan
  // range after START, or ran on its own then, is no session's yet), so that nobody runs the
  // CPU beside the OS. A visit that places nothing takes nothing over.
  SchedulerSession::TakeCPUOver(Sim, cpuNo, ProcessorNo, false);
  ProcessRecord& process = Sim.ProcessTable[pid];
  const QueueEntry& ready = Ready.Entry(readyRow);
  QueueEntry running;
  running.Pid = pid;
  for (QueueColumn copied : {kNameColumn, kMemoryColumn, kPriorityColumn, kBurstColumn, kProcessNameColumn, kParentColumn})
    running[copied] = ready[copied];
  running[kSwapColumn] = process.SwappedPageCount == process.AllocatedPages ? "Yes" : "No";
  running[kCPUColumn] = std::to_string(cpuNo);
  char burstKey[16];
  std::snprintf(burstKey, sizeof burstKey, "%06d", std::atoi(running[kBurstColumn].c_str()));
  running[kBurstKeyColumn] = burstKey;
  running.Checked = process.SuspendOnStateChange;
  RProcessListView.SetRedraw(false);
  Running.Append(std::move(running));
  RProcessListView.SetRedraw(true);
  Ready.Remove(readyRow);

  // Only the READY time since the previous dispatch counts towards this one.
  if (TotalDispatchWait < kDispatchWaitCap) {
    TotalDispatchWait += process.ReadyWaitTime - process.ReadyWaitAtDispatch;
    ++DispatchCount;
  }
  process.ReadyWaitAtDispatch = process.ReadyWaitTime;
  process.ProcessState = ProcessStates::Running;
  WriteProcessLog(pid, " moved from READY to RUNNING state on CPU " + std::to_string(cpuNo), 1);
  const int16_t shape = ReadyQueueFrm->DequeueProcessPreAmble(pid);
  DisplayProcessList();

  // The process takes the CPU before anything that may wait (its data memory written back
  // from another CPU's cache at the memory's pace, a stop on its change of state): while
  // that holds this dispatch, a STEP's cycle or another OS serving the CPU sees it taken,
  // runs the process there (a STEP) or leaves it alone, and never puts a second process on it.
  SimForm& cpu = *entry.CPUWindow;
  if (const int row = cpu.MemoryListView.SelectedIndex(); row >= 0) cpu.MemoryListView.SetItemIcon(row, {}, {});
  cpu.RestoreProgramContext(pid);
  cpu.Run.ProcessPlaced();
  for (int16_t page = 0; page < process.AllocatedPages && page < kMaxDataPages; ++page)
    process.PageEntries[static_cast<size_t>(page)].LastUseTick = TickCount;
  entry.CurrentProcess = pid;
  cpu.CurrentOSNo = ProcessorNo;  // the OS whose process the CPU runs drives it
  entry.Busy = true;
  if (process.DataMemoryWindow) BindDataMemory(Sim, *process.DataMemoryWindow, cpuNo);
  // The write-back may have waited: a process ended or moved meanwhile, or a CPU gone, is
  // started by nobody here.
  if (!RecordStillInUse(Sim.ProcessTable, dispatched) || !Sim.CPUStillThere(target) || entry.CurrentProcess != pid) {
    QProcessListView.SetEnabled(true);
    return true;
  }
  if (shape != -1) ReadyQueueFrm->DequeueProcessPostamble(shape, cpuNo);
  process.StartPending = true;
  cpu.StopRun = false;
  // The stop ends the transition; the process starts after it, unless a STEP during the stop
  // has started it with its first instruction, or it has left the CPU meanwhile.
  StopOnStateChange(pid, " changing state to RUNNING", process.SuspendOnStateChange || SuspendOnRunCheckBox.Ticked());
  if (RecordStillInUse(Sim.ProcessTable, dispatched) && Sim.CPUStillThere(target) && entry.CurrentProcess == pid)
    StartDispatchedProcess(pid, cpuNo);
  QProcessListView.SetEnabled(true);
  return true;
}

OSUserForm::DispatchGround OSUserForm::DispatchGroundNow() const {
  DispatchGround ground;
  ground.MemoryChanges = Sim.MemoryFrm->FrameChanges;
  for (const CPUTableEntry& entry : Sim.CPUTable) {
    if (!entry.InUse || !entry.OSWindow) continue;
    ++ground.Systems;
    ground.QueueChanges += entry.OSWindow->QueueChanges();
  }
  ground.LibrariesKept = DoNotSwapOutLibraries();
  return ground;
}

OSUserForm::FailedSwapIn* OSUserForm::FailedSwapInOf(const RecordIdentity& Process) {
  for (FailedSwapIn& failed : FailedSwapIns_)
    if (failed.Process.Pid == Process.Pid && failed.Process.Use == Process.Use) return &failed;
  return nullptr;
}

// A swap-in depends only on the ground: a process that failed on it, leaving it as it was,
// fails again on it. A try that changed it (room made by swapping others out, compaction,
// second chances given) may go otherwise the next time.
bool OSUserForm::NothingToBringIn(int16_t CPUNo) {
  // What is remembered of processes that have left READY goes.
  std::erase_if(FailedSwapIns_, [this](const FailedSwapIn& failed) {
    return !RecordStillInUse(Sim.ProcessTable, failed.Process) || Ready.Find(failed.Process.Pid) < 0;
  });
  if (FailedSwapIns_.empty()) return false;
  const DispatchGround now = DispatchGroundNow();
  bool anyTried = false;
  for (const QueueEntry& entry : Ready.Entries()) {
    if (!IsValidPid(Sim.ProcessTable, entry.Pid)) return false;
    if (KeptOffCPU(Sim.ProcessTable[entry.Pid], CPUNo)) continue;
    const FailedSwapIn* failed = FailedSwapInOf(IdentityOfRecord(Sim.ProcessTable, entry.Pid));
    if (!failed || !(failed->Before == now) || !(failed->After == now)) return false;
    anyTried = true;
  }
  return anyTried;
}

void OSUserForm::NoteFailedSwapIn(const RecordIdentity& Process, const DispatchGround& Before) {
  FailedSwapIn* failed = FailedSwapInOf(Process);
  // Nothing has changed since its last failure but what that try changed itself.
  const bool saidSo = failed && failed->After == Before;
  if (!failed) failed = &FailedSwapIns_.emplace_back(FailedSwapIn{Process, {}, {}});
  failed->Before = Before;
  failed->After = DispatchGroundNow();
  if (!saidSo) WriteProcessLog(Process.Pid, " cannot be run - searching for another ready process!", 1);
}

// The process starts on its CPU: its routine's clock, the exception of a timed wait that ran
// out, its lifetime timer and its first-run time. Time the OS stood stopped on the dispatch
// is none of the process's run time.
void OSUserForm::StartDispatchedProcess(int16_t Pid, int16_t CPUNo) {
  const RecordIdentity started = IdentityOfRecord(Sim.ProcessTable, Pid);
  ProcessRecord& process = Sim.ProcessTable[Pid];
  if (!process.StartPending || process.ProcessState != ProcessStates::Running) return;
  process.StartPending = false;
  if (process.ProfilingOn && process.RoutineDepth >= 0 && process.RoutineDepth < kRoutineStackDepth) {
    const auto routine = static_cast<size_t>(process.RoutineStack[static_cast<size_t>(process.RoutineDepth)]);
    if (routine < process.Subroutines.size()) process.Subroutines[routine].EnterTime = Sim.UpTimeTicks;
  }
  if (process.WaitTimeoutState > 1) {
    process.WaitTimeoutState = 0;
    GenerateException(kTimedWaitException, CPUNo);
    // Without a handler the exception has ended the process (its notice may have waited,
    // and another record may have taken the slot since).
    if (!RecordStillInUse(Sim.ProcessTable, started) || process.ProcessState != ProcessStates::Running) return;
  }
  process.WaitTimeoutState = 0;
  if (process.Lifetime > 0 && process.LifetimeInSeconds) LifeTimeTimer.SetEnabled(true);
  if (process.FirstRunTime == -1) process.FirstRunTime = Sim.UpTimeTicks;
}

}  // namespace pentavore
