// The OS window as it is made, its scan range and lookups, and the scheduling options.

#include "memory/memory_form.h"
#include "os/monitor/resources_form.h"
#include "os/kernel/scheduling_policy.h"
#include "os/os_fixture.h"

namespace pentavore {
namespace {

using OSWindow = OSFixture;

TEST_F(OSWindow, ANewWindowShowsItsDefaults) {
  // rfind with position 0 matches only at the start, so the caption may go on after the CPU
  // number.
  EXPECT_EQ(OS.Caption().rfind("OS Simulator: CPU 0", 0), 0u);
  EXPECT_EQ(OS.ProcessNameTextBox.Text(), "P1");
  EXPECT_EQ(OS.PriorityComboBox.Text(), "3");
  EXPECT_EQ(OS.MemoryPagesComboBox.Text(), "1");
  EXPECT_EQ(OS.LifeTimeText.Text(), "0");
  EXPECT_TRUE(OS.FCFSOptionButton.Value());
  EXPECT_TRUE(OS.NoPriorityOption.Value());
  EXPECT_FALSE(OS.PriorityFrame.Enabled());
  EXPECT_FALSE(OS.RRFrame.Enabled());
  EXPECT_EQ(OS.TimeSlotComboBox.Text(), "5");
  EXPECT_EQ(OS.TimeSlotComboBox.ListCount(), 24);
  EXPECT_EQ(OS.TimePeriodComboBox.Text(), "0.2");
  EXPECT_EQ(OS.TimePeriodComboBox.ListCount(), 35);
  EXPECT_EQ(OS.OSCycleTimer.Interval(), 100);
  EXPECT_FALSE(OS.OSCycleTimer.Enabled());
  EXPECT_TRUE(OS.ReadyQRSTimer.Enabled());
  EXPECT_TRUE(OS.LifeTimeTimer.Enabled());
  // The timer agrees with the period box above: 0.2 seconds are 200 ms.
  EXPECT_EQ(OS.RoundRobinTimer.Interval(), 200);
  EXPECT_FALSE(OS.SuspendCommand.Enabled());
  EXPECT_EQ(OS.SuspendCommand.Tag(), "0");
  EXPECT_EQ(OS.CPU0Command.Caption(), "CPU 0...");
  EXPECT_EQ(OS.ProgramsListView.ColumnHeaders().size(), 1u);
  EXPECT_EQ(OS.ProgramsListView.ColumnHeaders()[0].Text, "Program Name");
  EXPECT_EQ(OS.QProcessListView.ColumnHeaders()[2].Text, "Sate");
  // A width of 0 keeps the column out of sight while the list still has it.
  EXPECT_EQ(OS.QProcessListView.ColumnHeaders()[10].Width, 0);
  EXPECT_EQ(OS.RProcessListView.ColumnHeaders()[8].Key, "PROCESSORNO");
  // The link also runs the other way: CPU 0 reaches its OS through this pointer.
  EXPECT_EQ(Cpu0.OSCalls, &OS);
}

TEST_F(OSWindow, TheFirstResizeShowsTheFirstPageOfEachStrip) {
  OS.Resize(OS.ScaleWidth + 15, OS.ScaleHeight);
  EXPECT_EQ(OS.ControlFrame.Tag(), "1");
  EXPECT_EQ(OS.PolicyFrame.Tag(), "1");
  EXPECT_EQ(OS.ProgramsFrame.Tag(), "1");
  EXPECT_TRUE(OS.ControlPage[0].Visible());
  EXPECT_FALSE(OS.ControlPage[1].Visible());
  OS.PolicyTabStrip.SelectTab(2);
  // Tabs count from 1 and pages from 0, so tab 2 shows page 1.
  EXPECT_TRUE(OS.PolicyPage[1].Visible());
  // The size is the same as before, so the policy tag's change from 1 to 2 comes from the tab
  // choice and this repeat, not from new dimensions.
  OS.Resize(OS.ScaleWidth + 15, OS.ScaleHeight);
  EXPECT_EQ(OS.PolicyFrame.Tag(), "2");
}

TEST_F(OSWindow, TheScanRangeFollowsTheCoupling) {
  SimForm& tight = *Sim.StartCpu();
  // CPU 0's option decides the coupling of CPUs started after it is set. The order of these lines
  // therefore matters: CPU 1 is started before the change and stays tight, CPU 2 after it and is
  // loose.
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& loose = *Sim.StartCpu();
  int16_t first = -1, last = -1;
  bool tightlyCoupled = false;
  OS.SetCPUScanRange(loose.MyProcessorNo, first, last, tightlyCoupled);
  // A loosely coupled CPU scans itself alone, from 2 to 2.
  EXPECT_EQ(std::make_tuple(first, last, tightlyCoupled), std::make_tuple(int16_t{2}, int16_t{2}, false));
  OS.SetCPUScanRange(tight.MyProcessorNo, first, last, tightlyCoupled);
  // The range of a tightly coupled CPU is wider than the set it may use: 0 to 3 takes in a loose
  // CPU and a free slot. ScanVisits has to be asked about each number in the range.
  EXPECT_EQ(std::make_tuple(first, last, tightlyCoupled), std::make_tuple(int16_t{0}, int16_t{3}, true));
  EXPECT_TRUE(OS.ScanVisits(1, true));
  EXPECT_FALSE(OS.ScanVisits(2, true));  // loose
  EXPECT_FALSE(OS.ScanVisits(3, true));  // not in use
}

TEST_F(OSWindow, LookupsFindAProcessInItsQueue) {
  LoadLoopProgram("A", 0);
  const int16_t p1 = CreateProcess();
  const int16_t p2 = CreateProcess();
  // The start value is no queue number, so the 1 below must have been written by the lookup.
  int16_t type = -1;
  ASSERT_NE(OS.FindProcessInAQueue(p2, &type), nullptr);
  EXPECT_EQ(type, 1);
  EXPECT_NE(OS.FindProcessInTheQueue(p1, 1), nullptr);
  EXPECT_EQ(OS.FindProcessInTheQueue(p1, 2), nullptr);
  // 7 names no queue, and the lookup answers null just as it does for a queue without the process.
  EXPECT_EQ(OS.FindProcessInTheQueue(p1, 7), nullptr);
  // A pid that is in no queue gives false and leaves both entries in place.
  EXPECT_FALSE(OS.FindProcessAndRemoveFromListView(99));
  EXPECT_EQ(OS.Ready.Count(), 2);
  EXPECT_TRUE(OS.FindProcessAndRemoveFromListView(p1));
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{p2});
  EXPECT_EQ(OS.FindProcessInAQueue(p1, &type), nullptr);
  // A failed search still writes the type: 255 stands for no queue, so the caller never keeps the
  // 1 from the earlier hit.
  EXPECT_EQ(type, 255);
}

TEST_F(OSWindow, AncestorsAndThreadOwnersFollowTheParents) {
  const int16_t program = LoadLoopProgram("A", 0);
  const int16_t process = CreateProcess();
  const int16_t thread = AddProgramInstance(Cpu0, process, RecordKinds::Thread);
  // The parent is set by hand to give the chain program, process, thread. GetAncestorId climbs it
  // to the program, while GetRootThreadParentId stops at the process that owns the thread. Either
  // one returns its argument when there is nothing to climb.
  Sim.ProcessTable[thread].ParentIndex = process;
  EXPECT_EQ(OS.GetAncestorId(thread), program);
  EXPECT_EQ(OS.GetRootThreadParentId(thread), process);
  EXPECT_EQ(OS.GetRootThreadParentId(process), process);
  EXPECT_EQ(OS.GetAncestorId(program), program);
}

// READY's order under each choice: A (priority 5, burst key 000010) came before B
// (priority 2, burst key 000009).
TEST_F(OSWindow, ThePoliciesOrderTheReadyQueue) {
  LoadLoopProgram("A", 0);
  const int16_t a = CreateProcess("A", 5);
  const int16_t b = CreateProcess("B", 2);
  // The keys are padded with zeros so that they sort properly as text: 000009 comes before 000010,
  // while a bare 9 would come after 10.
  OS.Ready.SetCell(OS.Ready.Find(a), kBurstKeyColumn, "000010");
  OS.Ready.SetCell(OS.Ready.Find(b), kBurstKeyColumn, "000009");
  const std::vector<int16_t> arrival{a, b}, byKey{b, a};

  Choose(OS.DynPriorityOptionButton);
  // Dynamic priority alone leaves the order of arrival; READY is sorted once a priority mode is
  // chosen as well.
  EXPECT_EQ(Pids(OS.Ready), arrival);
  EXPECT_TRUE(OS.PriorityFrame.Enabled());
  Choose(OS.PNPEOptionButton);
  EXPECT_EQ(Pids(OS.Ready), byKey);
  EXPECT_EQ(OS.Ready.SortKey(), kPriorityColumn);
  // Going back to FCFS also undoes the mode: no priority is picked, its frame is locked and
  // sorting is switched off.
  Choose(OS.FCFSOptionButton);
  EXPECT_TRUE(OS.NoPriorityOption.Value());
  EXPECT_FALSE(OS.PriorityFrame.Enabled());
  EXPECT_FALSE(OS.Ready.Sorted());
  Choose(OS.SJFOptionButton);
  EXPECT_EQ(OS.Ready.SortKey(), kBurstKeyColumn);
  EXPECT_EQ(Pids(OS.Ready), byKey);
  Choose(OS.PPEOptionButton);
  EXPECT_EQ(OS.Ready.SortKey(), kBurstKeyColumn);  // SJF keeps the burst key
  const int16_t c = CreateProcess("C", 1);         // burst key 000000 comes first
  EXPECT_EQ(Pids(OS.Ready), (std::vector<int16_t>{c, b, a}));
}

TEST_F(OSWindow, TheSchemeTextAndTheRoundRobinPeriod) {
  struct Case {
    OptionButton* Scheme;
    OptionButton* Mode;
    std::string Text;
  };
  const std::vector<Case> cases{
      {&OS.FCFSOptionButton, nullptr, "First-Come-First-Served"},
      {&OS.SJFOptionButton, &OS.PPEOptionButton, "Shortest-Job-First with Pre-emptive priority"},
      {&OS.PriorityOptionButton, nullptr, "Priority (static)"},
      {&OS.DynPriorityOptionButton, &OS.PNPEOptionButton, "Priority (dynamic) with Non-preemptive priority"},
      {&OS.RROptionButton, &OS.PNPEOptionButton, "Round Robin with Non-preemptive priority: 10 slots"},
  };
  // The index is not the number of slots: entry 5 gives the 10 slots in the last case's text.
  OS.TimeSlotComboBox.SetListIndex(5);
  for (const Case& c : cases) {
    Choose(*c.Scheme);
    // A null Mode is chosen explicitly as no priority, so that the pre-emptive mode of the SJF
    // case cannot show up in the static priority text after it.
    Choose(c.Mode ? *c.Mode : OS.NoPriorityOption);
    EXPECT_EQ(SchedulingPolicy::SchemeText(OS), c.Text);
  }
  // The steps from here on need the last case's Round Robin scheme to be still chosen.
  EXPECT_TRUE(OS.RRFrame.Enabled());
  OS.TimePeriodComboBox.SetListIndex(2);
  Choose(OS.TimePeriodOption);
  EXPECT_EQ(OS.RoundRobinTimer.Interval(), 600);
  OS.TimePeriodComboBox.SetListIndex(3);
  EXPECT_EQ(OS.RoundRobinTimer.Interval(), 600);  // until the option is chosen again
  // After this choice the pending 0.8 seconds are in force, although the period option was not
  // chosen a second time.
  Choose(OS.PPEOptionButton);
  EXPECT_EQ(SchedulingPolicy::SchemeText(OS), "Round Robin with Pre-emptive priority: 0.8 secs");
  EXPECT_EQ(OS.RoundRobinTimer.Interval(), 800);
}

TEST_F(OSWindow, TheSpeedSliderSetsTheCyclePeriodAtOnce) {
  // The slider's value is the period itself in milliseconds, with no scaling, and no START is
  // needed for it to take effect.
  OS.SpeedSlider.SetValue(1);
  EXPECT_EQ(OS.OSCycleTimer.Interval(), 1);
  OS.SpeedSlider.SetValue(500);
  EXPECT_EQ(OS.OSCycleTimer.Interval(), 500);
}

TEST_F(OSWindow, TheMainMemoryPolicyReachesEveryOSWindow) {
  SimForm& cpu1 = *Sim.StartCpu();
  // Both OS windows exist before the policy is picked, so the choice has to reach windows that are
  // already open.
  Sim.MemoryFrm->ReplacementPolicyCombo.SetListIndex(2);
  EXPECT_EQ(OS.PageReplacementPolicy(), PageReplacement::LRU);
  EXPECT_EQ(cpu1.OSUserFrm->PageReplacementPolicy(), PageReplacement::LRU);
}

// VIEW RESOURCES... brings the resources window forward, and a click on a queue row makes
// its buttons act for that process.
TEST_F(OSWindow, TheResourcesWindowOpensFromTheViewsPageAndFollowsTheClickedProcess) {
  LoadLoopProgram("P", 0);
  const int16_t pid = CreateProcess("A");
  ResourcesForm& resources = Sim.ResourcesWindow();
  // Asking the simulator for the window does not show it, so its being visible later is the
  // command's doing.
  ASSERT_FALSE(resources.Visible());
  OS.ViewResourcesCommand.RaiseClick();
  EXPECT_TRUE(resources.Visible());
  const int row = OS.Ready.Find(pid);
  ASSERT_GE(row, 0);
  OS.QProcessListView.SetSelectedIndex(row);
  OS.QProcessListView.ItemClick(row);
  EXPECT_EQ(resources.ProcessIdText.Text(), std::to_string(pid));
}

}  // namespace
}  // namespace pentavore
