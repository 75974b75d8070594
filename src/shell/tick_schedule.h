#pragma once
// A periodic timer kept on time on a host timer that ticks later than asked (a 1 ms timer
// on a host whose timer cannot tick that fast): each host tick says how many of the
// timer's periods have ended since the last, so the ticks a late host missed are made up
// one after the other (never nested). Only a lateness of up to a repaint period is made
// up: a timer further behind (a long tick, a modal box) gives one tick and starts counting
// afresh, so a long wait never turns into a burst of ticks.

#include <cstdint>

namespace pentavore {

class TickSchedule {
 public:
  // The lateness past which no tick is made up: a repaint period.
  static constexpr int64_t kCatchUpWindowNs = 20'000'000;

  // The timer (re)starts at Now (nanoseconds on any steady clock), ticking every Interval ms.
  void Start(int64_t NowNs, int IntervalMs);
  // A host tick arrived at Now: how many ticks to give (at least one).
  int TicksDue(int64_t NowNs);

 private:
  int64_t PeriodNs_ = 1'000'000;
  int64_t NextDueNs_ = 0;
};

}  // namespace pentavore
