// How processes and threads end under the OS: HLT, KILL, run-time errors, a family's fate
// and the exit statistics.

#include <climits>
#include <tuple>

#include "cache/data_cache_form.h"
#include "loader/program_records.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "os/kernel/exit_statistics.h"
#include "os/os_session_fixture.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

// Runs small programs to their end under the OS window and checks what each end leaves in the
// process table, the CPU table, memory, the queues and the log. A test loads a program, creates a
// process and steps the OS until a condition holds; threads are admitted by hand, after their
// process exists. The ended record is still read afterwards, because an end clears InUse but
// leaves the stop reason and state in the slot. The Families tests add a second CPU and follow a
// parent and its threads through the end of either. ExitStatistics is tested apart from the OS, on
// records filled in directly.
class Termination : public OSSession {
 protected:
  // A thread of Process starting at the row that shows Instruction, admitted to READY.
  int16_t AdmitThread(int16_t Process, const std::string& Name, const std::string& Instruction) {
    // The start row is found by its text, so the tests pass an instruction that occurs once in the
    // program; a repeated NOP would not identify the thread's code.
    const int16_t pid = CreateThreadedProgramCode(Sim, Process, Name, AddressOf(Instruction), -1, 0);
    Sim.ProcessTable[pid].ProcessName = Name;
    // The parent's count is raised here by hand, to match the thread just made; a later test
    // expects the kill to bring it back to 0.
    ++Sim.ProcessTable[Process].ChildThreadCount;
    OS.AdmitToReadyQueue(pid);
    return pid;
  }
  // True once the slot is released. It says nothing about a pid whose slot another process has
  // since taken, as Q does with P's slot below.
  bool Ended(int16_t Pid) const { return !Sim.ProcessTable[Pid].InUse; }
};

TEST_F(Termination, HltEndsTheProcessFreesItsCPUAndMemoryAndLogsItsStatistics) {
  // The STOP_ lines appear in the log at this detail; the kill test, which leaves the detail
  // alone, expects not to find one.
  SetLogDetail(2);
  MemoryForm& memory = *Sim.MemoryFrm;
  // Taken before anything is loaded, so the count matches at the end only if every frame taken
  // since has come back.
  const int16_t freeFrames = memory.GetFreeMemoryPageCount();
  const int16_t program = LoadProgram("A", 0, {"NOP", "NOP", "HLT"});
  // Counted after the load but before the process exists: a match at the end means that the
  // process left no data window behind.
  const int windows = Sim.DataMemoryFrms.Count();
  const int16_t p = CreateProcess("P1");
  // Creating P1 moves the suggested name on to P2; after the end the box offers P1 again.
  EXPECT_EQ(OS.ProcessNameTextBox.Text(), "P2");
  Start();
  ASSERT_TRUE(RunToTheEnd());

  const std::string name = Named("P1", p);
  const int stop = LogLineAt(name + " STOP_NORMAL");
  ASSERT_GE(stop, 0);
  EXPECT_EQ(LogLineAt(name + "  terminated normally"), stop + 1);
  const std::vector<std::string> texts = LogTexts();
  // Five statistics follow the heading at stop + 2, so the last index read below is stop + 3 + 4 =
  // stop + 7. The assertion keeps those reads inside the vector.
  ASSERT_GT(texts.size(), static_cast<size_t>(stop + 7));
  EXPECT_EQ(texts[stop + 2], "*** STATS FOR PROCESS " + name + " ***");
  const std::vector<std::string> prefixes{"Elapsed Time = ", "Avg. Waiting Time = ", "Avg. Burst Period = ",
                                          "Tick Count = ", "Memory Swap Count = "};
  // rfind with position 0 matches at the very beginning only, which makes this a starts-with test.
  // The values after the prefixes depend on the run and are not compared.
  for (size_t i = 0; i < prefixes.size(); ++i) EXPECT_EQ(texts[stop + 3 + i].rfind(prefixes[i], 0), 0u) << i;
  EXPECT_EQ(texts[stop + 3].substr(texts[stop + 3].size() - 5), " msec");

  const ProcessRecord& record = Sim.ProcessTable[p];
  EXPECT_FALSE(record.InUse);
  EXPECT_EQ(record.StopReason, 0);
  EXPECT_EQ(record.ProcessState, ProcessStates::Ended);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, -1);
  EXPECT_FALSE(Sim.CPUTable[0].Busy);
  EXPECT_EQ(memory.GetFreeMemoryPageCount(), freeFrames);
  EXPECT_EQ(Sim.DataMemoryFrms.Count(), windows);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);  // the program alone
  EXPECT_EQ(Cpu0.ProgramInfoListView.Item(0).Tag, std::to_string(program));
  EXPECT_EQ(OS.ProcessNameTextBox.Text(), "P1");
  EXPECT_TRUE(Cpu0.RunCommand.Enabled());  // the last end ended the session
}

TEST_F(Termination, KillMarksTheSelectedProcessAndForceEndsItAfterItsStep) {
  // The loop has no HLT, so the process cannot end by itself and its end must come from the kill.
  LoadProgram("A", 0, {"L:", "NOP", "JMP $L"});
  const int16_t p = CreateProcess("P1");
  OS.ForceKillCheck.SetValue(1);
  Start();
  ASSERT_TRUE(RunUntil([&] { return !OS.Running.Empty(); }));
  // With the selection cleared the click has no target. The two cycles that follow give a wrongly
  // set mark time to take effect.
  OS.RProcessListView.SetSelectedIndex(-1);
  OS.KillCommandButton.RaiseClick();  // nothing selected
  RunCycles(2);
  EXPECT_FALSE(Sim.ProcessTable[p].KillPending);
  EXPECT_FALSE(OS.Running.Empty());

  PressKill(p);
  // The button only sets the mark; the record is still in use until the next cycle ends the
  // process.
  EXPECT_TRUE(Sim.ProcessTable[p].KillPending);
  RunCycles(1);
  EXPECT_TRUE(Ended(p));
  EXPECT_GE(LogLineAt(Named("P1", p) + "  killed"), 0);
  EXPECT_EQ(LogLineAt(Named("P1", p) + " STOP_KILL"), -1);  // a Medium line: the log is at Low
  EXPECT_EQ(Sim.ProcessTable[p].StopReason, 1);
  EXPECT_TRUE(OS.Running.Empty());
  EXPECT_TRUE(Cpu0.StopRun);
  EXPECT_EQ(OS.ProcessNameTextBox.Text(), "P1");
}

TEST_F(Termination, ARunTimeErrorKillsTheProcessUnlessTheCPUWasStopped) {
  // POP comes with nothing pushed, which is the run-time error. The HLT after it would give stop
  // reason 0, so the 1 checked at the end shows that the error ended the process.
  LoadProgram("A", 0, {"NOP", "POP R01", "HLT"});
  const int16_t p = CreateProcess("P1");
  Start();
  // The process must be on CPU 0 before the report is made by hand, or there would be no current
  // process for it to spare.
  ASSERT_TRUE(RunUntil([&] { return !OS.Running.Empty(); }));
  // A stopped CPU's report of an end is ignored while the OS is not being stepped.
  Cpu0.StopRun = true;
  OS.EndOfRunNotification(0, true);
  EXPECT_FALSE(Ended(p));
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, p);
  // Cleared before the run goes on, so that the report of the failing POP does not fall under the
  // ignored case.
  Cpu0.StopRun = false;

  ASSERT_TRUE(RunToTheEnd());
  EXPECT_TRUE(Ended(p));
  EXPECT_GE(LogLineAt(Named("P1", p) + "  killed"), 0);
  EXPECT_EQ(Sim.ProcessTable[p].StopReason, 1);
}

// The references a process's library calls made are given back at its end.
TEST_F(Termination, TheLastUserOfALibraryTheOSAttachedUnloadsIt) {
  const int16_t attached = LoadProgram("LIBA", 200, {"RET"});
  const int16_t loaded = LoadProgram("LIBB", 300, {"RET"});
  LoadProgram("A", 0, {"NOP", "HLT"});
  const int16_t p = CreateProcess("P1");
  // The library state is written straight into the records instead of being built up by calls. One
  // reference is given back for each library: attached goes from 1 user to 0 and is unloaded,
  // loaded goes from 2 to 1 and stays.
  for (const auto& [library, byOS, users] : {std::tuple{attached, true, 1}, std::tuple{loaded, false, 2}}) {
    ProcessRecord& record = Sim.ProcessTable[library];
    record.IsLibrary = -1;
    record.AttachedByOS = byOS;
    record.LibraryUserCount = static_cast<int16_t>(users);
    Sim.ProcessTable[p].LibraryRefs.push_back({.LibraryName = record.ProgramName, .LibraryPid = library});
  }
  // A reference to a library that is not in the table. The process must still get through its end
  // with this one in the list.
  Sim.ProcessTable[p].LibraryRefs.emplace_back().LibraryName = "NOSUCH";
  Start();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_FALSE(Sim.ProcessTable[attached].InUse);
  EXPECT_TRUE(Sim.ProcessTable[loaded].InUse);
  EXPECT_EQ(Sim.ProcessTable[loaded].LibraryUserCount, 1);
}

TEST(ExitStatistics, AveragesAndElapsedTime) {
  // One record's counters, followed by the two averages as the log should print them.
  struct Case {
    int32_t ReadyWaitTime;
    int16_t ReadyCount, BurstTicks, BurstCount;
    std::string Waiting, Burst;
  };
  // Waiting is the wait over the ready count, in seconds, with ties going to the even digit: 250 /
  // 2 = 125 ms gives 0.12, but 1375 ms gives 1.38. Burst is a whole division by the burst count
  // plus one: 25 / 3 gives 8 and 5 / 2 gives 2. A ready count of 0 gives 0 instead of dividing.
  const std::vector<Case> cases{
      {250, 2, 25, 2, "0.12", "8"},       {900, 2, 0, 0, "0.45", "0"},     {4250, 2, 20, 3, "2.12", "5"},
      {1375, 1, 7, 0, "1.38", "7"},       {3000, 2, 9, 2, "1.5", "3"},     {0, 0, 5, 1, "0", "2"},
      {2000, 1, 32767, 32767, "2", "0"},  // the burst count + 1 is 32768, wider than 16 bits
  };
  for (const Case& c : cases) {
    ProcessRecord record;
    record.ProcessName = "P";
    record.ReadyWaitTime = c.ReadyWaitTime;
    record.ReadyCount = c.ReadyCount;
    record.BurstTicks = c.BurstTicks;
    record.BurstCount = c.BurstCount;
    record.SwapCount = 2;
    record.FirstRunTime = 1000;
    const std::vector<std::string> lines = ExitStatistics::Lines(record, 4, 1500);
    EXPECT_EQ(lines, (std::vector<std::string>{"*** STATS FOR PROCESS P(4) ***", "Elapsed Time = 500 msec",
                                               "Avg. Waiting Time = " + c.Waiting + " sec",
                                               "Avg. Burst Period = " + c.Burst,
                                               "Tick Count = " + std::to_string(c.BurstTicks),
                                               "Memory Swap Count = 2"}))
        << c.ReadyWaitTime;
  }
  // The clock has wrapped between the first run and the end: 10 ms up to INT_MAX and 5 ms after it
  // make 15. A plain subtraction would give a negative time.
  ProcessRecord wrapped;
  wrapped.FirstRunTime = INT_MAX - 10;
  EXPECT_EQ(ExitStatistics::Lines(wrapped, 0, 5)[1], "Elapsed Time = 15 msec");
}

// Two CPUs that share their memory.
class Families : public Termination {
 protected:
  Families() { Sim.StartCpu(); }
  // Process P (its code first) with thread T1 running beside it on CPU 1 and thread T2 in
  // READY; T1 stores 65 at data address 120 and loops.
  void StartFamily() {
    // The ten NOPs keep P running long enough for T1 to be dispatched and make its store before P
    // reaches HLT. T1 and T2 loop for ever, so P's end is the first in the family.
    Program = LoadProgram("A", 0,
                          {"NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "HLT", "T1:",
                           "STB #65, 120", "L1:", "NOP", "JMP $L1", "T2:", "MOV #5, R02", "JMP $T2"});
    P = CreateProcess("P");
    T1 = AdmitThread(P, "T1", "STB #65, 120");
    T2 = AdmitThread(P, "T2", "MOV #5, R02");
    Start();
    ASSERT_TRUE(RunUntil([&] { return OS.Running.Count() == 2; }));
    // Later checks read CPU 1 as T1's CPU, so the placement is confirmed here.
    ASSERT_EQ(Sim.ProcessTable[T1].RunningCPU, 1);
  }
  // Pids, -1 until a test or StartFamily sets them. Program is the record that threads pass to
  // when P ends without taking them along.
  int16_t Program = -1, P = -1, T1 = -1, T2 = -1;
};

TEST_F(Families, ParentDiesChildrenDieKillsTheRunningThreadAndMarksTheOther) {
  MemoryForm& memory = *Sim.MemoryFrm;
  const int16_t freeFrames = memory.GetFreeMemoryPageCount();
  StartFamily();
  ASSERT_TRUE(RunUntil([&] { return Ended(P); }));
  EXPECT_TRUE(Ended(T1));
  EXPECT_EQ(Sim.ProcessTable[T1].StopReason, 1);
  EXPECT_GE(LogLineAt(Named("T1", T1) + "  killed"), 0);
  // This rules out T1 instead of asking for -1, so it also holds if T2 has been given the CPU.
  EXPECT_NE(Sim.CPUTable[1].CurrentProcess, T1);
  EXPECT_FALSE(Ended(T2));
  EXPECT_TRUE(Sim.ProcessTable[T2].KillPending);
  // The family's frames are back although T2 is merely marked and its record is still in use.
  EXPECT_EQ(memory.GetFreeMemoryPageCount(), freeFrames);
  EXPECT_NE(Sim.ProcessTable[T2].DataMemoryWindow, nullptr);  // it is not killed yet
}

TEST_F(Families, UntickedTheThreadsMoveToTheGrandparentAndKeepTheMemoryAndItsStores) {
  OS.ParentDiesChildrenDieCheck.SetValue(0);
  EXPECT_FALSE(OS.ParentDiesChildrenDie);
  // With write-back on both data caches a store can stay in the cache. That is what gives the
  // later look at memory its meaning: 65 is there only if the cache was written out. It must be
  // set before the family starts, since T1 stores early.
  Cpu0.DataCacheFrm->WriteBackOption.SetValue(true);
  Sim.CPUTable[1].CPUWindow->DataCacheFrm->WriteBackOption.SetValue(true);
  MemoryForm& memory = *Sim.MemoryFrm;
  StartFamily();
  // This holds the free count, taken while the family is running. An equal count after P's end
  // means that P's frames were kept for its threads.
  const int16_t framesInUse = memory.GetFreeMemoryPageCount();
  ASSERT_TRUE(RunUntil([&] { return Ended(P); }));
  EXPECT_FALSE(Ended(T1));
  EXPECT_FALSE(Ended(T2));
  EXPECT_EQ(Sim.ProcessTable[T1].ParentIndex, Program);
  EXPECT_EQ(Sim.ProcessTable[T2].ParentIndex, Program);
  EXPECT_EQ(memory.GetFreeMemoryPageCount(), framesInUse);
  MemoryPageForm* window = Sim.ProcessTable[T1].DataMemoryWindow;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Memory.PeekByte(0, 120), 65);  // T1's store left the cache before P's record went

  // T1 is killed; T2 goes on with the same memory, the store still in it.
  OS.ForceKillCheck.SetValue(1);
  PressKill(T1);
  EXPECT_TRUE(RunUntil([&] { return Ended(T1); }, 3));
  EXPECT_EQ(Sim.ProcessTable[T2].DataMemoryWindow, window);
  EXPECT_EQ(window->Memory.PeekByte(0, 120), 65);
}

// P ends while its thread T waits on a semaphore nobody signals: T is marked to die and keeps
// naming P's slot, which the next process Q takes. Q is not T's parent: removing Q leaves T
// alone.
TEST_F(Families, AProcessInTheSlotOfAnEndedParentAdoptsNoneOfItsThreads) {
  // The six NOPs let T reach its wait on CPU 1 before P halts on CPU 0.
  LoadProgram("A", 0, {"NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "HLT", "T:", "PSH #100", "SWI 21", "HLT"});
  P = CreateProcess("P");
  T1 = AdmitThread(P, "T", "PSH #100");
  Start();
  ASSERT_TRUE(RunUntil([&] { return Ended(P) && OS.Waiting.Find(T1) >= 0; }));
  // These two assertions set the scene: without the mark and the old parent index still in T's
  // record, removing Q would prove nothing.
  ASSERT_TRUE(Sim.ProcessTable[T1].KillPending);
  ASSERT_EQ(Sim.ProcessTable[T1].ParentIndex, P);

  // The scheduler is suspended so that Q stays in READY, where REMOVE can take it.
  OS.SuspendCommand.RaiseClick();
  const int16_t q = CreateProcess("Q");
  ASSERT_EQ(q, P);
  OS.Ready.Select(OS.Ready.Find(q));
  OS.RemoveCommand.RaiseClick();
  EXPECT_FALSE(Sim.ProcessTable[q].InUse);
  EXPECT_GE(LogLineAt(Named("Q", q) + "  removed from READY queue"), 0);
  EXPECT_TRUE(Sim.ProcessTable[T1].InUse);
  EXPECT_GE(OS.Waiting.Find(T1), 0);
  EXPECT_LT(LogLineAt(Named("T", T1) + "  removed from READY queue"), 0);
  EXPECT_LT(LogLineAt(Named("T", T1) + "  removed from WAITING queue"), 0);
}

TEST_F(Families, AKilledRunningThreadLeavesItsRegistersToItsOwner) {
  LoadProgram("A", 0, {"L:", "NOP", "JMP $L", "T:", "MOV #77, R05", "M:", "NOP", "JMP $M"});
  P = CreateProcess("P");
  T1 = AdmitThread(P, "T1", "MOV #77, R05");
  OS.ForceKillCheck.SetValue(1);
  Start();
  // Waits until the MOV has taken effect on CPU 1. P's own loop does not touch R05, so a 77 saved
  // in P's record can only come from T1.
  ASSERT_TRUE(RunUntil([&] { return Sim.CPUTable[1].CPUWindow->Registers.RegisterValueText(5, false) == "77"; }));
  PressKill(T1);
  RunCycles(1);
  EXPECT_TRUE(Ended(T1));
  EXPECT_GE(LogLineAt(Named("T1", T1) + "  killed"), 0);
  // Asserted, not expected, because the next line indexes element 5.
  ASSERT_GT(Sim.ProcessTable[P].SavedRegisters.size(), 5u);
  EXPECT_EQ(Sim.ProcessTable[P].SavedRegisters[5].Value, 77);
  EXPECT_FALSE(Ended(P));
  EXPECT_EQ(Sim.ProcessTable[P].ChildThreadCount, 0);
}

}  // namespace
}  // namespace pentavore
