// REMOVE and CLEAR under READY and WAITING, the OS window's program REMOVE, and emptying
// the whole OS through the CPU window's "REMOVE ALL PROGRAMS".

#include "os/monitor/ready_queue_form.h"
#include "os/monitor/resources_form.h"
#include "os/os_session_fixture.h"

namespace pentavore {
namespace {

class QueueRemoval : public OSSession {
 protected:
  QueueRemoval() : Resources(*Sim.ResourcesFrm) { SetLogDetail(3); }
  // Dispatches the head of READY (Pid) and puts it to wait for a resource.
  void MakeWait(int16_t Pid) {
    bool noProcessCPU = false;
    ASSERT_TRUE(OS.ReadyToRunningState(0, noProcessCPU));
    OS.Running.Select(OS.Running.Find(Pid));
    OS.ForceToWaitingState(0, 1);
    ASSERT_GE(OS.Waiting.Find(Pid), 0);
  }
  int CountLines(const std::string& Line) const {
    const std::vector<std::string> texts = LogTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), Line));
  }
  std::string UsedBy(int r) const { return Resources.Resource[static_cast<size_t>(r)].UsedByText.Text(); }
  std::vector<std::string> RequestedBy(int r) const {
    return Resources.Resource[static_cast<size_t>(r)].ProcessListCombo.List();
  }
  // W waits for the resource H holds, H stands in READY, and the OS is suspended with
  // Animate on. CLEAR under READY is pressed and hands H's resource to W: the clear waits
  // while W walks to READY.
  void ClearUntilTheWaiterWalks() {
    LoadEndlessProgram();
    Waiter = CreateProcess("W");
    Holder = CreateProcess("H");
    Resources.AllocateResource(Holder, 1, false, false);
    Resources.AllocateResource(Waiter, 1, false, false);
    MakeWait(Waiter);
    ASSERT_EQ(Pids(OS.Ready), std::vector<int16_t>{Holder});
    Start();
    OS.SuspendCommand.RaiseClick();
    ASSERT_EQ(OS.SuspendCommand.Tag(), "1");
    OS.ReadyQueueFrm->AnimateCheck.SetValue(1);
    Platform.Tasks().Start([this] { OS.ClearCommand.RaiseClick(); });
    for (int ms = 0; ms < 5000 && OS.ReadyQueueFrm->AnimatedPid() != Waiter; ++ms) Platform.Advance(1);
    ASSERT_EQ(OS.ReadyQueueFrm->AnimatedPid(), Waiter) << "the woken waiter never walked";
  }
  ResourcesForm& Resources;
  int16_t Waiter = -1, Holder = -1;
};

TEST_F(QueueRemoval, RemoveIsRefusedWhileTheOSRunsAndRemovesOnceSuspended) {
  LoadEndlessProgram();
  CreateProcess("A");
  const int16_t b = CreateProcess("B");
  CreateProcess("C");
  Start();
  RunCycles(1);
  OS.Ready.Select(OS.Ready.Find(b));
  OS.RemoveCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Please first suspend OS and try again", 48}));
  EXPECT_GE(OS.Ready.Find(b), 0);

  OS.SuspendCommand.RaiseClick();
  OS.Ready.Select(OS.Ready.Find(b));
  OS.RemoveCommand.RaiseClick();
  EXPECT_LT(OS.Ready.Find(b), 0);
  EXPECT_FALSE(Sim.ProcessTable[b].InUse);
  EXPECT_EQ(CountLines(Named("B", b) + "  removed from READY queue"), 1);
}

TEST_F(QueueRemoval, ClearingWaitingRemovesEveryWaiterAndHandsOnWhatTheyHeld) {
  LoadLoopProgram("A", 0);
  const int16_t a = CreateProcess("A"), b = CreateProcess("B"), c = CreateProcess("C"), d = CreateProcess("D");
  Resources.AllocateResource(a, 1, false, false);
  for (const int16_t pid : {a, b, c}) MakeWait(pid);
  Resources.AllocateResource(d, 1, false, false);
  EXPECT_EQ(RequestedBy(1), std::vector<std::string>{std::to_string(d)});

  OS.WClearCommand.RaiseClick();
  EXPECT_TRUE(OS.Waiting.Empty());
  for (const auto& [pid, name] : {std::pair{a, "A"}, std::pair{b, "B"}, std::pair{c, "C"}})
    EXPECT_EQ(CountLines(Named(name, pid) + "  removed from WAITING queue"), 1) << name;
  EXPECT_EQ(UsedBy(1), std::to_string(d));
  EXPECT_TRUE(RequestedBy(1).empty());
  EXPECT_NE(OS.ProcessNameTextBox.Text(), "P1");  // D is still there

  OS.ClearCommand.RaiseClick();
  EXPECT_TRUE(OS.Ready.Empty());
  EXPECT_EQ(UsedBy(1), "");
  EXPECT_EQ(OS.ProcessNameTextBox.Text(), "P1");
}

// CLEAR under WAITING with Animate on: the removed process's shape walks to the bin after its
// record has gone, and a CREATE NEW PROCESS pressed during that walk makes a process of its
// own, which the rest of the removal leaves in READY.
TEST_F(QueueRemoval, ACreationDuringTheRemovedShapesWalkKeepsItsProcess) {
  LoadLoopProgram("A", 0);
  const int16_t removed = CreateProcess("A");
  MakeWait(removed);
  OS.ReadyQueueFrm->AnimateCheck.SetValue(1);
  const auto press = [this](Button& Which) { Platform.Tasks().Start([&Which] { Which.RaiseClick(); }); };
  press(OS.WClearCommand);
  for (int ms = 0; ms < 5000 && OS.ReadyQueueFrm->AnimatedPid() != removed; ++ms) Platform.Advance(1);
  ASSERT_EQ(OS.ReadyQueueFrm->AnimatedPid(), removed) << "the removed shape never walked";
  ASSERT_FALSE(Sim.ProcessTable[removed].InUse);

  OS.ProcessNameTextBox.SetText("B");
  OS.ProgramsListView.SetSelectedIndex(0);
  press(OS.LoadProgramButton);
  for (int ms = 0; ms < 20000 && (OS.ReadyQueueFrm->AnimatedPid() != -1 || Platform.Tasks().WaitingCount() > 0); ++ms)
    Platform.Advance(1);
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 0u);
  ASSERT_EQ(OS.Ready.Count(), 1) << "the new process left READY with the removal";
  const int16_t made = OS.Ready.Entry(0).Pid;
  EXPECT_NE(made, removed) << "the new process took the slot of one still being removed";
  EXPECT_TRUE(Sim.ProcessTable[made].InUse);
  EXPECT_EQ(CountLines(Named("A", removed) + "  removed from WAITING queue"), 1);
}

// CLEAR under READY with Animate on, the OS suspended: the first removed process hands its
// resource to a waiter, whose walk to READY lets the person press RESUME, and the OS puts
// the process being removed on the CPU. The clear leaves a process that is running now: it
// keeps its record, its RUNNING entry and its CPU, and runs on.
TEST_F(QueueRemoval, AProcessDispatchedDuringTheClearKeepsItsCPU) {
  ClearUntilTheWaiterWalks();
  if (HasFatalFailure()) return;
  Platform.Tasks().Start([this] { OS.SuspendCommand.RaiseClick(); });
  ASSERT_TRUE(RunUntil([this] { return Platform.Tasks().WaitingCount() == 0; }));
  RunCycles(5);
  EXPECT_TRUE(Sim.ProcessTable[Holder].InUse);
  EXPECT_GE(OS.Running.Find(Holder), 0);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, Holder);
  EXPECT_EQ(CountLines(Named("H", Holder) + "  removed from READY queue"), 0);
}

// CLEAR under READY with Animate on, the OS suspended: while the woken waiter walks, the
// person presses CLEAR and REMOVE again. They do nothing beside the first CLEAR, which goes on
// to empty READY, the waiter included, each process removed once.
TEST_F(QueueRemoval, ASecondRemovalDuringTheClearDoesNothing) {
  ClearUntilTheWaiterWalks();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 1u);
  Platform.Tasks().Start([this] { OS.ClearCommand.RaiseClick(); });
  Platform.Tasks().Start([this] {
    OS.QProcessListView.SetSelectedIndex(0);
    OS.RemoveCommand.RaiseClick();
  });
  EXPECT_EQ(Platform.Tasks().WaitingCount(), 1u);
  EXPECT_GE(OS.Ready.Find(Holder), 0) << "a second removal took H beside the CLEAR";
  ASSERT_TRUE(RunUntil([this] { return Platform.Tasks().WaitingCount() == 0; }));
  EXPECT_TRUE(OS.Ready.Empty());
  EXPECT_FALSE(Sim.ProcessTable[Holder].InUse);
  EXPECT_FALSE(Sim.ProcessTable[Waiter].InUse);
  EXPECT_EQ(UsedBy(1), "");
  for (const auto& [pid, name] : {std::pair{Waiter, "W"}, std::pair{Holder, "H"}})
    EXPECT_EQ(CountLines(Named(name, pid) + "  removed from READY queue"), 1) << name;
}

TEST_F(QueueRemoval, ProgramRemoveWithdrawsTheRequestsOfItsProcesses) {
  LoadLoopProgram("X", 0);
  const int16_t holder = CreateProcess("H");
  LoadLoopProgram("Y", 20);
  const int16_t waiter = CreateProcess("W");
  Resources.AllocateResource(holder, 1, false, false);
  Resources.AllocateResource(waiter, 1, false, false);
  EXPECT_EQ(RequestedBy(1), std::vector<std::string>{std::to_string(waiter)});

  OS.ProgramsListView.SetSelectedIndex(1);
  Platform.ScriptAnswer(Answer::Yes);
  OS.RemoveProgCommand.RaiseClick();
  EXPECT_EQ(UsedBy(1), std::to_string(holder));
  EXPECT_TRUE(RequestedBy(1).empty());
  EXPECT_FALSE(Sim.ProcessTable[waiter].ResourcesAllocated[1]);
}

// REMOVE ALL PROGRAMS with a process in READY that holds a resource and one that waits for
// it: the resource is held by no record once both have gone.
TEST_F(QueueRemoval, RemoveAllProgramsFreesTheResourcesOfItsProcesses) {
  LoadLoopProgram("A", 0);
  const int16_t holder = CreateProcess("H"), waiter = CreateProcess("W");
  Resources.AllocateResource(holder, 1, false, false);
  Resources.AllocateResource(waiter, 1, false, false);
  ASSERT_EQ(UsedBy(1), std::to_string(holder));
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.ClearCommandButton.RaiseClick();
  EXPECT_FALSE(Sim.ProcessTable[holder].InUse);
  EXPECT_FALSE(Sim.ProcessTable[waiter].InUse);
  EXPECT_EQ(UsedBy(1), "");
  EXPECT_TRUE(RequestedBy(1).empty());
}

TEST_F(QueueRemoval, RemoveAllProgramsEmptiesEveryQueueAndResumesTheOS) {
  LoadEndlessProgram();
  CreateProcess("A");
  const int16_t b = CreateProcess("B");
  CreateProcess("C");
  CreateProcess("D");
  Start();
  RunCycles(1);
  OS.SuspendCommand.RaiseClick();
  // The running process goes to wait and the next one is dispatched.
  ASSERT_EQ(OS.Running.Count(), 1);
  OS.Running.Select(0);
  OS.ForceToWaitingState(0, 1);
  MakeWait(b);
  bool noProcessCPU = false;
  ASSERT_TRUE(OS.ReadyToRunningState(0, noProcessCPU));
  ASSERT_FALSE(OS.Waiting.Empty());
  ASSERT_FALSE(OS.Running.Empty());
  ASSERT_FALSE(OS.Ready.Empty());
  Cpu0.StopRun = true;
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.ClearCommandButton.RaiseClick();
  EXPECT_TRUE(OS.Running.Empty());
  EXPECT_TRUE(OS.Ready.Empty());
  EXPECT_TRUE(OS.Waiting.Empty());
  EXPECT_EQ(OS.SuspendCommand.Tag(), "0");
  EXPECT_EQ(OS.ProcessNameTextBox.Text(), "P1");
}

}  // namespace
}  // namespace pentavore
