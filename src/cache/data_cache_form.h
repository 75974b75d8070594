#pragma once
// The data cache window of a CPU ("Data Cache: CPU n"): the CPU's data cache with its
// write policy, its list and statistics, CLEAN and FLUSH.

#include <cstdint>
#include <string>

#include "cache/cache_form.h"
#include "cache/data_cache.h"

namespace pentavore {

// The data cache's rows: the byte's physical address, the byte in hexadecimal, the line's
// dirty mark (on its first byte's row) and the byte's hits.
class DataCacheRows : public CacheListRows {
 public:
  DataCacheRows(ListView& List, const DataCache& Cache) : CacheListRows(List, Cache, 4), Data_(Cache) {}

  void WordStored(LinePlace Place, int32_t Word) override;
  void DirtyChanged(LinePlace Place) override;

 protected:
  const CacheLineState& Line(LinePlace Place) const override { return Data_.Store().At(Place); }
  int32_t WordAddress(LinePlace Place, int32_t Word) const override;
  int64_t WordHits(LinePlace Place, int32_t Word) const override;
  void ShowWordContent(int Row, LinePlace Place, int32_t Word) override;
  std::string AgeText(int32_t Value) const override { return std::to_string(Value); }

 private:
  const DataCache& Data_;
};

class DataCacheForm : public CacheForm {
 public:
  explicit DataCacheForm(Simulator& sim);
  ~DataCacheForm() override;

  Frame WritePolicyFrame{"WritePolicyFrame", "Write Policy"};
  OptionButton NoneOption{"NoneOption", "None"};
  OptionButton WriteThroughOption{"WriteThroughOption", "Write-Through"};
  OptionButton WriteBackOption{"WriteBackOption", "Write-Back"};
  Button CleanCommand{"CleanCommand", "CLEAN"};
  Button ShowInstCache{"ShowInstCache", "INST. CACHE..."};

 private:
  NoDataMemory NoMemory_;

 public:
  DataCache Cache{NoMemory_};

  // The processes' data memories; until they are given, no process has any.
  void SetDataMemory(DataMemoryPort& Memory) { Cache.SetMemory(Memory); }

  // ---- Operations the data memory, the CPU's stages and the OS call ----
  bool FindDataInCache(int16_t Pid, int16_t PageNo, int16_t Addr, uint8_t& Data) {
    return Cache.FindDataInCache(Pid, PageNo, Addr, Data);
  }
  uint8_t AddToDataCache(int16_t Pid, int16_t PageNo, int16_t Addr, FillPlace* Place = nullptr) {
    return Cache.AddToDataCache(Pid, PageNo, Addr, Place);
  }
  bool WriteToDataCache(int16_t Pid, uint8_t Data, int16_t PageNo, int16_t Addr) {
    return Cache.WriteToDataCache(Pid, Data, PageNo, Addr);
  }
  bool UsesWriteThroughPolicy() const { return Cache.UsesWriteThroughPolicy(); }
  void CleanDataCache() { Cache.CleanDataCache(); }
  void FlushDataCache(bool ResetStats);
  void InvalidateCacheData(int16_t Addr) { Cache.InvalidateCacheData(Addr); }
  // A process record is being released: its lines go from this CPU's cache unwritten.
  void DiscardProcessLines(int16_t Pid) { Cache.DiscardProcessLines(Pid); }
  void WriteBackProcessLines(int16_t Pid) { Cache.WriteBackProcessLines(Pid); }

  int16_t DataCacheType() const { return static_cast<int16_t>(Geometry().Type); }
  WritePolicy CacheWritePolicy() const { return Cache.CacheWritePolicy; }

  // ---- Event handlers ----
  void WritePolicyOptionClick(WritePolicy Policy);
  void CleanCommandClick();
  void ShowInstCacheClick();
  void CacheListViewDblClick() override;

 protected:
  CacheModel& Model() override { return Cache; }
  const CacheModel& Model() const override { return Cache; }
  CacheListRows& Rows() override { return Rows_; }
  void FlushCache(bool ResetStats) override { FlushDataCache(ResetStats); }

 private:
  DataCacheRows Rows_{CacheListView, Cache};
};

}  // namespace pentavore
