#include "cache/cache_geometry.h"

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

}  // namespace pentavore
