#pragma once
// Millisecond counts as clock text: hh:mm:ss.mmm, the hours taken modulo 24.

#include <cstdint>
#include <string>

namespace pentavore {

// The parts of a count of milliseconds; each keeps the sign of the count.
struct SplitTime {
  int32_t Hours = 0, Minutes = 0, Seconds = 0, Milliseconds = 0;
};

SplitTime SplitMilliseconds(int32_t Ms);
// Each part zero-padded (two digits, three for the milliseconds); a negative part keeps its
// minus sign in front of its digits.
std::string ClockText(int32_t Ms);
// The same text, put at the end of Text.
void AppendClockText(std::string& Text, int32_t Ms);

// The log clock: counts delivered ticks of its 1 ms timer; after 2147483646 comes 0.
class LogClock {
 public:
  static constexpr int32_t kLargest = 2147483646;
  int32_t Value() const { return Value_; }
  void Tick() { Value_ = Value_ >= kLargest ? 0 : Value_ + 1; }
  void Set(int32_t Value) { Value_ = Value; }

 private:
  int32_t Value_ = 0;
};

}  // namespace pentavore
