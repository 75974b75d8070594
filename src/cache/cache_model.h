#pragma once
// What the instruction cache and the data cache share: the geometry, the replacement
// policy, the on/off switch, the statistics, the clock and the display they report to.

#include <cstdint>
#include <functional>

#include "cache/cache_display.h"
#include "cache/cache_geometry.h"
#include "cache/cache_statistics.h"
#include "cache/cache_store.h"

namespace pentavore {

class CacheModel {
 public:
  // The clock of load times and of the Random choice: the up-time tick counter.
  using TickSource = std::function<int32_t()>;

  CacheModel() = default;
  CacheModel(const CacheModel&) = delete;
  CacheModel& operator=(const CacheModel&) = delete;

  CacheGeometry Geometry;
  ReplacementPolicy Replacement = ReplacementPolicy::FIFO;
  // "No cache" is not ticked: lookups and fills act only while this is true.
  bool CacheEnabled = true;
  CacheStatistics Stats;

  void SetTickSource(TickSource Ticks) { Ticks_ = std::move(Ticks); }
  void SetDisplay(CacheDisplay& Display) { Display_ = &Display; }

 protected:
  int32_t Ticks() const { return Ticks_ ? Ticks_() : 0; }
  CacheDisplay& Display() { return *Display_; }
  bool Associative() const { return Geometry.Type != CacheType::DirectMapped; }
  bool AgesOnHit() const { return Associative() && Replacement == ReplacementPolicy::LRU; }
  // The line that holds a split address: its set, from the organisation.
  int32_t SetOf(const CacheFields& Fields) const {
    return Geometry.Type == CacheType::FullyAssociative ? 0 : Fields.Index;
  }
  // A line taken out of the cache keeps its tag and contents for the list to show.
  void TakeOut(CacheLineState& Line) const {
    Line.Valid = false;
    Line.Hits = 0;
    if (Associative()) Line.LoadTime = 0;
  }
  void Count(bool Hit) {
    ++(Hit ? Stats.CacheHits : Stats.CacheMisses);
    Display_->Counted(Hit);
  }

 private:
  TickSource Ticks_;
  CacheDisplay NoDisplay_;
  CacheDisplay* Display_ = &NoDisplay_;
};

}  // namespace pentavore
