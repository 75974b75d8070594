#pragma once
// One % miss chart of a cache window: a bar for every selectable cache size, holding the
// last % misses sampled while the cache had that size, for one organisation.

#include <cstdint>
#include <string>
#include <vector>

namespace pentavore {

struct MissChartRow {
  std::string Label;  // the cache size, as the "Cache Size" list shows it
  float Value = 0;    // % misses, 0 until sampled
};

struct MissChart {
  int16_t LineChart = 0;  // 1: drawn as an area chart, 0: as bars
  std::vector<MissChartRow> Table;
};

// The bar colour of each organisation's chart (0x00BBGGRR): green, blue, red.
inline constexpr uint32_t kMissChartColours[3] = {0x00FF00, 0xFF0000, 0x0000FF};
// The value axis runs from 0 to 100 % in five major divisions.
inline constexpr int kMissChartMaximum = 100;
inline constexpr int kMissChartDivisions = 5;

// A bar's value as written above it ("12.50").
std::string MissChartValueText(float Value);

}  // namespace pentavore
