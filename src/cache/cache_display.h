#pragma once
// What a cache tells the window that shows it, step by step, so that the window's list can
// follow every hit, fill, store and invalidation. A cache without a window tells no one.

#include <cstdint>

#include "cache/cache_store.h"

namespace pentavore {

class CacheDisplay {
 public:
  virtual ~CacheDisplay() = default;
  // A lookup or store was counted as a hit or a miss.
  virtual void Counted(bool /*Hit*/) {}
  // The store was made again, empty.
  virtual void StoreEmptied() {}
  // A fill loaded this word (or byte) into the line.
  virtual void WordLoaded(LinePlace, int32_t /*Word*/) {}
  // The word was hit (a load, or a store that found it); its hit count rose.
  virtual void WordHit(LinePlace, int32_t /*Word*/) {}
  // A store that missed wrote the byte into the line it had just filled.
  virtual void WordStored(LinePlace, int32_t /*Word*/) {}
  // The line's age changed through a hit.
  virtual void AgeChanged(LinePlace) {}
  // The line became dirty or clean.
  virtual void DirtyChanged(LinePlace) {}
  virtual void WordInvalidated(LinePlace, int32_t /*Word*/) {}
  // The word the fill was for, chosen last.
  virtual void WordSelected(LinePlace, int32_t /*Word*/) {}
};

}  // namespace pentavore
