#include "cache/miss_chart.h"

#include <cstdio>

namespace pentavore {

std::string MissChartValueText(float Value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(Value));
  return text;
}

}  // namespace pentavore
