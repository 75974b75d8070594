#pragma once
// A periodic timer kept on time on a host timer that ticks later than asked (a 1 ms timer
// on a host whose timer cannot tick that fast): each host tick says how many of the
// timer's periods have ended since the last, so the ticks a late host missed are made up
// one after the other (never nested). At most a repaint period's worth of ticks is made
// up: a timer further behind (a long tick, a modal box, several windows repainting at
// once) gives that many and starts counting afresh, so a long wait never turns into a
// long burst of ticks, and a wait just past a repaint period does not lose them all.

#include <cstdint>

namespace pentavore {

class TickSchedule {
 public:
  // The lateness up to which every tick is made up: a repaint period.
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
