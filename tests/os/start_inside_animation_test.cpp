// START pressed on one OS while the other OS animates a move runs inside that animation's
// wait, so the other OS can go on only once START has returned. START's wait for its
// generator ends at the generator's first tick, so neither OS is held up for long, even
// when the generator cannot make a process because the queues are full.

#include "os/two_sessions_fixture.h"

namespace pentavore {
namespace {

class SiaStartInsideAnimation : public TwoSessions {
 protected:
  // OS 0's START, pressed by the first event that finds OS 1 animating a move.
  void PressStartDuringAnimation() {
    Presser.Attach(Platform);
    Presser.SetInterval(1);
    Presser.Tick = [this] {
      if (PressedAt >= 0 || OS1->ReadyQueueFrm->AnimatedPid() == -1) return;
      Presser.SetEnabled(false);
      PressedAt = Platform.TickCount();
      OS0->StartCommandButton.RaiseClick();
      StartReturnedAt = Platform.TickCount();
    };
    Presser.SetEnabled(true);
  }
  // CREATE NEW PROCESS on OS 0 with the program it lists.
  void CreateOnOS0(const std::string& Name) {
    OS0->ProgramsListView.SetSelectedIndex(0);
    OS0->ProcessNameTextBox.SetText(Name);
    OS0->LoadProgramButton.RaiseClick();
  }

  Timer Presser{"Presser"};
  int32_t PressedAt = -1, StartReturnedAt = -1;
};

TEST_F(SiaStartInsideAnimation, NeitherOSStallsWhenTheQueuesAreFull) {
  // "Max. Processes" is 5 on both OSs: OS 0's generator has no room.
  for (const char* name : {"A", "B", "C", "D", "E"}) CreateOnOS0(name);
  ASSERT_EQ(OS0->Ready.Count(), 5);
  OS0->ReadyQueueFrm->AnimateCheck.SetValue(1);
  StartShown(*OS1);
  PressStartDuringAnimation();
  for (int step = 0; step < 100 && StartReturnedAt < 0; ++step) Platform.Advance(100);
  ASSERT_GE(PressedAt, 0) << "OS 1 never animated a move";
  ASSERT_GE(StartReturnedAt, 0) << "START never returned";
  // One workload tick, and at most one move of OS 1 (its generator's arrival) animated
  // inside START's wait: the longest path takes 18 steps of 80 ms.
  EXPECT_LE(StartReturnedAt - PressedAt, OS0->AutoRunTimer.Interval() + 18 * 80 + 100)
      << "START's wait held OS 1's animation up";
  EXPECT_EQ(Sim.ActiveSchedulerCount, 2);
  for (int period = 1; period <= 4; ++period) {
    const int32_t dispatches0 = OS0->DispatchCount, dispatches1 = OS1->DispatchCount;
    Platform.Advance(5000);
    EXPECT_GT(OS0->DispatchCount, dispatches0) << "OS 0 stalled in period " << period;
    EXPECT_GT(OS1->DispatchCount, dispatches1) << "OS 1 stalled in period " << period;
  }
  EXPECT_EQ(Platform.Boxes, std::vector<Notice>{});
}

}  // namespace
}  // namespace pentavore
