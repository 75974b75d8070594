// Detection: a work/finish reduction over the holdings and requests of every process of
// every OS, the wait-for cycles among the processes left, their marks and the warning.

#include <algorithm>

#include "os/resources/resource_table.h"

namespace pentavore {
namespace {

bool IsLive(const std::vector<int16_t>& List, int16_t Pid) {
  return Pid != -1 && std::find(List.begin(), List.end(), Pid) != List.end();
}

}  // namespace

// Work starts empty: a resource enters it only when its holder is counted as finished,
// so a request for a resource nobody holds is never covered.
int16_t ResourceTable::TestForDeadLockedProcesses(std::vector<int16_t>& ProcessList) {
  if (DoNotDetect) return 0;
  const int count = ResourceCount();
  std::vector<bool> work(static_cast<size_t>(count), false);
  std::vector<int16_t> finished, unfinished;
  for (size_t pid = 0; pid < Processes.size(); ++pid) {
    ProcessRecord& record = Processes[pid];
    if (!Counted(record)) continue;
    record.ResourcesAllocatedWork.resize(static_cast<size_t>(count));
    bool requests = false;
    for (int r = 0; r < count; ++r) {
      record.ResourcesAllocatedWork[static_cast<size_t>(r)] = FlagOf(record.ResourcesAllocated, r);
      requests = requests || FlagOf(record.ResourcesRequested, r);
    }
    (requests ? unfinished : finished).push_back(static_cast<int16_t>(pid));
  }
  for (size_t next = 0; next < finished.size(); ++next) {
    const ProcessRecord& done = Processes[static_cast<size_t>(finished[next])];
    for (int r = 0; r < count; ++r)
      if (done.ResourcesAllocatedWork[static_cast<size_t>(r)]) work[static_cast<size_t>(r)] = true;
    for (int16_t& waiter : unfinished) {
      if (waiter == -1) continue;
      ProcessRecord& record = Processes[static_cast<size_t>(waiter)];
      bool covered = true;
      for (int r = 0; r < count && covered; ++r) covered = !FlagOf(record.ResourcesRequested, r) || work[r];
      if (!covered) continue;
      for (int r = 0; r < count; ++r) {
        if (!FlagOf(record.ResourcesRequested, r)) continue;
        work[static_cast<size_t>(r)] = false;
        record.ResourcesAllocatedWork[static_cast<size_t>(r)] = true;
      }
      finished.push_back(waiter);
      waiter = -1;
    }
  }
  ProcessList.clear();
  for (const int16_t pid : unfinished)
    if (pid != -1) ProcessList.push_back(pid);
  return static_cast<int16_t>(ProcessList.size());
}

// Follows the holders of CurPid's requests until the chain comes back to StartPid. A
// request that leads out of the deadlocked processes, or to a process already on the chain
// (a cycle not through the start), closes nothing here: the next request may.
bool ResourceTable::FollowWaitChain(int16_t StartPid, int16_t CurPid, const std::vector<int16_t>& DeadlockedList,
                                    std::vector<int16_t>& Cycle, std::vector<bool>& OnChain) const {
  const ProcessRecord& record = Processes[static_cast<size_t>(CurPid)];
  for (int16_t r = 0; r < ResourceCount(); ++r) {
    if (!FlagOf(record.ResourcesRequested, r)) continue;
    const int16_t holder = Slots[static_cast<size_t>(r)].HolderPid;
    if (holder == StartPid) {
      Cycle.back() = StartPid;
      Cycle.push_back(-1);
      return true;
    }
    if (holder == -1 || !IsLive(DeadlockedList, holder) || OnChain[static_cast<size_t>(holder)]) continue;
    Cycle.back() = holder;
    Cycle.push_back(-1);
    OnChain[static_cast<size_t>(holder)] = true;
    if (FollowWaitChain(StartPid, holder, DeadlockedList, Cycle, OnChain)) return true;
    OnChain[static_cast<size_t>(holder)] = false;
    Cycle.pop_back();
    Cycle.back() = -1;
  }
  return false;
}

// A found cycle reads q1, ..., qk, start, -1; its members leave the list. Each deadlocked
// process is tried as the start in list order: one that only waits for a member of a cycle
// leads into it without coming back, and the cycle is then found from one of its members.
bool ResourceTable::ExtractDeadlockCycle(std::vector<int16_t>& DeadlockedList, std::vector<int16_t>& Cycle) const {
  std::vector<bool> onChain(Processes.size(), false);
  for (const int16_t start : DeadlockedList) {
    if (start == -1) continue;
    Cycle.assign(1, -1);
    std::fill(onChain.begin(), onChain.end(), false);
    onChain[static_cast<size_t>(start)] = true;
    if (!FollowWaitChain(start, start, DeadlockedList, Cycle, onChain)) continue;
    for (const int16_t pid : Cycle) {
      if (pid == -1) break;
      if (const auto at = std::find(DeadlockedList.begin(), DeadlockedList.end(), pid); at != DeadlockedList.end())
        *at = -1;
    }
    return true;
  }
  Cycle.assign(1, -1);
  return false;
}

bool ResourceTable::CheckForProcessDeadLock(int16_t Pid) {
  (void)Pid;
  std::vector<int16_t> list, cycle;
  if (TestForDeadLockedProcesses(list) <= 0) return false;
  return ExtractDeadlockCycle(list, cycle);
}

int16_t ResourceTable::CheckForDeadLockedProcesses() {
  UnmarkDeadlockedProcesses();
  if (Log) Log->ResetCircularWaitGraph();
  std::vector<int16_t> list, cycle;
  const int16_t found = TestForDeadLockedProcesses(list);
  const int32_t recoveriesBefore = Counters.AbortProcess + Counters.PreemptResource;
  if (found > 0) {
    DeadlockedPids.assign(static_cast<size_t>(found), -1);
    while (ExtractDeadlockCycle(list, cycle)) {
      if (Log) Log->PopulateCircularWaitGraph(cycle);
      MarkCycle(cycle);
    }
  }
  // After a recovery the warning follows what is left, not what was found.
  int16_t left = found;
  if (found > 0 && Counters.AbortProcess + Counters.PreemptResource != recoveriesBefore) {
    std::vector<int16_t> remaining;
    left = TestForDeadLockedProcesses(remaining);
  }
  if (Display) Display->DeadlockWarning(left > 0);
  return found;
}

void ResourceTable::UnmarkDeadlockedProcesses() {
  const std::vector<int16_t> marked(
      DeadlockedPids.begin(),
      DeadlockedPids.begin() + std::clamp<int>(DeadlockedPidCount, 0, static_cast<int>(DeadlockedPids.size())));
  DeadlockedPidCount = 0;
  for (const int16_t pid : marked) {
    if (pid < 0 || pid >= static_cast<int>(Processes.size())) continue;
    Processes[static_cast<size_t>(pid)].ResourceStarved = false;
    NotifyResourceUpdate(pid, -1, ResourceStates::DeadlockMark);
  }
}

// Each member is marked and its OS told; once the OS reports that a recovery left no
// deadlocked process, the rest of the cycle stays unmarked. A recovery of an earlier member
// may have broken this cycle while another stands: a member that is no longer deadlocked
// (it was given what it waited for) is left unmarked, and keeps what it was given.
void ResourceTable::MarkCycle(const std::vector<int16_t>& Cycle) {
  for (size_t at = 0; at < Cycle.size() && Cycle[at] != -1; ++at) {
    const int16_t pid = Cycle[at];
    if (at > 0 && !IsDeadlocked(pid)) continue;
    Processes[static_cast<size_t>(pid)].ResourceStarved = true;
    if (NotifyResourceUpdate(pid, -1, ResourceStates::DeadlockMark)) return;
  }
}

bool ResourceTable::IsDeadlocked(int16_t Pid) {
  std::vector<int16_t> deadlocked;
  TestForDeadLockedProcesses(deadlocked);
  return std::find(deadlocked.begin(), deadlocked.end(), Pid) != deadlocked.end();
}

void ResourceTable::ForgetLeavingProcess(int16_t Pid) {
  if (Pid < 0 || Pid >= static_cast<int>(Processes.size())) return;
  ProcessRecord& record = Processes[static_cast<size_t>(Pid)];
  std::fill(record.ResourcesRequested.begin(), record.ResourcesRequested.end(), false);
  record.ResourceStarved = false;
  const auto marked = std::clamp<int>(DeadlockedPidCount, 0, static_cast<int>(DeadlockedPids.size()));
  const auto end = std::remove(DeadlockedPids.begin(), DeadlockedPids.begin() + marked, Pid);
  DeadlockedPidCount = static_cast<int16_t>(end - DeadlockedPids.begin());
}

void ResourceTable::AppendDeadlockedPid(int16_t Pid) {
  const auto at = static_cast<size_t>(std::max<int16_t>(DeadlockedPidCount, 0));
  if (DeadlockedPids.size() <= at) DeadlockedPids.resize(at + 1, -1);
  DeadlockedPids[at] = Pid;
  DeadlockedPidCount = static_cast<int16_t>(at + 1);
}

}  // namespace pentavore
