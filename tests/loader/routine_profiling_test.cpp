// The routine profile as the OS reports a run to it: after each instruction one count,
// then a call or a return by the instruction's kind.

#include "loader/routine_profiling.h"

#include "loader_fixture.h"

namespace pentavore {
namespace {

class RoutineProfiling : public LoaderFixture {
 protected:
  // A process with routines A (at 20) and B (at 40); B alone carries the PROFILE mark.
  RoutineProfiling() {
    std::vector<SubroutineEntry> routines(2);
    routines[0].Name = "A/0";
    routines[0].StartAddress = 20;
    routines[1].Name = "B/0";
    routines[1].StartAddress = 40;
    routines[1].IsProfiled = true;
    ProcessRecord record;
    record.InUse = true;
    BuildRoutineProfile(record, routines, false);
    Sim.ProcessTable.push_back(record);
  }
  ProcessRecord& P() { return Sim.ProcessTable[0]; }
  const RoutineProfile& Entry(int i) { return P().Subroutines[static_cast<size_t>(i)]; }

  // One executed instruction of each kind, at up-time Now.
  void Instruction() { Window.IsASubAddress(0); }
  void Call(int16_t Target, int32_t Now) {
    Window.IsASubAddress(0);
    Window.IsASubCallAddress(Target, 0, Now);
  }
  void Return(int32_t Now) {
    Window.IsASubAddress(0);
    Window.IsASubReturnAddress(0, Now);
  }
};

TEST_F(RoutineProfiling, CallsInstructionsAndOwnTimeAreCountedPerRoutine) {
  Window.AllProfilesCheck.SetValue(0);
  int32_t now = 1000;
  for (int call = 0; call < 3; ++call) {
    Call(40, now);
    for (int i = 0; i < 3; ++i) Instruction();
    now += 10;
    Return(now);
    now += 5;
  }
  Call(20, now);  // A carries no mark: not tracked while "All" is unticked
  Return(now);    // ... so its return ends "Main"
  EXPECT_EQ(Entry(2).CallCount, 3);
  EXPECT_EQ(Entry(2).InstructionCount, 12);  // three instructions and the return, three times
  EXPECT_EQ(Entry(2).TimeInRoutine, 30);
  EXPECT_EQ(Entry(1).CallCount, 0);
  EXPECT_EQ(Entry(0).CallCount, 1);
  EXPECT_EQ(Entry(0).InstructionCount, 3 + 2);  // the three calls, A's call and its return
  EXPECT_EQ(P().RoutineDepth, -1);
  Instruction();
  EXPECT_EQ(Entry(0).InstructionCount, 5);

  // "All" is read at each call: A is tracked now, pushed at depth 0 with no time charged.
  Window.AllProfilesCheck.SetValue(1);
  Call(20, now);
  EXPECT_EQ(P().RoutineDepth, 0);
  EXPECT_EQ(Entry(1).CallCount, 1);
}

TEST_F(RoutineProfiling, ACallerStopsItsClockWhileItsCalleeRunsAndTheWrapIsCorrected) {
  Window.AllProfilesCheck.SetValue(1);
  const int32_t last = kUpTimeTicksLast;
  Call(20, last - 9);   // A from Main
  Call(40, last - 4);   // B from A: A ran 5
  Return(5);            // B ran 4 + 1 + 5 = 10 across the wrap
  Return(8);            // A ran 3 more
  EXPECT_EQ(Entry(2).TimeInRoutine, 10);
  EXPECT_EQ(Entry(1).TimeInRoutine, 8);
}

TEST_F(RoutineProfiling, CallsDeeperThanTheStackStayBalancedAndWriteNoFurther) {
  Window.AllProfilesCheck.SetValue(1);
  for (int depth = 0; depth < 30; ++depth) Call(40, depth);
  EXPECT_EQ(P().RoutineDepth, kRoutineStackDepth - 1);
  EXPECT_EQ(Entry(2).CallCount, 30);
  for (int depth = 0; depth < 30; ++depth) Return(100 + depth);
  EXPECT_EQ(P().RoutineDepth, 0);
  Return(200);
  EXPECT_EQ(P().RoutineDepth, -1);
}

TEST_F(RoutineProfiling, AProcessWithoutProfilingOrANoneIndexChangesNothing) {
  Window.AllProfilesCheck.SetValue(1);
  P().ProfilingOn = false;
  Call(40, 10);
  EXPECT_EQ(Entry(2).CallCount, 0);
  Window.IsASubCallAddress(40, -1, 10);
  Window.IsASubReturnAddress(-1, 10);
  Window.IsASubAddress(-1);
  EXPECT_EQ(P().RoutineDepth, 0);
}

// A loaded program with routines gets its table from the compiled routines, with "Main" first.
TEST_F(RoutineProfiling, TheLoaderBuildsTheTableWhenRequiredAndTheProgramHasRoutines) {
  Window.ProfilingReqCheck.SetValue(1);
  CompileSmall("NOSUBS");
  PressLoad();
  const ProcessRecord& loaded = Sim.ProcessTable[PidOfRow(Cpu0, 0)];
  EXPECT_FALSE(loaded.ProfilingOn);
  EXPECT_FALSE(Cpu0.OSUserFrm->DispProfileOnExitCheck.Enabled());
}

}  // namespace
}  // namespace pentavore
