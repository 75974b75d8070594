#pragma once
// Waits measured in seconds, and pressing a button in front of the user, for the demo guide.

#include <cstdint>

namespace pentavore {

class Button;
class Platform;

namespace SupportModule {

// Waits that many seconds without letting any event run; at most 32 seconds.
void PauseSeconds(Platform& Host, int16_t Seconds);
// Once a second: lets pending events run, then pauses a second.
void WaitSeconds(Platform& Host, int16_t Seconds);
// Lets events run until that many milliseconds have passed, with the hourglass shown.
void PauseWithHourglass(Platform& Host, int Milliseconds);
// Shows the button pressed for a second, releases it, clicks it (unless it was disabled or
// its window hidden meanwhile) and waits a second.
void PressButtonVisibly(Platform& Host, Button& Which);

}  // namespace SupportModule
}  // namespace pentavore
