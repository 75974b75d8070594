#include "os/resources/resource_table.h"

#include <algorithm>

namespace pentavore {
namespace {

// Lists a record among those leaving for the length of a scope, on every way out.
class LeavingForAScope {
 public:
  LeavingForAScope(std::vector<RecordIdentity>& Leaving, const RecordIdentity& Record)
      : Leaving_(Leaving), Record_(Record) {
    Leaving_.push_back(Record_);
  }
  ~LeavingForAScope() {
    const auto at = std::find_if(Leaving_.begin(), Leaving_.end(), [this](const RecordIdentity& Record) {
      return Record.Pid == Record_.Pid && Record.Use == Record_.Use;
    });
    if (at != Leaving_.end()) Leaving_.erase(at);
  }
  LeavingForAScope(const LeavingForAScope&) = delete;
  LeavingForAScope& operator=(const LeavingForAScope&) = delete;

 private:
  std::vector<RecordIdentity>& Leaving_;
  const RecordIdentity Record_;
};

}  // namespace

ResourceTable::ResourceTable(ProcessTableType& Processes, std::vector<int16_t>& DeadlockedPids,
                             int16_t& DeadlockedPidCount, int16_t ResourceCount)
    : Processes(Processes),
      DeadlockedPids(DeadlockedPids),
      DeadlockedPidCount(DeadlockedPidCount),
      Slots(static_cast<size_t>(std::max<int16_t>(ResourceCount, 0))) {}

void ResourceTable::Clear() {
  for (ResourceSlot& slot : Slots) slot = ResourceSlot{};
  for (int16_t r = 0; r < ResourceCount(); ++r) Changed(r);
}

// A pid names a process only while its record is in use and has a flag for every resource.
bool ResourceTable::ValidProcess(int16_t Pid) const {
  if (Pid < 0 || Pid >= static_cast<int>(Processes.size())) return false;
  const ProcessRecord& record = Processes[static_cast<size_t>(Pid)];
  const auto count = static_cast<size_t>(ResourceCount());
  return record.InUse && record.ResourcesAllocated.size() >= count && record.ResourcesRequested.size() >= count &&
         record.RequestNoBlock.size() >= count;
}

bool ResourceTable::Counted(const ProcessRecord& Record) const {
  return Record.InUse && Record.RecordKind != RecordKinds::RootProgram;
}

// ---------------------------------------------------------------------------
// Allocation

int16_t ResourceTable::AllocateResource(int16_t Pid, int16_t ResourceIndex, bool NoBlock, bool ForceAllocate) {
  (void)ForceAllocate;
  if (!ValidProcess(Pid) || !ValidIndex(ResourceIndex)) return ResourceCodes::Invalid;
  const auto r = static_cast<size_t>(ResourceIndex);
  if (Slots[r].HolderPid == -1) {
    if (const int16_t code = CheckDeadlockPrevention(Pid, ResourceIndex)) return code;
    ProcessRecord& record = Processes[static_cast<size_t>(Pid)];
    Slots[r].HolderPid = Pid;
    record.ResourcesAllocated[r] = true;
    record.ResourcesRequested[r] = false;
    // The holder leaves the waiting list before anyone hears of the grant: the OS's wake-up
    // may wait, and a release meanwhile must not offer the resource to its holder again.
    TakeOffWaitingList(Pid, ResourceIndex);
    Changed(ResourceIndex);
    NotifyResourceUpdate(Pid, ResourceIndex, ResourceStates::Granted);
    AfterGrantNotified(Pid);
    DetectWhenEveryAllocation();
    return ResourceCodes::Granted;
  }
  const ProcessRecord& record = Processes[static_cast<size_t>(Pid)];
  if (record.ResourcesAllocated[r]) return ResourceCodes::AlreadyAllocated;
  if (record.ResourcesRequested[r]) return ResourceCodes::AlreadyRequested;
  if (const int16_t code = CheckDeadlockPrevention(Pid, ResourceIndex)) return code;
  QueueRequest(Pid, ResourceIndex, NoBlock);
  Changed(ResourceIndex);
  NotifyResourceUpdate(Pid, ResourceIndex, ResourceStates::Queued);
  DetectWhenEveryAllocation();
  return ResourceCodes::Queued;
}

void ResourceTable::QueueRequest(int16_t Pid, int16_t ResourceIndex, bool NoBlock) {
  const auto r = static_cast<size_t>(ResourceIndex);
  ProcessRecord& record = Processes[static_cast<size_t>(Pid)];
  record.ResourcesAllocated[r] = false;
  record.ResourcesRequested[r] = true;
  record.RequestNoBlock[r] = NoBlock;
  ResourceSlot& slot = Slots[r];
  if (std::find(slot.WaitingList.begin(), slot.WaitingList.end(), Pid) == slot.WaitingList.end()) {
    slot.WaitingList.push_back(Pid);
    slot.SelectedWaiter = static_cast<int>(slot.WaitingList.size()) - 1;
  }
}

// A process granted what it was about to wait for must not wait for it: once no blocking
// request of a process that is not waiting is left, its pending wait for a resource goes.
void ResourceTable::AfterGrantNotified(int16_t Pid) {
  if (!ValidProcess(Pid)) return;
  ProcessRecord& record = Processes[static_cast<size_t>(Pid)];
  if (record.ProcessState != ProcessStates::Waiting && record.ForceWaitPending && record.ForceWaitEvent == 1 &&
      !HasResourcePending(Pid))
    record.ForceWaitPending = false;
}

void ResourceTable::DetectWhenEveryAllocation() {
  if (DetectionMode == DetectionModes::EveryAllocation) CheckForDeadLockedProcesses();
}

// ---------------------------------------------------------------------------
// Release

int16_t ResourceTable::ReleaseResource(int16_t Pid, int16_t ResourceIndex, bool ForceRelease) {
  (void)ForceRelease;
  if (!ValidProcess(Pid) || !ValidIndex(ResourceIndex)) return ResourceCodes::Invalid;
  const auto r = static_cast<size_t>(ResourceIndex);
  ProcessRecord& record = Processes[static_cast<size_t>(Pid)];
  if (!record.ResourcesAllocated[r] || Slots[r].HolderPid != Pid) {
    Changed(ResourceIndex);
    return ResourceCodes::Invalid;
  }
  Slots[r].HolderPid = -1;
  record.ResourcesAllocated[r] = false;
  Changed(ResourceIndex);
  NotifyResourceUpdate(Pid, ResourceIndex, ResourceStates::Released);
  OfferToWaiters(ResourceIndex);
  OfferToRefusedWaiters(ResourceIndex);
  DetectWhenEveryAllocation();
  Changed(ResourceIndex);
  return ResourceCodes::Granted;
}

// The freed resource goes to the first waiter that prevention lets have it; the ones
// refused keep their places. The list is read as it stood at the release.
void ResourceTable::OfferToWaiters(int16_t ResourceIndex) {
  const auto r = static_cast<size_t>(ResourceIndex);
  const std::vector<int16_t> waiters = Slots[r].WaitingList;
  for (const int16_t waiter : waiters) {
    std::vector<int16_t>& list = Slots[r].WaitingList;
    if (std::find(list.begin(), list.end(), waiter) == list.end()) continue;
    const bool noBlock = ValidProcess(waiter) && Processes[static_cast<size_t>(waiter)].RequestNoBlock[r];
    // The grant takes the waiter off the list.
    if (AllocateResource(waiter, ResourceIndex, noBlock, true) != ResourceCodes::Granted) continue;
    Changed(ResourceIndex);
    return;
  }
}

// A free resource that still has waiters had every one of them refused by prevention when it
// was offered (total ordering against a higher resource held then, or a cycle standing
// then). Any release can lift such a refusal, so each of these resources is offered again,
// the check made against what is held now.
void ResourceTable::OfferToRefusedWaiters(int16_t ReleasedIndex) {
  for (int16_t r = 0; r < ResourceCount(); ++r)
    if (r != ReleasedIndex && Slots[static_cast<size_t>(r)].HolderPid == -1 &&
        !Slots[static_cast<size_t>(r)].WaitingList.empty())
      OfferToWaiters(r);
}

void ResourceTable::TakeOffWaitingList(int16_t Pid, int16_t ResourceIndex) {
  ResourceSlot& slot = Slots[static_cast<size_t>(ResourceIndex)];
  const auto at = std::find(slot.WaitingList.begin(), slot.WaitingList.end(), Pid);
  if (at == slot.WaitingList.end()) return;
  slot.WaitingList.erase(at);
  slot.SelectedWaiter = slot.WaitingList.empty() ? -1 : 0;
}

void ResourceTable::RemoveFromRequestedComboList(int16_t Pid) {
  for (int16_t r = 0; r < ResourceCount(); ++r) {
    ResourceSlot& slot = Slots[static_cast<size_t>(r)];
    if (const auto at = std::find(slot.WaitingList.begin(), slot.WaitingList.end(), Pid);
        at != slot.WaitingList.end()) {
      slot.WaitingList.erase(at);
      slot.SelectedWaiter = std::min(slot.SelectedWaiter, static_cast<int>(slot.WaitingList.size()) - 1);
    }
    Changed(r);
  }
}

// A release may wake a waiter whose move lets events run: once the leaving record has gone
// (and another perhaps taken its slot) nothing more is released in its name.
void ResourceTable::ReleaseLeavingProcessResources(int16_t Pid) {
  if (!ValidProcess(Pid)) return;
  RemoveFromRequestedComboList(Pid);
  ForgetLeavingProcess(Pid);
  const RecordIdentity leaver = IdentityOfRecord(Processes, Pid);
  const LeavingForAScope leaving(Leaving_, leaver);
  for (int16_t r = 0; r < ResourceCount() && RecordStillInUse(Processes, leaver); ++r)
    if (FlagOf(Processes[static_cast<size_t>(Pid)].ResourcesAllocated, r)) ReleaseResource(Pid, r, false);
}

bool ResourceTable::Leaving(int16_t Pid) const {
  return std::any_of(Leaving_.begin(), Leaving_.end(), [&](const RecordIdentity& Record) {
    return Record.Pid == Pid && SlotStillHolds(Processes, Record);
  });
}

void ResourceTable::ReleaseAllocatedProcessResources(int16_t Pid, bool DisplayRelease) {
  if (Pid < 0) return;
  for (int16_t r = 0; r < ResourceCount(); ++r) {
    if (Slots[static_cast<size_t>(r)].HolderPid != Pid) continue;
    ReleaseResource(Pid, r, false);
    if (DisplayRelease)
      WriteLog(
          "Deadlock resolution: Pre-empted resource R" + std::to_string(r) + " from process " + std::to_string(Pid),
          LogColours::Green);
  }
}

// ---------------------------------------------------------------------------
// Queries

bool ResourceTable::HasResourcePending(int16_t Pid) const {
  if (!ValidProcess(Pid)) return false;
  const ProcessRecord& record = Processes[static_cast<size_t>(Pid)];
  for (int r = 0; r < ResourceCount(); ++r)
    if (record.ResourcesRequested[static_cast<size_t>(r)] && !record.RequestNoBlock[static_cast<size_t>(r)])
      return true;
  return false;
}

int16_t ResourceTable::ResourcesAllocatedToProcess(int16_t Pid) const {
  if (!ValidProcess(Pid)) return 0;
  const ProcessRecord& record = Processes[static_cast<size_t>(Pid)];
  int16_t count = 0;
  for (int r = 0; r < ResourceCount(); ++r)
    if (record.ResourcesAllocated[static_cast<size_t>(r)]) ++count;
  return count;
}

bool ResourceTable::AnyResourceHeld() const {
  return std::any_of(Slots.begin(), Slots.end(), [](const ResourceSlot& slot) { return slot.HolderPid != -1; });
}

ResourceColour ResourceTable::ColourOf(int16_t ResourceIndex) const {
  const ResourceSlot& slot = Slot(ResourceIndex);
  if (slot.HolderPid == -1) return ResourceColour::Available;
  return slot.WaitingList.empty() ? ResourceColour::AllocatedOnly : ResourceColour::AllocatedRequested;
}

// ---------------------------------------------------------------------------
// Reaching out

bool ResourceTable::NotifyResourceUpdate(int16_t Pid, int16_t ResourceIndex, int16_t ResourceState) {
  if (Pid < 0 || Pid >= static_cast<int>(Processes.size()) || !EventsOf || Leaving(Pid)) return false;
  ResourceEvents* os = EventsOf(Processes[static_cast<size_t>(Pid)].OSNo);
  return os && os->ResourceUpdateNotification(Pid, ResourceIndex, ResourceState);
}

void ResourceTable::Changed(int16_t ResourceIndex) {
  if (Display) Display->ResourceChanged(ResourceIndex);
}

void ResourceTable::CountersChanged() {
  if (Display) Display->CountersChanged();
}

void ResourceTable::WriteLog(const std::string& Text, uint32_t Colour) {
  if (Log) Log->DisplayResourceInfo(Text, Colour);
}

void ResourceTable::IncrementAbortProcessCount() {
  ++Counters.AbortProcess;
  CountersChanged();
}

void ResourceTable::IncrementPreemptResourceCount() {
  ++Counters.PreemptResource;
  CountersChanged();
}

}  // namespace pentavore
