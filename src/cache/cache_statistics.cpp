#include "cache/cache_statistics.h"

#include <charconv>
#include <cmath>

namespace pentavore {

float CacheStatistics::PercentMisses() const {
  const int64_t total = CacheHits + CacheMisses;
  if (total <= 0) return 0;
  const double percent = static_cast<double>(CacheMisses) * 100.0 / static_cast<double>(total);
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<float>(std::nearbyint(percent * 100.0) / 100.0);
}

std::string PercentText(float Percent) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, Percent);
  return std::string(text, result.ptr);
}

}  // namespace pentavore
