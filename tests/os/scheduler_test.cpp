// START, the OS cycle, dispatch, SUSPEND/RESUME, STEP and the debug stops.

#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "memory/memory_form.h"
#include "os/kernel/scheduler_session.h"
#include "shell/number_text.h"
#include "os/os_fixture.h"

namespace pentavore {
namespace {

class Scheduler : public OSFixture {
 protected:
  // Presses a button once virtual time reaches At: a person's click while the OS waits.
  void ClickAt(int64_t At, Control& What) {
    Clicker.Attach(Platform);
    Clicker.SetInterval(static_cast<int>(At));
    Clicker.Tick = [this, &What] {
      Clicker.SetEnabled(false);
      if (BeforeClick) BeforeClick();
      What.RaiseClick();
    };
    Clicker.SetEnabled(true);
  }
  // The cycles of Count periods of the OS cycle timer.
  void Cycles(int Count) { Platform.Advance(static_cast<int64_t>(Count) * OS.OSCycleTimer.Interval()); }
  Timer Clicker{"Clicker"};
  std::function<void()> BeforeClick;
};

TEST_F(Scheduler, StartRefusesWithoutWork) {
  OS.StartCommandButton.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"There are no processes in the ready queue!", 48}));
  OS.AutoRunCheckBox.SetValue(1);
  OS.StartCommandButton.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"There are no programs in the program list!", 48}));
  EXPECT_TRUE(OS.StopOS);
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
}

TEST_F(Scheduler, ASessionDispatchesRunsAndHandsTheCPUBack) {
  LoadLoopProgram("A", 0);
  const int16_t pid = CreateProcess("P1");
  OS.StartCommandButton.RaiseClick();
  EXPECT_FALSE(OS.StopOS);
  EXPECT_EQ(Sim.ActiveSchedulerCount, 1);
  EXPECT_FALSE(Cpu0.RunCommand.Enabled());  // taken over
  EXPECT_FALSE(OS.LoadProgCommand.Enabled());
  EXPECT_TRUE(OS.SuspendCommand.Enabled());
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"[OS0: 00000000]: ", "[OS0: 00000000]: NEW SCHEDULER SESSION STARTED",
                                      "[OS0: 00000000]: Scheduling scheme is First-Come-First-Served",
                                      "[OS0: 00000000]: Memory allocation policy is First Fit"}));

  Sim.ProcessTable[pid].ReadyWaitTime = 1234;  // as the ready-time timer counted it
  Cycles(1);                                   // which counts on while the cycle timer runs
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{pid});
  EXPECT_TRUE(OS.Ready.Empty());
  EXPECT_EQ(OS.Running.Entry(0)[kCPUColumn], "0");
  EXPECT_TRUE(Sim.CPUTable[0].Busy);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, pid);
  EXPECT_EQ(Sim.ProcessTable[pid].ProcessState, ProcessStates::Running);
  EXPECT_EQ(OS.DispatchCount, 1);
  // The ready-time timer falls due in the cycle's millisecond: its tick counts or not
  // depending on which of the two the event loop fires first.
  EXPECT_GE(OS.TotalDispatchWait, 1333);
  EXPECT_LE(OS.TotalDispatchWait, 1334);
  EXPECT_EQ(LogLines().back(),
            "[OS0: 00000000]: P1(" + std::to_string(pid) + ")  moved from READY to RUNNING state on CPU 0");
  Cycles(2);
  EXPECT_EQ(Sim.CPUTable[0].BusyCycleCount, 2);

  // The process leaves (its end is another part's): the next cycle finds nothing to do.
  OS.FindProcessAndRemoveFromListView(pid);
  Sim.CPUTable[0].Busy = false;
  Cpu0.StopRun = true;
  Cycles(1);
  EXPECT_TRUE(OS.StopOS);
  EXPECT_FALSE(OS.OSCycleTimer.Enabled());
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
  EXPECT_TRUE(Cpu0.RunCommand.Enabled());
  EXPECT_EQ(Cpu0.CurrentOSNo, -1);
  EXPECT_TRUE(OS.StartCommandButton.Enabled());
  EXPECT_EQ(LogLines().back(), "[OS0: 00000000]: Avg. Process Waiting Time = 1.33 sec");
}

TEST(AverageWaitText, RoundsHundredthsHalfToEven) {
  EXPECT_EQ(SchedulerSession::AverageWaitText(1234, 1), "1.23");
  EXPECT_EQ(SchedulerSession::AverageWaitText(1235, 1), "1.24");
  EXPECT_EQ(SchedulerSession::AverageWaitText(1225, 1), "1.22");
  EXPECT_EQ(SchedulerSession::AverageWaitText(3001, 2), "1.5");
  EXPECT_EQ(SchedulerSession::AverageWaitText(2000, 1), "2");
}

TEST_F(Scheduler, DispatchTakesTheFirstProcessWhosePagesComeIn) {
  LoadLoopProgram("A", 0);
  OS.MemoryPagesComboBox.SetListIndex(1);
  const int16_t a = CreateProcess("A");
  OS.MemoryPagesComboBox.SetListIndex(0);
  const int16_t b = CreateProcess("B");
  // A's two pages are out, and at most B's one frame could be had for them.
  OS.SwapMemoryPageOut(a, 0);
  OS.SwapMemoryPageOut(a, 1);
  MemoryForm& memory = *Sim.MemoryFrm;
  while (memory.GetFreeMemoryPageCount() > 0) memory.AllocateMemoryBlock(1);
  bool noProcessCPU = true;
  ASSERT_TRUE(OS.ReadyToRunningState(0, noProcessCPU));
  EXPECT_FALSE(noProcessCPU);
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{b});
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{a});
  EXPECT_EQ(LogLines().end()[-2],
            "[OS0: 00000000]: A(" + std::to_string(a) + ")  cannot be run - searching for another ready process!");
}

TEST_F(Scheduler, TheCPURulesDecideWhereAProcessMayRun) {
  SimForm& cpu1 = *Sim.StartCpu();
  SimForm& cpu2 = *Sim.StartCpu();
  LoadLoopProgram("A", 0);
  const int16_t p = CreateProcess();
  bool noProcessCPU = false;

  Sim.ProcessTable[p].CPUPinned = true;
  Sim.ProcessTable[p].RunningCPU = 1;
  EXPECT_TRUE(OS.ReadyToRunningState(0, noProcessCPU));
  EXPECT_TRUE(noProcessCPU);
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{p});

  Sim.ProcessTable[p].CPUPinned = false;
  OS.UseSingleProcCheck.SetValue(1);
  EXPECT_TRUE(OS.ReadyToRunningState(1, noProcessCPU));
  EXPECT_TRUE(noProcessCPU);
  OS.UseSingleProcCheck.SetValue(0);

  OS.CPUAffinityCheck.SetValue(1);
  EXPECT_TRUE(OS.ReadyToRunningState(2, noProcessCPU));  // last ran on 1: not on 2
  EXPECT_TRUE(noProcessCPU);
  OS.CPUAffinityCheck.SetValue(0);

  // A move from CPU 1 to CPU 2 empties CPU 2's caches, not CPU 1's.
  for (SimForm* cpu : {&cpu1, &cpu2}) cpu->InstCacheFrm->AddToInstCache(0);
  ASSERT_GT(cpu2.InstCacheFrm->CacheListView.Count(), 0);
  const int cachedOn1 = cpu1.InstCacheFrm->CacheListView.Count();
  EXPECT_TRUE(OS.ReadyToRunningState(2, noProcessCPU));
  EXPECT_FALSE(noProcessCPU);
  EXPECT_EQ(Sim.ProcessTable[p].RunningCPU, 2);
  EXPECT_EQ(cpu2.InstCacheFrm->CacheListView.Count(), 0);
  EXPECT_EQ(cpu1.InstCacheFrm->CacheListView.Count(), cachedOn1);
  EXPECT_EQ(OS.Running.Entry(0)[kCPUColumn], "2");
}

TEST_F(Scheduler, AMarkedProcessHoldsItsDispatchUntilResume) {
  LoadLoopProgram("A", 0);
  const int16_t p = CreateProcess("P1");
  OS.QProcessListView.SetChecked(0, true);  // the person ticks its row
  OS.QProcessListView.ItemCheck(0);
  EXPECT_TRUE(Sim.ProcessTable[p].SuspendOnStateChange);
  OS.StartCommandButton.RaiseClick();
  // The held process has taken the CPU already, so that nothing else is put on it.
  bool takenDuringStop = false;
  BeforeClick = [&] { takenDuringStop = Sim.CPUTable[0].Busy && Sim.CPUTable[0].CurrentProcess == p; };
  ClickAt(1000, OS.SuspendCommand);
  // The first cycle stops at the dispatch; the person presses RESUME a little later.
  Platform.Advance(1000);
  Platform.FinishTick(OS.OSCycleTimer);
  EXPECT_EQ(Platform.LastNotice(),
            (Notice{"OS 0 scheduler is suspended on process " + std::to_string(p) + " changing state to RUNNING", 64}));
  EXPECT_TRUE(takenDuringStop);
  EXPECT_TRUE(Sim.CPUTable[0].Busy);
  EXPECT_FALSE(OS.SuspendRun);
  EXPECT_EQ(OS.SuspendCommand.Caption(), "SUSPEND");
  EXPECT_TRUE(OS.Running.Entry(0).Checked);
}

TEST_F(Scheduler, ABreakpointSuspendsTheOSUntilItsRowIsUnticked) {
  LoadLoopProgram("A", 0);
  CreateProcess("P1");
  OS.StartCommandButton.RaiseClick();
  Cycles(1);
  const int row = Cpu0.MemoryListView.SelectedIndex();
  ASSERT_GE(row, 0);
  TickMemoryRowBox(Cpu0, row + 1);
  Cycles(1);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Stopped at instruction breakpoint (Addr = 0000)", 64}));
  EXPECT_TRUE(OS.SuspendRun);
  EXPECT_EQ(OS.SuspendCommand.Caption(), "RESUME");
  EXPECT_EQ(Cpu0.MemoryListView.Item(row).IconKey, "RED_RIGHT_ARROW");
  EXPECT_TRUE(OS.StepCommand.Enabled());
  Platform.Boxes.clear();
  OS.SuspendCommand.RaiseClick();
  EXPECT_EQ(Cpu0.MemoryListView.Item(row).IconKey, "");
  Cycles(1);
  EXPECT_EQ(Platform.Boxes.size(), 1u);  // traps again
  TickMemoryRowBox(Cpu0, row + 1);
  OS.SuspendCommand.RaiseClick();
  Cycles(1);
  EXPECT_FALSE(OS.SuspendRun);
}

// A box ticked away from the running process's PC suspends the OS only when the process
// gets there, before the ticked instruction runs.
TEST_F(Scheduler, ABreakpointAwayFromThePCSuspendsTheOSWhereTheProcessReachesIt) {
  LoadLoopProgram("A", 0);
  CreateProcess("P1");
  OS.StartCommandButton.RaiseClick();
  Cycles(1);
  ASSERT_EQ(Cpu0.Registers.PCRegisterVirtual, 0);
  const int16_t ticked = Cpu0.Code.Record(2).LogicalAddress();
  TickMemoryRowBox(Cpu0, 3);
  Cycles(1);
  EXPECT_FALSE(OS.SuspendRun) << Platform.LastNotice().Text;
  for (int cycle = 0; cycle < 20 && !OS.SuspendRun; ++cycle) Cycles(1);
  EXPECT_EQ(Platform.LastNotice(),
            (Notice{"Stopped at instruction breakpoint (Addr = " + SupportModule::PaddedNumber(ticked, 4) + ")", 64}));
  EXPECT_TRUE(OS.SuspendRun);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, ticked);
}

TEST_F(Scheduler, StepRunsOneCycleAndKeepsTheProgramCommandsAsStartHadThem) {
  OS.StepCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"There are no running processes!", 48}));
  LoadLoopProgram("A", 0);
  CreateProcess("P1");
  OS.StartCommandButton.RaiseClick();
  Cycles(1);
  OS.SuspendCommand.RaiseClick();
  const int32_t steps = Sim.CPUTable[0].BusyCycleCount;
  OS.StepCommand.RaiseClick();
  EXPECT_EQ(Sim.CPUTable[0].BusyCycleCount, steps + 1);
  EXPECT_TRUE(OS.SuspendRun);
  EXPECT_FALSE(OS.LoadProgCommand.Enabled());
  EXPECT_FALSE(OS.RemoveProgCommand.Enabled());
  EXPECT_TRUE(OS.SuspendCommand.Enabled());
  EXPECT_FALSE(Cpu0.RunCommand.Enabled());

  // A breakpoint met by a step keeps the OS suspended.
  TickMemoryRowBox(Cpu0, Cpu0.MemoryListView.SelectedIndex() + 1);
  OS.StepCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Text.rfind("Stopped at instruction breakpoint", 0), 0u);
  EXPECT_TRUE(OS.SuspendRun);
}

TEST_F(Scheduler, ThrashingStopsTheSessionAndALaterStepLeavesTheCountAlone) {
  LoadLoopProgram("A", 0);
  const int16_t a = CreateProcess("A");
  OS.StartCommandButton.RaiseClick();
  OS.SwapMemoryPageOut(a, 0);
  MemoryForm& memory = *Sim.MemoryFrm;
  while (memory.GetFreeMemoryPageCount() > 0) memory.AllocateMemoryBlock(1);
  memory.VMRequiredCheck.SetValue(0);
  // Another OS's session keeps the count up.
  ++Sim.ActiveSchedulerCount;
  Cycles(1);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"System is thrashing: Not enough memory space... Stopping!", 48}));
  EXPECT_TRUE(OS.StopOS);
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{a});
  EXPECT_EQ(Sim.ActiveSchedulerCount, 1);
  QueueEntry running;
  running.Pid = a;
  OS.Ready.Remove(0);
  OS.Running.Append(running);
  OS.StepCommand.RaiseClick();
  EXPECT_EQ(Sim.ActiveSchedulerCount, 1);
}

TEST_F(Scheduler, StartsWaitForTheGeneratorEndsWhenAutoRunIsUnticked) {
  LoadLoopProgram("A", 0);
  OS.AutoRunCheckBox.SetValue(1);
  ClickAt(100, OS.AutoRunCheckBox);  // the click unticks it before the generator's first tick
  BeforeClick = [this] { OS.AutoRunCheckBox.SetValue(0); };
  OS.AutoRunCheckBox.Click = nullptr;
  OS.StartCommandButton.RaiseClick();
  EXPECT_EQ(Sim.ActiveSchedulerCount, 1);
  Cycles(1);
  EXPECT_TRUE(OS.StopOS);
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
  EXPECT_TRUE(OS.StartCommandButton.Enabled());
  EXPECT_TRUE(Cpu0.RunCommand.Enabled());
}

}  // namespace
}  // namespace pentavore
