// The virtual time every test runs on: timers fire in order, a tick may wait in its turn,
// a wait sleeps from one event to the next, and a wait always ends or fails the test.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "shell/controls.h"
#include "support/fake_platform.h"

namespace pentavore {
namespace {

// A 1 ms clock that counts down the waits spinning on it, as the compiler window's does,
// and a slower timer whose tick waits, as an OS cycle that swaps a page in does.
class VirtualTime : public ::testing::Test {
 protected:
  VirtualTime() {
    Clock.Attach(Platform);
    Clock.Tick = [this] {
      ++ClockTicks;
      if (WaitLeft > 0) --WaitLeft;
      if (NestedLeft > 0) --NestedLeft;
    };
    Clock.SetEnabled(true);
    Cycle.Attach(Platform);
    Cycle.Tick = [this] {
      ++CycleTicks;
      NestedLeft = 5;
      while (NestedLeft > 0) Platform.DoEvents();
    };
  }
  // A precise wait of Milliseconds clock ticks.
  void Wait(int Milliseconds) {
    WaitLeft = Milliseconds;
    while (WaitLeft > 0) Platform.DoEvents();
  }

  FakePlatform Platform;
  Timer Clock{"Clock", 1};
  Timer Cycle{"Cycle", 10};
  int ClockTicks = 0, CycleTicks = 0;
  int WaitLeft = 0, NestedLeft = 0;
};

TEST_F(VirtualTime, ATickThatWaitsNeverSetsTimeBackAndLosesNoTick) {
  Cycle.SetEnabled(true);
  int32_t last = Platform.TickCount();
  Cycle.Tick = [this, &last, nested = Cycle.Tick] {
    EXPECT_GE(Platform.TickCount(), last);
    nested();
    last = Platform.TickCount();
  };
  Platform.Advance(100);
  EXPECT_EQ(Platform.TickCount(), 105) << "the last cycle's wait ran past the advance";
  EXPECT_EQ(ClockTicks, Platform.TickCount());
  EXPECT_EQ(CycleTicks, 10);
}

// A precise wait in which a slower timer's tick waits in turn: both waits end.
TEST_F(VirtualTime, APreciseWaitAroundANestedWaitEnds) {
  Cycle.SetEnabled(true);
  Wait(40);
  EXPECT_EQ(WaitLeft, 0);
  EXPECT_GE(Platform.TickCount(), 40);
  EXPECT_EQ(ClockTicks, Platform.TickCount());
}

// A wait for a tick that never comes fails the test with its reason instead of hanging.
TEST_F(VirtualTime, AWaitThatCanNeverEndFailsTheTest) {
  Clock.SetEnabled(false);
  Platform.IdleYieldLimit = 1000;
  const auto waitForever = [this] {
    try {
      Wait(1);
    } catch (const FakePlatform::StalledWait&) {
    }
  };
  EXPECT_NONFATAL_FAILURE(waitForever(), "A wait made no progress");
}

// A wait goes from one timer that falls due to the next, never a millisecond at a time.
TEST_F(VirtualTime, AWaitSleepsFromOneTickToTheNextUntilItsConditionHolds) {
  Clock.SetEnabled(false);
  Cycle.Tick = [this] { ++CycleTicks; };
  Cycle.SetEnabled(true);
  Platform.WaitUntil([this] { return CycleTicks == 3; });
  EXPECT_EQ(Platform.TickCount(), 30);
  EXPECT_EQ(Platform.WaitWakes, 3);
  // Already true: no sleep at all.
  Platform.WaitUntil([] { return true; });
  EXPECT_EQ(Platform.WaitWakes, 3);
  // A timed wait ends on time between two ticks, having let the ticks in it run.
  Platform.WaitFor(25);
  EXPECT_EQ(Platform.TickCount(), 55);
  EXPECT_EQ(CycleTicks, 5);
}

TEST_F(VirtualTime, AWaitThatNothingCanEndFailsTheTest) {
  struct Case {
    const char* What;
    bool ClockRuns;
    const char* Failure;
  };
  for (const Case& c : {Case{"no timer runs", false, "A wait can never end"},
                        Case{"the condition never comes true", true, "without its condition coming true"}}) {
    SCOPED_TRACE(c.What);
    Clock.SetEnabled(c.ClockRuns);
    Platform.WaitLimit = 1000;
    const auto waitForever = [this] {
      try {
        Platform.WaitUntil([] { return false; });
      } catch (const FakePlatform::StalledWait&) {
      }
    };
    EXPECT_NONFATAL_FAILURE(waitForever(), c.Failure);
  }
}

// Each tick runs as a task: a tick that waits hands control back to the loop, so a wait
// begun later can end first, and each ends as soon as its own condition holds.
TEST_F(VirtualTime, TicksThatWaitEndInTheOrderTheirConditionsComeTrue) {
  Clock.SetEnabled(false);
  bool firstMayGo = false, secondMayGo = false;
  std::vector<std::string> ended;
  Cycle.Tick = [&] {
    ++CycleTicks;
    Platform.WaitUntil([&] { return firstMayGo; });
    ended.push_back("first at " + std::to_string(Platform.TickCount()));
  };
  Timer second{"Second", 15};
  second.Attach(Platform);
  second.Tick = [&] {
    Platform.WaitUntil([&] { return secondMayGo; });
    ended.push_back("second at " + std::to_string(Platform.TickCount()));
  };
  Cycle.SetEnabled(true);
  second.SetEnabled(true);
  Platform.Advance(20);
  EXPECT_EQ(Platform.Tasks().WaitingCount(), 2u);

  secondMayGo = true;
  Platform.Advance(5);
  EXPECT_EQ(ended, std::vector<std::string>{"second at 20"}) << "the later wait ends while the earlier one goes on";
  secondMayGo = false;
  Platform.Advance(40);
  EXPECT_EQ(CycleTicks, 1) << "a timer's tick never runs beside its own";

  firstMayGo = true;
  Platform.Advance(1);
  EXPECT_EQ(ended, (std::vector<std::string>{"second at 20", "first at 65"}));
  Platform.Advance(10);
  EXPECT_EQ(CycleTicks, 2) << "the timer ticks again once its tick has ended";
}

// A timed wait inside a tick ends when its time comes, whether or not a timer falls due then.
TEST_F(VirtualTime, ATimedWaitInATickEndsOnTime) {
  Clock.SetEnabled(false);
  std::vector<int32_t> woke;
  Cycle.Tick = [&] {
    Cycle.SetEnabled(false);
    Platform.WaitFor(25);
    woke.push_back(Platform.TickCount());
  };
  Cycle.SetEnabled(true);
  Platform.Advance(100);
  EXPECT_EQ(woke, std::vector<int32_t>{35});
}

}  // namespace
}  // namespace pentavore
