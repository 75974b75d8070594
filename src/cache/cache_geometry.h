#pragma once
// How a cache is organised: direct mapped, set associative or fully associative, its
// size, block size and blocks per set, and the geometry that follows (blocks, sets, the
// index and tag masks). An address splits into a tag, a block or set number, and a word.

#include <bit>
#include <cstdint>
#include <string>

namespace pentavore {

// The organisation is the position of its entry in the "Cache Type" list.
enum class CacheType : int16_t { DirectMapped = 0, SetAssociative = 1, FullyAssociative = 2 };

struct CacheGeometry {
  CacheType Type = CacheType::DirectMapped;
  int16_t CacheSize = 0;  // words: instruction slots or bytes
  int16_t BlockSize = 0;  // words per block
  int16_t SetBlocks = 0;  // blocks per set (set associative)
  int16_t Blocks = 0;     // cache size / block size
  int16_t Sets = 0;       // cache size / (blocks per set x block size) (set associative)
  int32_t BlockMask = 0;
  int32_t SetMask = 0;
  int32_t TagMask = 0;
  int32_t TagShift = 0;

  // The store as sets of ways: a direct-mapped cache is one block per set, a fully
  // associative one a single set of every block.
  int32_t StoreSets() const {
    switch (Type) {
      case CacheType::DirectMapped:
        return Blocks;
      case CacheType::SetAssociative:
        return Sets;
      case CacheType::FullyAssociative:
        return 1;
    }
    return 0;
  }
  int32_t Ways() const {
    switch (Type) {
      case CacheType::DirectMapped:
        return 1;
      case CacheType::SetAssociative:
        return SetBlocks;
      case CacheType::FullyAssociative:
        return Blocks;
    }
    return 0;
  }
};

// The three fields of a cache address. Index is the block number (direct mapped), the set
// number (set associative) or 0 (fully associative).
struct CacheFields {
  int32_t Tag = 0;
  int32_t Index = 0;
  int32_t Word = 0;
};

// What the user is told when the chosen sizes cannot make a cache, and which list then
// moves one entry.
enum class GeometryCorrection : int { None, IncreaseCacheSize, ReduceSetBlocks };
std::string CorrectionMessage(CacheType Type, GeometryCorrection Correction);

// Each computation writes only the fields its organisation uses; the others keep what an
// earlier configuration left. A correction leaves the geometry as it was.
GeometryCorrection ConfigureDirectMappedCache(CacheGeometry& Geometry, int16_t CacheSize, int16_t BlockSize);
// SetBlocksIsFirst: the "2-way" entry is selected, so only the cache size can grow.
GeometryCorrection ConfigureSetAssociativeCache(CacheGeometry& Geometry, int16_t CacheSize, int16_t BlockSize,
                                                int16_t SetBlocks, bool SetBlocksIsFirst);
GeometryCorrection ConfigureFullyAssociativeCache(CacheGeometry& Geometry, int16_t CacheSize, int16_t BlockSize);

// The masked values are never negative. Block sizes and tag spans are powers of two in
// every geometry the window offers, so a division is a shift; any other size is divided.
inline int32_t DivideMasked(int32_t Masked, int32_t Divisor) {
  const auto divisor = static_cast<uint32_t>(Divisor);
  if (divisor != 0 && (divisor & (divisor - 1)) == 0) return Masked >> std::countr_zero(divisor);
  return Masked / Divisor;
}

// Address splits, one per organisation, and the one of the geometry's organisation (every
// cache access takes one, so they are inline).
inline CacheFields GetCacheFields(const CacheGeometry& Geometry, int32_t Addr) {
  return {DivideMasked(Addr & Geometry.TagMask, Geometry.TagShift),
          DivideMasked(Addr & Geometry.BlockMask, Geometry.BlockSize), Addr & (Geometry.BlockSize - 1)};
}

inline CacheFields GetCacheFields_SA(const CacheGeometry& Geometry, int32_t Addr) {
  return {DivideMasked(Addr & Geometry.TagMask, Geometry.TagShift),
          DivideMasked(Addr & Geometry.SetMask, Geometry.BlockSize), Addr & (Geometry.BlockSize - 1)};
}

inline CacheFields GetCacheFields_FA(const CacheGeometry& Geometry, int32_t Addr) {
  return {DivideMasked(Addr & Geometry.TagMask, Geometry.TagShift), 0, Addr & (Geometry.BlockSize - 1)};
}

inline CacheFields SplitCacheAddress(const CacheGeometry& Geometry, int32_t Addr) {
  switch (Geometry.Type) {
    case CacheType::DirectMapped:
      return GetCacheFields(Geometry, Addr);
    case CacheType::SetAssociative:
      return GetCacheFields_SA(Geometry, Addr);
    case CacheType::FullyAssociative:
      break;
  }
  return GetCacheFields_FA(Geometry, Addr);
}

}  // namespace pentavore
