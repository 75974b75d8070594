/*
 * Hands out slots of the process table and follows the links from a record to its program or its
 * parents. Taking a slot stamps the new record with the next identity, and the parent walk
 * compares those numbers to reject a later tenant of a parent's slot. A record no longer in use
 * still blocks its slot while ends of it are counted.
 */
#include "programs/process_table.h"

#include <limits>

#include "programs/parent_link.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

int16_t GrowByOne(ProcessTableType& Table, RunIdentities& Identities) {
  // A table of 32766 records may still grow, giving pid 32766; at 32767 it throws with the table
  // unchanged.
  if (Table.size() >= static_cast<size_t>(std::numeric_limits<int16_t>::max())) throw OverflowFault();
  Table.emplace_back().Use = Identities.Next();
  return static_cast<int16_t>(Table.size() - 1);
}

bool IsFree(const ProcessRecord& Record) { return !Record.InUse && Record.EndsUnderway == 0; }

int16_t Reset(ProcessTableType& Table, int16_t Slot, RunIdentities& Identities) {
  Table[Slot] = ProcessRecord{};
  // The assignment above wiped Use as well, so the stamp must follow it.
  Table[Slot].Use = Identities.Next();
  return Slot;
}

}  // namespace

SlotKeptUntilGone::SlotKeptUntilGone(ProcessTableType& Table, int16_t Pid)
    : Table_(Table), Record_(IdentityOfRecord(Table, Pid)) {
  if (SlotStillHolds(Table_, Record_)) ++Table_[Pid].EndsUnderway;
}

SlotKeptUntilGone::~SlotKeptUntilGone() {
  // If the slot was retaken, its new record starts at zero; lowering that to -1 would keep IsFree
  // false.
  if (SlotStillHolds(Table_, Record_)) --Table_[Record_.Pid].EndsUnderway;
}

int16_t PidOfRecord(const ProcessTableType& Table, const ProcessRecord& Record) {
  // Compares addresses, so a copy of a record yields -1.
  for (int16_t pid = 0; pid < ProcessTableSize(Table); ++pid)
    if (&Table[pid] == &Record) return pid;
  return -1;
}

int16_t CodeOwnerOf(const ProcessTableType& Table, int16_t Pid) {
  if (!IsValidPid(Table, Pid)) return Pid;
  const ProcessRecord& record = Table[Pid];
  return record.RecordKind != RecordKinds::RootProgram && IsValidPid(Table, record.RootIndex) ? record.RootIndex : Pid;
}

int16_t TakeHighestFreeSlot(ProcessTableType& Table, RunIdentities& Identities) {
  for (int16_t pid = ProcessTableSize(Table) - 1; pid >= 0; --pid)
    if (IsFree(Table[pid])) return Reset(Table, pid, Identities);
  return GrowByOne(Table, Identities);
}

int16_t TakeLowestFreeSlot(ProcessTableType& Table, RunIdentities& Identities) {
  for (int16_t pid = 0; pid < ProcessTableSize(Table); ++pid)
    if (IsFree(Table[pid])) return Reset(Table, pid, Identities);
  return GrowByOne(Table, Identities);
}

namespace {

// Follows the parent links while KeepGoing says so; a broken or circular chain ends where it
// breaks, and no chain is longer than the table. A link to a slot taken again since the parent
// left it is broken: the record there is not the parent.
template <class Keep>
int16_t FollowParents(const ProcessTableType& Table, int16_t Pid, Keep KeepGoing) {
  for (size_t steps = 0; steps < Table.size() && IsValidPid(Table, Pid) && KeepGoing(Table[Pid]); ++steps) {
    const int16_t parent = Table[Pid].ParentIndex;
    // A record naming itself passes IsParentOf, its Use being equal, hence the second test.
    if (!IsParentOf(Table, parent, Pid) || parent == Pid) break;
    Pid = parent;
  }
  return Pid;
}

}  // namespace

int16_t AncestorId(const ProcessTableType& Table, int16_t Pid) {
  return FollowParents(Table, Pid, [](const ProcessRecord& r) { return r.RecordKind != RecordKinds::RootProgram; });
}

// With thread 7 under shared instance 4 under root program 2, this gives 4, AncestorId 2.
int16_t RootThreadParentId(const ProcessTableType& Table, int16_t Pid) {
  return FollowParents(Table, Pid, [](const ProcessRecord& r) { return r.RecordKind == RecordKinds::Thread; });
}

}  // namespace pentavore
