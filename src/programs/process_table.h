#pragma once
// The rules every user of the process table follows: a pid is an index whose record is in
// use, free slots are reused before the table grows, and it grows one slot at a time.

#include <cstdint>
#include <deque>

#include "programs/process_record.h"
#include "shell/run_identity.h"

namespace pentavore {

// A record keeps its address while the table grows: many operations hold a record across a
// yield to the event loop, where another OS or the workload generator may create processes.
using ProcessTableType = std::deque<ProcessRecord>;

inline int16_t ProcessTableSize(const ProcessTableType& Table) { return static_cast<int16_t>(Table.size()); }

// The pid of a record of the table, or -1 when it is not one of them.
int16_t PidOfRecord(const ProcessTableType& Table, const ProcessRecord& Record);

// Whether Pid names a record in use. Asked at every instruction an OS runs: kept inline.
inline bool IsValidPid(const ProcessTableType& Table, int16_t Pid) {
  return Pid >= 0 && Pid < ProcessTableSize(Table) && Table[Pid].InUse;
}

// The root program a process descends from: up the parents to a record of the root kind;
// a broken or circular chain ends where it breaks.
int16_t AncestorId(const ProcessTableType& Table, int16_t Pid);

// The process that owns a thread family: up the parents while the record is a thread; a
// record that is not a thread is its own.
int16_t RootThreadParentId(const ProcessTableType& Table, int16_t Pid);

// The record whose code Pid runs: a shared instance's or a thread's root, else Pid itself.
int16_t CodeOwnerOf(const ProcessTableType& Table, int16_t Pid);

// A hand-made program takes the highest-numbered free slot; the program-file reader and the
// loader take the lowest. With no free slot the table grows by one, and the new slot is
// taken. The slot returned holds a fresh record, with the next identity of Identities as
// its use: nothing of a previous occupant survives. Growing past 32767 slots raises the
// overflow fault.
int16_t TakeHighestFreeSlot(ProcessTableType& Table, RunIdentities& Identities);
int16_t TakeLowestFreeSlot(ProcessTableType& Table, RunIdentities& Identities);

// ---- Records as a wait knows them ----
// The record in slot Pid now; no use when the slot is out of the table.
inline RecordIdentity IdentityOfRecord(const ProcessTableType& Table, int16_t Pid) {
  return {Pid, Pid >= 0 && Pid < ProcessTableSize(Table) ? Table[Pid].Use : kNoIdentity};
}
// The slot still holds that record, in use or not: nobody has taken the slot since.
inline bool SlotStillHolds(const ProcessTableType& Table, const RecordIdentity& Record) {
  return Record.Pid >= 0 && Record.Pid < ProcessTableSize(Table) && Table[Record.Pid].Use == Record.Use;
}
// That record is still in use: neither freed nor replaced by another in its slot.
inline bool RecordStillInUse(const ProcessTableType& Table, const RecordIdentity& Record) {
  return SlotStillHolds(Table, Record) && Table[Record.Pid].InUse;
}

// While it lasts, the slot of the record it was made for is taken by no new record, even once
// that record has left use: an end that frees the record and then waits (a shape's walk to
// the bin, a CPU in the middle of an instruction) goes on by the slot's number afterwards,
// and must meet only what is left of its own record there.
class SlotKeptUntilGone {
 public:
  SlotKeptUntilGone(ProcessTableType& Table, int16_t Pid);
  ~SlotKeptUntilGone();
  SlotKeptUntilGone(const SlotKeptUntilGone&) = delete;
  SlotKeptUntilGone& operator=(const SlotKeptUntilGone&) = delete;

 private:
  ProcessTableType& Table_;
  RecordIdentity Record_;
};

}  // namespace pentavore
