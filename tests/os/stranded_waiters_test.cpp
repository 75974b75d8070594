// Deadlock recovery and prevention strand no process: programs with RESOURCE statements are
// compiled, made into processes and started, and every process that is not killed writes
// its mark and ends normally, whichever resources were taken from it, whichever order its
// holders free them in, and whichever process the cycle search starts from.

#include <algorithm>
#include <tuple>

#include "os/compiled_process_fixture.h"
#include "os/monitor/resources_form.h"

namespace pentavore {
namespace {

std::string ResourceLine(int Index, const std::string& Action) {
  return "RESOURCE(" + std::to_string(Index) + ", " + Action + ")";
}

// Takes First, waits Pause seconds, takes Second, writes Mark and frees both.
std::vector<std::string> CrossTaker(const std::string& Name, int First, int Second, int Pause, int Mark) {
  return {"PROGRAM " + Name,
          ResourceLine(First, "ALLOCATE"),
          "WAIT(" + std::to_string(Pause) + ")",
          ResourceLine(Second, "ALLOCATE"),
          "WRITE(" + std::to_string(Mark) + ")",
          ResourceLine(Second, "FREE"),
          ResourceLine(First, "FREE"),
          "END"};
}

class StrandedWaiters : public CompiledProcesses {
 protected:
  StrandedWaiters() : Resources(*Sim.ResourcesFrm) {}
  // COMPILE, load, and CREATE NEW PROCESS of the program.
  int16_t Make(const std::vector<std::string>& Source, const std::string& Name) {
    CompileAndLoad(Source);
    const int16_t pid = CreateProcess(Name);
    EXPECT_GE(pid, 0) << Name;
    return pid;
  }
  int EndLines(const std::string& Name, int16_t Pid, const std::string& End) const {
    const std::vector<std::string> texts = LogTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), Named(Name, Pid) + End));
  }
  void AddTightCpus(int Count) {
    Cpu0.CouplingTightOption.SetValue(true);
    for (int i = 0; i < Count; ++i) Cpu0.NewCPUCommand.RaiseClick();
    ASSERT_EQ(Sim.CountActiveCPUs(), Count + 1);
  }
  // Nothing is held or waited for once the session has ended.
  void ExpectEveryResourceFree() {
    for (int r = 0; r < ResourcesForm::ResourceCount; ++r) {
      EXPECT_EQ(Resources.Resource[static_cast<size_t>(r)].UsedByText.Text(), "") << "R" << r;
      EXPECT_EQ(Resources.Resource[static_cast<size_t>(r)].ProcessListCombo.ListCount(), 0) << "R" << r;
    }
  }
  std::string SortedConsole() const {
    std::string text = Console();
    std::sort(text.begin(), text.end());
    return text;
  }
  ResourcesForm& Resources;
};

// ---------------------------------------------------------------------------
// Pre-empt recovery: one or two cycles of two processes each, every trigger

enum class DetectionTrigger { EveryAllocation, EverySecond, LowUtilisation };

struct PreemptRun {
  const char* Name;
  DetectionTrigger When;
  int Cycles;
  int Cpus;
  bool Sjf;
};

class PreemptRecovery : public StrandedWaiters, public ::testing::WithParamInterface<PreemptRun> {
 protected:
  void ChooseTrigger(DetectionTrigger When) {
    switch (When) {
      case DetectionTrigger::EveryAllocation:
        return Choose(Resources.EveryAllocDeallocOption);
      case DetectionTrigger::EverySecond:
        Resources.EverySecsCombo.SetListIndex(0);
        return Choose(Resources.EveryOption);
      case DetectionTrigger::LowUtilisation:
        Resources.UtilPrcentCombo.SetListIndex(0);
        return Choose(Resources.CPUUtilOption);
    }
  }
};

TEST_P(PreemptRecovery, EveryMemberOfEveryCycleWritesItsMarkAndEnds) {
  const PreemptRun& run = GetParam();
  if (run.Cpus > 1) AddTightCpus(run.Cpus - 1);
  Choose(run.Sjf ? OS.SJFOptionButton : OS.PriorityOptionButton);
  Choose(OS.PPEOptionButton);
  ChooseTrigger(run.When);
  Resources.PreemptResourceCheck.SetValue(1);
  // Each cycle: one takes its first resource and then the other's, the other the reverse.
  struct Member {
    std::string Name;
    int16_t Pid;
  };
  std::vector<Member> members;
  std::string expected;
  for (int cycle = 0; cycle < run.Cycles; ++cycle) {
    const int low = 2 * cycle, high = low + 1, mark = 2 * cycle + 1;
    const std::string first = std::string(1, static_cast<char>('A' + 2 * cycle)),
                      second = std::string(1, static_cast<char>('B' + 2 * cycle));
    members.push_back({first, Make(CrossTaker("T" + first, low, high, 3, mark), first)});
    members.push_back({second, Make(CrossTaker("T" + second, high, low, 3, mark + 1), second)});
    expected += std::to_string(mark) + std::to_string(mark + 1);
  }
  Start();
  ASSERT_TRUE(RunLongToTheEnd()) << "the session never ended";
  EXPECT_EQ(SortedConsole(), expected);
  for (const Member& member : members)
    EXPECT_EQ(EndLines(member.Name, member.Pid, "  terminated normally"), 1) << member.Name;
  EXPECT_GE(std::stoi(Resources.RecoverStatsText[1].Text()), run.Cycles);
  ExpectEveryResourceFree();
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, PreemptRecovery,
    ::testing::Values(PreemptRun{"OneCycleEveryAllocation", DetectionTrigger::EveryAllocation, 1, 1, false},
                      PreemptRun{"TwoCyclesEveryAllocation", DetectionTrigger::EveryAllocation, 2, 1, false},
                      PreemptRun{"OneCycleEverySecond", DetectionTrigger::EverySecond, 1, 1, false},
                      PreemptRun{"TwoCyclesEverySecond", DetectionTrigger::EverySecond, 2, 1, false},
                      PreemptRun{"OneCycleLowUtilisation", DetectionTrigger::LowUtilisation, 1, 1, false},
                      PreemptRun{"TwoCyclesLowUtilisation", DetectionTrigger::LowUtilisation, 2, 1, true},
                      PreemptRun{"OneCycleEveryAllocationFourCpus", DetectionTrigger::EveryAllocation, 1, 4, false},
                      PreemptRun{"TwoCyclesEveryAllocationFourCpus", DetectionTrigger::EveryAllocation, 2, 4, true},
                      PreemptRun{"OneCycleEverySecondFourCpus", DetectionTrigger::EverySecond, 1, 4, true},
                      PreemptRun{"TwoCyclesEverySecondFourCpus", DetectionTrigger::EverySecond, 2, 4, false},
                      PreemptRun{"OneCycleLowUtilisationFourCpus", DetectionTrigger::LowUtilisation, 1, 4, true},
                      PreemptRun{"TwoCyclesLowUtilisationFourCpus", DetectionTrigger::LowUtilisation, 2, 4, false}),
    [](const ::testing::TestParamInfo<PreemptRun>& info) { return std::string(info.param.Name); });

// Two endless processes, one on each of two CPUs; the person closes a cycle with the
// resources window's Allocate buttons. The pre-empted process still asks for R1; the person
// releases R1 before it came to wait, so it is given R1 and must run on, not wait for
// nothing.
TEST_F(StrandedWaiters, APreemptedProcessGivenWhatItAsksBeforeItWaitsRunsOn) {
  AddTightCpus(1);
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  Resources.PreemptResourceCheck.SetValue(1);
  Start();
  ASSERT_TRUE(RunUntil([&] { return OS.Running.Count() == 2; }));
  const auto allocate = [&](int16_t Pid, int Resource) {
    Resources.SetProcessId(Pid);
    Resources.Resource[static_cast<size_t>(Resource)].AllocateCommand.RaiseClick();
  };
  allocate(a, 1);
  allocate(b, 2);
  allocate(a, 2);
  allocate(b, 1);  // closes the cycle: B loses R2 to A and still asks for R1
  ASSERT_EQ(Resources.RecoverStatsText[1].Text(), "1");
  ASSERT_EQ(Resources.Resource[2].UsedByText.Text(), std::to_string(a));
  Resources.Resource[1].ReleaseCommand.RaiseClick();
  EXPECT_EQ(Resources.Resource[1].UsedByText.Text(), std::to_string(b));
  RunCycles(10);
  EXPECT_EQ(Pids(OS.Running), (std::vector<int16_t>{a, b}));
  EXPECT_TRUE(OS.Waiting.Empty());
  EXPECT_FALSE(Sim.ProcessTable[b].ResourceStarved);
}

// ---------------------------------------------------------------------------
// Total ordering: the holder frees the lower resource while it still holds the higher one

enum class LowerFreedBy { Free, End, Kill };

struct OrderingRun {
  const char* Name;
  LowerFreedBy How;
};

class TotalOrderingOffer : public StrandedWaiters, public ::testing::WithParamInterface<OrderingRun> {};

// A takes R0, then R1 while B already waits for R0; R0 comes free while A still holds R1 and
// is refused to B then, and B has it once A lets go of R1.
TEST_P(TotalOrderingOffer, TheRefusedWaiterGetsTheResourceOnceTheHigherOneIsFree) {
  const LowerFreedBy how = GetParam().How;
  Choose(OS.FCFSOptionButton);
  Resources.TotalOrderingCheck.SetValue(1);
  std::vector<std::string> a{"PROGRAM TA", "VAR S INTEGER", ResourceLine(0, "ALLOCATE"), "WAIT(3)",
                             ResourceLine(1, "ALLOCATE")};
  if (how == LowerFreedBy::Free) {
    a.insert(a.end(), {ResourceLine(0, "FREE"), "WRITE(1)", ResourceLine(1, "FREE")});
  } else {
    a.push_back("WRITE(1)");
    if (how == LowerFreedBy::Kill) a.insert(a.end(), {"WHILE S = 0", "WEND"});
  }
  a.push_back("END");
  const int16_t pa = Make(a, "A");
  const int16_t pb =
      Make({"PROGRAM TB", "WAIT(1)", ResourceLine(0, "ALLOCATE"), "WRITE(2)", ResourceLine(0, "FREE"), "END"}, "B");
  Start();
  if (how == LowerFreedBy::Kill) {
    ASSERT_TRUE(RunLongUntil([&] { return Console() == "1" && OS.Running.Find(pa) >= 0; }));
    PressKill(pa);
  }
  ASSERT_TRUE(RunLongToTheEnd()) << "the session never ended";
  EXPECT_EQ(Console(), "12");
  EXPECT_EQ(EndLines("A", pa, how == LowerFreedBy::Kill ? "  killed" : "  terminated normally"), 1);
  EXPECT_EQ(EndLines("B", pb, "  terminated normally"), 1);
  EXPECT_GE(std::stoi(Resources.PreventStatsText[2].Text()), 1);  // B was refused at least once
  ExpectEveryResourceFree();
}

INSTANTIATE_TEST_SUITE_P(Roads, TotalOrderingOffer,
                         ::testing::Values(OrderingRun{"ItsOwnFree", LowerFreedBy::Free},
                                           OrderingRun{"ItsNormalEnd", LowerFreedBy::End},
                                           OrderingRun{"APersonsKill", LowerFreedBy::Kill}),
                         [](const ::testing::TestParamInfo<OrderingRun>& info) {
                           return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------
// A process that leaves while it still asks for a resource it was refused

enum class LeavingRoad { ItsNormalEnd, APersonsKill };

class RefusedWaiterLeaving : public StrandedWaiters, public ::testing::WithParamInterface<LeavingRoad> {};

// L asks for R0 without blocking while A holds it, then takes R2; A frees R0, which total
// ordering refuses to L while L holds R2. L then leaves: the R2 it gives back must not bring
// R0 to L on its way out, or R0 stays held by a process that has gone.
TEST_P(RefusedWaiterLeaving, NothingStaysHeldByTheProcessThatLeft) {
  const LeavingRoad road = GetParam();
  Choose(OS.FCFSOptionButton);
  Resources.TotalOrderingCheck.SetValue(1);
  const int16_t a =
      Make({"PROGRAM TA", ResourceLine(0, "ALLOCATE"), "WAIT(3)", ResourceLine(0, "FREE"), "WRITE(1)", "END"}, "A");
  std::vector<std::string> l{
      "PROGRAM TL", "VAR S INTEGER", "WAIT(1)", ResourceLine(0, "ALLOCATE NOBLOCK"), ResourceLine(2, "ALLOCATE"),
      "WAIT(5)",    "WRITE(2)"};
  if (road == LeavingRoad::APersonsKill) l.insert(l.end(), {"WHILE S = 0", "WEND"});
  l.push_back("END");
  const int16_t pl = Make(l, "L");
  Start();
  if (road == LeavingRoad::APersonsKill) {
    ASSERT_TRUE(RunLongUntil([&] { return Console() == "12" && OS.Running.Find(pl) >= 0; }));
    PressKill(pl);
  }
  ASSERT_TRUE(RunLongToTheEnd()) << "the session never ended";
  EXPECT_EQ(Console(), "12");
  EXPECT_EQ(EndLines("A", a, "  terminated normally"), 1);
  EXPECT_EQ(EndLines("L", pl, road == LeavingRoad::APersonsKill ? "  killed" : "  terminated normally"), 1);
  EXPECT_GE(std::stoi(Resources.PreventStatsText[2].Text()), 1);  // L was refused R0
  ExpectEveryResourceFree();
}

INSTANTIATE_TEST_SUITE_P(Roads, RefusedWaiterLeaving,
                         ::testing::Values(LeavingRoad::ItsNormalEnd, LeavingRoad::APersonsKill),
                         [](const ::testing::TestParamInfo<LeavingRoad>& info) {
                           return info.param == LeavingRoad::ItsNormalEnd ? "ItsNormalEnd" : "APersonsKill";
                         });

// A and B wait for each other, with no recovery chosen; then the person ticks total
// ordering, suspends the OS and clears WAITING. A's R0 is refused to B, which still holds
// R1; B's own release of R1 must neither hand it R0 nor wake it on its way out.
TEST_F(StrandedWaiters, ClearingADeadlockUnderTotalOrderingLeavesEveryResourceFree) {
  Choose(OS.FCFSOptionButton);
  const int16_t a = Make(CrossTaker("TA", 0, 1, 3, 1), "A");
  const int16_t b = Make(CrossTaker("TB", 1, 0, 3, 2), "B");
  Start();
  const auto waitsFor = [&](int Resource) {
    return Resources.Resource[static_cast<size_t>(Resource)].ProcessListCombo.ListCount() == 1;
  };
  ASSERT_TRUE(RunLongUntil([&] { return OS.Waiting.Count() == 2 && waitsFor(0) && waitsFor(1); }))
      << "the cycle never formed";
  ASSERT_EQ(Pids(OS.Waiting), (std::vector<int16_t>{a, b}));
  Resources.TotalOrderingCheck.SetValue(1);
  OS.SuspendCommand.RaiseClick();
  const int cleared = static_cast<int>(LogTexts().size());
  OS.WClearCommand.RaiseClick();
  EXPECT_TRUE(OS.Waiting.Empty());
  EXPECT_TRUE(OS.Ready.Empty());
  for (const auto& [name, pid] : {std::tuple{"A", a}, std::tuple{"B", b}}) {
    EXPECT_EQ(EndLines(name, pid, "  removed from WAITING queue"), 1) << name;
    EXPECT_EQ(LogLineAt(Named(name, pid) + "  moved from WAITING to READY state", cleared), -1) << name;
  }
  EXPECT_GE(std::stoi(Resources.PreventStatsText[2].Text()), 1);  // R0 was refused to B
  ExpectEveryResourceFree();
}

// ---------------------------------------------------------------------------
// A cycle that a lower-numbered waiter leads into

enum class CycleGuard { PreemptOnDetection, NoCircularWait };

class CycleBehindAWaiter : public StrandedWaiters, public ::testing::WithParamInterface<CycleGuard> {};

// W (the lowest pid) waits for R3, held by X; X then waits for R5, held by Y, and Y asks for
// R3. The cycle of X and Y is found although the search from W leads into it and not back.
TEST_P(CycleBehindAWaiter, TheCycleIsFoundAndEveryProcessEnds) {
  Choose(OS.FCFSOptionButton);
  if (GetParam() == CycleGuard::PreemptOnDetection)
    Resources.PreemptResourceCheck.SetValue(1);
  else
    Resources.DisallowCWaitCheck.SetValue(1);
  const int16_t w =
      Make({"PROGRAM TW", "WAIT(1)", ResourceLine(3, "ALLOCATE"), "WRITE(1)", ResourceLine(3, "FREE"), "END"}, "W");
  const int16_t x = Make(CrossTaker("TX", 3, 5, 2, 2), "X");
  const int16_t y = Make(CrossTaker("TY", 5, 3, 3, 3), "Y");
  ASSERT_LT(w, x);
  ASSERT_LT(w, y);
  Start();
  ASSERT_TRUE(RunLongToTheEnd()) << "the session never ended";
  EXPECT_EQ(SortedConsole(), "123");
  for (const auto& [name, pid] : {std::tuple{"W", w}, std::tuple{"X", x}, std::tuple{"Y", y}})
    EXPECT_EQ(EndLines(name, pid, "  terminated normally"), 1) << name;
  if (GetParam() == CycleGuard::PreemptOnDetection)
    EXPECT_EQ(Resources.RecoverStatsText[1].Text(), "1");
  else
    EXPECT_EQ(Resources.PreventStatsText[1].Text(), "1");
  ExpectEveryResourceFree();
}

INSTANTIATE_TEST_SUITE_P(Guards, CycleBehindAWaiter,
                         ::testing::Values(CycleGuard::PreemptOnDetection, CycleGuard::NoCircularWait),
                         [](const ::testing::TestParamInfo<CycleGuard>& info) {
                           return info.param == CycleGuard::PreemptOnDetection ? "PreemptOnDetection"
                                                                               : "NoCircularWait";
                         });

}  // namespace
}  // namespace pentavore
