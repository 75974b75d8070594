// How the OS reacts to the resources window: a queued blocking request makes the process
// wait, a grant or release wakes a resource waiter with nothing left to wait for, and a
// deadlock mark brings the recovery chosen in the resources window.

#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/resource_alloc_graph_form.h"
#include "os/monitor/resources_form.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

inline constexpr int16_t kResourceWait = 1;

bool WaitsForResource(const ProcessRecord& Process) {
  return Process.ProcessState == ProcessStates::Waiting && Process.WaitReason == kResourceWait;
}

// The process is to wait for its resource, with no time-out, once its instruction ends.
void RequestResourceWait(ProcessRecord& Process) {
  Process.ForceWaitPending = true;
  Process.ForceWaitTime = 0;
  Process.ForceWaitEvent = kResourceWait;
}

}  // namespace

bool OSUserForm::ResourceUpdateNotification(int16_t Pid, int16_t ResourceIndex, int16_t ResourceState) {
  ResourcesForm* resources = Sim.ResourcesFrm.get();
  if (!resources || !IsValidPid(Sim.ProcessTable, Pid)) return false;
  ProcessRecord& process = Sim.ProcessTable[Pid];
  switch (ResourceState) {
    case ResourceStates::Granted:
      if (WaitsForResource(process)) {
        WakeResourceWaiter(Pid, false);
      } else if (!resources->HasResourcePending(Pid)) {
        // Granted before it came to wait: it must not wait for what it holds, nor be taken
        // for a deadlocked process at its next step (a pre-empted one that ran on).
        if (process.ForceWaitPending && process.ForceWaitEvent == kResourceWait) process.ForceWaitPending = false;
        process.ResourceStarved = false;
      }
      return false;
    case ResourceStates::Queued:
      if (!FlagOf(process.RequestNoBlock, ResourceIndex)) RequestResourceWait(process);
      return false;
    case ResourceStates::Released:
      if (process.ProcessState != ProcessStates::Waiting)
        process.ForceWaitPending = false;
      else if (process.WaitReason == kResourceWait)
        WakeResourceWaiter(Pid, false);
      return false;
    case ResourceStates::DeadlockMark:
      if (process.ResourceStarved) return RecoverDeadlockedProcess(Pid);
      UnmarkDeadlockedProcess(Pid);
      return false;
    default:
      return false;
  }
}

void OSUserForm::WakeResourceWaiter(int16_t Pid, bool WaitingOnly) {
  if (!Sim.ResourcesFrm->HasResourcePending(Pid)) {
    const RecordIdentity waiter = IdentityOfRecord(Sim.ProcessTable, Pid);
    ResumeNextWaitingProcess(Pid);
    // The wake-up may have waited: a record that took the slot since is not the one woken.
    if (RecordStillInUse(Sim.ProcessTable, waiter)) Sim.ProcessTable[Pid].ResourceStarved = false;
    return;
  }
  if (WaitingOnly) return SetEntryIcon(Waiting, Pid, QueueIcons::kResource, "Waiting for resource");
  for (ProcessQueue* queue : {&Running, &Ready, &Waiting})
    if (queue->Find(Pid) >= 0) return SetEntryIcon(*queue, Pid, QueueIcons::kResource, "Waiting for resource");
}

bool OSUserForm::RecoverDeadlockedProcess(int16_t Pid) {
  ResourcesForm& resources = *Sim.ResourcesFrm;
  if (resources.AbortProcesses()) {
    AbortDeadlockedProcess(Pid);
    if (Sim.ResourceAllocGraphFrm)
      Sim.ResourceAllocGraphFrm->DisplayResourceInfo("Deadlock resolution: Aborted process " + std::to_string(Pid),
                                                     LogColours::Green);
    resources.IncrementAbortProcessCount();
    return NoDeadlockLeft();
  }
  if (resources.PreemptResources()) {
    resources.ReleaseAllocatedProcessResources(Pid, true);
    resources.IncrementPreemptResourceCount();
    return NoDeadlockLeft();
  }
  // No recovery chosen: a running process waits for its resource, a queued one is shown
  // deadlocked until a later detection takes the mark off.
  ProcessRecord& process = Sim.ProcessTable[Pid];
  if (process.ProcessState == ProcessStates::Running) {
    RequestResourceWait(process);
    return false;
  }
  for (ProcessQueue* queue : {&Running, &Ready, &Waiting}) {
    if (queue->Find(Pid) < 0) continue;
    SetEntryIcon(*queue, Pid, QueueIcons::kDeadlocked, "Deadlocked");
    resources.Table.AppendDeadlockedPid(Pid);
    break;
  }
  return false;
}

// A running process is killed through its own RUNNING entry, whichever entry the user
// had selected; a queued one is removed from its queue.
void OSUserForm::AbortDeadlockedProcess(int16_t Pid) {
  const int16_t state = Sim.ProcessTable[Pid].ProcessState;
  if (state == ProcessStates::Running) {
    if (const int row = Running.Find(Pid); row >= 0) {
      Running.Select(row);
      ForceToKillState();
    }
  } else if (state == ProcessStates::Ready) {
    RemoveProcessFromQueue(Pid, QueueKind::Ready);
  } else if (state == ProcessStates::Waiting) {
    RemoveProcessFromQueue(Pid, QueueKind::Waiting);
  }
}

void OSUserForm::UnmarkDeadlockedProcess(int16_t Pid) {
  const ProcessRecord& process = Sim.ProcessTable[Pid];
  if (WaitsForResource(process))
    WakeResourceWaiter(Pid, true);
  else if (process.ProcessState == ProcessStates::Ready)
    SetEntryIcon(Ready, Pid, QueueIcons::kNothing, {});
}

bool OSUserForm::NoDeadlockLeft() {
  std::vector<int16_t> deadlocked;
  return Sim.ResourcesFrm->TestForDeadLockedProcesses(deadlocked) == 0;
}

void OSUserForm::SetEntryIcon(ProcessQueue& Queue, int16_t Pid, const std::string& IconKey,
                              const std::string& ToolTipText) {
  if (const int row = Queue.Find(Pid); row >= 0) Queue.SetIcon(row, IconKey, ToolTipText);
}

// The table withdraws the process's requests before it gives back what the process holds:
// a release offers the freed resource, and every free one whose waiters were refused
// before, to the waiters still listed, and a process on its way out is none of them.
void OSUserForm::ReleaseProcessResources(int16_t Pid) {
  if (ResourcesForm* resources = Sim.ResourcesFrm.get()) resources->Table.ReleaseLeavingProcessResources(Pid);
}

}  // namespace pentavore
