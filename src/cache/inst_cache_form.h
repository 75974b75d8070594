#pragma once
// The instruction cache window of a CPU ("Instruction Cache: CPU n"): the CPU's
// instruction cache, its list and statistics, and the RAM speed of every direct data
// memory access.

#include <cstdint>
#include <memory>
#include <string>

#include "cache/cache_form.h"
#include "cache/inst_cache.h"

namespace pentavore {

// The instruction cache's rows: the row's address, its instruction and its hits.
class InstCacheRows : public CacheListRows {
 public:
  InstCacheRows(ListView& List, const InstCache& Cache) : CacheListRows(List, Cache, 3), Inst_(Cache) {}

 protected:
  const CacheLineState& Line(LinePlace Place) const override { return Inst_.Store().At(Place); }
  int32_t WordAddress(LinePlace Place, int32_t Word) const override;
  int64_t WordHits(LinePlace Place, int32_t Word) const override;
  void ShowWordContent(int Row, LinePlace Place, int32_t Word) override;
  // The load time and age show with a blank in the sign position.
  std::string AgeText(int32_t Value) const override { return " " + std::to_string(Value); }

 private:
  const InstCache& Inst_;
};

class InstCacheForm : public CacheForm {
 public:
  explicit InstCacheForm(Simulator& sim);
  ~InstCacheForm() override;

  Frame RAMSpeedFrame{"RAMSpeedFrame", "RAM Speed"};
  OptionButton Option1{"Option1", "Super-fast"};
  OptionButton FastRAMOption{"FastRAMOption", "Fast"};
  OptionButton NormalRAMOption{"NormalRAMOption", "Normal"};
  OptionButton SlowRAMOption{"SlowRAMOption", "Slow"};
  Button ShowDataCache{"ShowDataCache", "DATA CACHE..."};

  InstCache Cache;

  // ---- Operations the CPU's fetch stage and its neighbours call ----
  // Also binds the cache to the CPU window's code memory view.
  void SetProcessorNo(int16_t CPUNo);
  bool FindInstInCache(int16_t Addr, InternedText& Instruction) { return Cache.FindInstInCache(Addr, Instruction); }
  void AddToInstCache(int16_t Addr) { Cache.AddToInstCache(Addr); }
  void FlushInstCache(bool ResetStats = false);
  void InvalidateCacheInst(int16_t Addr) { Cache.InvalidateCacheInst(Addr); }

  // The published geometry.
  int16_t InstCacheType() const { return static_cast<int16_t>(Geometry().Type); }
  int16_t InstCacheSize() const { return Geometry().CacheSize; }
  int16_t InstCacheSets() const { return Geometry().Sets; }
  int16_t InstCacheBlocks() const { return Geometry().Blocks; }
  int32_t BlockMask() const { return Geometry().BlockMask; }
  int32_t SetMask() const { return Geometry().SetMask; }
  int32_t TagMask() const { return Geometry().TagMask; }
  int32_t TagShift() const { return Geometry().TagShift; }

  // ---- Event handlers ----
  // Sets the milliseconds that every direct data-memory byte access of every CPU waits
  // (the simulator's one RAM delay); a new window sets it back to 0.
  void RamSpeedOptionClick(int16_t Delay);
  void ShowDataCacheClick();
  void CacheListViewDblClick() override;

 protected:
  CacheModel& Model() override { return Cache; }
  const CacheModel& Model() const override { return Cache; }
  CacheListRows& Rows() override { return Rows_; }
  void FlushCache(bool ResetStats) override { FlushInstCache(ResetStats); }

 private:
  void SetRamAccessDelay(int16_t Delay);
  InstCacheRows Rows_{CacheListView, Cache};
  std::unique_ptr<InstructionSource> Code_;
};

}  // namespace pentavore
