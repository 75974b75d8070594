// Two OSs side by side, each with its own waits: one OS's wait never holds the other. A
// stop on a change of state holds its own OS until RESUME and nothing else, and a notice
// raised by one OS's cycle lets that OS go on as soon as it is closed, whatever the other
// OS is animating.

#include "os/two_sessions_fixture.h"

namespace pentavore {
namespace {

struct StopOrder {
  const char* Name;
  int FirstToStop;  // the OS that stops first; the other stops while it waits
};

class IwStopsOnDispatch : public TwoSessions, public ::testing::WithParamInterface<StopOrder> {
 protected:
  OSUserForm& OS(int No) { return No == 0 ? *OS0 : *OS1; }

  // START with "Suspend on state change" to RUNNING ticked, then time passes until the OS
  // stops on its first dispatch and waits there.
  void StartAndStopOnDispatch(OSUserForm& Os) {
    Os.SuspendOnRunCheckBox.SetValue(1);
    Os.StartCommandButton.RaiseClick();
    for (int step = 0; step < 500 && !Stopped(Os); ++step) Platform.Advance(10);
    ASSERT_TRUE(Stopped(Os)) << "OS " << Os.OSNo() << " never stopped";
    ASSERT_EQ(Platform.LastNotice().Text.rfind("OS " + std::to_string(Os.OSNo()) + " scheduler is suspended on process", 0), 0u);
  }
  static bool Stopped(const OSUserForm& Os) { return Os.SuspendRun && Os.NestedWaits > 0; }
  // The person unticks the stop and presses RESUME.
  static void Resume(OSUserForm& Os) {
    Os.SuspendOnRunCheckBox.SetValue(0);
    Os.SuspendCommand.RaiseClick();
  }
};

TEST_P(IwStopsOnDispatch, ResumingOneOSRunsItWhileTheOtherStaysSuspended) {
  OSUserForm& first = OS(GetParam().FirstToStop);
  OSUserForm& second = OS(1 - GetParam().FirstToStop);
  StartAndStopOnDispatch(first);
  StartAndStopOnDispatch(second);
  ASSERT_TRUE(Stopped(first));

  Resume(first);
  const int32_t firstRan = first.TickCount, secondRan = second.TickCount, secondDispatches = second.DispatchCount;
  Platform.Advance(3000);
  EXPECT_GE(first.TickCount, firstRan + 4) << "the resumed OS is held by the other's wait";
  EXPECT_FALSE(first.SuspendRun);
  EXPECT_EQ(first.SuspendCommand.Caption(), "SUSPEND");
  EXPECT_TRUE(Stopped(second));
  EXPECT_EQ(second.SuspendCommand.Caption(), "RESUME");
  EXPECT_EQ(second.TickCount, secondRan);
  EXPECT_EQ(second.DispatchCount, secondDispatches);

  Resume(second);
  Platform.Advance(3000);
  EXPECT_GE(second.TickCount, secondRan + 4);
  EXPECT_GE(first.TickCount, firstRan + 8) << "the first OS stopped when the second went on";
}

INSTANTIATE_TEST_SUITE_P(Orders, IwStopsOnDispatch,
                         ::testing::Values(StopOrder{"OS0First", 0}, StopOrder{"OS1First", 1}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// OS 0 stops at a breakpoint while OS 1 animates its moves; the person reads the notice for
// a while and presses OK in the middle of one of OS 1's animations.
class IwNoticeDuringAnimation : public TwoSessions {
 protected:
  // Processes made by hand, with no workload generator.
  static void CreateProcesses(OSUserForm& Os, int Count) {
    Os.AutoRunCheckBox.SetValue(0);
    for (int made = 0; made < Count; ++made) {
      Os.ProgramsListView.SetSelectedIndex(0);
      Os.ProcessNameTextBox.SetText(std::string(1, static_cast<char>('A' + made)));
      Os.LoadProgramButton.RaiseClick();
    }
    EXPECT_EQ(Os.Ready.Count(), Count);
  }
  // Records when OS 0's cycle has returned after the notice, and whether OS 1 was
  // animating then.
  void WatchOS0() {
    Watcher.Attach(Platform);
    Watcher.SetInterval(1);
    Watcher.Tick = [this] {
      if (CycleReturnedAt >= 0 || Platform.NoticeClosedAt < 0 || OS0->CycleInProgress) return;
      CycleReturnedAt = Platform.TickCount();
      OS1AnimatingThen = OS1->ReadyQueueFrm->AnimatedPid() != -1;
    };
    Watcher.SetEnabled(true);
  }

  Timer Watcher{"Watcher"};
  int32_t CycleReturnedAt = -1;
  bool OS1AnimatingThen = false;
};

TEST_F(IwNoticeDuringAnimation, TheCycleThatRaisedANoticeGoesOnAsSoonAsItIsClosed) {
  // OS 1's two endless processes take turns on its CPU, each move animated.
  CreateProcesses(*OS1, 2);
  StartShown(*OS1);
  CreateProcesses(*OS0, 1);
  OS0->StartCommandButton.RaiseClick();
  Platform.Advance(1500);
  ASSERT_EQ(OS0->Running.Count(), 1);
  // The person ticks a breakpoint on every row of CPU 0's program.
  for (int row = 1; row <= Cpu0->MemoryListView.Count(); ++row) TickMemoryRowBox(*Cpu0, row);
  int32_t shownAt = -1;
  Platform.NoticeClosesWhen = [&] {
    if (shownAt < 0) shownAt = Platform.TickCount();
    return Platform.TickCount() >= shownAt + 1000 && OS1->ReadyQueueFrm->AnimatedPid() != -1;
  };
  WatchOS0();
  for (int step = 0; step < 300 && CycleReturnedAt < 0; ++step) Platform.Advance(100);
  ASSERT_GE(CycleReturnedAt, 0) << "OS 0's cycle never returned";
  EXPECT_EQ(Platform.Boxes.front().Text.rfind("Stopped at instruction breakpoint", 0), 0u);
  EXPECT_LE(CycleReturnedAt - Platform.NoticeClosedAt, 1) << "OS 0's cycle waited for OS 1's animation";
  EXPECT_TRUE(OS1AnimatingThen);
  EXPECT_EQ(OS0->SuspendCommand.Caption(), "RESUME");
  EXPECT_TRUE(OS0->SuspendCommand.Enabled());
}

}  // namespace
}  // namespace pentavore
