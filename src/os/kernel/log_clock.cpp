/*
 * Formats millisecond counts by integer division and appends the digits straight to the caller's
 * string.
 */
#include "os/kernel/log_clock.h"

#include <cstdint>

namespace pentavore {

SplitTime SplitMilliseconds(int32_t Ms) {
  SplitTime time;
  time.Milliseconds = Ms % 1000;
  time.Seconds = (Ms / 1000) % 60;
  time.Minutes = (Ms / 60000) % 60;
  // Whole days drop out: 90061001 ms is 25 h 1 min 1 s 1 ms and shows as 01:01:01.001.
  time.Hours = (Ms / 3600000) % 24;
  return time;
}

namespace {

// Value with at least Digits digits, a minus sign before them when it is negative.
void AppendPadded(std::string& Text, int32_t Value, int Digits) {
  if (Value < 0) Text += '-';
  // Negating in 64 bits matters for the lowest int32_t, whose positive value does not fit in 32
  // bits.
  auto left = static_cast<uint32_t>(Value < 0 ? -static_cast<int64_t>(Value) : Value);
  char digits[16];
  int count = 0;
  // Digits are gathered lowest first and written out backwards, so 7 padded to three becomes 007;
  // the loop runs once even for 0.
  do {
    digits[count++] = static_cast<char>('0' + left % 10);
    left /= 10;
  } while (left != 0);
  while (count < Digits) digits[count++] = '0';
  while (count > 0) Text += digits[--count];
}

}  // namespace

void AppendClockText(std::string& Text, int32_t Ms) {
  const SplitTime time = SplitMilliseconds(Ms);
  AppendPadded(Text, time.Hours, 2);
  Text += ':';
  AppendPadded(Text, time.Minutes, 2);
  Text += ':';
  AppendPadded(Text, time.Seconds, 2);
  Text += '.';
  AppendPadded(Text, time.Milliseconds, 3);
}

std::string ClockText(int32_t Ms) {
  std::string text;
  text.reserve(16);
  AppendClockText(text, Ms);
  return text;
}

}  // namespace pentavore
