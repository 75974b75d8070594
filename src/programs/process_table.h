#pragma once
// The rules every user of the process table follows: a pid is an index whose record is in
// use, free slots are reused before the table grows, and it grows one slot at a time.

#include <cstdint>
#include <deque>

#include "programs/process_record.h"

namespace pentavore {

// A record keeps its address while the table grows: many operations hold a record across a
// yield to the event loop, where another OS or the workload generator may create processes.
using ProcessTableType = std::deque<ProcessRecord>;

inline int16_t ProcessTableSize(const ProcessTableType& Table) { return static_cast<int16_t>(Table.size()); }

// A record as someone remembered it across a wait: its slot and the number it was made
// with, so that a record made meanwhile in the same slot is someone else.
struct RecordRef {
  int16_t Pid = -1;
  uint64_t MadeNumber = 0;
};
// The record in use at Pid (none: an empty reference, which names no record).
RecordRef RefOf(const ProcessTableType& Table, int16_t Pid);
// Whether the record is still in use in its slot.
bool StillThere(const ProcessTableType& Table, const RecordRef& Ref);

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
// taken. The slot returned holds a fresh record: nothing of a previous occupant survives.
// Growing past 32767 slots raises the overflow fault.
int16_t TakeHighestFreeSlot(ProcessTableType& Table);
int16_t TakeLowestFreeSlot(ProcessTableType& Table);

}  // namespace pentavore
