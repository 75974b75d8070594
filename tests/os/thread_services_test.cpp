// Threads, critical regions and semaphores: compiled programs that create threads and
// synchronise them, run under the OS window's scheduler.

#include "os/compiled_process_fixture.h"
#include "memory/memory_form.h"
#include "os/kernel/process_queue.h"

namespace pentavore {
namespace {

class ThrThreads : public CompiledProcesses {
 protected:
  const ProcessRecord& Record(int16_t Pid) const { return Sim.ProcessTable[Pid]; }
  bool WaitsForLock(int16_t Pid) const {
    return Record(Pid).InUse && Record(Pid).WaitingForLock && Holds(OS.Waiting, Pid);
  }
  // Runs until the parent waits for its threads; returns them.
  std::vector<int16_t> RunUntilThreadsMade(int16_t Parent, size_t Count) {
    EXPECT_TRUE(RunLongUntil([&] { return Holds(OS.Waiting, Parent) && ThreadsOf(Parent).size() == Count; }));
    return ThreadsOf(Parent);
  }
};

struct ThrNamingCase {
  int16_t FirstSuffix;
  std::vector<std::string> Names;
};

class ThrNaming : public ThrThreads, public ::testing::WithParamInterface<ThrNamingCase> {};

// A thread without PRIORITY takes its parent's; an explicit one outside 1 to 6 is kept in.
TEST_P(ThrNaming, ThreadsAreNamedAfterTheirCreatorAndEnterReady) {
  CompileAndLoad({"PROGRAM SUM", "SUB W AS THREAD", "END SUB", "SUB V AS THREAD PRIORITY 9", "END SUB",
                  "SUB U AS THREAD PRIORITY 0", "END SUB", "CALL W", "CALL V", "CALL U", "WAIT", "END"});
  OS.ThreadNameCounter = GetParam().FirstSuffix;
  const int16_t sum = CreateProcess("Sum", 2);
  Start();
  ASSERT_EQ(RunUntilThreadsMade(sum, 3).size(), 3u);
  EXPECT_EQ(Column(OS.QProcessListView, "PROCESSNAME"), GetParam().Names);
  EXPECT_EQ(Column(OS.QProcessListView, "PPRIORITY"), (std::vector<std::string>{"2", "6", "1"}));
  EXPECT_EQ(Record(sum).ChildThreadCount, 3);
  // The threads end, the parent stops waiting for them and ends too.
  ASSERT_TRUE(RunLongToTheEnd());
  EXPECT_FALSE(Record(sum).InUse);
}

INSTANTIATE_TEST_SUITE_P(Suffixes, ThrNaming,
                         ::testing::Values(ThrNamingCase{0, {"SumT0", "SumT1", "SumT2"}},
                                           ThrNamingCase{999, {"SumT999", "SumT1000", "SumT0"}}));

// Each W counts itself in and out of the region; MOST is the most ever inside at once.
TEST_F(ThrThreads, LeaveHandsTheLockToTheEarliestWaiterOfTheFamily) {
  CompileAndLoad({"PROGRAM CRIT", "VAR INSIDE INTEGER", "VAR MOST INTEGER", "SUB W AS THREAD", "ENTER",
                  "INSIDE = INSIDE + 1", "IF INSIDE > MOST THEN", "MOST = INSIDE", "END IF", "WAIT(3)",
                  "INSIDE = INSIDE - 1", "LEAVE", "END SUB", "SUB X AS THREAD", "LEAVE", "END SUB", "CALL W",
                  "CALL W", "CALL W", "CALL X", "WAIT", "WRITE(MOST)", "END"});
  const int16_t parent = CreateProcess("P1");
  Start();
  const std::vector<int16_t> t = RunUntilThreadsMade(parent, 4);
  ASSERT_EQ(t.size(), 4u);
  // The first is inside; the next two wait; a LEAVE by a thread that does not hold the lock
  // changes nothing.
  ASSERT_TRUE(RunLongUntil([&] { return !Record(t[3]).InUse; }));
  EXPECT_TRUE(Record(parent).LockHeld);
  EXPECT_EQ(Record(parent).LockOwner, t[0]);
  EXPECT_TRUE(WaitsForLock(t[1]));
  EXPECT_TRUE(WaitsForLock(t[2]));
  EXPECT_EQ(Record(t[1]).StopReason, 5);
  // The first leaves: the earlier waiter has the lock and is READY, the other still waits.
  ASSERT_TRUE(RunLongUntil([&] { return !Record(t[0]).InUse; }));
  EXPECT_TRUE(Record(parent).LockHeld);
  EXPECT_EQ(Record(parent).LockOwner, t[1]);
  EXPECT_FALSE(Record(t[1]).WaitingForLock);
  EXPECT_FALSE(Holds(OS.Waiting, t[1]));
  EXPECT_TRUE(WaitsForLock(t[2]));
  ASSERT_TRUE(RunLongToTheEnd());
  EXPECT_EQ(Console(), "1");
}

// Two families use the region at once: the second family's threads lie after the first's in
// the table, so its LEAVE meets the first family's waiter first and must pass it by.
TEST_F(ThrThreads, EachFamilyHasItsOwnLockAndNeverTwoInside) {
  CompileAndLoad({"PROGRAM CRIT", "VAR INSIDE INTEGER", "VAR MOST INTEGER", "SUB W AS THREAD", "ENTER",
                  "INSIDE = INSIDE + 1", "IF INSIDE > MOST THEN", "MOST = INSIDE", "END IF", "WAIT(3)",
                  "INSIDE = INSIDE - 1", "LEAVE", "END SUB", "CALL W", "CALL W", "CALL W", "WAIT", "WRITE(MOST)",
                  "END"});
  const int16_t first = CreateProcess("P1");
  const int16_t second = CreateProcess("P2");
  Start();
  ASSERT_TRUE(RunLongUntil([&] { return ThreadsOf(first).size() == 3 && ThreadsOf(second).size() == 3; }));
  const std::vector<int16_t> mine = ThreadsOf(second), theirs = ThreadsOf(first);
  ASSERT_LT(theirs.back(), mine.front());
  ASSERT_TRUE(RunLongUntil([&] { return !Record(mine[0]).InUse; }));
  EXPECT_EQ(Record(second).LockOwner, mine[1]);
  EXPECT_TRUE(WaitsForLock(theirs[2]));
  ASSERT_TRUE(RunLongToTheEnd());
  EXPECT_EQ(Console(), "11");
}

// S starts at 2; three threads take it and give it back. L waits on its own family lock
// (ENTER twice) and M on another semaphore: no SIGNAL of S wakes either, though both lie
// before the S waiter in the table.
TEST_F(ThrThreads, SignalWakesOnlyAWaiterOfThatSemaphore) {
  CompileAndLoad({"PROGRAM SEMS", "VAR S INTEGER", "VAR Q INTEGER", "SUB W AS THREAD", "SEMAPHORE(WAIT, S)",
                  "WAIT(3)", "SEMAPHORE(SIGNAL, S)", "END SUB", "SUB L AS THREAD", "ENTER", "ENTER", "END SUB",
                  "SUB M AS THREAD", "SEMAPHORE(WAIT, Q)", "END SUB", "S = 2", "CALL L", "CALL M", "CALL W",
                  "CALL W", "CALL W", "WAIT", "END"});
  const int16_t s = AddressOfVariable("S");
  const int16_t parent = CreateProcess("P1");
  Start();
  const std::vector<int16_t> t = RunUntilThreadsMade(parent, 5);
  ASSERT_EQ(t.size(), 5u);
  const int16_t l = t[0], m = t[1], w0 = t[2], w2 = t[4];
  ASSERT_TRUE(RunLongUntil([&] { return WaitsForLock(w2); }));
  EXPECT_EQ(WordAt(parent, s), -1);
  EXPECT_TRUE(WaitsForLock(l));
  EXPECT_TRUE(WaitsForLock(m));
  // The first W's SIGNAL brings S to 0 and wakes the third W.
  ASSERT_TRUE(RunLongUntil([&] { return !Record(w0).InUse; }));
  EXPECT_EQ(WordAt(parent, s), 0);
  EXPECT_FALSE(Record(w2).WaitingForLock);
  EXPECT_FALSE(Holds(OS.Waiting, w2));
  // The last SIGNALs find no waiter of S.
  ASSERT_TRUE(RunLongUntil([&] { return ThreadsOf(parent).size() == 2; }));
  EXPECT_EQ(WordAt(parent, s), 2);
  EXPECT_TRUE(WaitsForLock(l));
  EXPECT_TRUE(WaitsForLock(m));
  EXPECT_EQ(WordAt(parent, AddressOfVariable("Q")), -1);
}

// The main program is no thread: its WAIT never waits, and the count stops at the limits.
TEST_F(ThrThreads, ACountStopsAtTheLimitsOfItsWord) {
  CompileAndLoad({"PROGRAM EDGE", "VAR S INTEGER", "VAR T INTEGER", "S = 32767", "T = -32767",
                  "SEMAPHORE(SIGNAL, S)", "SEMAPHORE(WAIT, T)", "SEMAPHORE(WAIT, T)", "WRITE(S)", "WRITE(T)", "END"});
  CreateProcess("P1");
  Start();
  ASSERT_TRUE(RunLongToTheEnd());
  EXPECT_EQ(OS.WProcessListView.Count(), 0);
  EXPECT_EQ(Console(), "32767-32768");
}

// The first synchronised thread takes the lock word; the others find it taken and wait
// blocked. When the first ends, the word is free and every blocked waiter is READY.
TEST_F(ThrThreads, ASynchronisedThreadThatEndsFreesTheLockWordAndWakesEveryBlockedWaiter) {
  SetLogDetail(2);
  CompileAndLoad({"PROGRAM SYNC", "SUB W AS THREAD SYNCHRONISE", "WAIT(3)", "END SUB", "CALL W", "CALL W", "CALL W",
                  "WAIT", "END"});
  const int16_t parent = CreateProcess("P1");
  Start();
  const std::vector<int16_t> t = RunUntilThreadsMade(parent, 3);
  ASSERT_EQ(t.size(), 3u);
  auto blocked = [&](int16_t Pid) { return Holds(OS.Waiting, Pid) && Record(Pid).StopReason == 6; };
  ASSERT_TRUE(RunLongUntil([&] { return blocked(t[1]) && blocked(t[2]); }));
  EXPECT_EQ(WordAt(parent, 0), 1);
  EXPECT_GE(LogLineAt(Named("P1T1", t[1]) + " STOP_BLOCKED_WAITCMD"), 0);
  ASSERT_TRUE(RunLongUntil([&] { return !Record(t[0]).InUse; }));
  EXPECT_EQ(WordAt(parent, 0), 0);
  EXPECT_TRUE(Holds(OS.Ready, t[1]));
  EXPECT_TRUE(Holds(OS.Ready, t[2]));
  ASSERT_TRUE(RunLongToTheEnd());
}

// Two threads take turns in their region while their parent waits, with most of memory
// free: the parent's page stays in, and nothing is swapped out or brought in again.
TEST_F(ThrThreads, AWaitingParentStaysInMemoryWhileItsThreadsRun) {
  SetLogDetail(2);
  CompileAndLoad({"PROGRAM CRIT", "VAR INSIDE INTEGER", "SUB W AS THREAD", "ENTER", "INSIDE = INSIDE + 1", "WAIT(1)",
                  "INSIDE = INSIDE - 1", "LEAVE", "END SUB", "CALL W", "CALL W", "WAIT", "WRITE(INSIDE)", "END"});
  const int16_t parent = CreateProcess("P1");
  Start();
  ASSERT_EQ(RunUntilThreadsMade(parent, 2).size(), 2u);
  ASSERT_TRUE(RunLongToTheEnd());
  EXPECT_EQ(Console(), "0");
  for (const std::string& line : LogTexts()) EXPECT_EQ(line.find("swapped out"), std::string::npos) << line;
  EXPECT_GE(LogLineAt("Memory Swap Count = 0"), 0);
}

// The OS stops as the parent starts to wait for its threads; every page is swapped out and
// memory filled, so that RESUME ends the session on the thrashing stop with the threads in
// READY. REMOVE ALL PROGRAMS then takes the threads with their program: no row of a freed
// record stays in the CPU's list.
TEST_F(ThrThreads, RemoveAllProgramsTakesQueuedThreadsWithTheirProgram) {
  CompileAndLoad({"PROGRAM CRIT", "SUB W AS THREAD", "END SUB", "CALL W", "CALL W", "WAIT", "END"});
  const int16_t parent = CreateProcess("P1");
  OS.SuspendOnWaitCheckBox.SetValue(1);
  Start();
  ASSERT_TRUE(RunUntil([&] { return OS.SuspendRun && Holds(OS.Waiting, parent); }));
  const std::vector<int16_t> threads = ThreadsOf(parent);
  ASSERT_EQ(threads.size(), 2u);
  ASSERT_TRUE(OS.Running.Empty());
  OS.SuspendOnWaitCheckBox.SetValue(0);
  MemoryForm& memory = *Sim.MemoryFrm;
  memory.VMRequiredCheck.SetValue(0);
  for (const int16_t pid : {parent, threads[0], threads[1]})
    for (int16_t page = 0; page < Record(pid).AllocatedPages; ++page) OS.SwapMemoryPageOut(pid, page);
  while (memory.GetFreeMemoryPageCount() > 0) memory.AllocateMemoryBlock(1);
  OS.SuspendCommand.RaiseClick();
  ASSERT_TRUE(RunUntil([this] { return OS.StopOS; }));
  ASSERT_EQ(Platform.LastNotice(), (Notice{"System is thrashing: Not enough memory space... Stopping!", 48}));
  ASSERT_EQ(Pids(OS.Ready), threads);

  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.ClearCommandButton.RaiseClick();
  for (const ListItem& row : Cpu0.ProgramInfoListView.ListItems())
    ADD_FAILURE() << "a row of record " << row.Tag << " stayed";
  for (const int16_t pid : {parent, threads[0], threads[1]}) EXPECT_FALSE(Record(pid).InUse) << pid;
  EXPECT_TRUE(OS.Ready.Empty());
  EXPECT_TRUE(OS.Waiting.Empty());
}

// The parent waits for its thread, which spins on the parent's data; the OS is suspended
// with the thread running. CLEAR under WAITING takes the parent, and its thread ends with
// it before the parent's memory goes: no record of the family stays in use or queued.
TEST_F(ThrThreads, ClearingWaitingEndsTheRunningThreadOfTheRemovedParent) {
  SetLogDetail(3);
  CompileAndLoad({"PROGRAM SPIN", "VAR S INTEGER", "SUB W AS THREAD", "WHILE S = 0", "WEND", "END SUB", "CALL W",
                  "WAIT", "END"});
  const int16_t parent = CreateProcess("P1");
  Start();
  std::vector<int16_t> threads;
  ASSERT_TRUE(RunLongUntil([&] {
    threads = ThreadsOf(parent);
    return Holds(OS.Waiting, parent) && threads.size() == 1 && Holds(OS.Running, threads[0]);
  }));
  const int16_t thread = threads[0];
  OS.SuspendCommand.RaiseClick();
  ASSERT_FALSE(OS.OSCycleTimer.Enabled());
  OS.WClearCommand.RaiseClick();
  RunUntil([this] { return OS.Running.Empty(); });
  EXPECT_FALSE(Record(parent).InUse);
  EXPECT_FALSE(Record(thread).InUse);
  EXPECT_TRUE(OS.Running.Empty());
  EXPECT_TRUE(OS.Ready.Empty());
  EXPECT_TRUE(OS.Waiting.Empty());
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, -1);
}

// A process of a loosely coupled CPU's own OS makes threads in that CPU's own memory; REMOVE
// ALL PROGRAMS on CPU 0 clears the shared memory only: the family runs on to its end and
// gives its CPU back.
TEST_F(ThrThreads, ClearingTheSharedMemoryLeavesTheThreadsOfALooseCpusProcess) {
  Cpu0.CouplingLooseOption.SetValue(true);
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm& cpu1 = *Sim.Cpu(1);
  OSUserForm& os1 = *cpu1.OSUserFrm;
  CompilerUserForm& compiler = *Sim.CompilerUserFrm;
  compiler.CurrentSourceBox().SetText(SourceText({"PROGRAM FAM", "VAR N INTEGER", "SUB W AS THREAD", "WAIT(2)",
                                                  "N = N + 1", "END SUB", "CALL W", "CALL W", "WAIT", "WRITE(N)",
                                                  "END"}));
  compiler.CompileCommandButton.RaiseClick();
  compiler.CPUXferListCombo.SetListIndex(1);
  compiler.TransferCommandButton.RaiseClick();
  ASSERT_EQ(os1.ProgramsListView.Count(), 1);
  os1.ProgramsListView.SetSelectedIndex(0);
  os1.LoadProgramButton.RaiseClick();
  ASSERT_EQ(os1.Ready.Count(), 1);
  const int16_t parent = os1.Ready.Entries().front().Pid;
  os1.StartCommandButton.RaiseClick();
  ASSERT_TRUE(RunLongUntil([&] { return os1.Waiting.Find(parent) >= 0 && ThreadsOf(parent).size() == 2; }));

  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.ClearCommandButton.RaiseClick();
  for (const int16_t thread : ThreadsOf(parent)) EXPECT_EQ(Record(thread).OwnerCPU, 1) << thread;
  ASSERT_TRUE(RunLongUntil([&] { return os1.StopOS; }));
  EXPECT_EQ(Console(), "2");
  EXPECT_FALSE(Sim.CPUTable[1].TakenOver);
  EXPECT_TRUE(cpu1.StopRun);
}

}  // namespace
}  // namespace pentavore
