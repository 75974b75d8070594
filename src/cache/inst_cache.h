#pragma once
// The instruction cache of a CPU. Its addresses are the 0-based positions of rows in the
// CPU window's code memory view (label rows count), and it holds the instruction texts
// of those rows: a block is BlockSize consecutive rows, a word one row.

#include <cstdint>
#include <string>
#include <vector>

#include "cache/cache_model.h"
#include "cache/instruction_source.h"
#include "shell/interned_text.h"

namespace pentavore {

struct InstCacheWord {
  int64_t HitCount = 0;
  int16_t Address = 0;  // the physical code address of the row; -1 once invalidated
  int16_t InstructionTag = 0;
  InternedText InstructionText;
};

struct InstCacheBlock : CacheLineState {
  std::vector<InstCacheWord> Words;
};

class InstCache : public CacheModel {
 public:
  // The code the fills read; a cache without one loads no words.
  void SetCode(const InstructionSource* Code) { Code_ = Code; }

  // A hit hands back the text that the row showed when its block was loaded.
  bool FindInstInCache(int16_t Addr, InternedText& Instruction);
  // Loads the block that holds Addr, as far as the code view has rows.
  void AddToInstCache(int16_t Addr);
  // Makes the store again, empty, for the current geometry; ResetStats zeroes the counts.
  void FlushInstCache(bool ResetStats);
  // Takes one block out of the cache; its words and tag stay for the list to show.
  void InvalidateCacheInst(int16_t Addr);

  CacheStore<InstCacheBlock>& Store() { return Store_; }
  const CacheStore<InstCacheBlock>& Store() const { return Store_; }

 private:
  const InstructionSource* Code_ = nullptr;
  CacheStore<InstCacheBlock> Store_;
};

}  // namespace pentavore
