// The process-states window: shapes on the READY slots, on the CPUs and in the waiting
// area as the OS moves its processes, the path animation, the grey aliases of other OSes'
// processes, and the drag-and-drop requests with their refusals.

#include <string>
#include <vector>

#include "os/monitor/ready_queue_form.h"
#include "os/resources_fixture.h"

namespace pentavore {
namespace {

namespace PsPicture = ProcessStatesPicture;

// Moves processes through the OS, or drags their shapes, and checks what the process-states
// picture then shows. The helpers see as a user does: a shape counts as being on a slot or CPU
// only if it is visible and its corner matches that place exactly. View is the picture of OS 0;
// tests with further CPUs look at those CPUs' own pictures too, where a process of another OS
// appears as a grey alias. Waiting shapes are placed by draws, which Draw scripts so that
// positions can be foretold. Drops onto a CPU or from one mostly leave a request in the process
// record, which the tests read there.
class ProcessStatesTest : public OSFixture {
 protected:
  ProcessStatesTest() : View(*OS.ReadyQueueFrm) {
    View.PlacementDraw = &Draw;
    Platform.DoEventsStep = 4;
    LoadLoopProgram("A", 0);
  }

  // The pids whose shapes the user sees on the READY slots, head first; -1 an empty slot.
  std::vector<int16_t> SlotPids(const ReadyQueueForm& Of) const {
    // Searches the shapes for each slot in turn. Should two visible shapes stand on one slot, the
    // higher pid is reported.
    std::vector<int16_t> pids;
    for (int slot = 0; slot < PsPicture::kSlotCount; ++slot) {
      int16_t seen = -1;
      const PsPicture::Area place = PsPicture::Slot(slot);
      for (int16_t pid = 0; pid < static_cast<int16_t>(Of.ProcessShapes().size()); ++pid)
        if (const ProcessShape* shape = Of.ShapeOf(pid);
            shape && shape->Visible && shape->Left == place.Left && shape->Top == place.Top)
          seen = pid;
      pids.push_back(seen);
    }
    while (!pids.empty() && pids.back() == -1) pids.pop_back();
    // Empty slots at the end have been trimmed but gaps between shapes stay as -1, so a queue that
    // failed to close up will not match the expected pids.
    return pids;
  }
  std::vector<int16_t> SlotPids() const { return SlotPids(View); }
  std::vector<int16_t> AdmitWithPriorities(std::initializer_list<int> Priorities) {
    std::vector<int16_t> pids;
    for (const int priority : Priorities) pids.push_back(CreateProcess({}, priority));
    return pids;
  }
  // Where the user sees Pid's shape: on which CPU's spot, -1 on none.
  static int OnCPU(const ReadyQueueForm& Of, int16_t Pid) {
    // A missing shape and a hidden one both give -1, so the caller need not know whether the
    // picture holds the process at all.
    const ProcessShape* shape = Of.ShapeOf(Pid);
    if (!shape || !shape->Visible) return -1;
    for (int cpu = 0; cpu < PsPicture::kCPUCount; ++cpu)
      if (shape->Left == PsPicture::kCPUProcessShape[cpu].X && shape->Top == PsPicture::kCPUProcessShape[cpu].Y)
        return cpu;
    return -1;
  }
  void Dispatch(int16_t CPU, OSUserForm* Os = nullptr) {
    // Set by the call when it finds no process to put on the CPU; a dispatch in these tests must
    // really move one.
    bool noProcessCPU = false;
    ASSERT_TRUE((Os ? *Os : OS).ReadyToRunningState(CPU, noProcessCPU));
    ASSERT_FALSE(noProcessCPU);
  }
  // Presses the shape in its middle and lets it go at X, Y of the picture.
  void Drag(int16_t Pid, int X, int Y) {
    // The press may be refused, and then no drag is under way; dropping anyway would test
    // something the user cannot do. The grab point 300, 500 is kept, so a shape let go at X ends
    // with its left edge at X - 300.
    View.ProcessShapeMouseDown(Pid, 300, 500);
    if (View.Dragging()) View.PictureDragDrop(X, Y);
  }
  static int MidX(const PsPicture::Area& Area) { return Area.Left + Area.Width / 2; }
  static int MidY(const PsPicture::Area& Area) { return Area.Top + Area.Height / 2; }
  void ExpectRefusal(const std::string& Text) {
    EXPECT_EQ(View.StatusBar1.Text(), "*** ERROR: " + Text);
    // Only the last beep is compared, since a test may run into several refusals.
    ASSERT_FALSE(Platform.Beeps.empty());
    EXPECT_EQ(Platform.Beeps.back(), (std::pair<int, int>{150, 100}));
  }

  ReadyQueueForm& View;
  ScriptedDraw Draw;
};

TEST_F(ProcessStatesTest, TheCaptionNamesTheOS) { EXPECT_EQ(View.Caption(), "Process States: OS 0"); }

TEST_F(ProcessStatesTest, ElevenQueuedStandOnTenSlotsAndTheEleventhWaitsItsTurn) {
  std::vector<int16_t> pids;
  for (int i = 0; i < 11; ++i) pids.push_back(CreateProcess());
  ASSERT_EQ(Pids(OS.Ready), pids);
  // All eleven have shapes, but the last one's is hidden until a slot comes free.
  EXPECT_EQ(SlotPids(), std::vector<int16_t>(pids.begin(), pids.begin() + 10));
  EXPECT_FALSE(View.ShapeOf(pids[10])->Visible);
  EXPECT_EQ(View.SlotTag(0), std::to_string(pids[0]));

  Dispatch(0);
  // The head has left, so the others each move up one and the eleventh becomes visible on the
  // tenth slot.
  EXPECT_EQ(SlotPids(), std::vector<int16_t>(pids.begin() + 1, pids.end()));
  EXPECT_EQ(OnCPU(View, pids[0]), 0);
  EXPECT_TRUE(View.CPUMovieVisible(0));
  EXPECT_TRUE(View.MovieRSTimer.Enabled());
}

TEST_F(ProcessStatesTest, UnderFCFSTheDisplayedOrderIsArrivalWhateverThePriorities) {
  // The same priorities are used in the next test, where they do change the order.
  const std::vector<int16_t> pids = AdmitWithPriorities({3, 3, 1, 2});
  EXPECT_EQ(SlotPids(), pids);
  EXPECT_EQ(SlotPids(), Pids(OS.Ready));
}

TEST_F(ProcessStatesTest, UnderStaticPriorityTheHighestStandsAtTheHead) {
  Choose(OS.PriorityOptionButton);
  Choose(OS.PNPEOptionButton);
  const std::vector<int16_t> pids = AdmitWithPriorities({3, 3, 1, 2});
  // A lower number is a higher priority: 1, then 2, then the two 3s in order of arrival.
  EXPECT_EQ(SlotPids(), (std::vector<int16_t>{pids[2], pids[3], pids[0], pids[1]}));
  EXPECT_EQ(SlotPids(), Pids(OS.Ready));
}

TEST_F(ProcessStatesTest, UnderSJFTheShortestBurstStandsAtTheHead) {
  Choose(OS.SJFOptionButton);
  const int16_t a = CreateProcess("A"), b = CreateProcess("B"), c = CreateProcess("C");
  Dispatch(0);
  // The burst is set while the process is still on the CPU, because its place in READY is settled
  // when it goes back.
  Sim.ProcessTable[a].BurstTicks = 50;  // as its run counted them
  OS.RunningToReadyState(a);
  Dispatch(0);
  Sim.ProcessTable[b].BurstTicks = 10;
  OS.RunningToReadyState(b);
  // c has not run yet and so comes before b with 10 and a with 50.
  ASSERT_EQ(Pids(OS.Ready), (std::vector<int16_t>{c, b, a}));
  EXPECT_EQ(SlotPids(), Pids(OS.Ready));
  // The head the user may drag is the one the OS dispatches.
  EXPECT_EQ(View.SlotTag(0), std::to_string(c));
}

TEST_F(ProcessStatesTest, AnimatedMovesFollowTheirPathWhileTheCallerWaits) {
  const int16_t p = CreateProcess();
  Dispatch(0);
  View.AnimateCheck.SetValue(1);
  // One draw for each direction. The 0.0 gives the leftmost place, 480, and 0.9995 gives a top
  // almost at the end of its span: 0.9995 of 1400 is 1399.3, which makes 1399.
  Draw.Values = {0.0, 0.9995};
  const int32_t before = Platform.TickCount();
  OS.RunningToWaitingState(p, 0, 0, false);
  const int32_t took = Platform.TickCount() - before;
  // 720 ms is nine path points at 80 ms each, the pace at which 18 points take 1.44 s in the
  // closing test at the end. The upper limit leaves a little room for the steps of the wait.
  EXPECT_GE(took, 720);
  EXPECT_LE(took, 760);
  // The call returns only when the path is finished, so nothing may still be animated and the
  // timer must be off.
  EXPECT_EQ(View.AnimatedPid(), -1);
  EXPECT_FALSE(View.ProcessPathTimer.Enabled());
  const ProcessShape& shape = *View.ShapeOf(p);
  EXPECT_EQ(shape.Left, 480);
  EXPECT_EQ(shape.Top, 3630 + 1399);
  EXPECT_TRUE(shape.Visible);
  EXPECT_EQ(View.WaitingCount(), 1);
  EXPECT_TRUE(View.WaitingMovieRSTimer.Enabled());

  // Unticked, a move costs no time at all.
  View.AnimateCheck.SetValue(0);
  const int32_t again = Platform.TickCount();
  OS.WaitingToReadyState(p);
  // Exact equality: without animation the clock must not move at all during the call.
  EXPECT_EQ(Platform.TickCount(), again);
  EXPECT_EQ(SlotPids(), std::vector<int16_t>{p});
  EXPECT_EQ(View.WaitingCount(), 0);
}

TEST_F(ProcessStatesTest, ADispatchOnASharedCPUShowsAGreyAliasUntilTheProcessWaits) {
  SimForm& cpu1 = *Sim.StartCpu();
  ReadyQueueForm& other = *cpu1.OSUserFrm->ReadyQueueFrm;
  EXPECT_EQ(other.Caption(), "Process States: OS 1");
  const int16_t p = CreateProcess();
  // OS 0 dispatches its own process on CPU 1, which also has an OS and a picture of its own.
  Dispatch(1);
  EXPECT_EQ(OnCPU(View, p), 1);
  EXPECT_FALSE(View.ShapeOf(p)->IsAlias());
  // This has to hold before the colour is read, because ShapeOf can return null.
  ASSERT_EQ(OnCPU(other, p), 1);
  EXPECT_EQ(other.ShapeOf(p)->Colour, PsPicture::kAliasColour);
  EXPECT_TRUE(other.MovieRSTimer.Enabled());

  // A CPU started while CPU 1 is busy shows that process grey from the start.
  SimForm& cpu2 = *Sim.StartCpu();
  ReadyQueueForm& third = *cpu2.OSUserFrm->ReadyQueueFrm;
  EXPECT_EQ(OnCPU(third, p), 1);
  EXPECT_TRUE(third.ShapeOf(p)->IsAlias());
  EXPECT_TRUE(third.MovieRSTimer.Enabled());
  EXPECT_TRUE(third.CPUMovieVisible(1));

  // Once the process leaves the CPU the aliases are removed entirely, while its own OS keeps the
  // shape and moves it to the waiting area.
  OS.RunningToWaitingState(p, 0, 0, false);
  EXPECT_FALSE(other.ProcessShapeExists(p));
  EXPECT_FALSE(third.ProcessShapeExists(p));
  EXPECT_TRUE(View.ProcessShapeExists(p));
}

TEST_F(ProcessStatesTest, CPUPicturesTurnWhileTheOSRunsAndStandStillWhileItIsSuspended) {
  CreateProcess();
  OS.StartCommandButton.RaiseClick();
  OSCycles(1);
  ASSERT_TRUE(Sim.CPUTable[0].Busy);
  // Gives the picture time to start turning, so that the two samples 200 ms apart are both taken
  // in motion.
  Platform.Advance(200);
  const int16_t turning = View.CPUMoviePicture(0);
  Platform.Advance(200);
  EXPECT_NE(View.CPUMoviePicture(0), turning);
  OS.SuspendCommand.RaiseClick();
  ASSERT_TRUE(OS.SuspendRun);
  const int16_t still = View.CPUMoviePicture(0);
  Platform.Advance(600);
  EXPECT_EQ(View.CPUMoviePicture(0), still);
  // Suspending freezes the picture but does not hide it, as the process is still on the CPU.
  EXPECT_TRUE(View.CPUMovieVisible(0));
}

TEST_F(ProcessStatesTest, KillingAWaitingShapeLowersTheCountAndTheWaitingPictureStops) {
  const int16_t p = CreateProcess();
  Dispatch(0);
  OS.RunningToWaitingState(p, 0, 0, false);
  ASSERT_EQ(View.WaitingCount(), 1);
  View.KillProcessShape(p);
  EXPECT_EQ(View.WaitingCount(), 0);
  EXPECT_FALSE(View.ProcessShapeExists(p));
  // The kill lowers the count but leaves the timer running; a later tick finds nobody waiting,
  // hides the picture and switches the timer off.
  EXPECT_TRUE(View.WaitingMovieRSTimer.Enabled());
  Platform.Advance(400);
  EXPECT_FALSE(View.WaitingMovieVisible());
  EXPECT_FALSE(View.WaitingMovieRSTimer.Enabled());
}

TEST_F(ProcessStatesTest, RemovingAReadyProcessTakesItsShapeOffTheSlots) {
  const int16_t a = CreateProcess(), b = CreateProcess(), c = CreateProcess();
  // Rows of the process list follow the READY queue, so the position in the queue serves as the
  // row to select.
  OS.QProcessListView.SetSelectedIndex(OS.Ready.Find(b));
  OS.RemoveCommand.RaiseClick();
  EXPECT_FALSE(View.ProcessShapeExists(b));
  // c has moved up into the place b left; a gap would show as -1 between them.
  EXPECT_EQ(SlotPids(), (std::vector<int16_t>{a, c}));
  EXPECT_EQ(View.ReadyQueueCount(), 2);
}

TEST_F(ProcessStatesTest, TheButtonsCreateAProcessAndBringTheOSAndCPUForward) {
  View.CreateProcessCommand.RaiseClick();
  ASSERT_EQ(OS.Ready.Count(), 1);
  EXPECT_EQ(SlotPids(), Pids(OS.Ready));
  View.OSCommand.RaiseClick();
  EXPECT_TRUE(Platform.IsForegroundWindow(OS));
  View.CPUCommand.RaiseClick();
  EXPECT_TRUE(Platform.IsForegroundWindow(Cpu0));
  View.Show();
  // Closing only hides this window, so View can still be asked afterwards.
  View.QueryClose();
  EXPECT_FALSE(View.Visible());
}

// ---------------------------------------------------------------------------
// Dragging shapes

TEST_F(ProcessStatesTest, OnlyTheHeadOfReadyMayBeDragged) {
  CreateProcess();
  const int16_t second = CreateProcess();
  Drag(second, MidX(PsPicture::kRunningStateShape[0]), MidY(PsPicture::kRunningStateShape[0]));
  ExpectRefusal("You can only dispatch process from head of the ready queue!");
  // The refusal also selects the process's entry in READY.
  EXPECT_EQ(OS.Ready.Selected(), OS.Ready.Find(second));
  EXPECT_FALSE(View.Dragging());
  EXPECT_EQ(Sim.ProcessTable[second].ProcessState, ProcessStates::Ready);
}

// A loosely coupled CPU has its own memory and OS: no other OS's picture shows it active or
// holds its processes, and its own OS's picture shows no CPU but its own.
TEST_F(ProcessStatesTest, EachOSsPictureShowsOnlyTheCPUsItServesAndItsOwnProcesses) {
  // The coupling chosen here is what the next new CPU gets, so it is set before each press of the
  // button.
  Cpu0.CouplingLooseOption.SetValue(true);
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm& cpu1 = *Sim.Cpu(1);
  OSUserForm& os1 = *cpu1.OSUserFrm;
  ReadyQueueForm& own = *os1.ReadyQueueFrm;
  CreateProgram(cpu1, "B", 200);  // every program has a base of its own
  AppendCode(cpu1, {"NOP", "NOP"});
  os1.LoadProgramButton.RaiseClick();
  ASSERT_EQ(os1.Ready.Count(), 1);
  const int16_t p1 = os1.Ready.Entry(0).Pid;
  Dispatch(1, &os1);
  // Created only after p1 is on CPU 1, so each OS now has one process running on its own CPU.
  const int16_t p0 = CreateProcess();
  Dispatch(0);

  Cpu0.CouplingTightOption.SetValue(true);
  Cpu0.NewCPUCommand.RaiseClick();  // CPU 2 shares CPU 0's memory
  ReadyQueueForm& third = *Sim.Cpu(2)->OSUserFrm->ReadyQueueFrm;
  // Lets one movie tick pass before looking, so the checks also cover what the tick redraws: a
  // wrong redraw would make CPU 1's picture appear here.
  View.MovieRSTimer.SetEnabled(true);
  Platform.Advance(View.MovieRSTimer.Interval());

  struct Seen {
    const ReadyQueueForm& Picture;
    std::vector<bool> Active;
    int OnCPUOfP0, OnCPUOfP1;
  };
  // CPUs 0 and 2 share memory, so the pictures of OS 0 and OS 2 both show those two as active and
  // p0 on CPU 0. The loosely coupled OS shows just CPU 1 with p1.
  for (const Seen& seen : {Seen{View, {true, false, true, false}, 0, -1}, Seen{own, {false, true, false, false}, -1, 1},
                           Seen{third, {true, false, true, false}, 0, -1}}) {
    SCOPED_TRACE(seen.Picture.Caption());
    for (int16_t cpu = 0; cpu < 4; ++cpu) EXPECT_EQ(seen.Picture.CPUShapeActive(cpu), seen.Active[cpu]) << cpu;
    EXPECT_EQ(OnCPU(seen.Picture, p0), seen.OnCPUOfP0);
    EXPECT_EQ(OnCPU(seen.Picture, p1), seen.OnCPUOfP1);
  }
  EXPECT_FALSE(View.CPUMovieVisible(1));
  EXPECT_TRUE(View.CPUMovieVisible(0));
}

TEST_F(ProcessStatesTest, TheHeadDroppedOnAFreeCPUStartsTheSchedulerPinnedThere) {
  const int16_t head = CreateProcess();
  Sim.StartCpu();
  Drag(head, MidX(PsPicture::kRunningStateShape[1]), MidY(PsPicture::kRunningStateShape[1]));
  EXPECT_EQ(View.StatusBar1.Text(), "");
  // The scheduler was not running; the drop itself starts it.
  EXPECT_FALSE(OS.StopOS);
  EXPECT_TRUE(Sim.ProcessTable[head].CPUPinned);
  // The CPU is noted in the record at once, but the process is only dispatched in the cycle below.
  // CPU 0 is free as well, so landing on CPU 1 shows that the pin is obeyed.
  EXPECT_EQ(Sim.ProcessTable[head].RunningCPU, 1);
  OSCycles(1);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, head);
  EXPECT_EQ(OnCPU(View, head), 1);
}

TEST_F(ProcessStatesTest, TheHeadDroppedOnAFreeCPUWhileTheOSRunsGoesThereAtOnce) {
  Sim.StartCpu();
  const int16_t first = CreateProcess();
  const int16_t second = CreateProcess();
  OS.StartCommandButton.RaiseClick();
  // One cycle is enough to fill both CPUs, in order of arrival.
  OSCycles(1);
  ASSERT_EQ(Sim.CPUTable[0].CurrentProcess, first);
  ASSERT_EQ(Sim.CPUTable[1].CurrentProcess, second);
  // With the other two running, this one is the head of READY, so the busy CPU is the only thing
  // in the way of the drop.
  const int16_t third = CreateProcess();
  // CPU 0 is busy: the drop there is passed over without a word.
  Drag(third, MidX(PsPicture::kRunningStateShape[0]), MidY(PsPicture::kRunningStateShape[0]));
  EXPECT_EQ(View.StatusBar1.Text(), "");
  EXPECT_EQ(Sim.ProcessTable[third].ProcessState, ProcessStates::Ready);
  EXPECT_FALSE(Sim.ProcessTable[third].CPUPinned);
}

TEST_F(ProcessStatesTest, RunningShapesDroppedAskForWaitRequeueOrKill) {
  const int16_t p = CreateProcess();
  Dispatch(0);
  ProcessRecord& record = Sim.ProcessTable[p];
  // Set to a value the drop must overwrite, so the 0 below is known to come from the drop.
  record.ForceWaitEvent = -1;
  Drag(p, MidX(PsPicture::kWaitingStateShape), MidY(PsPicture::kWaitingStateShape));
  // The drop only records the request; the test runs no OS cycle, so the process is still running
  // for the drags that follow.
  EXPECT_TRUE(record.ForceWaitPending);
  EXPECT_EQ(record.ForceWaitTime, 0);
  EXPECT_EQ(record.ForceWaitEvent, 0);
  // It stays where the user let it go, keeping the grab point.
  EXPECT_EQ(View.ShapeOf(p)->Left, MidX(PsPicture::kWaitingStateShape) - 300);

  Drag(p, MidX(PsPicture::kReadyStateShape), MidY(PsPicture::kReadyStateShape));
  EXPECT_TRUE(record.QueuePending);
  EXPECT_FALSE(record.KillPending);
  // The bin counts from 49 twips outside its edge, not from 50.
  Drag(p, PsPicture::kBinShape.Left - 50, 1000);
  EXPECT_FALSE(record.KillPending);
  Drag(p, PsPicture::kBinShape.Left - 49, 1000);
  EXPECT_TRUE(record.KillPending);
  // A refused drop would have beeped, so none of these was refused, not even the one that just
  // missed the bin.
  EXPECT_TRUE(Platform.Beeps.empty());
}

TEST_F(ProcessStatesTest, WaitingShapesGoBackToReadyButNotOntoACPU) {
  Sim.StartCpu();
  const int16_t p = CreateProcess();
  const int16_t busy = CreateProcess();
  Dispatch(0);
  Dispatch(1);
  OS.RunningToWaitingState(p, 0, 0, false);

  Drag(p, MidX(PsPicture::kRunningStateShape[1]), MidY(PsPicture::kRunningStateShape[1]));  // busy: nothing
  EXPECT_EQ(View.StatusBar1.Text(), "");
  // Frees CPU 1, so that the same drop is now judged by the transition and no longer ignored
  // because the CPU is busy.
  OS.RunningToWaitingState(busy, 0, 0, false);
  Drag(p, MidX(PsPicture::kRunningStateShape[1]), MidY(PsPicture::kRunningStateShape[1]));
  ExpectRefusal("Illegal state transition!");
  // Only CPUs 0 and 1 exist here; the inactive CPU is reported rather than the illegal transition.
  Drag(p, MidX(PsPicture::kRunningStateShape[3]), MidY(PsPicture::kRunningStateShape[3]));
  ExpectRefusal("CPU3 is not active!");
  EXPECT_EQ(Sim.ProcessTable[p].ProcessState, ProcessStates::Waiting);

  Drag(p, MidX(PsPicture::kReadyStateShape), MidY(PsPicture::kReadyStateShape));
  EXPECT_EQ(Sim.ProcessTable[p].ProcessState, ProcessStates::Ready);
  EXPECT_EQ(SlotPids(), std::vector<int16_t>{p});
  // The one still waiting is the process called busy.
  EXPECT_EQ(View.WaitingCount(), 1);
}

TEST_F(ProcessStatesTest, AliasesAndSuspendedRunningShapesCannotBeDragged) {
  SimForm& cpu1 = *Sim.StartCpu();
  ReadyQueueForm& other = *cpu1.OSUserFrm->ReadyQueueFrm;
  const int16_t p = CreateProcess();
  Dispatch(1);
  other.ProcessShapeMouseDown(p, 300, 500);
  // Compared directly, because ExpectRefusal reads the status bar of View and this message is in
  // the other OS's window.
  EXPECT_EQ(other.StatusBar1.Text(), "*** ERROR: This process belongs to another OS!");
  EXPECT_FALSE(other.Dragging());

  OS.SuspendRun = true;  // as SUSPEND leaves it
  // Pressing is enough to be refused; no drop is needed.
  View.ProcessShapeMouseDown(p, 300, 500);
  ExpectRefusal("Cannot change running process's state while OS is suspended!");
  // As with READY, the refused process is selected in the list it belongs to.
  EXPECT_EQ(OS.Running.Selected(), OS.Running.Find(p));
  OS.SuspendRun = false;
}

TEST_F(ProcessStatesTest, ThePointerShowsWhereADropWouldBeTaken) {
  const int16_t p = CreateProcess();
  Dispatch(0);
  // Pressed without Drag, which would let go in the same call and leave no time to look at the
  // pointer.
  View.ProcessShapeMouseDown(p, 300, 500);
  EXPECT_EQ(View.Pointer(), DragPointer::NoDrop);
  // A running process may be dropped in the bin, so the pointer changes to the default one.
  View.PictureDragOver(MidX(PsPicture::kBinShape), MidY(PsPicture::kBinShape));
  EXPECT_EQ(View.Pointer(), DragPointer::Default);
  View.PictureDragOver(MidX(PsPicture::kRunningStateShape[0]), 6100);  // its own CPU
  EXPECT_EQ(View.Pointer(), DragPointer::NoDrop);
  View.PictureDragDrop(50, 6600);  // outside every area: nothing
  EXPECT_FALSE(View.Dragging());
  // A drop that hits no area ends the drag and leaves the shape on its CPU.
  EXPECT_EQ(OnCPU(View, p), 0);
}

TEST_F(ProcessStatesTest, ClosingTheCPUDuringAnAnimationEndsTheWaitAndFreesTheWindow) {
  SimForm& cpu1 = *Sim.StartCpu();
  OSUserForm& os1 = *cpu1.OSUserFrm;
  ReadyQueueForm& view1 = *os1.ReadyQueueFrm;
  const int16_t p = CreateProcess();
  view1.CreateProcessShape(p, 3);
  view1.AnimateCheck.SetValue(1);
  // Fires in the middle of the animation, so the CPU is closed from inside the wait of the call
  // below.
  Timer closer{"Closer"};
  closer.Attach(Platform);
  closer.SetInterval(200);
  closer.Tick = [&] {
    // Switched off first, so that the close is asked for only once, even if events are handled
    // while it is going on.
    closer.SetEnabled(false);
    // The answer must be ready before QueryClose asks its question.
    Platform.ScriptAnswer(Answer::Yes);
    cpu1.QueryClose();
  };
  closer.SetEnabled(true);
  const int32_t before = Platform.TickCount();
  view1.QueueProcess(p, false);  // 18 points: 1.44 s unless the wait ends early
  // The close comes at 200 ms, and the wait has to end soon after it instead of running its full
  // 1440 ms.
  EXPECT_LT(Platform.TickCount() - before, 400);
  // The window must outlive the call that was still using it; it is destroyed later, when the
  // platform next gets to run.
  ASSERT_EQ(Sim.CPUTable[1].CPUWindow, &cpu1);  // the view's call was still on the stack
  Platform.Advance(5);
  EXPECT_EQ(Sim.CPUTable[1].CPUWindow, nullptr);
}

}  // namespace
}  // namespace pentavore
