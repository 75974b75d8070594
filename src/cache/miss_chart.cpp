/*
 * Writes a chart value as text in the shared label style.
 */
#include "cache/miss_chart.h"

#include "shell/bar_chart.h"

namespace pentavore {

std::string MissChartValueText(float Value) { return FormatChartValue(Value, kMissChartLabelStyle); }

}  // namespace pentavore
