/*
 * Pumps host events until the requested ticks have passed.
 */
#include "memory/event_loop_wait.h"

#include <cstdint>

#include "shell/platform.h"

namespace pentavore {

void WaitMilliseconds(Platform& Host, int Milliseconds) {
  const int32_t start = Host.TickCount();
  while (Host.TickCount() - start < Milliseconds) {
    const int32_t before = Host.TickCount();
    Host.DoEvents();
    // An unchanged tick means the events took no measurable time, so yield instead of spinning.
    if (Host.TickCount() == before) Host.Sleep(1);
  }
}

}  // namespace pentavore
