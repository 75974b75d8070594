#pragma once
// Hits and misses of a cache and the percentage of misses shown beside them. The counters
// are 64-bit, so a long run never overflows them.

#include <cstdint>
#include <string>

namespace pentavore {

struct CacheStatistics {
  int64_t CacheHits = 0;
  int64_t CacheMisses = 0;

  void Reset() { CacheHits = CacheMisses = 0; }
  // Misses x 100 / accesses, rounded to 2 decimals (an exact half to the even neighbour);
  // 0 without accesses.
  float PercentMisses() const;
};

// The shortest decimal text of a percentage ("66.67", "12.5", "0").
std::string PercentText(float Percent);

}  // namespace pentavore
