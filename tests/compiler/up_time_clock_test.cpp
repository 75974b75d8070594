#include <gtest/gtest.h>

#include "compiler/window/compiler_user_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class UpTimeClock : public SimulatorFixture {
 protected:
  CompilerUserForm& Window = *Sim.CompilerUserFrm;
  int32_t Ticks() const { return Sim.UpTimeTicks; }
  bool AllSlotsFree() const {
    for (const int32_t slot : Window.WaitSlots)
      if (slot != 0) return false;
    return true;
  }
};

TEST_F(UpTimeClock, TicksEveryMillisecondAndStartsAgainAfterItsLastValue) {
  const int32_t start = Ticks();
  Platform.Advance(25);
  EXPECT_EQ(Ticks(), start + 25);
  Sim.UpTimeTicks = 2147483646;
  Platform.Advance(1);
  EXPECT_EQ(Ticks(), 0);
}

TEST_F(UpTimeClock, APreciseWaitLetsTheEventLoopRunUntilItsTicksHavePassed) {
  const int32_t start = Ticks();
  Window.Wait(300);
  EXPECT_EQ(Ticks() - start, 300);
  EXPECT_TRUE(AllSlotsFree());

  Window.Hide();  // the clock keeps ticking while the window is hidden
  Window.Wait(300);
  EXPECT_EQ(Ticks() - start, 600);
}

TEST_F(UpTimeClock, WaitsThatCannotTakeASlotReturnAtOnceWithoutYielding) {
  const int32_t start = Ticks();
  const int32_t time = Platform.TickCount();
  Window.Wait(0);
  Window.Wait(-5);
  EXPECT_EQ(Ticks(), start);
  EXPECT_TRUE(AllSlotsFree());

  Window.WaitSlotTaken.fill(true);
  Window.Wait(5);
  EXPECT_EQ(Platform.TickCount(), time);
}

// A tick's wait begun during another wait takes a slot of its own, and each ends when its
// own ticks have passed, the longer one last.
TEST_F(UpTimeClock, AWaitStartedDuringAnotherEndsOnItsOwnTime) {
  Timer event{"Event", 10};
  event.Attach(Platform);
  int32_t eventWaitEnded = -1;
  const int32_t start = Ticks();
  event.Tick = [&] {
    event.SetEnabled(false);
    EXPECT_EQ(Window.WaitSlots[0], 290);
    Window.Wait(500);  // takes the next free slot
    eventWaitEnded = Ticks() - start;
  };
  event.SetEnabled(true);
  Window.Wait(300);
  EXPECT_EQ(Ticks() - start, 300);
  EXPECT_EQ(eventWaitEnded, -1);
  Platform.Advance(300);
  EXPECT_EQ(eventWaitEnded, 510);
  EXPECT_TRUE(AllSlotsFree());
}

// The imprecise wait sleeps in the event loop: the clock ticks on while it lasts.
TEST_F(UpTimeClock, AnImpreciseWaitSleepsItsMillisecondsInTheEventLoop) {
  const int32_t start = Ticks();
  const int32_t time = Platform.TickCount();
  Window.Wait(100, false);
  EXPECT_EQ(Ticks() - start, 100);
  EXPECT_EQ(Platform.TickCount() - time, 100);
  EXPECT_TRUE(AllSlotsFree());
}

}  // namespace
}  // namespace pentavore
