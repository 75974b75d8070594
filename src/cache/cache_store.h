#pragma once
// The lines of a cache, held as sets of ways, and what both caches do with them alike:
// find the line that holds a tag, choose the line to replace, and age lines under LRU.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "cache/cache_geometry.h"

namespace pentavore {

enum class ReplacementPolicy : int16_t { Random = 0, FIFO = 1, LRU = 2 };

// What every line (block frame) of either cache records about itself.
struct CacheLineState {
  bool Valid = false;
  int32_t Tag = -1;
  int64_t Hits = 0;       // hits since the fill
  int32_t LoadTime = 0;   // up-time tick of the fill (associative organisations): the FIFO key
  int32_t Age = 0;        // 0 at the fill and at a hit: the LRU key (associative organisations)
  int64_t LoadCount = 0;  // fills since the store was made
};

// Where a line sits. Set is the block number of a direct-mapped cache and 0 in a fully
// associative one; Way is the line within its set.
struct LinePlace {
  int32_t Set = 0;
  int32_t Way = 0;
  bool operator==(const LinePlace&) const = default;
};

// Ages stop here, so that they never overflow.
inline constexpr int32_t kAgeCap = 0x7FFFFFFF;
// A fully associative victim scan stops ageing at a lower cap (seven hexadecimal digits).
inline constexpr int32_t kFullyAssociativeScanAgeCap = 0x7FFFFFF;

template <typename Line>
class CacheStore {
 public:
  // Makes the store empty for the geometry: every line a copy of Empty.
  void Rebuild(const CacheGeometry& Geometry, const Line& Empty) {
    Type_ = Geometry.Type;
    Ways_ = Geometry.Ways();
    Lines_.assign(static_cast<size_t>(Geometry.StoreSets()) * Ways_, Empty);
  }

  int32_t Ways() const { return Ways_; }
  int32_t Sets() const { return Ways_ > 0 ? static_cast<int32_t>(Lines_.size()) / Ways_ : 0; }
  bool Holds(LinePlace Place) const {
    return Place.Set >= 0 && Place.Set < Sets() && Place.Way >= 0 && Place.Way < Ways_;
  }
  Line& At(LinePlace Place) { return Lines_[Flat(Place)]; }
  const Line& At(LinePlace Place) const { return Lines_[Flat(Place)]; }
  // The position of a line in the whole store, set by set.
  int32_t Flat(LinePlace Place) const { return Place.Set * Ways_ + Place.Way; }
  std::vector<Line>& Lines() { return Lines_; }
  const std::vector<Line>& Lines() const { return Lines_; }
  std::span<Line> Set(int32_t SetNo) { return {Lines_.data() + static_cast<size_t>(SetNo) * Ways_, size_t(Ways_)}; }
  std::span<const Line> Set(int32_t SetNo) const {
    return {Lines_.data() + static_cast<size_t>(SetNo) * Ways_, size_t(Ways_)};
  }

  // The first valid line of the set, in way order, that Matches; -1 when none does (also
  // before the store has been made).
  template <typename Match>
  int32_t FindWay(int32_t SetNo, Match&& Matches) const {
    if (!Holds({SetNo, 0})) return -1;
    std::span<const Line> set = Set(SetNo);
    for (int32_t way = 0; way < Ways_; ++way)
      if (set[way].Valid && Matches(set[way])) return way;
    return -1;
  }

  // The line a fill takes. Direct mapped: the one line of the set, whatever it holds.
  // Otherwise the first invalid line, or, with every line valid, the choice of the policy:
  // Random by the millisecond tick, FIFO the oldest load (the lowest way among equals),
  // LRU the largest age (the lowest way among equals), ageing every line it passes.
  int32_t ChooseVictim(int32_t SetNo, ReplacementPolicy Policy, int32_t Ticks) {
    if (Type_ == CacheType::DirectMapped) return 0;
    std::span<Line> set = Set(SetNo);
    for (int32_t way = 0; way < Ways_; ++way)
      if (!set[way].Valid) return way;
    switch (Policy) {
      case ReplacementPolicy::Random:
        return Type_ == CacheType::SetAssociative ? (Ticks & (Ways_ - 1)) : (Ticks & INT32_MAX) % Ways_;
      case ReplacementPolicy::FIFO:
        return OldestLoad(set);
      case ReplacementPolicy::LRU:
        break;
    }
    return LeastRecentlyUsed(set);
  }

  // A hit under LRU: every valid line of the set that is not older than the hit line grows
  // older by one, the hit line included when its turn comes (so the lines after it compare
  // with its raised age); then the hit line is the youngest. Aged is told of each line.
  void AgeOnHit(int32_t SetNo, int32_t HitWay, const std::function<void(int32_t Way)>& Aged) {
    std::span<Line> set = Set(SetNo);
    for (int32_t way = 0; way < Ways_; ++way) {
      Line& line = set[way];
      if (!line.Valid || line.Age > set[HitWay].Age || line.Age >= kAgeCap) continue;
      ++line.Age;
      Aged(way);
    }
    set[HitWay].Age = 0;
    Aged(HitWay);
  }

 private:
  static int32_t OldestLoad(std::span<Line> set) {
    int32_t victim = 0, oldest = INT32_MAX;
    for (int32_t way = 0; way < static_cast<int32_t>(set.size()); ++way) {
      if (set[way].LoadTime < oldest) {
        oldest = set[way].LoadTime;
        victim = way;
      }
    }
    return victim;
  }

  int32_t LeastRecentlyUsed(std::span<Line> set) const {
    const int32_t cap = Type_ == CacheType::FullyAssociative ? kFullyAssociativeScanAgeCap : kAgeCap;
    int32_t victim = 0, oldest = -1;
    for (int32_t way = 0; way < static_cast<int32_t>(set.size()); ++way) {
      Line& line = set[way];
      if (line.Age > oldest) {
        oldest = line.Age;
        victim = way;
      }
      if (line.Age < cap) ++line.Age;
    }
    return victim;
  }

  CacheType Type_ = CacheType::DirectMapped;
  int32_t Ways_ = 0;
  std::vector<Line> Lines_;
};

}  // namespace pentavore
