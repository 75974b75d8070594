// Taking processes out of READY and WAITING without running them to their end, and
// emptying the whole OS when the CPU window removes all programs. A removed process
// leaves no statistics: its resources, program instances, libraries and memory go back.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "memory/memory_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/resources_form.h"
#include "programs/parent_link.h"
#include "programs/process_table.h"
#include "shell/scoped_value.h"

namespace pentavore {
namespace {

inline const std::string kReadyName = "READY";
inline const std::string kWaitingName = "WAITING";

}  // namespace

// ---------------------------------------------------------------------------
// The buttons under READY and WAITING

// Only a suspended or stopped OS gives its queued processes up, and one removal at a time:
// a running session whose cycles stand still for a moment (a library being loaded) is
// still running.
bool OSUserForm::QueueCommandsAllowed() {
  if (QueueRemovalsUnderway_ > 0) return false;
  if (!OSCycleTimer.Enabled() && (StopOS || SuspendRun)) return true;
  Sim.ShowMessage("Please first suspend OS and try again", MessageStyle::Exclamation);
  return false;
}

void OSUserForm::RemoveCommandClick() {
  if (!QueueCommandsAllowed() || !QProcessListView.Enabled()) return;
  const ScopedCount<int16_t> removal(QueueRemovalsUnderway_);
  RemoveSelectedFromQueue(Ready, kReadyName);
  DisplayProcessList();
}

void OSUserForm::WRemoveCommandClick() {
  if (!QueueCommandsAllowed() || !WProcessListView.Enabled()) return;
  const ScopedCount<int16_t> removal(QueueRemovalsUnderway_);
  RemoveSelectedFromQueue(Waiting, kWaitingName);
  DisplayProcessList();
}

void OSUserForm::ClearCommandClick() {
  if (!QueueCommandsAllowed() || !QProcessListView.Enabled()) return;
  const ScopedCount<int16_t> removal(QueueRemovalsUnderway_);
  ClearReadyQueue();
  DisplayProcessList();
}

void OSUserForm::WClearCommandClick() {
  if (!QueueCommandsAllowed() || !WProcessListView.Enabled()) return;
  const ScopedCount<int16_t> removal(QueueRemovalsUnderway_);
  ClearWaitingQueue();
  DisplayProcessList();
}

// ---------------------------------------------------------------------------
// Removal

void OSUserForm::RemoveProcessFromQueue(int16_t Pid, QueueKind Kind) {
  ProcessQueue& queue = Queue(Kind);
  const int row = queue.Find(Pid);
  if (row < 0 || Kind == QueueKind::Running) return;
  queue.Select(row);
  RemoveSelectedFromQueue(queue, Kind == QueueKind::Ready ? kReadyName : kWaitingName);
}

void OSUserForm::RemoveSelectedFromQueue(ProcessQueue& Queue, const std::string& QueueName) {
  const int row = Queue.Selected();
  if (row < 0 || row >= Queue.Count()) return;
  RemoveFromQueue(Queue.Entry(row).Pid, QueueName, true);
  ResetNameWhenIdle();
}

void OSUserForm::RemoveAllFromQueue(ProcessQueue& Queue, const std::string& QueueName) {
  while (!Queue.Empty()) RemoveFromQueue(Queue.Entry(0).Pid, QueueName, false);
  ResetNameWhenIdle();
}

void OSUserForm::ClearReadyQueue() {
  ++ReadyClears_;
  RemoveAllFromQueue(Ready, kReadyName);
}
void OSUserForm::ClearWaitingQueue() { RemoveAllFromQueue(Waiting, kWaitingName); }

void OSUserForm::RemoveFromQueue(int16_t Pid, const std::string& QueueName, bool Selected) {
  if (!IsValidPid(Sim.ProcessTable, Pid)) {
    // An entry that names no process is only taken out.
    FindProcessAndRemoveFromListView(Pid);
    return;
  }
  const RecordIdentity removed = IdentityOfRecord(Sim.ProcessTable, Pid);
  ReleaseProcessResources(Pid);
  if (Selected && Sim.ResourcesFrm) Sim.ResourcesFrm->CheckForDeadLockedProcesses();
  // The releases and the detection may have ended the process already, and their moves let
  // events run: another record may have taken its slot since.
  if (!RecordStillInUse(Sim.ProcessTable, removed)) {
    // An entry left of it goes; a record that took the slot since keeps its own.
    if (SlotStillHolds(Sim.ProcessTable, removed)) FindProcessAndRemoveFromListView(Pid);
    return;
  }

  // A process the OS dispatched meanwhile (RESUME pressed during a waiter's walk) is no
  // longer the queue's: it runs on, and only a kill ends it.
  if (Running.Find(Pid) >= 0) return;

  // Its threads run on its data memory and know it by its slot: they end before the memory
  // goes and before another record can take the slot.
  // One pass over the threads it has now: a queued thread is removed as its parent is, a
  // running one is killed as KILL ends it.
  std::vector<RecordIdentity> threads;
  for (int16_t i = 0; i < ProcessTableSize(Sim.ProcessTable); ++i) {
    const ProcessRecord& record = Sim.ProcessTable[i];
    if (i != Pid && record.IsThread && IsParentOf(Sim.ProcessTable, Pid, i))
      threads.push_back(IdentityOfRecord(Sim.ProcessTable, i));
  }
  for (const RecordIdentity& thread : threads) {
    // An earlier thread's end let events run: a thread ended or moved on meanwhile is left.
    if (!RecordStillInUse(Sim.ProcessTable, thread) || !IsParentOf(Sim.ProcessTable, Pid, thread.Pid)) continue;
    if (Sim.ProcessTable[thread.Pid].ProcessState == ProcessStates::Running)
      HandleChildrenOnExit(thread.Pid, true);
    else
      RemoveFromQueue(thread.Pid, Waiting.Find(thread.Pid) >= 0 ? kWaitingName : kReadyName, false);
  }
  if (!RecordStillInUse(Sim.ProcessTable, removed)) {
    if (SlotStillHolds(Sim.ProcessTable, removed)) FindProcessAndRemoveFromListView(Pid);
    return;
  }
  if (Running.Find(Pid) >= 0) return;
  const bool inReady = Ready.Find(Pid) >= 0;
  const std::string name = Sim.ProcessTable[Pid].ProcessName;
  DropProcessRecord(Pid, [&] { WriteEndLog(name, Pid, " removed from " + QueueName + " queue", 1); });
  if (Selected && inReady)
    ReadyQueueFrm->RemoveFromQueue(Pid);
  else if (Selected)
    ReadyQueueFrm->KillProcessShape(Pid);
}

void OSUserForm::DropProcessRecord(int16_t Pid, const std::function<void()>& OnEachCPU) {
  // The first CPU frees the record, and its removal may wait (the shape's walk): the other
  // CPUs and the queues are then still cleared of this record only.
  const SlotKeptUntilGone kept(Sim.ProcessTable, Pid);
  // What the instance removal gives up with the record, read before it goes.
  const ProcessRecord& process = Sim.ProcessTable[Pid];
  const std::vector<LibraryRef> libraries = process.LibraryRefs;
  const bool thread = process.RecordKind == RecordKinds::Thread;
  std::vector<PageEntry> pages;
  for (int16_t page = 0; page < process.AllocatedPages && page < kMaxDataPages; ++page)
    pages.push_back(process.PageEntries[static_cast<size_t>(page)]);

  OnCPUsOfScanRange([&](SimForm& cpu) {
    cpu.DeleteCommandButtonClick(Pid);
    OnEachCPU();
  });
  // No CPU window showed the instance: the entry goes all the same.
  FindProcessAndRemoveFromListView(Pid);
  if (ProcessorNo >= 0) ReleaseLibraryReferences(libraries, Sim.IdentityOfCPU(ProcessorNo));

  if (!thread) {
    MemoryForm& memory = *Sim.MemoryFrm;
    for (const PageEntry& page : pages) {
      if (page.SwappedOut)
        memory.UpdateSwapMemoryInfoDisplay();
      else
        memory.DeallocateMemoryBlock(page.FrameNo);
    }
  }
}

// ---------------------------------------------------------------------------
// Emptying the OS

void OSUserForm::ResumeAllWaiting() {
  while (!Waiting.Empty()) {
    const int16_t pid = Waiting.Entry(0).Pid;
    const RecordIdentity waiter = IdentityOfRecord(Sim.ProcessTable, pid);
    ResumeNextWaitingProcess(pid);
    // An entry that could not move names no process: it is dropped. The wake-up may have
    // waited, and a record that took the slot since keeps its own entry.
    if (const int row = Waiting.Find(pid);
        row >= 0 && (!IsValidPid(Sim.ProcessTable, pid) || SlotStillHolds(Sim.ProcessTable, waiter)))
      Waiting.Remove(row);
  }
}

// One pass over the processes running when it starts: the kill of a process whose CPU
// no longer runs it cannot take place, and an entry without a process is dropped.
void OSUserForm::KillAllRunning() {
  std::vector<RecordIdentity> running;
  for (const QueueEntry& entry : Running.Entries()) running.push_back(IdentityOfRecord(Sim.ProcessTable, entry.Pid));
  for (const RecordIdentity& process : running) {
    const int16_t pid = process.Pid;
    const int row = Running.Find(pid);
    if (row < 0) continue;
    if (!IsValidPid(Sim.ProcessTable, pid)) {
      Running.Remove(row);
      continue;
    }
    // A kill before it let events run: a process dispatched since is not one of this pass.
    if (!RecordStillInUse(Sim.ProcessTable, process)) continue;
    Running.Select(row);
    ForceToKillState();
  }
}

void OSUserForm::ClearProcessQueues() {
  ResumeAllWaiting();
  ClearReadyQueue();
  KillAllRunning();
  if (SuspendCommand.Tag() == "1") ResumeRunningProcess();
}

}  // namespace pentavore
