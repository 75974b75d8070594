#pragma once
// The routine profile of a process: how often the main program and each routine was
// called, how many instructions ran in it and how long it was the innermost tracked
// routine. The names and tracked marks live in the table of the family's root program; the
// counters in each process's own table.

#include <cstdint>
#include <vector>

#include "programs/process_table.h"

namespace pentavore {

// The up-time tick counter starts again at 0 after this value.
inline constexpr int32_t kUpTimeTicksLast = 2147483646;

// Entry 0 "Main", then one entry per routine (tracked when All, else by its PROFILE mark);
// the stack holds "Main" at depth 0, and profiling is on.
void BuildRoutineProfile(ProcessRecord& Record, const std::vector<SubroutineEntry>& Routines, bool All);

// Ticks from Then to Now, across one wrap of the up-time counter.
int32_t TicksBetween(int32_t Then, int32_t Now);

// A call to CallAddr: when it is the start of a tracked routine (All: of any routine), the
// routine on top stops its clock and the called one is pushed with its clock started.
void IsASubCallAddress(ProcessTableType& Table, int16_t CallAddr, int16_t PIndex, int32_t EnterTime, bool All);
// A return (RET, IRET or HLT): the innermost tracked routine ends and its caller's clock starts.
void IsASubReturnAddress(ProcessTableType& Table, int16_t PIndex, int32_t ExitTime);
// One executed instruction, counted for the routine on top.
void IsASubAddress(ProcessTableType& Table, int16_t PIndex);

}  // namespace pentavore
