#pragma once
// Bringing a window in front of the user, restored if it was minimised.

namespace pentavore {

class Form;
class Platform;

namespace ForceFore {

// True when the window is, or has now been made, the one that has the user's input. A
// window that has it already is left as it is.
bool ForceForegroundWindow(Platform& Host, Form& Window);

}  // namespace ForceFore
}  // namespace pentavore
