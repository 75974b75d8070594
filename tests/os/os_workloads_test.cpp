// Small workloads run from start to end under the OS: the order the policies give, slices,
// lifetimes and kills, timed and child waits, read from the queues and the activity log.

#include <algorithm>

#include "loader/program_records.h"
#include "os/os_session_fixture.h"

namespace pentavore {
namespace {

class WkWorkloads : public OSSession {
 protected:
  WkWorkloads() { SetLogDetail(2); }

  // A program of Plain NOPs then HLT at Base, and a process of it; returns the pid.
  int16_t ShortProcess(const std::string& Name, int16_t Base, int Plain, int Priority = 3) {
    CreateProgram(Cpu0, "PR" + Name, Base);
    for (int i = 0; i < Plain; ++i) AppendCode(Cpu0, {"NOP"});
    AppendCode(Cpu0, {"HLT"});
    return CreateProcess(Name, Priority);
  }
  // The names of the processes whose log lines end with Ending, in log order.
  std::vector<std::string> NamesLogging(const std::string& Ending) const {
    std::vector<std::string> names;
    for (const std::string& text : LogTexts())
      if (text.size() > Ending.size() && text.ends_with(Ending)) names.push_back(text.substr(0, text.find('(')));
    return names;
  }
  std::vector<std::string> Dispatches() const { return NamesLogging(" moved from READY to RUNNING state on CPU 0"); }
  long Count(const std::string& Line) const {
    const std::vector<std::string> texts = LogTexts();
    return std::count(texts.begin(), texts.end(), Line);
  }
  // The statistics lines that follow the header of Name(Pid).
  std::vector<std::string> Statistics(const std::string& Name, int16_t Pid) const {
    const int header = LogLineAt("*** STATS FOR PROCESS " + Named(Name, Pid) + " ***");
    const std::vector<std::string> texts = LogTexts();
    if (header < 0 || texts.size() < static_cast<size_t>(header) + 6) return {};
    return {texts.begin() + header + 1, texts.begin() + header + 6};
  }
  bool HasStatistic(const std::string& Name, int16_t Pid, const std::string& Line) const {
    const std::vector<std::string> lines = Statistics(Name, Pid);
    return std::find(lines.begin(), lines.end(), Line) != lines.end();
  }
  bool Ended(int16_t Pid) const { return !Sim.ProcessTable[Pid].InUse; }
  // An endless process A with Lifetime typed in and its Unit picked, then START.
  int16_t StartWithLifetime(const std::string& Lifetime, OptionButton& Unit) {
    LoadEndlessProgram();
    OS.LifeTimeText.SetText(Lifetime);
    Choose(Unit);
    const int16_t p = CreateProcess("A");
    Start();
    return p;
  }
};

TEST_F(WkWorkloads, RoundRobinByTwoSlotsInterleavesTwoShortProcesses) {
  Choose(OS.RROptionButton);
  OS.TimeSlotComboBox.SetListIndex(1);  // 2 instructions a slot
  const int16_t a = ShortProcess("A", 0, 5), b = ShortProcess("B", 100, 3);
  Start();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(Dispatches(), (std::vector<std::string>{"A", "B", "A", "B", "A"}));
  EXPECT_EQ(Count(Named("A", a) + " STOP_RRTIMEOUT"), 2);
  EXPECT_EQ(Count(Named("B", b) + " STOP_RRTIMEOUT"), 1);
  EXPECT_EQ(NamesLogging("  terminated normally"), (std::vector<std::string>{"B", "A"}));
  // Five instructions over two completed bursts: 5 \ (2 + 1).
  EXPECT_TRUE(HasStatistic("A", a, "Tick Count = 5"));
  EXPECT_TRUE(HasStatistic("A", a, "Avg. Burst Period = 1"));
  EXPECT_TRUE(HasStatistic("B", b, "Tick Count = 3"));
}

struct WkPolicyCase {
  OptionButton OSUserForm::*Scheme;
  OptionButton OSUserForm::*Mode;
  std::vector<std::string> Order;
};

class WkPolicyOrder : public WkWorkloads, public ::testing::WithParamInterface<WkPolicyCase> {};

// A, B and C with priorities 4, 2 and 6, all admitted before START.
TEST_P(WkPolicyOrder, EachProcessRunsToItsEndInThePolicysOrder) {
  Choose(OS.*GetParam().Scheme);
  if (GetParam().Mode) Choose(OS.*GetParam().Mode);
  ShortProcess("A", 0, 2, 4);
  ShortProcess("B", 100, 2, 2);
  ShortProcess("C", 200, 2, 6);
  Start();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(Dispatches(), GetParam().Order);
  EXPECT_EQ(NamesLogging("  terminated normally"), GetParam().Order);
  EXPECT_TRUE(OS.Running.Empty() && OS.Ready.Empty());
  EXPECT_TRUE(Cpu0.RunCommand.Enabled());  // the last HLT ended the session
  EXPECT_EQ(Cpu0.CurrentOSNo, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Policies, WkPolicyOrder,
    ::testing::Values(WkPolicyCase{&OSUserForm::FCFSOptionButton, nullptr, {"A", "B", "C"}},
                      WkPolicyCase{&OSUserForm::PriorityOptionButton, &OSUserForm::PNPEOptionButton, {"B", "A", "C"}}));

TEST_F(WkWorkloads, ALifetimeInInstructionsKillsRightAfterTheLastOne) {
  const int16_t p = StartWithLifetime("4", OS.LifeTimeTicksOption);
  ASSERT_TRUE(RunUntil([&] { return Ended(p); }));
  EXPECT_GE(LogLineAt(Named("A", p) + "  killed"), 0);
  EXPECT_TRUE(HasStatistic("A", p, "Tick Count = 4"));
}

class WkLifetimeInSeconds : public WkWorkloads, public ::testing::WithParamInterface<bool> {};

// The third tick of the lifetime timer after the dispatch kills, suspended (the parameter) or not.
TEST_P(WkLifetimeInSeconds, KillsAtTheThirdTickAfterDispatch) {
  const int16_t p = StartWithLifetime("3", OS.LifeTimeSecsOption);
  ASSERT_TRUE(RunUntil([&] { return !OS.Running.Empty(); }));
  if (GetParam()) OS.SuspendCommand.RaiseClick();
  // Two seconds left: the first tick since the dispatch has come; the second leaves the
  // process running, the third kills it.
  ASSERT_TRUE(RunUntil([&] { return Sim.ProcessTable[p].Lifetime == 2; }, 200));
  Platform.Advance(1000);
  EXPECT_FALSE(Ended(p));
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{p});
  Platform.Advance(1000);
  EXPECT_TRUE(Ended(p));
  EXPECT_GE(LogLineAt(Named("A", p) + "  killed"), 0);
  EXPECT_TRUE(OS.Running.Empty());
  EXPECT_FALSE(Sim.CPUTable[0].Busy);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, -1);
  if (GetParam()) OS.SuspendCommand.RaiseClick();  // RESUME: the session ends with nothing left
  EXPECT_TRUE(RunToTheEnd(20));
}

INSTANTIATE_TEST_SUITE_P(Suspended, WkLifetimeInSeconds, ::testing::Bool());

TEST_F(WkWorkloads, KillWithoutForceWaitsForTheEndOfTheNextInstruction) {
  LoadEndlessProgram();
  const int16_t p = CreateProcess("A");
  Start();
  ASSERT_TRUE(RunUntil([&] { return Sim.ProcessTable[p].BurstTicks >= 3; }));
  const int16_t ticks = Sim.ProcessTable[p].BurstTicks;
  PressKill(p);
  EXPECT_FALSE(Ended(p));
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{p});
  // A step may complete no instruction: the kill waits for the one that does.
  ASSERT_TRUE(RunUntil([&] { return Ended(p); }));
  EXPECT_GE(LogLineAt(Named("A", p) + " STOP_KILL"), 0);
  EXPECT_TRUE(HasStatistic("A", p, "Tick Count = " + std::to_string(ticks + 1)));
}

TEST_F(WkWorkloads, ATimedWaitCallWaitsItsSecondsAndTheProcessGoesOnAfterIt) {
  CreateProgram(Cpu0, "W", 0);
  AppendCode(Cpu0, {"PSH #2", "SWI 6", "MOV #1, R09", "HLT"});
  const int16_t w = CreateProcess("W");
  Start();
  ASSERT_TRUE(RunUntil([&] { return OS.Waiting.Find(w) >= 0; }));
  EXPECT_EQ(OS.Waiting.Entry(OS.Waiting.Find(w)).Tag, "2");
  EXPECT_EQ(Sim.ProcessTable[w].ProcessState, ProcessStates::Waiting);
  ASSERT_TRUE(RunUntil([&] { return OS.Waiting.Empty(); }, 400));
  EXPECT_GE(LogLineAt(Named("W", w) + "  moved from WAITING to READY state"), 0);
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(Cpu0.Registers.RegisterValueText(9, false), "1");  // it went on after the call
  EXPECT_GE(LogLineAt(Named("W", w) + "  terminated normally"), 0);
}

// P waits for its two threads; each ends with HLT, the end call.
TEST_F(WkWorkloads, AChildWaitEndsOnlyWhenTheLastThreadHasEnded) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"SWI 7", "HLT", "T1:", "MOV #1, R03", "HLT", "T2:", "NOP", "NOP", "NOP", "NOP", "HLT"});
  const int16_t p = CreateProcess("P");
  std::vector<int16_t> threads;
  for (const auto& [name, first] : {std::pair{"T1", "MOV #1, R03"}, std::pair{"T2", "NOP"}}) {
    const int16_t t = CreateThreadedProgramCode(Sim, p, name, AddressOf(first), -1, 0);
    Sim.ProcessTable[t].ProcessName = name;
    ++Sim.ProcessTable[p].ChildThreadCount;
    OS.AdmitToReadyQueue(t);
    threads.push_back(t);
  }
  Start();
  ASSERT_TRUE(RunUntil([&] { return OS.Waiting.Find(p) >= 0; }));
  const QueueEntry& waiting = OS.Waiting.Entry(OS.Waiting.Find(p));
  EXPECT_EQ(waiting.IconKey, "BLUE_W_LETTER");
  EXPECT_EQ(waiting.ToolTipText, "Waiting for child thread");
  EXPECT_EQ(Sim.ProcessTable[p].StopReason, 7);

  ASSERT_TRUE(RunUntil([&] { return Ended(threads[0]); }));
  EXPECT_GE(LogLineAt(Named("T1", threads[0]) + " STOP_CHILD"), 0);
  EXPECT_GE(LogLineAt(Named("T1", threads[0]) + "  stopped"), 0);
  EXPECT_EQ(Sim.ProcessTable[threads[0]].StopReason, 12);
  EXPECT_GE(OS.Waiting.Find(p), 0);  // one thread is still going

  ASSERT_TRUE(RunToTheEnd());
  EXPECT_GE(LogLineAt(Named("T2", threads[1]) + "  stopped"), 0);
  // P wakes as the last thread ends, not before.
  const int lastDispatch = LogLineAt(Named("T2", threads[1]) + "  moved from READY to RUNNING state on CPU 0");
  ASSERT_GE(lastDispatch, 0);
  EXPECT_GT(LogLineAt(Named("P", p) + "  moved from WAITING to READY state"), lastDispatch);
  EXPECT_GE(LogLineAt(Named("P", p) + "  terminated normally"), 0);
}

}  // namespace
}  // namespace pentavore
