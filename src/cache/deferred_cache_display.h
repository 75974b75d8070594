#pragma once
// A cache's display that can hold back what its list follows on every access (fills,
// hits, stores, ages, dirty marks, invalidations and the counts) while a CPU runs with the
// cache window hidden, and show it all when the run stops or the window is shown. Each
// step is kept once per word, in the order it first happened, so the list gets its rows
// in the order of first fill and shows every word as the cache holds it then.

#include <cstdint>
#include <vector>

#include "cache/cache_display.h"
#include "cache/cache_model.h"

namespace pentavore {

class DeferredCacheDisplay : public CacheDisplay {
 public:
  DeferredCacheDisplay(CacheDisplay& Shown, const CacheModel& Cache) : Shown_(Shown), Cache_(Cache) {}

  bool Deferring() const { return Deferring_; }
  // Holding back starts, or stops with everything held back shown.
  void SetDeferring(bool Deferring);

  void Counted(bool Hit) override;
  void StoreEmptied() override;
  void WordLoaded(LinePlace Place, int32_t Word) override;
  void WordHit(LinePlace Place, int32_t Word) override;
  void WordStored(LinePlace Place, int32_t Word) override;
  void AgeChanged(LinePlace Place) override;
  void DirtyChanged(LinePlace Place) override;
  void WordInvalidated(LinePlace Place, int32_t Word) override;
  void WordSelected(LinePlace Place, int32_t Word) override;

 private:
  enum Step : uint8_t { Loaded = 1, Hit = 2, Stored = 4, Age = 8, Dirty = 16, Invalidated = 32, Selected = 64 };
  struct Held {
    Step What;
    LinePlace Place;
    int32_t Word;
  };
  void Hold(Step What, LinePlace Place, int32_t Word);
  [[gnu::noinline]] void HoldNew(Step What, LinePlace Place, int32_t Word, size_t Slot);
  size_t SlotOf(LinePlace Place, int32_t Word) const;
  void ShowHeld();
  void Show(const Held& Step);

  CacheDisplay& Shown_;
  const CacheModel& Cache_;
  bool Deferring_ = false;
  bool EmptiedHeld_ = false;
  bool CountHeld_ = false;
  bool LastCountHit_ = false;
  std::vector<Held> Held_;
  std::vector<uint8_t> HeldSteps_;  // per word slot, the steps already held
};

}  // namespace pentavore
