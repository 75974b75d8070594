// A person acts on the OS window while an earlier action waits (a stop on a change of
// state, a process walking across the process-states view). No CPU ever runs two processes,
// no action runs beside itself, and none undoes what was pressed meanwhile.

#include <algorithm>

#include "os/os_session_fixture.h"
#include "os/two_sessions_fixture.h"
#include "os/monitor/ready_queue_form.h"
#include "programs/new_instruction_form.h"

namespace pentavore {
namespace {

class AbwOneCpu : public OSSession {
 protected:
  // Presses a control as the application does: the click runs as a task of its own.
  void Press(Button& Which) {
    Platform.Tasks().Start([&Which] { Which.RaiseClick(); });
  }
  // Time passes a millisecond at a time until Done, at most Limit milliseconds.
  bool AdvanceUntil(const std::function<bool()>& Done, int Limit = 20000) {
    for (int ms = 0; ms < Limit && !Done(); ++ms) Platform.Advance(1);
    return Done();
  }
  bool Stopped() const { return OS.SuspendRun && OS.NestedWaits > 0; }
  // Records, at every millisecond, whether some CPU was named by two RUNNING entries.
  void WatchRunning() {
    Watcher.Attach(Platform);
    Watcher.SetInterval(1);
    Watcher.Tick = [this] {
      std::set<std::string> cpus;
      for (const QueueEntry& entry : OS.Running.Entries())
        if (!cpus.insert(entry[kCPUColumn]).second) SharedCPUSeen = true;
    };
    Watcher.SetEnabled(true);
  }
  // CREATE NEW PROCESS named Name, of the one program listed.
  int16_t CreateNamed(const std::string& Name) {
    OS.ProgramsListView.SetSelectedIndex(0);
    return CreateProcess(Name);
  }

  Timer Watcher{"Watcher"};
  bool SharedCPUSeen = false;
};

// STEP while a dispatch is held by its stop on the change to RUNNING: the held process has
// taken the CPU, so the STEP runs it there instead of putting the next process beside it,
// and after RESUME both processes run to their end.
TEST_F(AbwOneCpu, StepDuringAHeldDispatchRunsTheHeldProcessAndNoSecondOne) {
  LoadProgram("A", 0, {"NOP", "NOP", "NOP", "NOP", "HLT"});
  const int16_t first = CreateNamed("P1"), second = CreateNamed("P2");
  ASSERT_GE(second, 0);
  OS.SuspendOnRunCheckBox.SetValue(1);
  WatchRunning();
  Press(OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return Stopped(); })) << "the OS never stopped on the dispatch";
  EXPECT_EQ(Platform.LastNotice().Text,
            "OS 0 scheduler is suspended on process " + std::to_string(first) + " changing state to RUNNING");
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, first);
  EXPECT_TRUE(Sim.CPUTable[0].Busy);

  const int32_t ranBefore = OS.TickCount;
  for (int step = 0; step < 2; ++step) {
    ASSERT_TRUE(OS.StepCommand.Enabled());
    Press(OS.StepCommand);
    Platform.Advance(500);
  }
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{first});
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{second});
  EXPECT_GT(OS.TickCount, ranBefore) << "the STEPs did not run the held process";
  EXPECT_EQ(OS.StepCommand.Caption(), "STEP");
  EXPECT_TRUE(OS.StepCommand.Enabled());

  OS.SuspendOnRunCheckBox.SetValue(0);
  Press(OS.SuspendCommand);
  ASSERT_TRUE(RunToTheEnd()) << "a process never ended after RESUME";
  EXPECT_GE(LogLineAt(Named("P1", first) + "  terminated normally"), 0);
  EXPECT_GE(LogLineAt(Named("P2", second) + "  terminated normally"), 0);
  EXPECT_FALSE(SharedCPUSeen) << "two RUNNING entries named the same CPU";
  EXPECT_FALSE(Sim.CPUTable[0].Busy);
}

// The OS window's STEP while its own STEP waits for a process's walk to the bin: the
// button is disabled, and the press runs nothing beside the first.
TEST_F(AbwOneCpu, StepIsNotTakenWhileAStepWaitsForItsAnimation) {
  LoadProgram("A", 0, {"NOP", "HLT"});
  const int16_t first = CreateNamed("P1");
  CreateNamed("P2");
  OS.SuspendOnRunCheckBox.SetValue(1);
  Press(OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return Stopped(); }));
  OS.ReadyQueueFrm->AnimateCheck.SetValue(1);
  // Each STEP runs one instruction; the one that meets HLT ends P1, whose shape walks to
  // the bin while the STEP waits.
  for (int step = 0; step < 4 && OS.ReadyQueueFrm->AnimatedPid() == -1; ++step) {
    Press(OS.StepCommand);
    AdvanceUntil([this] { return OS.ReadyQueueFrm->AnimatedPid() != -1 || OS.StepCommand.Enabled(); }, 3000);
  }
  ASSERT_EQ(OS.ReadyQueueFrm->AnimatedPid(), first) << "no STEP waited on an animation";
  EXPECT_FALSE(OS.StepCommand.Enabled());
  Press(OS.StepCommand);  // pressed all the same, as a second click queued behind the first
  ASSERT_TRUE(AdvanceUntil([this] { return OS.ReadyQueueFrm->AnimatedPid() == -1 && OS.StepCommand.Enabled(); }));
  Platform.Advance(500);
  // The second STEP ran no cycle of its own: it neither dispatched P2 nor found RUNNING empty.
  const std::vector<std::string> notices = NoticeTexts();
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "There are no running processes!"), 0);
  EXPECT_TRUE(OS.Running.Empty());
  EXPECT_EQ(OS.Ready.Count(), 1);
}

// A person presses START or SUSPEND while CREATE NEW PROCESS's new process walks to READY:
// what was pressed stands once the walk has ended.
struct PressDuringCreation {
  const char* Name;
  bool SessionRunning;  // START pressed before the creation
  bool CycleTimerAfter;
  bool SuspendedAfter;
};

class AbwCreateDuringPress : public AbwOneCpu, public ::testing::WithParamInterface<PressDuringCreation> {};

TEST_P(AbwCreateDuringPress, WhatWasPressedDuringTheWalkStands) {
  LoadEndlessProgram();
  CreateNamed("P1");
  if (GetParam().SessionRunning) {
    Start();
    RunCycles(3);
    ASSERT_EQ(OS.Running.Count(), 1);
  }
  OS.ReadyQueueFrm->AnimateCheck.SetValue(1);
  OS.ProcessNameTextBox.SetText("P2");
  Press(OS.LoadProgramButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS.ReadyQueueFrm->AnimatedPid() != -1; })) << "the new process never walked";
  Press(GetParam().SessionRunning ? OS.SuspendCommand : OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS.ReadyQueueFrm->AnimatedPid() == -1; }));
  Platform.Advance(10);
  EXPECT_EQ(OS.OSCycleTimer.Enabled(), GetParam().CycleTimerAfter);
  EXPECT_EQ(OS.SuspendRun, GetParam().SuspendedAfter);
  EXPECT_EQ(OS.SuspendCommand.Caption(), GetParam().SuspendedAfter ? "RESUME" : "SUSPEND");
  const int32_t ran = OS.TickCount;
  RunCycles(20);
  if (GetParam().CycleTimerAfter)
    EXPECT_GT(OS.TickCount, ran) << "the session shows started but runs nothing";
  else
    EXPECT_EQ(OS.TickCount, ran) << "the suspended OS went on running";
}

INSTANTIATE_TEST_SUITE_P(Presses, AbwCreateDuringPress,
                         ::testing::Values(PressDuringCreation{"Start", false, true, false},
                                           PressDuringCreation{"Suspend", true, false, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A second CREATE NEW PROCESS while the first's process walks to READY is refused: the two
// would take the same name.
TEST_F(AbwOneCpu, ASecondCreateWhileTheFirstWalksIsRefused) {
  LoadEndlessProgram();
  OS.ProgramsListView.SetSelectedIndex(0);
  OS.ReadyQueueFrm->AnimateCheck.SetValue(1);
  Press(OS.LoadProgramButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS.ReadyQueueFrm->AnimatedPid() != -1; }));
  Press(OS.LoadProgramButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS.ReadyQueueFrm->AnimatedPid() == -1; }));
  Platform.Advance(2000);
  ASSERT_EQ(OS.Ready.Count(), 1);
  EXPECT_EQ(Sim.ProcessTable[OS.Ready.Entry(0).Pid].ProcessName, "P1");
  EXPECT_EQ(OS.ProcessNameTextBox.Text(), "P2");
}

// SUSPEND while START waits for the workload generator's first tick would stop the
// generator it waits for, and START's end would turn the cycle timer back on over it: SUSPEND
// becomes available only once START has done waiting.
TEST_F(AbwOneCpu, SuspendIsAvailableOnlyOnceStartHasDoneWaiting) {
  LoadEndlessProgram();
  OS.AutoRunCheckBox.SetValue(1);
  Press(OS.StartCommandButton);
  ASSERT_GT(OS.NestedWaits, 0) << "START did not wait for the generator";
  EXPECT_FALSE(OS.SuspendCommand.Enabled());
  ASSERT_TRUE(AdvanceUntil([this] { return OS.NestedWaits == 0; }));
  EXPECT_TRUE(OS.SuspendCommand.Enabled());
  EXPECT_TRUE(OS.OSCycleTimer.Enabled());
  Press(OS.SuspendCommand);
  const int32_t ran = OS.TickCount;
  RunCycles(10);
  EXPECT_EQ(OS.TickCount, ran);
  EXPECT_EQ(OS.SuspendCommand.Caption(), "RESUME");
}

// The head of READY is picked up; while it is dragged the OS dispatches it to CPU 0, and
// CPU 1 falls idle. Dropped on CPU 1, it is refused: the process runs on CPU 0 and stays
// there, not pinned to a CPU it does not run on.
TEST_F(AbwOneCpu, ADropIsRefusedOnceTheProcessHasLeftTheStateItWasPickedUpIn) {
  Cpu0.NewCPUCommand.RaiseClick();
  ASSERT_NE(Sim.Cpu(1), nullptr);
  LoadProgram("A", 0, {"NOP", "HLT"});
  LoadProgram("B", 4, {"L:", "NOP", "JMP $L"});
  OS.ProgramsListView.SetSelectedIndex(0);
  CreateProcess("P1");
  CreateProcess("P2");
  OS.ProgramsListView.SetSelectedIndex(1);
  const int16_t endless = CreateProcess("P3");
  Start();
  ASSERT_TRUE(RunUntil([this] { return OS.Running.Count() == 2; }));
  ReadyQueueForm& view = *OS.ReadyQueueFrm;
  view.ProcessShapeMouseDown(endless, 300, 500);
  ASSERT_TRUE(view.Dragging());
  ASSERT_TRUE(RunUntil([&] { return Pids(OS.Running) == std::vector<int16_t>{endless} && !Sim.CPUTable[1].Busy; }));
  const int16_t ranOn = Sim.ProcessTable[endless].RunningCPU;
  const auto& cpu1 = ProcessStatesPicture::kRunningStateShape[1];
  view.PictureDragDrop(cpu1.Left + cpu1.Width / 2, cpu1.Top + cpu1.Height / 2);
  EXPECT_EQ(view.StatusBar1.Text(), "*** ERROR: Illegal state transition!");
  EXPECT_FALSE(Sim.ProcessTable[endless].CPUPinned);
  EXPECT_EQ(Sim.ProcessTable[endless].RunningCPU, ranOn);
  EXPECT_EQ(Sim.CPUTable[static_cast<size_t>(ranOn)].CurrentProcess, endless);
}

// APPLY of ADD NEW...'s dialog, opened on O before START, makes O grow into P while the
// session holds the idle CPU and P's process waits in READY (or walks from READY to the CPU):
// the edit waits on its notice that P leaves memory to make room. The process does not start
// meanwhile on code about to leave under it; once the notice is read P goes, a later dispatch
// brings it back, and the process runs its loop to the end.
class AbwEditNotice : public AbwOneCpu, public ::testing::WithParamInterface<bool> {};

TEST_P(AbwEditNotice, NoProcessStartsWhileAnEditWaitsOnItsNotice) {
  const bool duringTheWalk = GetParam();
  LoadProgram("O", 0, {"NOP", "NOP"});
  const int16_t p = LoadProgram("P", 4, {"MOV #0, R03", "L:", "ADD #1, R03", "CMP #20, R03", "JNE $L", "HLT"});
  OS.ProgramsListView.SetSelectedIndex(1);
  const int16_t process = CreateProcess("P1");
  ASSERT_GE(process, 0);
  Cpu0.ProgramInfoListView.SetSelectedIndex(0);
  Cpu0.ProgramInfoListView.RaiseClick();
  ClickMemoryRow(Cpu0, 1);
  Cpu0.AddNewCommand.RaiseClick();
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  ASSERT_TRUE(dialog.Visible());
  dialog.DecodeInstruction("PSH #1");
  OS.ReadyQueueFrm->AnimateCheck.SetValue(duringTheWalk ? 1 : 0);
  Press(OS.StartCommandButton);
  if (duringTheWalk) ASSERT_TRUE(AdvanceUntil([this, process] { return OS.ReadyQueueFrm->AnimatedPid() == process; }));
  bool read = false;
  Platform.NoticeClosesWhen = [&read] { return read; };
  Press(dialog.ApplyCommand);
  ASSERT_EQ(Platform.LastNotice().Text, "Program run out of space. Swapping out P to make room. Select it to swap back in.");
  RunCycles(30);
  EXPECT_EQ(OS.ReadyQueueFrm->AnimatedPid(), -1);
  EXPECT_TRUE(OS.Running.Empty());
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{process});
  read = true;
  ASSERT_TRUE(AdvanceUntil([this] { return Platform.Tasks().WaitingCount() == 0; }));
  Platform.NoticeClosesWhen = nullptr;
  EXPECT_GE(AddressOf("PSH #1"), 0);
  ASSERT_TRUE(RunToTheEnd(2000));
  EXPECT_GE(LogLineAt(Named("P1", process) + "  terminated normally"), 0);
  EXPECT_EQ(LogLineAt(Named("P1", process) + "  killed"), -1);
  EXPECT_FALSE(Sim.ProcessTable[p].SwappedOut);
}

INSTANTIATE_TEST_SUITE_P(Dispatch, AbwEditNotice, ::testing::Bool(),
                         [](const auto& Info) { return std::string(Info.param ? "DuringTheWalk" : "BeforeIt"); });

// CPU 1 is closed while OS 0 waits in a stop, so its release waits too. Whatever of CPU 1's
// OS is still there makes no process for the CPU that has left the table: its workload
// ticks and CREATE NEW PROCESS are refused, and nothing uses a process number of -1.
class AbwClosedCpu : public TwoSessions {};

TEST_F(AbwClosedCpu, TheOSOfACPUThatLeftTheTableMakesNoProcess) {
  OS0->SuspendOnRunCheckBox.SetValue(1);
  OS0->StartCommandButton.RaiseClick();
  for (int step = 0; step < 500 && !(OS0->SuspendRun && OS0->NestedWaits > 0); ++step) Platform.Advance(10);
  ASSERT_TRUE(OS0->SuspendRun && OS0->NestedWaits > 0) << "OS 0 never stopped";
  OS1->StartCommandButton.RaiseClick();
  Platform.Advance(1000);

  if (Cpu1->CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
  Platform.ScriptAnswer(Answer::Yes);
  Platform.Tasks().Start([this] { Cpu1->QueryClose(); });
  Platform.Advance(10);
  ASSERT_FALSE(Sim.CPUTable[1].InUse);
  const auto inUse = [this] {
    int records = 0;
    for (const ProcessRecord& record : Sim.ProcessTable) records += record.InUse ? 1 : 0;
    return records;
  };
  const int recordsBefore = inUse();
  if (LiveWindows.count(OS1) != 0) {
    OS1->ProgramsListView.SetSelectedIndex(0);
    Platform.Tasks().Start([this] { OS1->LoadProgramButton.RaiseClick(); });
  }
  Platform.Advance(3000);
  EXPECT_EQ(inUse(), recordsBefore) << "a process was made for the closed CPU";
  EXPECT_TRUE(OS0->SuspendRun);
}

}  // namespace
}  // namespace pentavore
