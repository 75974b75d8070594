// "Auto Random Run": the "Autorun" page's lists and boxes, and the generated workload with
// the random draws scripted, since their order is behaviour.

#include <deque>

#include "memory/memory_form.h"
#include "os/monitor/resources_form.h"
#include "os/os_session_fixture.h"

namespace pentavore {
namespace {

// A random-variate source that gives the values a test lists, and counts draws beyond them.
class WlScriptedVariates : public RandomVariates {
 public:
  bool Configure(const std::string&) override { return true; }
  void Seed(uint32_t) override {}
  double Draw() override {
    if (Values.empty()) {
      ++Overdrawn;
      return 0.5;
    }
    const double value = Values.front();
    Values.pop_front();
    return value;
  }
  std::deque<double> Values;
  int Overdrawn = 0;
};

class Workload : public OSSession {
 protected:
  Workload() {
    auto uniform = std::make_unique<WlScriptedVariates>();
    auto exponential = std::make_unique<WlScriptedVariates>();
    U = uniform.get();
    E = exponential.get();
    OS.UniformVariates = std::move(uniform);
    OS.ExponentialVariates = std::move(exponential);
    // Ten OS cycles between two workload ticks: a forced wait is carried out before the next.
    OS.SpeedSlider.SetValue(30);
  }
  // A program that never ends, with Pages data pages, listed in the OS window.
  int16_t LoadEndless(const std::string& Name, int16_t Base, int Pages = 1) {
    Cpu0.NewProgNameText.SetText(Name);
    Cpu0.ProgBaseAddrText.SetText(std::to_string(Base));
    Cpu0.ProgPagesCombo.SetListIndex(Pages - 1);
    Cpu0.AddNewProgCommand.RaiseClick();
    const int row = Cpu0.ProgramInfoListView.SelectedIndex();
    AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
    return static_cast<int16_t>(std::atoi(Cpu0.ProgramInfoListView.Item(row).Tag.c_str()));
  }
  // START with the generator on, then on to halfway to the second tick: the cycles in
  // between have dispatched the first process.
  void StartAutoRun() {
    OS.AutoRunCheckBox.SetValue(1);
    Start();
    Platform.Advance(OS.AutoRunTimer.Interval() / 2);
  }
  // Lets time run on past the next workload tick and the OS cycle after it.
  // The next workload tick, with the waits of the process it makes.
  void NextTick() {
    Platform.Advance(OS.AutoRunTimer.Interval());
    Platform.FinishTick(OS.AutoRunTimer);
  }
  static void Pick(ComboBox& List, const std::string& Text) {
    for (int row = 0; row < List.ListCount(); ++row)
      if (List.List()[static_cast<size_t>(row)] == Text) return List.SetListIndex(row);
    ADD_FAILURE() << "no entry " << Text;
  }
  void ExpectScriptUsedUp() const {
    EXPECT_TRUE(U->Values.empty()) << U->Values.size() << " uniform draws left";
    EXPECT_EQ(U->Overdrawn, 0);
    EXPECT_TRUE(E->Values.empty()) << E->Values.size() << " exponential draws left";
    EXPECT_EQ(E->Overdrawn, 0);
  }
  int InQueues() const { return OS.Running.Count() + OS.Ready.Count() + OS.Waiting.Count(); }

  WlScriptedVariates* U = nullptr;
  WlScriptedVariates* E = nullptr;
};

// ---------------------------------------------------------------------------
// The page's lists and boxes

TEST_F(Workload, APercentageListShowsTheRestInTheOther) {
  struct Case {
    bool CPUList;
    const char* Chosen;
    const char* OtherShows;
    int16_t CPUBound;
  };
  for (const Case& c : {Case{true, "30", "70", 30}, Case{true, "50", "50", 50}, Case{false, "10", "90", 90},
                        Case{false, "70", "30", 30}, Case{true, "90", "10", 90}}) {
    ComboBox& chosen = c.CPUList ? OS.CompPercentCombo : OS.IntrPercentCombo;
    ComboBox& other = c.CPUList ? OS.IntrPercentCombo : OS.CompPercentCombo;
    Pick(chosen, c.Chosen);
    EXPECT_EQ(chosen.Text(), c.Chosen);
    EXPECT_EQ(other.Text(), c.OtherShows) << c.Chosen;
    EXPECT_EQ(OS.CPUBoundPercent, c.CPUBound) << c.Chosen;
    EXPECT_EQ(OS.IOBoundPercent, 100 - c.CPUBound) << c.Chosen;
  }
}

TEST_F(Workload, TheWorkloadTypeSetsTheMixAndLocksItUnlessCombined) {
  EXPECT_EQ(OS.WorkloadTypeCombo.Text(), "Combined");
  Pick(OS.CompPercentCombo, "50");
  struct Case {
    const char* Type;
    const char* CPUShows;
    const char* IOShows;
    bool ListsEnabled;
  };
  for (const Case& c : {Case{"Computational", "90", "10", false}, Case{"Interactive", "10", "90", false},
                        Case{"Combined", "70", "30", true}}) {
    Pick(OS.WorkloadTypeCombo, c.Type);
    EXPECT_EQ(OS.WorkloadType, OS.WorkloadTypeCombo.ListIndex());
    EXPECT_EQ(OS.CompPercentCombo.Text(), c.CPUShows) << c.Type;
    EXPECT_EQ(OS.IntrPercentCombo.Text(), c.IOShows) << c.Type;
    EXPECT_EQ(OS.CPUBoundPercent, std::atoi(c.CPUShows)) << c.Type;
    EXPECT_EQ(OS.IOBoundPercent, std::atoi(c.IOShows)) << c.Type;
    EXPECT_EQ(OS.CompPercentCombo.Enabled(), c.ListsEnabled) << c.Type;
    EXPECT_EQ(OS.IntrPercentCombo.Enabled(), c.ListsEnabled) << c.Type;
  }
}

TEST_F(Workload, TheBoxesSwitchTheSliderAndTheTimer) {
  EXPECT_FALSE(OS.ResourceReqSlider.Enabled());
  OS.AllowResourceAllocCheck.SetValue(1);
  EXPECT_TRUE(OS.ResourceReqSlider.Enabled());
  OS.AllowResourceAllocCheck.SetValue(0);
  EXPECT_FALSE(OS.ResourceReqSlider.Enabled());

  // Stopped: the timer waits for START.
  OS.AutoRunCheckBox.SetValue(1);
  EXPECT_FALSE(OS.AutoRunTimer.Enabled());
  OS.AutoRunCheckBox.SetValue(0);
  // A session without the generator: ticking the box starts it, unticking stops it.
  LoadEndless("LOOP", 0);
  CreateProcess("P1");
  Start();
  EXPECT_FALSE(OS.AutoRunTimer.Enabled());
  OS.AutoRunCheckBox.SetValue(1);
  EXPECT_TRUE(OS.AutoRunTimer.Enabled());
  OS.AutoRunCheckBox.SetValue(0);
  EXPECT_FALSE(OS.AutoRunTimer.Enabled());
}

// ---------------------------------------------------------------------------
// Arrivals

TEST_F(Workload, StartWaitsForTheFirstArrivalMadeFromTheDrawnProgram) {
  LoadEndless("ONE", 0);
  const int16_t two = LoadEndless("TWO", 200, 3);
  // u (no process runs yet), then j, pages, priority: with nothing queued, the tick START
  // waits on makes a process at once, drawing no interval.
  U->Values = {0.5, 0.9, 0.01, 0.99};
  // START returns at the first tick, at 300 ms, which has made the first process.
  OS.AutoRunCheckBox.SetValue(1);
  Start();
  EXPECT_LT(Platform.TickCount(), 2 * OS.AutoRunTimer.Interval());
  EXPECT_EQ(Sim.ActiveSchedulerCount, 1);
  EXPECT_TRUE(OS.FirstProcessCreated);
  ASSERT_EQ(OS.Ready.Count(), 1);
  const QueueEntry& entry = OS.Ready.Entry(0);
  EXPECT_EQ(entry[kNameColumn], "TWO");
  EXPECT_EQ(entry[kProcessNameColumn], "P1");
  EXPECT_EQ(entry[kMemoryColumn], "3");  // drawn 1, but the program has 3
  EXPECT_EQ(entry[kPriorityColumn], "4");
  EXPECT_EQ(entry[kParentColumn], std::to_string(two));
  EXPECT_EQ(Sim.ProcessTable[entry.Pid].OSNo, 0);
  EXPECT_EQ(OS.ProcessNameTextBox.Text(), "P2");
  ExpectScriptUsedUp();
}

struct WlArrivalCase {
  double Drawn;     // the exponential draw after the first arrival
  int TicksToNext;  // Int(10 x Drawn) + 1
};

class WlArrivals : public Workload, public ::testing::WithParamInterface<WlArrivalCase> {};

TEST_P(WlArrivals, FollowTenTimesTheExponentialDrawPlusOneTicks) {
  LoadEndless("LOOP", 0);
  U->Values = {0.5, 0.5, 0.5, 0.5};
  E->Values = {GetParam().Drawn};
  StartAutoRun();
  ASSERT_EQ(OS.Running.Count(), 1);
  const int ticks = GetParam().TicksToNext;
  for (int tick = 1; tick <= ticks; ++tick) {
    U->Values.insert(U->Values.end(), {0.5, 0.5});  // u, and k of the one running process
    if (tick == ticks) U->Values.insert(U->Values.end(), {0.5, 0.5, 0.5});  // j, pages, priority
    NextTick();
    EXPECT_EQ(InQueues(), tick == ticks ? 2 : 1) << "tick " << tick;
  }
  ExpectScriptUsedUp();
}

INSTANTIATE_TEST_SUITE_P(Workload, WlArrivals,
                         ::testing::Values(WlArrivalCase{0.05, 1}, WlArrivalCase{0.25, 3}, WlArrivalCase{0.1, 2}));

TEST_F(Workload, NoArrivalBeyondMaxProcessesButTheRunningAreStillDisturbed) {
  LoadEndless("LOOP", 0);
  for (const char* name : {"A", "B", "C", "D"}) CreateProcess(name);
  Pick(OS.MaxProcsCombo, "5");
  U->Values = {0.5, 0.5, 0.5, 0.5};
  E->Values = {0.01};
  StartAutoRun();
  ASSERT_EQ(InQueues(), 5);
  SetLogDetail(2);
  const int16_t running = OS.Running.Entry(0).Pid;
  U->Values = {0.0, 0.5, 0.5};  // u 0 waits, k, 5 seconds; no arrival draws
  NextTick();
  EXPECT_EQ(InQueues(), 5);
  EXPECT_GE(OS.Waiting.Find(running), 0);
  EXPECT_GE(LogLineAt(Named(Sim.ProcessTable[running].ProcessName, running) + " STOP_WAITCMD: 5"), 0);
  ExpectScriptUsedUp();
}

// A refused arrival with a process queued does not hold START up: the session runs what is
// queued, and a later tick makes the process that fits.
TEST_F(Workload, ARefusedArrivalWithAProcessQueuedStartsTheSessionAndALaterOneFits) {
  LoadEndless("LOOP", 0);
  Pick(OS.MaxAutoPagesComboBox, "10");
  MemoryForm& memory = *Sim.MemoryFrm;
  memory.VMRequiredCheck.SetValue(0);
  const int16_t x = CreateProcess("X");  // takes a frame: fewer than 10 are left
  ASSERT_LT(memory.GetFreeMemoryPageCount(), 10);
  // 300 ms: u, E, j, 10 pages (refused), priority.
  U->Values = {0.5, 0.5, 0.99, 0.5};
  E->Values = {0.01};
  OS.AutoRunCheckBox.SetValue(1);
  Start();
  EXPECT_EQ(NoticeTexts(),
            std::vector<std::string>{"No Virtual Memory - Not enough memory space for the new process"});
  EXPECT_LT(Platform.TickCount(), 2 * OS.AutoRunTimer.Interval());
  EXPECT_EQ(Sim.ActiveSchedulerCount, 1);
  // 600 ms: u and k of X, now running, then E, j, 1 page, priority.
  U->Values = {0.5, 0.5, 0.5, 0.01, 0.5};
  E->Values = {0.01};
  NextTick();
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{x});
  ASSERT_EQ(OS.Ready.Count(), 1);
  EXPECT_EQ(OS.Ready.Entry(0)[kMemoryColumn], "1");
  ExpectScriptUsedUp();
}

// START never waits for an arrival that cannot come: with the queues full at "Max.
// Processes" (as a thrashing stop leaves them) it returns at the generator's first tick
// and runs what is queued.
TEST_F(Workload, StartWithTheQueuesFullRunsThemFromTheFirstTick) {
  LoadEndless("LOOP", 0);
  for (const char* name : {"A", "B", "C", "D", "E"}) CreateProcess(name);
  Pick(OS.MaxProcsCombo, "5");
  U->Values = {0.5};  // u; nothing runs yet, and there is no room for an arrival
  OS.AutoRunCheckBox.SetValue(1);
  Start();
  EXPECT_LT(Platform.TickCount(), 2 * OS.AutoRunTimer.Interval());
  EXPECT_EQ(Sim.ActiveSchedulerCount, 1);
  EXPECT_FALSE(OS.StartCommandButton.Enabled());
  OSCycles(2);
  EXPECT_EQ(OS.Running.Count(), 1);
  EXPECT_EQ(InQueues(), 5);
  EXPECT_TRUE(Platform.Boxes.empty());
  ExpectScriptUsedUp();
}

// With nothing queued and no process to be made, START says why and leaves the OS as it
// was: the generator's timer off, the CPU its own, the buttons as before.
struct WlNoProcessCase {
  const char* What;
  bool MemoryTooSmall;  // else the program list holds only an empty program
  std::vector<std::string> Notices;
  bool WaitedForATick;
};

class WlNoProcess : public Workload, public ::testing::WithParamInterface<WlNoProcessCase> {};

TEST_P(WlNoProcess, StartSaysWhyAndLeavesTheOSAsItWas) {
  const WlNoProcessCase& c = GetParam();
  MemoryForm& memory = *Sim.MemoryFrm;
  if (c.MemoryTooSmall) {
    LoadEndless("LOOP", 0);
    Pick(OS.MaxAutoPagesComboBox, "10");
    memory.VMRequiredCheck.SetValue(0);
    while (memory.GetFreeMemoryPageCount() >= 10) memory.AllocateMemoryBlock(1);
    U->Values = {0.5, 0.5, 0.99, 0.5};  // u, j, 10 pages, priority
  } else {
    CreateProgram(Cpu0, "EMPTY", 0);
  }
  OS.AutoRunCheckBox.SetValue(1);
  Start();
  EXPECT_EQ(NoticeTexts(), c.Notices);
  EXPECT_EQ(Platform.TickCount(), c.WaitedForATick ? OS.AutoRunTimer.Interval() : 0);
  EXPECT_TRUE(OS.StopOS);
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
  EXPECT_FALSE(OS.AutoRunTimer.Enabled());
  EXPECT_FALSE(OS.OSCycleTimer.Enabled());
  for (const Control* enabled : std::initializer_list<const Control*>{
           &OS.StartCommandButton, &OS.StepCommand, &OS.LoadProgCommand, &OS.RemoveProgCommand, &Cpu0.RunCommand,
           &memory.FitStrategyCombo})
    EXPECT_TRUE(enabled->Enabled()) << enabled->Name();
  EXPECT_FALSE(OS.SuspendCommand.Enabled());
  Platform.Advance(10 * OS.AutoRunTimer.Interval());
  EXPECT_EQ(InQueues(), 0);
  EXPECT_EQ(NoticeTexts(), c.Notices);
  ExpectScriptUsedUp();
}

INSTANTIATE_TEST_SUITE_P(
    Workload, WlNoProcess,
    ::testing::Values(
        WlNoProcessCase{"only an empty program",
                        false,
                        {"No process can be made: the program list holds only libraries and empty programs!"},
                        false},
        WlNoProcessCase{"too little memory",
                        true,
                        {"No Virtual Memory - Not enough memory space for the new process",
                         "No process could be made: there is not enough memory space for a process of program LOOP "
                         "with 10 pages! The scheduler has not started."},
                        true}));

// ---------------------------------------------------------------------------
// Disturbing the running process

struct WlDisturbCase {
  const char* What;
  bool AllowResources;
  int Level;
  std::vector<double> Draws;  // u, k, and then the I/O time or v, w, r
  const char* WaitSeconds;    // the forced wait's time, or nullptr for none
  int HeldResource;           // -1 none
};

class WlDisturbance : public Workload, public ::testing::WithParamInterface<WlDisturbCase> {};

TEST_P(WlDisturbance, TheRunningProcessWaitsOrAsksForResourcesAsDrawn) {
  const WlDisturbCase& c = GetParam();
  SCOPED_TRACE(c.What);
  LoadEndless("LOOP", 0);
  SetLogDetail(2);
  OS.AllowResourceAllocCheck.SetValue(c.AllowResources ? 1 : 0);
  OS.ResourceReqSlider.SetValue(c.Level);
  U->Values = {0.5, 0.5, 0.5, 0.5};
  E->Values = {5.0};  // after the first arrival, 50 ticks to the next
  StartAutoRun();
  ASSERT_EQ(OS.Running.Count(), 1);
  const int16_t pid = OS.Running.Entry(0).Pid;
  U->Values.assign(c.Draws.begin(), c.Draws.end());
  const int linesBefore = static_cast<int>(LogTexts().size());
  NextTick();
  const std::string waitLine = Named(Sim.ProcessTable[pid].ProcessName, pid) + " STOP_WAITCMD: ";
  if (c.WaitSeconds) {
    EXPECT_GE(LogLineAt(waitLine + c.WaitSeconds, linesBefore), 0);
    EXPECT_GE(OS.Waiting.Find(pid), 0);
  } else {
    EXPECT_GE(OS.Running.Find(pid), 0);
    for (const std::string& line : LogTexts()) EXPECT_EQ(line.rfind(waitLine, 0), std::string::npos) << line;
  }
  for (int r = 0; r < ResourcesForm::ResourceCount; ++r)
    EXPECT_EQ(Sim.ResourcesFrm->Resource[static_cast<size_t>(r)].UsedByText.Text(),
              r == c.HeldResource ? std::to_string(pid) : "")
        << "resource " << r;
  ExpectScriptUsedUp();
}

INSTANTIATE_TEST_SUITE_P(
    Workload, WlDisturbance,
    ::testing::Values(WlDisturbCase{"u below the I/O share waits", false, 0, {0.29, 0.5, 0.99}, "8", -1},
                      WlDisturbCase{"the shortest wait", false, 0, {0.0, 0.5, 0.0}, "1", -1},
                      WlDisturbCase{"u at the I/O share, resources off", false, 0, {0.30, 0.5}, nullptr, -1},
                      WlDisturbCase{"level 0 never asks", true, 0, {0.5, 0.5, 0.0}, nullptr, -1},
                      WlDisturbCase{"v at the level", true, 50, {0.5, 0.5, 0.5}, nullptr, -1},
                      WlDisturbCase{"v and w below the level ask", true, 50, {0.5, 0.5, 0.1, 0.2, 0.5}, nullptr, 3}));

TEST_F(Workload, AReleaseDrawGivesUpEveryResourceHeld) {
  LoadEndless("LOOP", 0);
  OS.AllowResourceAllocCheck.SetValue(1);
  OS.ResourceReqSlider.SetValue(60);
  U->Values = {0.5, 0.5, 0.5, 0.5};
  E->Values = {5.0};
  StartAutoRun();
  const int16_t pid = OS.Running.Entry(0).Pid;
  U->Values = {0.5, 0.5, 0.1, 0.2, 0.0, 0.5, 0.5, 0.1, 0.2, 0.99};  // asks for 0, then for 5
  NextTick();
  NextTick();
  EXPECT_EQ(Sim.ResourcesFrm->Resource[0].UsedByText.Text(), std::to_string(pid));
  EXPECT_EQ(Sim.ResourcesFrm->Resource[5].UsedByText.Text(), std::to_string(pid));
  U->Values = {0.5, 0.5, 0.1, 0.6};  // w at the level: release
  NextTick();
  EXPECT_EQ(Sim.ResourcesFrm->Resource[0].UsedByText.Text(), "");
  EXPECT_EQ(Sim.ResourcesFrm->Resource[5].UsedByText.Text(), "");
  EXPECT_GE(OS.Running.Find(pid), 0);
  ExpectScriptUsedUp();
}

TEST_F(Workload, TheDrawnRunningEntryIsSelectedAndDisturbed) {
  Sim.StartCpu();  // a second CPU sharing the memory: two processes run at once
  LoadEndless("LOOP", 0);
  CreateProcess("A");
  CreateProcess("B");
  U->Values = {0.5, 0.5, 0.5, 0.5};
  E->Values = {0.01, 5.0};
  StartAutoRun();
  ASSERT_EQ(OS.Running.Count(), 2);
  const int16_t first = OS.Running.Entry(0).Pid, second = OS.Running.Entry(1).Pid;
  U->Values = {0.5, 0.1};  // k = 1, left alone
  NextTick();
  EXPECT_EQ(OS.RProcessListView.SelectedIndex(), 0);
  U->Values = {0.0, 0.9, 0.5};  // k = 2, 5 seconds
  NextTick();
  EXPECT_GE(OS.Running.Find(first), 0);
  EXPECT_GE(OS.Waiting.Find(second), 0);
  ExpectScriptUsedUp();
}

TEST_F(Workload, AnIOWaitDoesNotReplaceAResourceWaitStillToCome) {
  LoadEndless("LOOP", 0);
  const int16_t holder = CreateProcess("H");
  OS.AllowResourceAllocCheck.SetValue(1);
  OS.ResourceReqSlider.SetValue(50);
  // Slow cycles: two workload ticks fall between the dispatch and the next cycle.
  OS.SpeedSlider.SetValue(500);
  SetLogDetail(2);
  U->Values = {0.5, 0.5, 0.5, 0.5};  // at 300 ms: u, then j, pages, priority of P1
  E->Values = {0.01, 5.0};
  OS.AutoRunCheckBox.SetValue(1);
  Start();
  const int16_t p1 = OS.Ready.Entry(1).Pid;
  ASSERT_EQ(Sim.ResourcesFrm->AllocateResource(p1, 0, false, false), 0);
  // At 600 ms nothing runs yet; at 800 ms H is dispatched; at 900 ms it asks for resource 0,
  // which P1 holds; at 1200 ms u = 0 would send it to an I/O wait of 8 seconds.
  U->Values = {0.5, 0.5, 0.5, 0.1, 0.2, 0.0, 0.0, 0.5, 0.99};
  ASSERT_TRUE(RunUntil([this, holder] { return OS.Waiting.Find(holder) >= 0; }, 100));
  EXPECT_GE(LogLineAt(Named("H", holder) + " STOP_WAITCMD: 0"), 0);
  EXPECT_LT(LogLineAt(Named("H", holder) + " STOP_WAITCMD: 8"), 0);
  EXPECT_EQ(Sim.ProcessTable[holder].WaitReason, 1);
}

TEST_F(Workload, ASuspendedOSsTicksChangeNothing) {
  LoadEndless("LOOP", 0);
  U->Values = {0.5, 0.5, 0.5, 0.5};
  StartAutoRun();
  OS.SuspendCommand.RaiseClick();
  ASSERT_TRUE(OS.SuspendRun);
  // Ticking the box again while suspended runs the timer, whose ticks must do nothing.
  OS.AutoRunCheckBox.SetValue(0);
  OS.AutoRunCheckBox.SetValue(1);
  ASSERT_TRUE(OS.AutoRunTimer.Enabled());
  const std::vector<int16_t> running = Pids(OS.Running);
  for (int tick = 0; tick < 5; ++tick) NextTick();
  EXPECT_EQ(Pids(OS.Running), running);
  EXPECT_EQ(InQueues(), 1);
  ExpectScriptUsedUp();
}

}  // namespace
}  // namespace pentavore
