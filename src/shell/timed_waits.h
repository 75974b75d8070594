#pragma once
// Waits measured in seconds, and pressing a button in front of the user, for the demo guide.

#include <cstdint>
#include <functional>

namespace pentavore {

class Button;
class Platform;

namespace SupportModule {

// Waits that many seconds, at most 32, letting the events run meanwhile: whoever calls it
// rechecks afterwards what a person may have changed.
void PauseSeconds(Platform& Host, int16_t Seconds);
// That many pauses of a second.
void WaitSeconds(Platform& Host, int16_t Seconds);
// Lets events run until that many milliseconds have passed, with the hourglass shown.
void PauseWithHourglass(Platform& Host, int Milliseconds);
// Shows the button pressed for a second, releases it, clicks it (unless it was disabled or
// its window hidden meanwhile) and waits a second. Clicking, when given, counts one more
// while the click itself runs, not during the pauses, in which a person's own clicks run.
// BeforeClick, when given, runs between the release and the click: it may wait, and a throw
// from it ends the press without a click.
void PressButtonVisibly(Platform& Host, Button& Which, int* Clicking = nullptr,
                        const std::function<void()>& BeforeClick = {});

}  // namespace SupportModule
}  // namespace pentavore
