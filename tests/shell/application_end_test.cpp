// Closing CPU 0's window ends the whole application, whatever runs or waits at that moment:
// every window goes, no timer ticks again and every wait returns.

#include <functional>
#include <limits>

#include "compiler/window/compiler_user_form.h"
#include "os/two_sessions_fixture.h"

namespace pentavore {
namespace {

struct EndMoment {
  const char* Name;
  // What runs when the close comes: the user's close is taken by the first event that
  // finds this true.
  std::function<bool(const SimForm& Cpu0, const OSUserForm& OS0, const OSUserForm& OS1)> Now;
  bool StartOS0Inside = false;     // OS 0's START is pressed while the close is armed
  bool SuspendOnDispatch = false;  // OS 0 stops at every change of state to RUNNING
};

class AeApplicationEnd : public TwoSessions, public ::testing::WithParamInterface<EndMoment> {
 protected:
  // Closes CPU 0's window with Yes (or OK) to its questions once Now is true.
  void ArmClose(const EndMoment& When) {
    Closer.Attach(Platform);
    Closer.SetInterval(1);
    Closer.Tick = [this, When] {
      if (Closed || !When.Now(*Cpu0, *OS0, *OS1)) return;
      Closed = true;
      ClosedAt = Platform.TickCount();
      Closer.SetEnabled(false);
      if (Cpu0->CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
      Platform.ScriptAnswer(Answer::Yes);
      Cpu0->QueryClose();
    };
    Closer.SetEnabled(true);
  }

  Timer Closer{"Closer"};
  bool Closed = false;
  int32_t ClosedAt = 0;
};

TEST_P(AeApplicationEnd, EveryWindowGoesEveryTimerStopsAndEveryWaitReturns) {
  const EndMoment& when = GetParam();
  if (when.SuspendOnDispatch) OS0->SuspendOnRunCheckBox.SetValue(1);
  if (!when.StartOS0Inside) StartShown(*OS0);
  ArmClose(when);
  if (when.StartOS0Inside) StartShown(*OS0);  // returns only once its wait has ended
  // Short steps, so that the time still to pass after the close is a wait's, not the loop's.
  for (int step = 0; step < 6000 && !Closed; ++step) Platform.Advance(10);
  ASSERT_TRUE(Closed) << "the moment never came";
  Platform.Advance(10);

  EXPECT_TRUE(LiveWindows.empty()) << LiveWindows.size() << " windows left, the first " << (*LiveWindows.begin())->Caption();
  EXPECT_EQ(Sim.Cpu(0), nullptr);
  EXPECT_EQ(Sim.CountActiveCPUs(), 0);
  EXPECT_FALSE(Platform.TimerDueWithin(std::numeric_limits<int32_t>::max()));
  EXPECT_LT(Platform.TickCount() - ClosedAt, 1000) << "a wait went on after the close";
}

bool Quiet(const SimForm& Cpu0, const OSUserForm& OS0, const OSUserForm& OS1) {
  return !Cpu0.TickInProgress && !OS0.InCycleOrWait() && !OS1.InCycleOrWait();
}

INSTANTIATE_TEST_SUITE_P(
    Moments, AeApplicationEnd,
    ::testing::Values(
        EndMoment{"SessionsRunning",
                  [](const SimForm& cpu0, const OSUserForm& os0, const OSUserForm& os1) {
                    return os0.Running.Count() > 0 && Quiet(cpu0, os0, os1);
                  }},
        EndMoment{"Animation",
                  [](const SimForm&, const OSUserForm& os0, const OSUserForm&) {
                    return os0.ReadyQueueFrm->AnimatedPid() != -1;
                  }},
        EndMoment{"StartsWait",
                  [](const SimForm&, const OSUserForm& os0, const OSUserForm&) {
                    return os0.NestedWaits > 0 && !os0.FirstProcessCreated;
                  },
                  true},
        EndMoment{"StateChangeStop",
                  [](const SimForm&, const OSUserForm& os0, const OSUserForm&) {
                    return os0.SuspendRun && os0.NestedWaits > 0;
                  },
                  false, true}),
    [](const ::testing::TestParamInfo<EndMoment>& info) { return std::string(info.param.Name); });

// CPU 1 closed while its OS waits goes once the wait ends; CPU 0 closed meanwhile takes
// the rest with it.
TEST_F(AeApplicationEnd, AClosedCPUStillInItsWaitGoesWithTheApplication) {
  StartShown(*OS1);
  Timer closer{"CloserOfBoth"};
  closer.Attach(Platform);
  closer.SetInterval(1);
  bool done = false;
  closer.Tick = [&] {
    if (done || OS1->ReadyQueueFrm->AnimatedPid() == -1) return;
    done = true;
    closer.SetEnabled(false);
    for (SimForm* cpu : {Cpu1, Cpu0}) {
      if (cpu->CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
      Platform.ScriptAnswer(Answer::Yes);
      cpu->QueryClose();
    }
  };
  closer.SetEnabled(true);
  for (int second = 0; second < 60 && !done; ++second) Platform.Advance(1000);
  ASSERT_TRUE(done);
  Platform.Advance(10);
  EXPECT_TRUE(LiveWindows.empty());
  EXPECT_FALSE(Platform.TimerDueWithin(std::numeric_limits<int32_t>::max()));
}

}  // namespace
}  // namespace pentavore
