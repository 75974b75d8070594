/*
 * Keeps call counts, instruction counts and times for the routines of a running program. Building
 * the profile puts Main at index 0 and on the stack; after that, calls push a routine, returns pop
 * it, and instructions count for whichever is on top. Time is charged to the top routine alone,
 * when it calls another or returns, so a caller's time leaves out that of the routines it called.
 */
#include "loader/routine_profiling.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "loader/os_services.h"

namespace pentavore {
namespace {

// Stops at the type's largest value instead of overflowing: a signed 16-bit counter stays at
// 32767.
template <class Count>
void CountOne(Count& Value) {
  if (Value < std::numeric_limits<Count>::max()) ++Value;
}

// Gives nullptr when the stack is empty (depth -1) or the stored index lies outside the table, so
// callers must test the result.
RoutineProfile* TopRoutine(ProcessRecord& Record) {
  if (Record.RoutineDepth < 0 || Record.RoutineDepth >= kRoutineStackDepth) return nullptr;
  const int16_t index = Record.RoutineStack[static_cast<size_t>(Record.RoutineDepth)];
  if (index < 0 || static_cast<size_t>(index) >= Record.Subroutines.size()) return nullptr;
  return &Record.Subroutines[static_cast<size_t>(index)];
}

// Leaves EnterTime alone, so the caller must set it again when the routine resumes. With 100 ticks
// so far, entry at 50 and Now at 80, the total becomes 130; the sum is made in 64 bits and capped.
void AddTime(RoutineProfile& Routine, int32_t Now) {
  const int64_t total = int64_t{Routine.TimeInRoutine} + TicksBetween(Routine.EnterTime, Now);
  Routine.TimeInRoutine = static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void BuildRoutineProfile(ProcessRecord& Record, const std::vector<SubroutineEntry>& Routines, bool All) {
  Record.Subroutines.assign(Routines.size() + 1, RoutineProfile{});
  Record.Subroutines[0] = RoutineProfile{.Profiled = true, .Name = "Main", .CallCount = 1};
  for (size_t i = 0; i < Routines.size(); ++i) {
    RoutineProfile& entry = Record.Subroutines[i + 1];
    entry.Profiled = All || Routines[i].IsProfiled;
    entry.Name = Routines[i].Name;
    entry.StartAddress = Routines[i].StartAddress;
    entry.EndAddress = Routines[i].EndAddress;
  }
  Record.RoutineStack.fill(0);
  Record.RoutineDepth = 0;
  Record.UntrackedRoutineCalls = 0;
  Record.ProfilingOn = true;
}

// A negative difference means the clock has wrapped once: from kUpTimeTicksLast to 0 is 1 tick.
int32_t TicksBetween(int32_t Then, int32_t Now) {
  int64_t ticks = int64_t{Now} - Then;
  if (ticks < 0) ticks += int64_t{kUpTimeTicksLast} + 1;
  return static_cast<int32_t>(ticks);
}

void IsASubCallAddress(ProcessTableType& Table, int16_t CallAddr, int16_t PIndex, int32_t EnterTime, bool All) {
  if (!IsValidPid(Table, PIndex)) return;
  const int16_t root = LoaderOS::GetAncestorId(Table, PIndex);
  ProcessRecord& record = Table[static_cast<size_t>(PIndex)];
  if (!record.ProfilingOn || !IsValidPid(Table, root)) return;
  const std::vector<RoutineProfile>& names = Table[static_cast<size_t>(root)].Subroutines;
  size_t called = 0;
  // Starts at 1, which leaves 0 free to mean that nothing matched.
  for (size_t i = 1; i < record.Subroutines.size() && i < names.size(); ++i) {
    if ((names[i].Profiled || All) && names[i].StartAddress == CallAddr) {
      called = i;
      break;
    }
  }
  if (called == 0) return;
  RoutineProfile& routine = record.Subroutines[called];
  CountOne(routine.CallCount);
  // Past the last slot a call is counted and remembered, so that its return stays paired.
  if (record.RoutineDepth >= kRoutineStackDepth - 1) {
    CountOne(record.UntrackedRoutineCalls);
    return;
  }
  // The caller is charged before the push. In a recursive call both are the same entry, and
  // setting EnterTime first would lose the time since its last entry.
  if (RoutineProfile* top = TopRoutine(record)) AddTime(*top, EnterTime);
  ++record.RoutineDepth;
  record.RoutineStack[static_cast<size_t>(record.RoutineDepth)] = static_cast<int16_t>(called);
  routine.EnterTime = EnterTime;
}

void IsASubReturnAddress(ProcessTableType& Table, int16_t PIndex, int32_t ExitTime) {
  if (!IsValidPid(Table, PIndex)) return;
  ProcessRecord& record = Table[static_cast<size_t>(PIndex)];
  if (record.RoutineDepth < 0) return;
  // The calls beyond the stack are the innermost and return first: after 3 of them, the next 3
  // returns only bring this back to 0.
  if (record.UntrackedRoutineCalls > 0) {
    --record.UntrackedRoutineCalls;
    return;
  }
  if (RoutineProfile* top = TopRoutine(record)) AddTime(*top, ExitTime);
  --record.RoutineDepth;
  // Restarts the caller's clock. With Main entered at 0, a call at 10, its return at 25 and Main's
  // at 40, Main gets 10 + 15 = 25 ticks and the routine 15.
  if (RoutineProfile* caller = TopRoutine(record)) caller->EnterTime = ExitTime;
}

void IsASubAddress(ProcessTableType& Table, int16_t PIndex) {
  if (!IsValidPid(Table, PIndex)) return;
  if (RoutineProfile* top = TopRoutine(Table[static_cast<size_t>(PIndex)])) CountOne(top->InstructionCount);
}

}  // namespace pentavore
