#include <algorithm>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"

// The system's millisecond clock and the pause every window uses.

namespace pentavore {

namespace {
inline constexpr int32_t kLastUpTimeTick = 2147483646;
}

// Counts the up-time (starting again at 0 after 2147483646) and counts every pending wait
// down by one.
void CompilerUserForm::SystemUpRSTimerTimer() {
  Sim.UpTimeTicks = Sim.UpTimeTicks >= kLastUpTimeTick ? 0 : Sim.UpTimeTicks + 1;
  for (int32_t& slot : WaitSlots)
    if (slot > 0) --slot;
}

// A precise wait holds a slot and sleeps in the event loop until the clock's ticks have
// counted it down. The slot stays its own until it has returned: a wait started after the
// count ran out, but before this one was resumed, takes another.
void CompilerUserForm::Wait(int32_t WaitTime, bool DoPrecision) {
  // Nothing waits any more once the application is ending.
  if (WaitTime < 0 || Sim.Ending()) return;
  Platform& host = Sim.Host();
  // The imprecise wait sleeps in the event loop for that many milliseconds, the clock
  // ticking on, rather than freezing every window for its length.
  if (!DoPrecision) {
    host.WaitFor(WaitTime);
    return;
  }
  const auto free = std::find(WaitSlotTaken.begin(), WaitSlotTaken.end(), false);
  if (free == WaitSlotTaken.end()) return;
  const auto slot = static_cast<size_t>(free - WaitSlotTaken.begin());
  WaitSlotTaken[slot] = true;
  WaitSlots[slot] = WaitTime;
  host.WaitUntil([this, slot] { return WaitSlots[slot] <= 0 || Sim.Ending(); });
  WaitSlotTaken[slot] = false;
}

}  // namespace pentavore
