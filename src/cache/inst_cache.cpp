/*
 * Looks up, fills, empties and invalidates the blocks of instruction rows held in Store_. An
 * address is split into tag, set and word by the current Geometry, so the store must have been
 * built for that geometry by FlushInstCache. A failed lookup loads nothing itself; the block comes
 * in through AddToInstCache. Changes are made in the store first and then reported to the display.
 */
#include "cache/inst_cache.h"

namespace pentavore {

// Instruction is written only on a hit; with the cache disabled the lookup fails without being
// counted as a miss.
bool InstCache::FindInstInCache(int16_t Addr, InternedText& Instruction) {
  if (!CacheEnabled) return false;
  const CacheFields fields = SplitCacheAddress(Geometry, Addr);
  const int32_t set = SetOf(fields);
  const int32_t way = Store_.FindWay(set, [&](const InstCacheBlock& block) { return block.Tag == fields.Tag; });
  if (way < 0) {
    Count(false);
    return false;
  }
  InstCacheBlock& hit = Store_.At({set, way});
  Instruction = hit.Words[fields.Word].InstructionText;
  ++hit.Hits;
  if (AgesOnHit()) Store_.AgeOnHit(set, way, [&](int32_t aged) { Display().AgeChanged({set, aged}); });
  ++hit.Words[fields.Word].HitCount;
  Display().WordHit({set, way}, fields.Word);
  Count(true);
  return true;
}

void InstCache::AddToInstCache(int16_t Addr) {
  if (!CacheEnabled) return;
  const CacheFields fields = SplitCacheAddress(Geometry, Addr);
  const int32_t set = SetOf(fields);
  // Without this set in the store there is no block to choose or fill.
  if (!Store_.Holds({set, 0})) return;
  const int32_t way = Store_.ChooseVictim(set, Replacement, Ticks());
  InstCacheBlock& block = Store_.At({set, way});
  block.Tag = fields.Tag;
  block.Hits = 0;
  if (Associative()) {
    block.LoadTime = Ticks();
    block.Age = 0;
  }
  block.Valid = true;
  ++block.LoadCount;

  const int32_t first = Addr - fields.Word;
  const int32_t rows = Code_ ? Code_->RowCount() : 0;
  // The block is loaded from its first row, not from Addr, and stops at the end of the code. With
  // 4-word blocks, Addr 9 is word 1, so loading starts at row 8; with 10 rows only rows 8 and 9
  // are read. Without a code source, rows is 0 and Code_ is not touched.
  for (int32_t i = 0; i < Geometry.BlockSize && first + i < rows; ++i) {
    CodeRow row = Code_->Row(first + i);
    InstCacheWord& word = block.Words[i];
    word.HitCount = 0;
    word.InstructionTag = row.InstructionTag;
    word.Address = row.Address;
    word.InstructionText = row.Instruction;
    Display().WordLoaded({set, way}, i);
  }
  Display().WordSelected({set, way}, fields.Word);
}

void InstCache::FlushInstCache(bool ResetStats) {
  InstCacheBlock empty;
  empty.Words.resize(Geometry.BlockSize);
  // The store is rebuilt from this pattern block, whose word list already has the geometry's block
  // size, before the display is told, so a display that reads the store then finds it empty.
  Store_.Rebuild(Geometry, empty);
  Display().StoreEmptied();
  if (ResetStats) Stats.Reset();
}

void InstCache::InvalidateCacheInst(int16_t Addr) {
  const CacheFields fields = SplitCacheAddress(Geometry, Addr);
  const int32_t set = SetOf(fields);
  if (!Store_.Holds({set, 0})) return;
  int32_t way = -1;
  if (Geometry.Type == CacheType::DirectMapped) {
    // A direct-mapped block is taken by its tag alone, valid or not.
    if (Store_.At({set, 0}).Tag == fields.Tag) way = 0;
  } else {
    way = Store_.FindWay(set, [&](const InstCacheBlock& block) { return block.Tag == fields.Tag; });
  }
  if (way < 0) return;
  InstCacheBlock& block = Store_.At({set, way});
  TakeOut(block);
  block.Words[fields.Word].Address = -1;
  Display().WordInvalidated({set, way}, fields.Word);
}

}  // namespace pentavore
