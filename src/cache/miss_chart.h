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

// The bar colour of each organisation's chart (red, green, blue): green, blue, red.
struct MissChartColour {
  int Red, Green, Blue;
};
inline constexpr MissChartColour kMissChartColours[3] = {{0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
// The value axis runs from 0 to 100 % in five major divisions; each bar shows its value
// above it with two decimals.
inline constexpr int kMissChartMaximum = 100;
inline constexpr int kMissChartDivisions = 5;
inline constexpr const char* kMissChartLabelStyle = "0.00";

// A bar's value as written above it ("12.50").
std::string MissChartValueText(float Value);

}  // namespace pentavore
