/*
 * Forwards a cache's display notifications at once, or holds them while deferring and replays them
 * later. Word and line steps go through Hold into Held_, with HeldSteps_ marking what is already
 * there; an emptying and a count are held as flags instead. Switching deferral off runs ShowHeld,
 * which works through all three. Only places and word numbers are held, not contents.
 */
#include "cache/deferred_cache_display.h"

namespace pentavore {

void DeferredCacheDisplay::SetDeferring(bool Deferring) {
  if (Deferring_ == Deferring) return;
  Deferring_ = Deferring;
  if (!Deferring_) ShowHeld();
}

// Numbers the words set by set and way by way, so that each has a slot of its own. With 2 ways and
// blocks of 4 words, set 3, way 1, word 2 gives (3 * 2 + 1) * 4 + 2 = 30.
size_t DeferredCacheDisplay::SlotOf(LinePlace Place, int32_t Word) const {
  const CacheGeometry& geometry = Cache_.Geometry;
  const auto line = static_cast<size_t>(Place.Set) * geometry.Ways() + Place.Way;
  return line * geometry.BlockSize + Word;
}

// A run repeats the same few steps on the same words: a step already held is passed over
// at once.
void DeferredCacheDisplay::Hold(Step What, LinePlace Place, int32_t Word) {
  const size_t slot = SlotOf(Place, Word);
  if (slot < HeldSteps_.size() && (HeldSteps_[slot] & What)) return;
  HoldNew(What, Place, Word, slot);
}

void DeferredCacheDisplay::HoldNew(Step What, LinePlace Place, int32_t Word, size_t Slot) {
  if (Slot >= HeldSteps_.size()) HeldSteps_.resize(Slot + 1, 0);
  // The steps are single bits, so one byte holds a word's whole set: Loaded then Hit gives 1 | 2 =
  // 3, and a second Hit is then dropped by Hold.
  HeldSteps_[Slot] |= What;
  Held_.push_back({What, Place, Word});
}

void DeferredCacheDisplay::Show(const Held& Step) {
  switch (Step.What) {
    case Loaded:
      Shown_.WordLoaded(Step.Place, Step.Word);
      break;
    case Hit:
      Shown_.WordHit(Step.Place, Step.Word);
      break;
    case Stored:
      Shown_.WordStored(Step.Place, Step.Word);
      break;
    case Age:
      Shown_.AgeChanged(Step.Place);
      break;
    case Dirty:
      Shown_.DirtyChanged(Step.Place);
      break;
    case Invalidated:
      Shown_.WordInvalidated(Step.Place, Step.Word);
      break;
    case Selected:
      Shown_.WordSelected(Step.Place, Step.Word);
      break;
  }
}

void DeferredCacheDisplay::ShowHeld() {
  // The emptying goes first because StoreEmptied dropped the steps held before it; those in Held_
  // came later and would be wiped from the list if the order were turned round.
  if (EmptiedHeld_) Shown_.StoreEmptied();
  EmptiedHeld_ = false;
  for (const Held& held : Held_) Show(held);
  Held_.clear();
  // The marks must go together with Held_, or the next deferral would take these steps as already
  // held and lose them.
  HeldSteps_.assign(HeldSteps_.size(), 0);
  if (CountHeld_) Shown_.Counted(LastCountHit_);
  CountHeld_ = false;
}

void DeferredCacheDisplay::Counted(bool Hit) {
  if (!Deferring_) return Shown_.Counted(Hit);
  CountHeld_ = true;
  LastCountHit_ = Hit;
}

// What was held before the store was made again is gone with it.
void DeferredCacheDisplay::StoreEmptied() {
  if (!Deferring_) return Shown_.StoreEmptied();
  Held_.clear();
  HeldSteps_.assign(HeldSteps_.size(), 0);
  EmptiedHeld_ = true;
}

void DeferredCacheDisplay::WordLoaded(LinePlace Place, int32_t Word) {
  if (Deferring_) return Hold(Loaded, Place, Word);
  Shown_.WordLoaded(Place, Word);
}

void DeferredCacheDisplay::WordHit(LinePlace Place, int32_t Word) {
  if (Deferring_) return Hold(Hit, Place, Word);
  Shown_.WordHit(Place, Word);
}

void DeferredCacheDisplay::WordStored(LinePlace Place, int32_t Word) {
  if (Deferring_) return Hold(Stored, Place, Word);
  Shown_.WordStored(Place, Word);
}

void DeferredCacheDisplay::AgeChanged(LinePlace Place) {
  // Age and dirty marks belong to the whole line, so they are held under word 0, where their own
  // bits keep them apart from that word's steps.
  if (Deferring_) return Hold(Age, Place, 0);
  Shown_.AgeChanged(Place);
}

void DeferredCacheDisplay::DirtyChanged(LinePlace Place) {
  if (Deferring_) return Hold(Dirty, Place, 0);
  Shown_.DirtyChanged(Place);
}

void DeferredCacheDisplay::WordInvalidated(LinePlace Place, int32_t Word) {
  if (Deferring_) return Hold(Invalidated, Place, Word);
  Shown_.WordInvalidated(Place, Word);
}

void DeferredCacheDisplay::WordSelected(LinePlace Place, int32_t Word) {
  if (Deferring_) return Hold(Selected, Place, Word);
  Shown_.WordSelected(Place, Word);
}

}  // namespace pentavore
