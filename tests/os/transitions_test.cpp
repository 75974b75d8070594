// Leaving RUNNING for WAITING or READY, waking, pre-emption on wake-up, and the WAIT,
// QUEUE and RESUME commands of the queue frames.

#include <algorithm>
#include <functional>

#include "os/os_fixture.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

// Follows processes between READY, RUNNING and WAITING and checks the queue entries, the record's
// counters and the log after each move. Tests drive the OS in two ways: they press START and run
// cycles until something holds, or they dispatch by hand, select the row and call the move
// directly. The selection in the RUNNING view decides which process the WAIT and QUEUE commands
// act on, so a row is clicked before each. Preemption adds three CPUs and wakes one waiting
// process while others run. Time is virtual: waits and delayed clicks happen when the platform's
// clock is advanced.
class Transitions : public OSFixture {
 protected:
  // Several tests compare the exact list of lines about a process, and those lists are written for
  // this level of detail.
  Transitions() { Log.LogDetailCombo.SetListIndex(3); }

  // A person presses a button once virtual time reaches At (a click while the OS waits).
  void ClickAt(int64_t At, Control& What) {
    Clicker.Attach(Platform);
    // At becomes the timer's interval, so it is counted from this call.
    Clicker.SetInterval(static_cast<int>(At));
    // The timer turns itself off before the click, which makes it fire once even if the click
    // itself lets time pass. The control is held by reference and must still exist when the tick
    // comes.
    Clicker.Tick = [this, &What] {
      Clicker.SetEnabled(false);
      What.RaiseClick();
    };
    Clicker.SetEnabled(true);
  }
  void Cycles(int Count) { OSCycles(Count); }
  // Runs OS cycles until Done holds, at most Limit of them.
  bool CyclesUntil(const std::function<bool()>& Done, int Limit = 50) {
    // Done is tested before each cycle, so a condition that already holds costs no cycle. After
    // Limit cycles it is asked once more, and that answer is returned.
    for (int cycle = 0; cycle < Limit && !Done(); ++cycle) Cycles(1);
    return Done();
  }
  // Dispatches the head of READY onto CPU, without a session.
  void Dispatch(int16_t CPU) {
    // Both results matter: the move has to succeed and the flag has to stay false, or the steps
    // after it would work on a process that is not running.
    bool noProcessCPU = false;
    ASSERT_TRUE(OS.ReadyToRunningState(CPU, noProcessCPU));
    ASSERT_FALSE(noProcessCPU);
  }
  // The person clicks the pid's row in a queue view.
  void ClickRow(ProcessQueue& Queue, int16_t Pid) {
    // Checked first, so that a pid missing from the queue fails here and does not turn into a
    // selection of nothing.
    ASSERT_GE(Queue.Find(Pid), 0);
    Queue.Select(Queue.Find(Pid));
  }
  std::string LogLine(int16_t Pid, const std::string& Name, const std::string& Text) const {
    return "[OS0: 00000000]: " + Name + "(" + std::to_string(Pid) + ") " + Text;
  }
  // The log lines about Pid, in order, without the name and pid.
  std::vector<std::string> ProcessLines(int16_t Pid) const {
    // The opening bracket keeps pid 1 from matching a line about pid 11. Messages logged with two
    // spaces after the pid keep one of them, which is why some expected texts begin with a space
    // and the STOP_ lines do not.
    const std::string mark = "(" + std::to_string(Pid) + ") ";
    std::vector<std::string> lines;
    for (const std::string& line : LogLines())
      if (const size_t at = line.find(mark); at != std::string::npos) lines.push_back(line.substr(at + mark.size()));
    return lines;
  }
  // The pid must be in the queue. The reference is to the queue's own entry, so the tests fetch it
  // anew after a move.
  const QueueEntry& EntryOf(const ProcessQueue& Queue, int16_t Pid) const { return Queue.Entry(Queue.Find(Pid)); }
  // A member, because it has to outlive the ClickAt call that starts it.
  Timer Clicker{"Clicker"};
};

TEST_F(Transitions, RoundRobinBySlotsAlternatesAndRecordsEachSlice) {
  LoadEndlessProgram();
  Choose(OS.RROptionButton);
  OS.TimeSlotComboBox.SetListIndex(1);  // 2 instructions a slot
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  OS.StartCommandButton.RaiseClick();
  // A is in READY from the start, so the burst count is needed as well to tell its return from its
  // first wait.
  ASSERT_TRUE(CyclesUntil([&] { return OS.Ready.Find(a) >= 0 && Sim.ProcessTable[a].BurstCount > 0; }));
  const QueueEntry& ready = EntryOf(OS.Ready, a);
  EXPECT_EQ(ready[kBurstColumn], "2");
  // The key is the burst padded with zeros to six digits, so that comparing the texts puts 7
  // before 11 as comparing the numbers would.
  EXPECT_EQ(ready[kBurstKeyColumn], "000002");
  EXPECT_EQ(ready[kCPUColumn], "");  // no affinity
  EXPECT_EQ(Sim.ProcessTable[a].StopReason, 11);
  EXPECT_EQ(Sim.ProcessTable[a].SliceTicks, 0);
  // One entry to READY on creation and one after the slice.
  EXPECT_EQ(Sim.ProcessTable[a].ReadyCount, 2);
  EXPECT_EQ(Cpu0.MemoryListView.Item(Cpu0.MemoryListView.SelectedIndex()).IconKey, "RED_RIGHT_ARROW");
  EXPECT_FALSE(Sim.CPUTable[0].Busy);
  EXPECT_EQ(ProcessLines(a), (std::vector<std::string>{" memory swapped in", " loaded into the READY queue [Memory=1 pages, Priority=3]",
                                                       " moved from READY to RUNNING state on CPU 0", "STOP_RRTIMEOUT",
                                                       " moved from RUNNING to READY state"}));
  const auto slices = [this](int16_t Pid) {
    const std::vector<std::string> lines = ProcessLines(Pid);
    return std::count(lines.begin(), lines.end(), "STOP_RRTIMEOUT");
  };
  // The order is A, B, A: when A has used its second slice B has used one. A's ticks add up over
  // the slices, 2 + 2 = 4, while the slice count starts again each time.
  ASSERT_TRUE(CyclesUntil([&] { return slices(a) == 2; }, 100));
  EXPECT_EQ(slices(b), 1);
  EXPECT_EQ(Sim.ProcessTable[a].BurstTicks, 4);
}

TEST_F(Transitions, AloneInRoundRobinAProcessKeepsItsCPUAndItsSliceCount) {
  LoadEndlessProgram();
  Choose(OS.RROptionButton);
  OS.TimeSlotComboBox.SetListIndex(0);
  const int16_t a = CreateProcess("A");
  OS.StartCommandButton.RaiseClick();
  Cycles(15);
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{a});
  // Instructions have been executed, yet none of them remains in the slice count: with nobody in
  // READY to take over, the process stays where it is.
  EXPECT_GE(Sim.ProcessTable[a].BurstTicks, 2);
  EXPECT_EQ(Sim.ProcessTable[a].SliceTicks, 0);
}

TEST_F(Transitions, RoundRobinByTimeEndsTheSliceAtTheFirstInstructionAfterThePeriod) {
  LoadEndlessProgram();
  Choose(OS.RROptionButton);
  Choose(OS.TimePeriodOption);  // 0.2 s
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  OS.StartCommandButton.RaiseClick();
  EXPECT_TRUE(OS.RoundRobinTimer.Enabled());
  Cycles(1);
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{a});
  // There is one CPU, so finding B in RUNNING means that A has been sent back.
  ASSERT_TRUE(CyclesUntil([&] { return OS.Running.Find(b) >= 0; }));
  EXPECT_EQ(Sim.ProcessTable[a].StopReason, 11);
  EXPECT_EQ(Sim.ProcessTable[a].SliceTicks, 0);
}

TEST_F(Transitions, WaitTakesEffectAfterTheNextInstructionAndTheTimeoutWakesTheProcess) {
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A");
  OS.StartCommandButton.RaiseClick();
  Cycles(1);
  ClickRow(OS.Running, a);
  // This entry stands for 4 seconds, as the tag and the log line below show.
  OS.WaitingTimeComboBox.SetListIndex(4);
  OS.WaitCommandButton.RaiseClick();
  EXPECT_TRUE(Sim.ProcessTable[a].ForceWaitPending);
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{a});  // nothing moves until its instruction ends

  ASSERT_TRUE(CyclesUntil([&] { return OS.Waiting.Find(a) >= 0; }));
  const QueueEntry& waiting = OS.Waiting.Entry(0);
  // The tag holds the seconds still to wait and is counted down by the timeout timer.
  EXPECT_EQ(waiting.Tag, "4");
  EXPECT_EQ(waiting.IconKey, "GREEN_I_LETTER");
  EXPECT_EQ(waiting.ToolTipText, "Waiting for input");
  const ProcessRecord& process = Sim.ProcessTable[a];
  EXPECT_EQ(process.StopReason, 5);
  EXPECT_EQ(process.WaitReason, 0);
  EXPECT_FALSE(process.ForceWaitPending);
  EXPECT_EQ(process.ProcessState, ProcessStates::Waiting);
  EXPECT_TRUE(OS.WaitingQTimeoutTimer.Enabled());
  EXPECT_FALSE(Sim.CPUTable[0].Busy);
  const std::vector<std::string> lines = ProcessLines(a);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"STOP_WAITCMD: 4", " moved from RUNNING to WAITING state"}));

  // Three of the four seconds pass and the tag shows 1; the next second ends the wait.
  Platform.Advance(3000);
  EXPECT_EQ(OS.Waiting.Entry(0).Tag, "1");
  Platform.Advance(1000);
  EXPECT_TRUE(OS.Waiting.Empty());
  const std::vector<std::string> woken = ProcessLines(a);
  // The line is searched for instead of being taken from the end, because the session goes on and
  // may already have logged a new dispatch.
  EXPECT_NE(std::find(woken.begin(), woken.end(), " moved from WAITING to READY state"), woken.end());
  ASSERT_TRUE(CyclesUntil([&] { return OS.Running.Find(a) >= 0; }));
  Platform.Advance(1000);
  EXPECT_FALSE(OS.WaitingQTimeoutTimer.Enabled());  // nothing left to time
}

TEST_F(Transitions, ATimeoutTickWakesEveryWaitThatEndsButNotADeadlockedOne) {
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A"), b = CreateProcess("B"), c = CreateProcess("C"), d = CreateProcess("D");
  const std::vector<std::pair<int16_t, int16_t>> waits{{a, 2}, {b, 2}, {c, 2}, {d, 5}};
  // Set before the wait begins, since the icon is chosen as the process enters WAITING.
  Sim.ProcessTable[c].ResourceStarved = true;
  // Dispatch takes the head of READY, so the list follows the order of creation. Each wait frees
  // CPU 0 for the next process.
  for (const auto& [pid, seconds] : waits) {
    Dispatch(0);
    ClickRow(OS.Running, pid);
    OS.ForceToWaitingState(seconds, pid == c ? 1 : 0);
  }
  EXPECT_EQ(EntryOf(OS.Waiting, c).IconKey, "RED_D_LETTER");
  // After two seconds A and B both reach 0 and must leave in the same tick, so taking A out must
  // not make the pass skip B. C also reaches 0 but is starved and stays; D has 5 - 2 = 3 left.
  Platform.Advance(2000);
  EXPECT_EQ(Pids(OS.Ready), (std::vector<int16_t>{a, b}));
  EXPECT_EQ(Sim.ProcessTable[a].WaitTimeoutState, 1);
  EXPECT_EQ(EntryOf(OS.Waiting, c).Tag, "0");
  EXPECT_EQ(EntryOf(OS.Waiting, d).Tag, "3");
  Platform.Advance(1000);
  // C's tag stays at 0 and does not go below it, and its timeout state is not set, because it was
  // not woken.
  EXPECT_EQ(EntryOf(OS.Waiting, c).Tag, "0");
  EXPECT_EQ(Sim.ProcessTable[c].WaitTimeoutState, 0);
  EXPECT_EQ(EntryOf(OS.Waiting, d).Tag, "2");
}

TEST_F(Transitions, QueueSendsTheProcessBackAfterItsInstruction) {
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  OS.StartCommandButton.RaiseClick();
  Cycles(1);
  ClickRow(OS.Running, a);
  OS.QueueCommandButton.RaiseClick();
  EXPECT_TRUE(Sim.ProcessTable[a].QueuePending);
  ASSERT_TRUE(CyclesUntil([&] { return OS.Ready.Find(a) >= 0; }));
  EXPECT_FALSE(Sim.ProcessTable[a].QueuePending);
  EXPECT_EQ(Sim.ProcessTable[a].StopReason, 8);
  // The last line reports the move itself; the reason for the stop is the one before it.
  EXPECT_EQ(ProcessLines(a).end()[-2], "STOP_QUEUECMD");
  ASSERT_TRUE(CyclesUntil([&] { return OS.Running.Find(b) >= 0; }));

  // Without a selection, or while the view is busy, the buttons do nothing.
  OS.RProcessListView.SetSelectedIndex(-1);
  OS.QueueCommandButton.RaiseClick();
  OS.WaitCommandButton.RaiseClick();
  EXPECT_FALSE(Sim.ProcessTable[b].QueuePending);
  EXPECT_FALSE(Sim.ProcessTable[b].ForceWaitPending);
  // Here the row is selected, so the disabled view alone must hold the command back.
  ClickRow(OS.Running, b);
  OS.RProcessListView.SetEnabled(false);
  OS.QueueCommandButton.RaiseClick();
  EXPECT_FALSE(Sim.ProcessTable[b].QueuePending);
}

TEST_F(Transitions, EachDepartureCountsABurstAndTheEntryShowsTheAverage) {
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A");
  Dispatch(0);
  ProcessRecord& process = Sim.ProcessTable[a];
  // The departure raises the burst count from 3 to 4 before the average is taken: 45 / 4 gives 11,
  // without the fraction.
  process.BurstTicks = 45;  // as 45 instructions would have counted it
  process.BurstCount = 3;
  process.SliceTicks = 3;
  ClickRow(OS.Running, a);
  OS.ForceToQueueState();
  const QueueEntry& ready = EntryOf(OS.Ready, a);
  EXPECT_EQ(ready[kBurstColumn], "11");
  EXPECT_EQ(ready[kBurstKeyColumn], "000011");
  EXPECT_EQ(ready[kNameColumn], "LOOP");
  EXPECT_EQ(ready[kProcessNameColumn], "A");
  EXPECT_EQ(ready[kPriorityColumn], "3");
  EXPECT_EQ(ready[kSwapColumn], "No");
  EXPECT_EQ(process.BurstCount, 4);
  EXPECT_EQ(process.SliceTicks, 0);
  EXPECT_EQ(process.ReadyCount, 2);

  // The counts stop at 32767.
  Dispatch(0);
  // At the limit the counts are not raised, so the average is 32767 / 32767 = 1. One more would
  // not fit into 16 bits.
  process.BurstCount = process.ReadyCount = 32767;
  process.BurstTicks = 32767;
  ClickRow(OS.Running, a);
  OS.CPUAffinityCheck.SetValue(1);
  OS.ForceToQueueState();
  EXPECT_EQ(process.BurstCount, 32767);
  EXPECT_EQ(process.ReadyCount, 32767);
  EXPECT_EQ(EntryOf(OS.Ready, a)[kBurstColumn], "1");
  EXPECT_EQ(EntryOf(OS.Ready, a)[kCPUColumn], "0");  // with affinity the CPU stays on show
}

TEST_F(Transitions, TheWaitReasonChoosesTheIconAndAnInputWaitRaisesADynamicPriority) {
  LoadEndlessProgram();
  Choose(OS.DynPriorityOptionButton);
  const int16_t a = CreateProcess("A", 5);
  // A wait's reason and the state before it, then the icon, tip and priority expected after it.
  struct Case {
    int16_t Reason;
    bool Starved;
    int16_t StopReason;
    std::string Icon, Tip;
    int16_t PriorityAfter;
  };
  // Priority 5 before each wait; an input wait takes one off.
  const std::vector<Case> cases{
      {0, false, 5, "GREEN_I_LETTER", "Waiting for input", 4},
      {1, false, 5, "BLUE_R_LETTER", "Waiting for resource", 5},
      {1, true, 5, "RED_D_LETTER", "Deadlocked", 5},
      {2, false, 7, "BLUE_W_LETTER", "Waiting for child thread", 5},
      {2, false, 5, "NOTHING", "", 5},
      {3, false, 5, "NOTHING", "", 5},
  };
  for (const Case& c : cases) {
    Dispatch(0);
    ProcessRecord& process = Sim.ProcessTable[a];
    // Put back to 5 for each case, since an input wait lowers the number to 4.
    process.Priority = 5;
    process.ResourceStarved = c.Starved;
    process.StopReason = c.StopReason;  // the caller's, set before the move
    OS.RunningToWaitingState(a, 0, c.Reason);
    const QueueEntry& waiting = EntryOf(OS.Waiting, a);
    EXPECT_EQ(waiting.IconKey, c.Icon) << c.Reason << c.Starved;
    EXPECT_EQ(waiting.ToolTipText, c.Tip) << c.Reason << c.Starved;
    EXPECT_EQ(process.Priority, c.PriorityAfter) << c.Reason;
    if (c.Reason == 0) EXPECT_EQ(waiting[kPriorityColumn], "4");
    EXPECT_EQ(waiting.Tag, "0");
    EXPECT_FALSE(OS.WaitingQTimeoutTimer.Enabled());  // an untimed wait leaves the timer alone
    // Brings the process back to READY, where the Dispatch of the next case needs it.
    OS.WaitingToReadyState(a);
    ASSERT_EQ(Pids(OS.Ready), std::vector<int16_t>{a});
  }
  // Priority 0 stays 0.
  Dispatch(0);
  // An input wait would take one off here too; the number must stop at 0 and not become -1.
  Sim.ProcessTable[a].Priority = 0;
  OS.RunningToWaitingState(a, 0, 0);
  EXPECT_EQ(Sim.ProcessTable[a].Priority, 0);
}

TEST_F(Transitions, MovesOfAProcessThatIsNotThereChangeNothing) {
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A");
  // A move out of RUNNING throws when the process is not there, and it does so before counting a
  // burst or touching READY. The wake-up calls below return quietly instead, also for pid -1.
  EXPECT_THROW(OS.RunningToWaitingState(a, 0, 0), SimError);
  EXPECT_THROW(OS.RunningToReadyState(a), SimError);
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{a});
  EXPECT_EQ(Sim.ProcessTable[a].BurstCount, 0);
  OS.WaitingToReadyState(a);
  OS.ResumeNextWaitingProcess(a);
  OS.ResumeNextWaitingProcess(-1);
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{a});
  EXPECT_EQ(Sim.ProcessTable[a].ReadyCount, 1);
  OS.ForceToWaitingState(3, 0);  // no RUNNING entry selected
  OS.ForceToQueueState();
  EXPECT_TRUE(OS.Waiting.Empty());
}

// Four tightly coupled CPUs and this OS's processes on them.
class Preemption : public Transitions {
 protected:
  // CPU 0 is there already; three more make four. The endless program keeps a process from leaving
  // its CPU by itself.
  Preemption() {
    for (int cpu = 1; cpu < 4; ++cpu) Sim.StartCpu();
    LoadEndlessProgram();
  }
  // W runs on CPU 0 and is put to wait; then the others run on CPUs 1 to 3 in order.
  void RunAndPutWToWait(int16_t W, const std::vector<int16_t>& Others) {
    // W must be at the head of READY when this is called. It waits with 0 seconds, so no timeout
    // wakes it before the test does. CPU 0 is left empty, and Others[0] goes to CPU 1, Others[1]
    // to CPU 2 and so on.
    Dispatch(0);
    ASSERT_EQ(Pids(OS.Running), std::vector<int16_t>{W});
    ClickRow(OS.Running, W);
    OS.ForceToWaitingState(0, 0);
    for (int16_t cpu = 1; cpu <= static_cast<int16_t>(Others.size()); ++cpu) Dispatch(cpu);
    ASSERT_EQ(Pids(OS.Running), Others);
  }
};

TEST_F(Preemption, AWokenProcessCanPreemptTwoRunningProcessesOfLowerPriority) {
  Choose(OS.PriorityOptionButton);
  Choose(OS.PPEOptionButton);
  // A lower number is a higher priority. W's 4 beats 5 and 6, but the equal 4 of P4 is not enough
  // to preempt it. W is created first so that it comes before P4 in READY.
  const int16_t w = CreateProcess("W", 4), p4 = CreateProcess("P4", 4), p5 = CreateProcess("P5", 5),
                p6 = CreateProcess("P6", 6);
  RunAndPutWToWait(w, {p4, p5, p6});
  ClickRow(OS.Waiting, w);
  OS.ResumeCommandButton.RaiseClick();
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{p4});
  for (int16_t pid : {p5, p6}) {
    EXPECT_GE(OS.Ready.Find(pid), 0);
    EXPECT_EQ(Sim.ProcessTable[pid].StopReason, 3);
    EXPECT_EQ(ProcessLines(pid).end()[-2], "STOP_PEPRIORITY");
  }
  // CPU 2 had P5 and is stopped and free; CPU 1 still has P4.
  EXPECT_TRUE(Sim.CPUTable[2].CPUWindow->StopRun);
  EXPECT_FALSE(Sim.CPUTable[2].Busy);
  EXPECT_TRUE(Sim.CPUTable[1].Busy);
}

TEST_F(Preemption, NonPreemptiveWakeUpsLeaveTheRunningProcessesAlone) {
  Choose(OS.PriorityOptionButton);
  Choose(OS.PNPEOptionButton);
  // The widest gap, 1 against 6, still moves nobody when preemption is off.
  const int16_t w = CreateProcess("W", 1), p6 = CreateProcess("P6", 6);
  RunAndPutWToWait(w, {p6});
  OS.ResumeNextWaitingProcess(w);
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{p6});
}

TEST_F(Preemption, UnderSJFTheWokenBurstPreemptsOnlyALongerOne) {
  Choose(OS.SJFOptionButton);
  Choose(OS.PPEOptionButton);
  const int16_t w = CreateProcess("W"), a = CreateProcess("A"), b = CreateProcess("B"), c = CreateProcess("C");
  // Each has run once, as many instructions as its burst shows.
  const std::vector<std::pair<int16_t, int16_t>> bursts{{w, 6}, {a, 6}, {b, 7}, {c, 9}};
  for (const auto& [pid, ticks] : bursts) {
    Dispatch(0);
    Sim.ProcessTable[pid].BurstTicks = ticks;
    ClickRow(OS.Running, pid);
    if (pid == w)
      OS.ForceToWaitingState(0, 0);
    else
      OS.ForceToQueueState();
  }
  ASSERT_EQ(Pids(OS.Ready), (std::vector<int16_t>{a, b, c}));  // shortest first
  for (int16_t cpu = 0; cpu < 3; ++cpu) Dispatch(cpu);
  OS.ResumeNextWaitingProcess(w);
  // W's burst is 6. A has the same and stays; B with 7 is longer and goes. C with 9 stays as well,
  // so one wake-up takes one CPU here, and not that of the longest burst.
  EXPECT_EQ(Pids(OS.Running), (std::vector<int16_t>{a, c}));
  EXPECT_EQ(Sim.ProcessTable[b].StopReason, 3);
}

TEST_F(Transitions, AStateChangeStopHoldsTheMoveUntilResume) {
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A");
  OS.SuspendOnReadyCheckBox.SetValue(1);
  OS.StartCommandButton.RaiseClick();
  Cycles(1);
  ClickRow(OS.Running, a);
  OS.QueueCommandButton.RaiseClick();
  bool readyDuringStop = false;
  ClickAt(3000, OS.SuspendCommand);
  // The earlier tick is copied into the new one before being replaced. The state is read before
  // the click, because the click ends the stop.
  Clicker.Tick = [this, a, &readyDuringStop, click = Clicker.Tick] {
    readyDuringStop = OS.Ready.Find(a) >= 0 && OS.SuspendRun;
    click();
  };
  Platform.Advance(3000);
  // The cycle was held in the middle by the stop; this lets it run to its end before the checks.
  Platform.FinishTick(OS.OSCycleTimer);
  EXPECT_EQ(Platform.LastNotice(),
            (Notice{"OS 0 scheduler is suspended on process " + std::to_string(a) + " changing state to READY", 64}));
  // A was already in READY while the OS was suspended: the stop comes after the entry has moved,
  // and what follows in the cycle waits.
  EXPECT_TRUE(readyDuringStop);
  EXPECT_FALSE(OS.SuspendRun);
  EXPECT_EQ(Sim.ProcessTable[a].StopReason, 8);
}

}  // namespace
}  // namespace pentavore
