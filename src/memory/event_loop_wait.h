#pragma once
// A pause that lets the other windows' events and timers run until it has passed: the
// memory delay of a direct byte access and the pause after each page swapped.

namespace pentavore {

class Platform;

void WaitMilliseconds(Platform& Host, int Milliseconds);

}  // namespace pentavore
