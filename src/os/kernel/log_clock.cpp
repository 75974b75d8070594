#include "os/kernel/log_clock.h"

#include <cstdio>
#include <cstdlib>

namespace pentavore {

SplitTime SplitMilliseconds(int32_t Ms) {
  SplitTime time;
  time.Milliseconds = Ms % 1000;
  time.Seconds = (Ms / 1000) % 60;
  time.Minutes = (Ms / 60000) % 60;
  time.Hours = (Ms / 3600000) % 24;
  return time;
}

namespace {

std::string Padded(int32_t Value, int Digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%0*d", Value < 0 ? "-" : "", Digits, std::abs(Value));
  return text;
}

}  // namespace

std::string ClockText(int32_t Ms) {
  const SplitTime time = SplitMilliseconds(Ms);
  return Padded(time.Hours, 2) + ":" + Padded(time.Minutes, 2) + ":" + Padded(time.Seconds, 2) + "." +
         Padded(time.Milliseconds, 3);
}

}  // namespace pentavore
