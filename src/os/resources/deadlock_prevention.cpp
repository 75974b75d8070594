// The three prevention options, consulted in order before a free resource is granted and
// before a request for a busy one is queued.

#include "os/resources/resource_table.h"

namespace pentavore {

int16_t ResourceTable::CheckDeadlockPrevention(int16_t Pid, int16_t ResourceIndex) {
  const auto r = static_cast<size_t>(ResourceIndex);
  const std::string pid = std::to_string(Pid), resource = std::to_string(ResourceIndex);
  // Hold and wait is never refused: a process that holds nothing gets a timed hold of 3
  // to 7 seconds on the resource, whoever ends up holding it.
  if (DisallowHoldAndWait && ResourcesAllocatedToProcess(Pid) == 0) {
    const double draw = Draw ? Draw->Next() : 0.0;
    Slots[r].HoldTimeLeft = static_cast<int32_t>(draw * 5 + 3);
    if (Display) Display->HoldAndWaitTimerNeeded();
    ++Counters.HoldAndWait;
    CountersChanged();
    WriteLog("Deadlock prevention: Hold and wait of resource R" + resource + " for process " + pid + " is disallowed",
             LogColours::Blue);
    return ResourceCodes::Granted;
  }
  // The request takes part in the cycle test; any closed cycle in the system refuses it.
  if (DisallowCircularWait) {
    Processes[static_cast<size_t>(Pid)].ResourcesRequested[r] = true;
    if (CheckForProcessDeadLock(Pid)) {
      Processes[static_cast<size_t>(Pid)].ResourcesRequested[r] = false;
      ++Counters.CircularWait;
      CountersChanged();
      WriteLog("Deadlock prevention: Process " + pid + " is disallowed from allocating resource " + resource +
                   " to prevent resource allocation cycle",
               LogColours::Blue);
      return ResourceCodes::Prevented;
    }
  }
  // Resources are asked for in index order: nothing below the highest one held.
  if (UseTotalOrdering) {
    int16_t highest = -1;
    for (int16_t i = 0; i < ResourceCount(); ++i)
      if (Slots[static_cast<size_t>(i)].HolderPid != -1) highest = i;
    if (ResourceIndex < highest) {
      ++Counters.TotalOrdering;
      CountersChanged();
      WriteLog("Deadlock prevention: Request for resource R" + resource + " by process " + pid +
                   " is disallowed as it breaks total ordering",
               LogColours::Blue);
      return ResourceCodes::Prevented;
    }
  }
  return ResourceCodes::Granted;
}

// A hold that ends is over before the release, so that a waiter that holds nothing and
// now gets the resource starts a timed hold of its own on it.
void ResourceTable::HoldAndWaitTick() {
  for (int16_t r = 0; r < ResourceCount(); ++r) {
    ResourceSlot& slot = Slots[static_cast<size_t>(r)];
    if (slot.HoldTimeLeft <= 0) continue;
    if (--slot.HoldTimeLeft > 0) continue;
    slot.HoldTimeLeft = -1;
    if (slot.HolderPid != -1) ReleaseResource(slot.HolderPid, r, false);
  }
}

void ResourceTable::CancelTimedHolds() {
  for (ResourceSlot& slot : Slots) slot.HoldTimeLeft = -1;
}

}  // namespace pentavore
