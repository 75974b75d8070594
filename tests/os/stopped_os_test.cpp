// The OS stands stopped (SUSPEND, or a stop on a change of state) and a person steps it,
// presses its commands and resumes it. A stopped dispatch has placed its process but not
// started it; a stopped run step holds no CPU once another process has been put there.

#include <algorithm>
#include <set>

#include "os/message_alloc_fixture.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

class StoppedOS : public MsgAllocSession {
 protected:
  StoppedOS() {
    // An OS cycle each 100 ms, as the window starts.
    OS.SpeedSlider.SetValue(100);
  }
  // Presses a button of Window as the application does: the click runs as a task of its
  // own, standing on the window's CPU.
  void Press(Form& Window, Button& Which) {
    Window.Perform(&Platform.Tasks(), [&Which] { Which.RaiseClick(); });
  }
  // Time passes a millisecond at a time until Done, at most Limit milliseconds.
  bool AdvanceUntil(const std::function<bool()>& Done, int Limit = 20000) {
    for (int ms = 0; ms < Limit && !Done(); ++ms) Platform.Advance(1);
    return Done();
  }
  // The OS waits in a stop on a change of state.
  bool Stopped() const { return OS.SuspendRun && OS.NestedWaits > 0; }
  // STEP pressed and its cycle ended.
  void Step() {
    ASSERT_TRUE(OS.StepCommand.Enabled());
    Press(OS, OS.StepCommand);
    ASSERT_TRUE(AdvanceUntil([this] { return OS.StepCommand.Enabled(); }, 5000)) << "a STEP never ended";
  }
  int16_t CreateNamed(const std::string& Name) {
    OS.ProgramsListView.SetSelectedIndex(0);
    return CreateProcess(Name);
  }
  // The process named Name has ended: its statistics are in the log.
  bool Ended(const std::string& Name, int16_t Pid) const {
    return LogLineAt("*** STATS FOR PROCESS " + Named(Name, Pid) + " ***") >= 0;
  }
  const ProcessRecord& Record(int16_t Pid) const { return Sim.ProcessTable[Pid]; }
};

// WAIT, QUEUE and KILL act at a running process's next instruction: they are offered exactly
// while the OS is not suspended, however it was suspended and however the suspension ended.
TEST_F(StoppedOS, WaitQueueAndKillAreOfferedOnlyWhileTheOSIsNotSuspended) {
  LoadProgram("A", 0, {"NOP", "NOP", "HLT"});
  CreateNamed("P1");
  const auto offered = [this] {
    const bool wait = OS.WaitCommandButton.Enabled();
    EXPECT_EQ(OS.QueueCommandButton.Enabled(), wait);
    EXPECT_EQ(OS.KillCommandButton.Enabled(), wait);
    return wait;
  };
  OS.SuspendOnRunCheckBox.SetValue(1);
  Press(OS, OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return Stopped(); }));
  EXPECT_FALSE(offered()) << "a stop on a change of state";
  OS.SuspendOnRunCheckBox.SetValue(0);
  Press(OS, OS.SuspendCommand);
  Platform.Advance(10);
  EXPECT_TRUE(offered()) << "RESUME";
  Press(OS, OS.SuspendCommand);
  Platform.Advance(10);
  EXPECT_FALSE(offered()) << "SUSPEND";
  // The STEP that runs the process's HLT ends the session.
  for (int step = 0; step < 40 && !OS.StopOS; ++step) Step();
  ASSERT_TRUE(OS.StopOS) << "the STEPs never ended the session";
  EXPECT_TRUE(offered()) << "the end of a session";
}

// Two tightly coupled CPUs under round robin, three processes, and a stop on every move into
// READY: a slice ends inside a run step, which the stop holds. Each STEP then runs an
// instruction on both CPUs, the one whose run step holds the stop included; after RESUME
// that run step leaves the process put on its CPU meanwhile running, and every process
// runs to its end with no CPU shared.
TEST_F(StoppedOS, StepRunsAnInstructionOnTheCPUWhoseRunStepHoldsTheStop) {
  Cpu0.NewCPUCommand.RaiseClick();
  ASSERT_NE(Sim.Cpu(1), nullptr);
  LoadProgram("A", 0, {"NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "HLT"});
  std::vector<int16_t> pids;
  for (const char* name : {"P1", "P2", "P3"}) pids.push_back(CreateNamed(name));
  Choose(OS.RROptionButton);
  OS.SuspendOnReadyCheckBox.SetValue(1);
  Press(OS, OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return Stopped(); })) << "no slice ended";
  const auto freed = std::find_if(Sim.CPUTable.begin(), Sim.CPUTable.begin() + 2,
                                  [](const CPUTableEntry& Entry) { return !Entry.Busy; });
  ASSERT_NE(freed, Sim.CPUTable.begin() + 2) << "no CPU was freed by the slice's end";
  ASSERT_EQ(OS.Running.Count(), 1);

  Step();  // puts the head of READY on the freed CPU
  ASSERT_TRUE(freed->Busy);
  const int16_t newcomer = freed->CurrentProcess;
  const int16_t ranBefore = Record(newcomer).BurstTicks;
  for (int step = 0; step < 3; ++step) Step();
  EXPECT_EQ(Record(newcomer).BurstTicks - ranBefore, 3) << "the CPU whose run step holds the stop was skipped";

  OS.SuspendOnReadyCheckBox.SetValue(0);
  Press(OS, OS.SuspendCommand);
  bool sharedCPU = false;
  for (int ms = 0; ms < 120000 && !OS.StopOS; ++ms) {
    Platform.Advance(1);
    std::set<std::string> cpus;
    for (const QueueEntry& entry : OS.Running.Entries()) sharedCPU = sharedCPU || !cpus.insert(entry[kCPUColumn]).second;
  }
  EXPECT_FALSE(sharedCPU) << "two RUNNING entries named one CPU";
  ASSERT_TRUE(OS.StopOS) << "a process never ended";
  for (size_t i = 0; i < pids.size(); ++i)
    EXPECT_GE(LogLineAt(Named("P" + std::to_string(i + 1), pids[i]) + "  terminated normally"), 0);
}

// A dispatch that stops on the change to RUNNING has put its process on the CPU but not
// started it: its lifetime in seconds runs from the end of the stop, or from the first
// instruction a STEP runs during the stop, whichever comes first.
class StoppedDispatchLifetime : public StoppedOS, public ::testing::WithParamInterface<bool> {};

TEST_P(StoppedDispatchLifetime, ALifetimeRunsFromTheStartNotFromTheStop) {
  const bool stepDuringTheStop = GetParam();
  LoadEndlessProgram();
  OS.LifeTimeText.SetText("1");
  Choose(OS.LifeTimeSecsOption);
  const int16_t pid = CreateNamed("P1");
  OS.SuspendOnRunCheckBox.SetValue(1);
  Press(OS, OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return Stopped(); }));
  ASSERT_EQ(OS.Running.Count(), 1);
  if (stepDuringTheStop) Step();
  Platform.Advance(3000);
  EXPECT_EQ(Ended("P1", pid), stepDuringTheStop) << "the lifetime ran while the dispatch stood stopped";
  if (stepDuringTheStop) return;
  Press(OS, OS.SuspendCommand);
  ASSERT_TRUE(AdvanceUntil([&] { return Ended("P1", pid); }, 2500)) << "the lifetime never ran out after RESUME";
}

INSTANTIATE_TEST_SUITE_P(Steps, StoppedDispatchLifetime, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "StepDuringTheStop" : "ResumeOnly"; });

// "Elapsed Time" counts from the process's start: the seconds the OS stood stopped on its
// dispatch are not its run time.
TEST_F(StoppedOS, ElapsedTimeLeavesOutTheStopOnTheDispatch) {
  LoadProgram("A", 0, {"NOP", "NOP", "NOP", "HLT"});
  const int16_t pid = CreateNamed("P1");
  OS.SuspendOnRunCheckBox.SetValue(1);
  Press(OS, OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return Stopped(); }));
  Platform.Advance(5000);
  OS.SuspendOnRunCheckBox.SetValue(0);
  Press(OS, OS.SuspendCommand);
  const int32_t resumedAt = Sim.UpTimeTicks;
  ASSERT_TRUE(AdvanceUntil([&] { return Ended("P1", pid); }));
  const int line = LogLineAt("*** STATS FOR PROCESS " + Named("P1", pid) + " ***");
  const std::string elapsed = LogTexts()[static_cast<size_t>(line + 1)];
  ASSERT_EQ(elapsed.rfind("Elapsed Time = ", 0), 0u) << elapsed;
  EXPECT_LE(std::atoi(elapsed.c_str() + 15), Sim.UpTimeTicks - resumedAt) << elapsed;
}

// A process whose timed message wait ran out gets its exception once it has started: after
// the stop on its dispatch, which the person sees with the process RUNNING.
TEST_F(StoppedOS, ATimedOutWaitsExceptionComesAfterTheStopOnItsDispatch) {
  const int16_t pid = ProcessFromSource({"PROGRAM LONELY", "REGVAR P INTEGER", "VAR S INTEGER", "VAR M STRING(8)",
                                         "P = 1", "IPC(OPEN, IN, P)", "IPC(RECEIVE, P, S, M, TIMEOUT 2)",
                                         "WRITELN($\"on\")", "END"},
                                        "LONELY");
  ASSERT_GE(pid, 0);
  Press(OS, OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return Record(pid).ProcessState == ProcessStates::Waiting; }));
  OS.SuspendOnRunCheckBox.SetValue(1);
  ASSERT_TRUE(AdvanceUntil([this] { return Stopped(); }, 5000)) << "the time-out never brought it back";
  EXPECT_EQ(Platform.LastNotice().Text,
            "OS 0 scheduler is suspended on process " + std::to_string(pid) + " changing state to RUNNING");
  Platform.Advance(2000);
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{pid}) << "the exception came during the stop";
  const std::vector<std::string> during = NoticeTexts();
  EXPECT_EQ(std::count(during.begin(), during.end(), "Unknown exception 12"), 0);

  OS.SuspendOnRunCheckBox.SetValue(0);
  Press(OS, OS.SuspendCommand);
  ASSERT_TRUE(AdvanceUntil([&] { return OS.Running.Empty(); }, 2000));
  const std::vector<std::string> after = NoticeTexts();
  EXPECT_EQ(std::count(after.begin(), after.end(), "Unknown exception 12"), 1);
  EXPECT_EQ(Console().find("on"), std::string::npos);
}

// A system call stops on the change to WAITING in the middle of its instruction. The CPU it
// frees takes no other process until that instruction is over, whatever STEP does on the
// other CPU: the rest of the call would act on the newcomer. After RESUME every program runs
// to its end with its own results.
TEST_F(StoppedOS, ACPUHeldInTheMiddleOfASystemCallTakesNoProcessMeanwhile) {
  Cpu0.NewCPUCommand.RaiseClick();
  ASSERT_NE(Sim.Cpu(1), nullptr);
  const int16_t sleeper = ProcessFromSource({"PROGRAM A", "WAIT(1)", "WRITELN($\"A\")", "END"}, "A");
  ProcessFromSource({"PROGRAM B", "VAR J INTEGER", "J = 0", "WHILE J < 5", "J = J + 1", "WEND", "END"}, "B");
  const int16_t counter = ProcessFromSource(
      {"PROGRAM C", "VAR I INTEGER", "I = 0", "WHILE I < 3", "I = I + 1", "WRITELN(I)", "WEND", "END"}, "C");
  ASSERT_GE(counter, 0);
  OS.SuspendOnWaitCheckBox.SetValue(1);
  Press(OS, OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return Stopped(); })) << "no stop on a move into WAITING";
  ASSERT_EQ(Record(sleeper).ProcessState, ProcessStates::Waiting);
  const int16_t heldCPU = Record(sleeper).RunningCPU;
  for (int step = 0; step < 3; ++step) Step();
  EXPECT_FALSE(Sim.CPUTable[static_cast<size_t>(heldCPU)].Busy)
      << "a process was put on the CPU in the middle of the call";
  OS.SuspendOnWaitCheckBox.SetValue(0);
  Press(OS, OS.SuspendCommand);
  ASSERT_TRUE(AdvanceUntil([this] { return OS.StopOS; }, 120000)) << "a program never ended";
  EXPECT_NE(Console().find("1\n2\n3\n"), std::string::npos) << Console();
  EXPECT_NE(Console().find("A\n"), std::string::npos) << Console();
}

// A STEP runs its instructions as the CPU window's STEP does, which stops each CPU it ran
// on. While the session goes on, its CPUs stay its own: their RUN and STEP stay disabled and
// a process's end on any of them is heard. The STEP whose cycle ends the session leaves
// every CPU handed back, its own included.
TEST_F(StoppedOS, AfterAStepTheCPUsAreAsTheSessionHasThem) {
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm& cpu1 = *Sim.Cpu(1);
  LoadProgram("A", 0, {"NOP", "NOP", "NOP", "NOP", "HLT"});
  const int16_t first = CreateNamed("P1"), second = CreateNamed("P2");
  Press(OS, OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS.Running.Count() == 2; }));
  Press(OS, OS.SuspendCommand);
  Platform.Advance(10);
  Step();
  for (SimForm* cpu : {&Cpu0, &cpu1}) {
    EXPECT_FALSE(cpu->RunCommand.Enabled()) << "CPU " << cpu->MyProcessorNo;
    EXPECT_FALSE(cpu->StepCommand.Enabled()) << "CPU " << cpu->MyProcessorNo;
    EXPECT_FALSE(cpu->ResetCommandButton.Enabled()) << "CPU " << cpu->MyProcessorNo;
  }
  for (int step = 0; step < 40 && !OS.StopOS; ++step) Step();
  ASSERT_TRUE(OS.StopOS) << "a process's end was not heard";
  EXPECT_TRUE(Ended("P1", first));
  EXPECT_TRUE(Ended("P2", second));
  for (SimForm* cpu : {&Cpu0, &cpu1}) {
    EXPECT_TRUE(cpu->RunCommand.Enabled()) << "CPU " << cpu->MyProcessorNo;
    EXPECT_TRUE(cpu->StepCommand.Enabled()) << "CPU " << cpu->MyProcessorNo;
    EXPECT_TRUE(cpu->ResetCommandButton.Enabled()) << "CPU " << cpu->MyProcessorNo;
    EXPECT_TRUE(cpu->StopRun) << "CPU " << cpu->MyProcessorNo;
  }
}

// A new process of high priority pre-empts the process on CPU 1, and the OS stops on that
// process's move into READY. CPU 1 is closed during the stop: after RESUME the pre-emption
// touches nothing of the CPU that has gone, and CPU 0 runs on.
TEST_F(StoppedOS, APreemptionStoppedOnItsMoveLeavesACPUClosedMeanwhileAlone) {
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm& cpu1 = *Sim.Cpu(1);
  LoadEndlessProgram();
  Choose(OS.PriorityOptionButton);
  Choose(OS.PPEOptionButton);
  OS.ProgramsListView.SetSelectedIndex(0);
  CreateProcess("P1", 1);
  const int16_t low = CreateProcess("P2", 5);
  Press(OS, OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS.Running.Count() == 2; }));
  ASSERT_EQ(Record(low).RunningCPU, 1);
  OS.SuspendOnReadyCheckBox.SetValue(1);
  OS.ProcessNameTextBox.SetText("P3");
  OS.PriorityComboBox.SetListIndex(1);
  Press(OS, OS.LoadProgramButton);
  ASSERT_TRUE(AdvanceUntil([this] { return Stopped(); })) << "the pre-emption did not stop";
  ASSERT_EQ(Record(low).ProcessState, ProcessStates::Ready);

  if (cpu1.CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
  Platform.ScriptAnswer(Answer::Yes);
  cpu1.Perform(&Platform.Tasks(), [&cpu1] { cpu1.QueryClose(); });
  ASSERT_TRUE(AdvanceUntil([this] { return Sim.Cpu(1) == nullptr; })) << "CPU 1 never went";
  OS.SuspendOnReadyCheckBox.SetValue(0);
  Press(OS, OS.SuspendCommand);
  const int32_t ran = OS.TickCount;
  Platform.Advance(3000);
  EXPECT_GT(OS.TickCount, ran) << "CPU 0 ran no more";
}

// A slice of one instruction under round robin, on two tightly coupled CPUs: each instruction
// that OS STEP runs moves a process off its CPU, whose run-time notice says so. While a
// notice is open the step still holds that CPU: its RUN and STEP stay disabled, and RUN
// pressed all the same runs nothing.
TEST_F(StoppedOS, AStepsCpuNoticeKeepsTheCpusRunAndStepDisabled) {
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm& cpu1 = *Sim.Cpu(1);
  LoadEndlessProgram();
  for (const char* name : {"P1", "P2", "P3"}) CreateNamed(name);
  Choose(OS.RROptionButton);
  OS.TimeSlotComboBox.SetListIndex(0);
  Press(OS, OS.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS.TickCount > 2 && OS.Running.Count() == 2; }));
  Press(OS, OS.SuspendCommand);
  Platform.Advance(200);
  // The person reads each box when the test says so.
  size_t read = Platform.Boxes.size();
  Platform.NoticeClosesWhen = [&] { return Platform.Boxes.size() <= read; };
  Press(OS, OS.StepCommand);
  for (SimForm* cpu : {&Cpu0, &cpu1}) {
    const std::string notice = "CPU " + std::to_string(cpu->MyProcessorNo) + ": Run time = ";
    ASSERT_TRUE(AdvanceUntil([&] { return Platform.LastNotice().Text.rfind(notice, 0) == 0; }, 2000))
        << "the step moved no process off CPU " << cpu->MyProcessorNo;
    for (SimForm* held : {&Cpu0, &cpu1}) {
      EXPECT_FALSE(held->RunCommand.Enabled()) << "CPU " << held->MyProcessorNo << " during " << notice;
      EXPECT_FALSE(held->StepCommand.Enabled()) << "CPU " << held->MyProcessorNo << " during " << notice;
    }
    Press(*cpu, cpu->RunCommand);
    Platform.Advance(10);
    EXPECT_FALSE(cpu->CPUCycleTimer.Enabled()) << "CPU " << cpu->MyProcessorNo << " ran beside the step";
    read = Platform.Boxes.size();
  }
  ASSERT_TRUE(AdvanceUntil([this] { return OS.StepCommand.Enabled(); }, 2000)) << "the STEP never ended";
  for (SimForm* cpu : {&Cpu0, &cpu1}) {
    EXPECT_FALSE(cpu->RunCommand.Enabled());
    EXPECT_FALSE(cpu->StepCommand.Enabled());
  }
}

}  // namespace
}  // namespace pentavore
