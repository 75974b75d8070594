#pragma once
// The rules every user of the process table follows: a pid is an index whose record is in
// use, free slots are reused before the table grows, and it grows one slot at a time.

#include <cstdint>
#include <vector>

#include "programs/process_record.h"

namespace pentavore {

using ProcessTableType = std::vector<ProcessRecord>;

inline int16_t ProcessTableSize(const ProcessTableType& Table) { return static_cast<int16_t>(Table.size()); }

// Whether Pid names a record in use.
bool IsValidPid(const ProcessTableType& Table, int16_t Pid);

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
