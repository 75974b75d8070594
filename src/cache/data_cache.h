#pragma once
// The data cache of a CPU. Its addresses are logical data addresses (page x 256 + offset)
// and every line also belongs to the process whose data memory it was read from: a
// lookup matches only lines of the same process. A word is one byte.

#include <cstdint>
#include <vector>

#include "cache/cache_model.h"
#include "cache/data_memory_port.h"

namespace pentavore {

struct DataCacheByte {
  int64_t HitCount = 0;
  int16_t Offset = 0;  // offset in its page; -1 once invalidated
  int16_t PageNo = 0;
  uint8_t Data = 0;
  int32_t PhysicalAddress = 0;  // shown in the list
};

struct DataCacheLine : CacheLineState {
  bool Dirty = false;  // holds bytes newer than the owner's data memory (Write-Back)
  int16_t OwnerPid = 0;
  std::vector<DataCacheByte> Bytes;
};

enum class WritePolicy : int16_t { None = 0, WriteThrough = 1, WriteBack = 2 };

// Where a fill put the block: the set (set associative), the line and the byte's word.
struct FillPlace {
  int32_t SetNo = 0;
  int32_t BlockNo = -1;
  int32_t WordNo = 0;
};

class DataCache : public CacheModel {
 public:
  explicit DataCache(DataMemoryPort& Memory) : Memory_(&Memory) {}
  void SetMemory(DataMemoryPort& Memory) { Memory_ = &Memory; }
  DataMemoryPort& Memory() const { return *Memory_; }

  WritePolicy CacheWritePolicy = WritePolicy::WriteThrough;

  // A hit gives the cached byte; a miss (or the cache off) leaves Data alone.
  bool FindDataInCache(int16_t Pid, int16_t PageNo, int16_t Addr, uint8_t& Data);
  // Loads the block that holds the byte into a line, writing a dirty victim back to its
  // owner first, and returns the byte read directly from memory (also with the cache off).
  uint8_t AddToDataCache(int16_t Pid, int16_t PageNo, int16_t Addr, FillPlace* Place = nullptr);
  // Stores one byte by the write policy; true when the run must stop (the result of a
  // direct store to memory, under Write-Through or with the cache off).
  bool WriteToDataCache(int16_t Pid, uint8_t Data, int16_t PageNo, int16_t Addr);
  bool UsesWriteThroughPolicy() const { return CacheWritePolicy == WritePolicy::WriteThrough; }

  // Under Write-Back: writes every dirty line back and marks it clean.
  void CleanDataCache();
  // Makes the store again, empty. Without ResetStats dirty lines go back to memory first
  // and the counts stay; with it the counts are zeroed and dirty data is discarded.
  void FlushDataCache(bool ResetStats);
  // Takes out the line that holds the address, whoever owns it, writing it back when dirty.
  void InvalidateCacheData(int16_t Addr);
  // A process record is being released: its lines go, without write-back, so that a later
  // process in the same slot never meets them.
  void DiscardProcessLines(int16_t Pid);
  // Under Write-Back: writes the process's dirty lines back and marks them clean, while the
  // process is still in use (others go on using its data memory after it).
  void WriteBackProcessLines(int16_t Pid);

  // The byte a load would see through the cache without counting or changing anything:
  // the cached copy when a line of the process holds it.
  const DataCacheByte* PeekByte(int16_t Pid, int16_t PageNo, int16_t Addr) const;

  CacheStore<DataCacheLine>& Store() { return Store_; }
  const CacheStore<DataCacheLine>& Store() const { return Store_; }

 private:
  struct Found {
    int32_t Set = 0;
    int32_t Way = -1;
    CacheFields Fields;
  };
  Found FindLine(int16_t Pid, int16_t PageNo, int16_t Addr) const;
  // The fill itself; the line it took, or Set -1 before the store has been made.
  LinePlace FillLine(int16_t Pid, int16_t PageNo, int16_t Addr);
  FillPlace FillPlaceOf(LinePlace Place, int32_t Word) const;
  LinePlace LinePlaceOf(const FillPlace& Place) const;
  void StoreHit(const Found& Hit, uint8_t Data, bool& Stop, int16_t Pid, int16_t PageNo, int16_t Addr);
  void StoreMiss(uint8_t Data, bool& Stop, int16_t Pid, int16_t PageNo, int16_t Addr);
  // Writes back the dirty lines of Pid, or of every owner for -1, and marks them clean.
  void CleanLines(int16_t Pid);
  // Stores the line's bytes at their own pages and offsets, while its owner exists.
  void WriteBack(const DataCacheLine& Line);

  DataMemoryPort* Memory_;
  CacheStore<DataCacheLine> Store_;
};

}  // namespace pentavore
