#pragma once
// Pressing and releasing keys by program, as if the user did: the key goes to the window
// of this application that has the input, never to another program.

#include <cstdint>

namespace pentavore {

class Platform;

namespace SendKeys {

// Key codes are virtual key codes, 0 to 255; any other raises the overflow fault.
void PressKey(Platform& Host, int32_t Key);
void ReleaseKey(Platform& Host, int32_t Key);

}  // namespace SendKeys
}  // namespace pentavore
