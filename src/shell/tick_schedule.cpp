#include "shell/tick_schedule.h"

#include <algorithm>

namespace pentavore {

void TickSchedule::Start(int64_t NowNs, int IntervalMs) {
  PeriodNs_ = int64_t{std::max(1, IntervalMs)} * 1'000'000;
  NextDueNs_ = NowNs + PeriodNs_;
}

int TickSchedule::TicksDue(int64_t NowNs) {
  // The periods ended by now that have had no tick yet; an early host tick still counts one.
  const int64_t ended = NowNs < NextDueNs_ ? 0 : (NowNs - NextDueNs_) / PeriodNs_ + 1;
  // At most a repaint period's worth of them is made up; periods further behind are passed over.
  const int64_t mostMadeUp = kCatchUpWindowNs / PeriodNs_ + 1;
  const int64_t ticks = std::clamp<int64_t>(ended, 1, mostMadeUp);
  NextDueNs_ += std::max(ended, ticks) * PeriodNs_;
  return static_cast<int>(ticks);
}

}  // namespace pentavore
