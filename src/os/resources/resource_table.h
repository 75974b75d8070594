#pragma once
// The system's resources R0 to R5: each free or held by one process, each with a
// first-come-first-served waiting list; allocation and release with the prevention
// options consulted first and deadlock detection after; the counters of prevention and
// recovery. The resources window owns one and shows it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "os/resources/resource_events.h"
#include "programs/process_table.h"

namespace pentavore {

// Codes of AllocateResource and ReleaseResource.
namespace ResourceCodes {
inline constexpr int16_t Granted = 0;
inline constexpr int16_t Queued = 1;
inline constexpr int16_t Invalid = -1;
inline constexpr int16_t Prevented = -3;
inline constexpr int16_t AlreadyRequested = -5;
inline constexpr int16_t AlreadyAllocated = -6;
}  // namespace ResourceCodes

// Automatic detection: never, after every allocation and release, on the check timer,
// "Randomly" (which nothing triggers), or on low CPU utilisation.
namespace DetectionModes {
inline constexpr int16_t Never = 0;
inline constexpr int16_t EveryAllocation = 1;
inline constexpr int16_t Periodic = 2;
inline constexpr int16_t Randomly = 3;
inline constexpr int16_t LowUtilisation = 4;
}  // namespace DetectionModes

struct ResourceSlot {
  int16_t HolderPid = -1;
  int32_t HoldTimeLeft = -1;  // whole seconds of a timed hold, -1 none
  std::vector<int16_t> WaitingList;
  int SelectedWaiter = -1;  // the entry the "Requested by" list shows
};

struct ResourceCounters {
  int32_t HoldAndWait = 0, CircularWait = 0, TotalOrdering = 0;
  int32_t AbortProcess = 0, PreemptResource = 0, Deadlock = 0;
};

// What the window shows of the table; it hears of each change.
class ResourceDisplay {
 public:
  virtual ~ResourceDisplay() = default;
  virtual void ResourceChanged(int16_t ResourceIndex) = 0;
  virtual void CountersChanged() = 0;
  virtual void HoldAndWaitTimerNeeded() = 0;
  // Detection ended: the warning blinks while deadlocked processes exist.
  virtual void DeadlockWarning(bool Deadlocked) = 0;
};

enum class ResourceColour { Available, AllocatedOnly, AllocatedRequested };

class ResourceTable {
 public:
  ResourceTable(ProcessTableType& Processes, std::vector<int16_t>& DeadlockedPids,
                int16_t& DeadlockedPidCount, int16_t ResourceCount);

  // ---- Allocation and release ----
  int16_t AllocateResource(int16_t Pid, int16_t ResourceIndex, bool NoBlock, bool ForceAllocate);
  int16_t ReleaseResource(int16_t Pid, int16_t ResourceIndex, bool ForceRelease);
  void RemoveFromRequestedComboList(int16_t Pid);
  // A process that leaves (ends, is killed or removed) gives back everything it holds,
  // lowest first, each resource to its first waiter. Its requests are withdrawn before, so
  // that nothing it frees comes back to it, and it hears of none of its releases, so that
  // nothing wakes or moves it on its way out.
  void ReleaseLeavingProcessResources(int16_t Pid);
  void ReleaseAllocatedProcessResources(int16_t Pid, bool Display = false);
  bool HasResourcePending(int16_t Pid) const;
  int16_t ResourcesAllocatedToProcess(int16_t Pid) const;
  // True when some resource still has a holder.
  bool AnyResourceHeld() const;
  ResourceColour ColourOf(int16_t ResourceIndex) const;

  // ---- Prevention ----
  bool DisallowHoldAndWait = false, DisallowCircularWait = false, UseTotalOrdering = false;
  // One second of the hold-and-wait timer: counts the timed holds down and releases the
  // resources whose hold ends.
  void HoldAndWaitTick();
  // Unticking "Disallow hold and wait" cancels every timed hold.
  void CancelTimedHolds();

  // ---- Detection ----
  bool DoNotDetect = false;
  int16_t DetectionMode = DetectionModes::EveryAllocation;
  int16_t TestForDeadLockedProcesses(std::vector<int16_t>& ProcessList);
  bool ExtractDeadlockCycle(std::vector<int16_t>& DeadlockedList, std::vector<int16_t>& Cycle) const;
  bool CheckForProcessDeadLock(int16_t Pid);
  int16_t CheckForDeadLockedProcesses();
  // The OS records a process it marked "Deadlocked" and left waiting.
  void AppendDeadlockedPid(int16_t Pid);

  // ---- Counters ----
  ResourceCounters Counters;
  void IncrementAbortProcessCount();
  void IncrementPreemptResourceCount();

  // ---- The table ----
  int16_t ResourceCount() const { return static_cast<int16_t>(Slots.size()); }
  const ResourceSlot& Slot(int16_t ResourceIndex) const { return Slots.at(static_cast<size_t>(ResourceIndex)); }
  // Empties the table: every resource free, no waiters, no timed holds.
  void Clear();

  // ---- Where the table reaches out ----
  // The OS of an OS number (the CPU table entry's OS window), nullptr for none.
  std::function<ResourceEvents*(int16_t OSNo)> EventsOf;
  DeadlockLog* Log = nullptr;
  UniformDraw* Draw = nullptr;
  ResourceDisplay* Display = nullptr;

 private:
  bool ValidProcess(int16_t Pid) const;
  bool ValidIndex(int16_t ResourceIndex) const { return ResourceIndex >= 0 && ResourceIndex < ResourceCount(); }
  bool Counted(const ProcessRecord& Record) const;
  bool NotifyResourceUpdate(int16_t Pid, int16_t ResourceIndex, int16_t ResourceState);
  // A process that leaves waits for nothing: its requests and its deadlock mark go, so that
  // no offer reaches it and no later detection counts it or unmarks its pid in the name of
  // a process that takes the slot afterwards.
  void ForgetLeavingProcess(int16_t Pid);
  bool Leaving(int16_t Pid) const;
  void AfterGrantNotified(int16_t Pid);
  void DetectWhenEveryAllocation();
  void QueueRequest(int16_t Pid, int16_t ResourceIndex, bool NoBlock);
  void TakeOffWaitingList(int16_t Pid, int16_t ResourceIndex);
  void OfferToWaiters(int16_t ResourceIndex);
  void OfferToRefusedWaiters(int16_t ReleasedIndex);
  void Changed(int16_t ResourceIndex);
  void CountersChanged();
  void WriteLog(const std::string& Text, uint32_t Colour);
  int16_t CheckDeadlockPrevention(int16_t Pid, int16_t ResourceIndex);
  bool FollowWaitChain(int16_t StartPid, int16_t CurPid, const std::vector<int16_t>& DeadlockedList,
                       std::vector<int16_t>& Cycle, std::vector<bool>& OnChain) const;
  void UnmarkDeadlockedProcesses();
  void MarkCycle(const std::vector<int16_t>& Cycle);
  bool IsDeadlocked(int16_t Pid);

  ProcessTableType& Processes;
  std::vector<int16_t>& DeadlockedPids;
  int16_t& DeadlockedPidCount;
  std::vector<ResourceSlot> Slots;
  // The records giving back their resources as they leave, each for as long as it does.
  std::vector<RecordIdentity> Leaving_;
};

// A flag of a per-resource array, false where the array is too short.
inline bool FlagOf(const std::vector<bool>& Flags, int Index) {
  return Index >= 0 && Index < static_cast<int>(Flags.size()) && Flags[static_cast<size_t>(Index)];
}

}  // namespace pentavore
