#include "cache/cache_geometry.h"

#include <bit>

namespace pentavore {
namespace {

constexpr int32_t kBit31 = INT32_MIN;

// The number of index values: the smallest power of two not below Needed, but at most 128
// (seven doublings), which is as many as any list entry needs.
int32_t IndexCount(int32_t Needed) {
  int32_t count = 1;
  for (int doubling = 0; doubling < 7 && count < Needed; ++doubling) count *= 2;
  return count;
}

// Every address bit above the index belongs to the tag, except bit 31.
void SetTagAbove(CacheGeometry& Geometry, int32_t LowBitsSpan) {
  Geometry.TagShift = LowBitsSpan;
  Geometry.TagMask = ~(LowBitsSpan - 1) & ~kBit31;
}

// The sizes every organisation takes; nothing is taken for a cache smaller than a block.
bool TakeSizes(CacheGeometry& Geometry, int16_t CacheSize, int16_t BlockSize) {
  const int32_t blocks = CacheSize / BlockSize;
  if (blocks == 0) return false;
  Geometry.CacheSize = CacheSize;
  Geometry.BlockSize = BlockSize;
  Geometry.Blocks = static_cast<int16_t>(blocks);
  return true;
}

}  // namespace

int32_t CacheGeometry::StoreSets() const {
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

int32_t CacheGeometry::Ways() const {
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

std::string CorrectionMessage(CacheType Type, GeometryCorrection Correction) {
  if (Correction == GeometryCorrection::ReduceSetBlocks)
    return "Incompatible cache size and set blocks values: Reducing set blocks!";
  if (Type == CacheType::SetAssociative) return "Incompatible cache size and set blocks values: Increasing cache size!";
  return "Incompatible cache size and block size values: Increasing cache size!";
}

GeometryCorrection ConfigureDirectMappedCache(CacheGeometry& Geometry, int16_t CacheSize, int16_t BlockSize) {
  if (!TakeSizes(Geometry, CacheSize, BlockSize)) return GeometryCorrection::IncreaseCacheSize;
  const int32_t count = IndexCount(Geometry.Blocks);
  Geometry.BlockMask = BlockSize * (count - 1);
  SetTagAbove(Geometry, BlockSize * count);
  return GeometryCorrection::None;
}

GeometryCorrection ConfigureSetAssociativeCache(CacheGeometry& Geometry, int16_t CacheSize, int16_t BlockSize,
                                                int16_t SetBlocks, bool SetBlocksIsFirst) {
  const int32_t sets = CacheSize / (SetBlocks * BlockSize);
  if (sets == 0) return SetBlocksIsFirst ? GeometryCorrection::IncreaseCacheSize : GeometryCorrection::ReduceSetBlocks;
  TakeSizes(Geometry, CacheSize, BlockSize);
  Geometry.SetBlocks = SetBlocks;
  Geometry.Sets = static_cast<int16_t>(sets);
  const int32_t count = IndexCount(sets);
  Geometry.SetMask = BlockSize * (count - 1);
  SetTagAbove(Geometry, BlockSize * count);
  return GeometryCorrection::None;
}

GeometryCorrection ConfigureFullyAssociativeCache(CacheGeometry& Geometry, int16_t CacheSize, int16_t BlockSize) {
  if (!TakeSizes(Geometry, CacheSize, BlockSize)) return GeometryCorrection::IncreaseCacheSize;
  SetTagAbove(Geometry, BlockSize);
  return GeometryCorrection::None;
}

// The masked values are never negative. Block sizes and tag spans are powers of two in
// every geometry the window offers, so a division is a shift; any other size is divided.
int32_t DivideMasked(int32_t Masked, int32_t Divisor) {
  const auto divisor = static_cast<uint32_t>(Divisor);
  if (divisor != 0 && (divisor & (divisor - 1)) == 0) return Masked >> std::countr_zero(divisor);
  return Masked / Divisor;
}

CacheFields GetCacheFields(const CacheGeometry& Geometry, int32_t Addr) {
  return {DivideMasked(Addr & Geometry.TagMask, Geometry.TagShift),
          DivideMasked(Addr & Geometry.BlockMask, Geometry.BlockSize), Addr & (Geometry.BlockSize - 1)};
}

CacheFields GetCacheFields_SA(const CacheGeometry& Geometry, int32_t Addr) {
  return {DivideMasked(Addr & Geometry.TagMask, Geometry.TagShift),
          DivideMasked(Addr & Geometry.SetMask, Geometry.BlockSize), Addr & (Geometry.BlockSize - 1)};
}

CacheFields GetCacheFields_FA(const CacheGeometry& Geometry, int32_t Addr) {
  return {DivideMasked(Addr & Geometry.TagMask, Geometry.TagShift), 0, Addr & (Geometry.BlockSize - 1)};
}

CacheFields SplitCacheAddress(const CacheGeometry& Geometry, int32_t Addr) {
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
