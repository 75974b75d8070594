#include "shell/tick_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace pentavore {
namespace {

constexpr int64_t kMs = 1'000'000;

// The ticks given for host ticks arriving at the given times (ns after the start).
std::vector<int> TicksFor(int IntervalMs, const std::vector<int64_t>& HostTicks) {
  TickSchedule schedule;
  schedule.Start(0, IntervalMs);
  std::vector<int> ticks;
  for (const int64_t at : HostTicks) ticks.push_back(schedule.TicksDue(at));
  return ticks;
}

TEST(TickSchedule, AHostOnTimeGetsOneTickAPeriod) {
  EXPECT_EQ(TicksFor(1, {1 * kMs, 2 * kMs, 3 * kMs, 4 * kMs}), (std::vector<int>{1, 1, 1, 1}));
  // Slightly early host ticks are still ticks, and do not pile up.
  EXPECT_EQ(TicksFor(10, {9 * kMs, 19 * kMs, 30 * kMs}), (std::vector<int>{1, 1, 1}));
}

TEST(TickSchedule, AHostTickingSlowerThanThePeriodIsMadeUpFor) {
  // A 1 ms timer on a host that ticks every 1.33 ms: by 5.32 ms, four host ticks have given five.
  const std::vector<int> ticks = TicksFor(1, {1'330'000, 2'660'000, 3'990'000, 5'320'000, 6'650'000, 7'980'000});
  EXPECT_EQ(ticks, (std::vector<int>{1, 1, 1, 2, 1, 1}));
  // Over a second the ticks keep up with the period.
  TickSchedule schedule;
  schedule.Start(0, 1);
  int total = 0;
  for (int64_t at = 1'330'000; at <= 1000 * kMs; at += 1'330'000) total += schedule.TicksDue(at);
  EXPECT_NEAR(total, 1000, 3);
}

TEST(TickSchedule, AtMostARepaintPeriodIsMadeUp) {
  // Up to 20 ms behind, every period gets its tick.
  EXPECT_EQ(TicksFor(1, {12 * kMs, 13 * kMs}), (std::vector<int>{12, 1}));
  EXPECT_EQ(TicksFor(1, {21 * kMs, 22 * kMs}), (std::vector<int>{21, 1}));
  // Further behind: 20 ms worth of ticks, the rest passed over, and counting starts afresh.
  EXPECT_EQ(TicksFor(1, {500 * kMs, 501 * kMs}), (std::vector<int>{21, 1}));
  EXPECT_EQ(TicksFor(1, {22 * kMs, 23 * kMs}), (std::vector<int>{21, 1}));
  // A period longer than that makes up no tick.
  EXPECT_EQ(TicksFor(500, {1600 * kMs, 2000 * kMs}), (std::vector<int>{1, 1}));
  EXPECT_EQ(TicksFor(10, {30 * kMs}), (std::vector<int>{3}));
}

TEST(TickSchedule, ARestartCountsFromTheRestart) {
  TickSchedule schedule;
  schedule.Start(0, 1);
  EXPECT_EQ(schedule.TicksDue(3 * kMs), 3);
  schedule.Start(100 * kMs, 5);
  EXPECT_EQ(schedule.TicksDue(105 * kMs), 1);
  EXPECT_EQ(schedule.TicksDue(115 * kMs), 2);
}

}  // namespace
}  // namespace pentavore
