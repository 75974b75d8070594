#include "shell/timed_waits.h"

#include "shell/controls.h"
#include "shell/form.h"
#include "shell/platform.h"
#include "shell/scoped_value.h"
#include "shell/sim_error.h"

namespace pentavore::SupportModule {

// The pause is counted in 16-bit milliseconds, so 32 seconds is the longest. It sleeps in
// the event loop: the windows stay alive, and a person's actions run while it lasts.
void PauseSeconds(Platform& Host, int16_t Seconds) {
  const int32_t milliseconds = static_cast<int32_t>(Seconds) * 1000;
  if (milliseconds > 32767 || milliseconds < -32768) throw OverflowFault();
  if (milliseconds > 0) Host.WaitFor(milliseconds);
}

void WaitSeconds(Platform& Host, int16_t Seconds) {
  for (int16_t second = 0; second < Seconds; ++second) PauseSeconds(Host, 1);
}

// Events run while the time passes, so the window stays alive.
void PauseWithHourglass(Platform& Host, int Milliseconds) {
  Host.SetMousePointer(MousePointer::Hourglass);
  Host.WaitFor(Milliseconds);
  Host.SetMousePointer(MousePointer::Default);
}

// Events run while the button is shown pressed: a button disabled meanwhile, or whose
// window went, is released without a click, since no one could press it.
void PressButtonVisibly(Platform& Host, Button& Which, int* Clicking, const std::function<void()>& BeforeClick) {
  Which.SetPressed(true);
  WaitSeconds(Host, 1);
  Which.SetPressed(false);
  if (BeforeClick) BeforeClick();
  const Form* window = Which.Owner();
  if (Which.Enabled() && (!window || window->Visible())) {
    int uncounted = 0;
    const ScopedCount<int> clicking(Clicking ? *Clicking : uncounted);
    Which.RaiseClick();
  }
  WaitSeconds(Host, 1);
}

}  // namespace pentavore::SupportModule
