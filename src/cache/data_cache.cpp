/*
 * Loads and stores of single bytes start with FindLine, which splits the logical address and
 * searches one set. FindDataInCache counts a load's miss but fills nothing: the fill is a separate
 * AddToDataCache call, which counts nothing, while a Write-Back store miss makes that fill itself.
 * The paths share Store_ and notify the display only after changing it, because the list reads the
 * store back. Until FlushDataCache has made the lines, lookups miss and fills take no line.
 */
#include "cache/data_cache.h"

namespace pentavore {
namespace {

// Page 2, offset 5 gives 517.
int32_t LogicalAddress(int16_t PageNo, int16_t Addr) { return PageNo * 256 + Addr; }

}  // namespace

DataCache::Found DataCache::FindLine(int16_t Pid, int16_t PageNo, int16_t Addr) const {
  Found found;
  found.Fields = SplitCacheAddress(Geometry, LogicalAddress(PageNo, Addr));
  found.Set = SetOf(found.Fields);
  // Processes use the same logical addresses for different data, so an equal tag alone is no hit.
  found.Way = Store_.FindWay(
      found.Set, [&](const DataCacheLine& line) { return line.Tag == found.Fields.Tag && line.OwnerPid == Pid; });
  return found;
}

const DataCacheByte* DataCache::PeekByte(int16_t Pid, int16_t PageNo, int16_t Addr) const {
  const Found found = FindLine(Pid, PageNo, Addr);
  if (found.Way < 0) return nullptr;
  // The pointer leads into the store itself: a later fill can change the byte behind it, and a
  // flush replaces the lines and leaves it dangling.
  return &Store_.At({found.Set, found.Way}).Bytes[found.Fields.Word];
}

bool DataCache::FindDataInCache(int16_t Pid, int16_t PageNo, int16_t Addr, uint8_t& Data) {
  if (!CacheEnabled) return false;
  const Found found = FindLine(Pid, PageNo, Addr);
  if (found.Way < 0) {
    Count(false);
    return false;
  }
  DataCacheLine& line = Store_.At({found.Set, found.Way});
  Data = line.Bytes[found.Fields.Word].Data;
  ++line.Hits;
  if (AgesOnHit()) Store_.AgeOnHit(found.Set, found.Way, [&](int32_t way) { Display().AgeChanged({found.Set, way}); });
  // Raised before WordHit, so that the row reads the new count. This counter belongs to the byte,
  // line.Hits to the whole block.
  ++line.Bytes[found.Fields.Word].HitCount;
  Display().WordHit({found.Set, found.Way}, found.Fields.Word);
  Count(true);
  return true;
}

uint8_t DataCache::AddToDataCache(int16_t Pid, int16_t PageNo, int16_t Addr, FillPlace* Place) {
  if (CacheEnabled) {
    const LinePlace filled = FillLine(Pid, PageNo, Addr);
    // With the cache off, or before the store has been made, Place keeps the caller's values;
    // BlockNo, -1 by default, then shows that nothing was filled.
    if (Place && filled.Set >= 0) {
      // The mask yields the position in the block for block sizes that are powers of two: with 8
      // bytes, address 13 gives word 5.
      const FillPlace where = FillPlaceOf(filled, Addr & (Geometry.BlockSize - 1));
      if (Geometry.Type == CacheType::SetAssociative) Place->SetNo = where.SetNo;
      Place->BlockNo = where.BlockNo;
      Place->WordNo = where.WordNo;
    }
  }
  return Memory_->ReadMemoryByte(Pid, PageNo, Addr);
}

LinePlace DataCache::FillLine(int16_t Pid, int16_t PageNo, int16_t Addr) {
  const int32_t physical = Memory_->LogicalAddr2PhysicalAddr(Pid, PageNo, Addr);
  const CacheFields fields = SplitCacheAddress(Geometry, LogicalAddress(PageNo, Addr));
  const int32_t set = SetOf(fields);
  if (!Store_.Holds({set, 0})) return {-1, -1};
  const LinePlace place{set, Store_.ChooseVictim(set, Replacement, Ticks())};
  DataCacheLine& line = Store_.At(place);
  // The victim's bytes, pages and owner are overwritten below, so they must reach memory first.
  // This also precedes the reads of the new block, which then see what was written.
  if (line.Valid && line.Dirty) WriteBack(line);

  line.Tag = fields.Tag;
  line.Hits = 0;
  if (Associative()) {
    line.LoadTime = Ticks();
    line.Age = 0;
  }
  line.Valid = true;
  line.Dirty = false;
  line.OwnerPid = Pid;
  ++line.LoadCount;
  // Tag, owner and load time are already set here, because WordLoaded lets the display read the
  // line during the loop.
  for (int32_t i = 0; i < Geometry.BlockSize; ++i) {
    DataCacheByte& byte = line.Bytes[i];
    // The block starts fields.Word bytes before Addr: a fill for offset 13 with 8-byte blocks
    // covers offsets 8 to 15. WriteBack later relies on this offset and the page.
    byte.Offset = static_cast<int16_t>(Addr - fields.Word + i);
    byte.HitCount = 0;
    byte.PageNo = PageNo;
    byte.Data = Memory_->ReadMemoryByte(Pid, PageNo, byte.Offset);
    // One translation serves the whole block, the other addresses being counted from that of the
    // requested byte.
    byte.PhysicalAddress = physical - fields.Word + i;
    Display().WordLoaded(place, i);
  }
  Display().WordSelected(place, fields.Word);
  return place;
}

// The index a caller sees: the block of a direct-mapped cache, otherwise the line's way.
FillPlace DataCache::FillPlaceOf(LinePlace Place, int32_t Word) const {
  if (Geometry.Type == CacheType::DirectMapped) return {0, Place.Set, Word};
  return {Place.Set, Place.Way, Word};
}

// The reverse of FillPlaceOf. Line {5, 0} of a direct-mapped cache is reported as block 5 and
// comes back as {5, 0}; in a set-associative cache, set 3 and block 1 become {3, 1}.
LinePlace DataCache::LinePlaceOf(const FillPlace& Place) const {
  switch (Geometry.Type) {
    case CacheType::DirectMapped:
      return {Place.BlockNo, 0};
    case CacheType::SetAssociative:
      return {Place.SetNo, Place.BlockNo};
    case CacheType::FullyAssociative:
      break;
  }
  return {0, Place.BlockNo};
}

bool DataCache::WriteToDataCache(int16_t Pid, uint8_t Data, int16_t PageNo, int16_t Addr) {
  if (!CacheEnabled) return Memory_->WriteMemoryByte(Pid, PageNo, Addr, Data);
  // Stays false under Write-Back and None, whose stores do not write the addressed byte to memory
  // here.
  bool stop = false;
  const Found found = FindLine(Pid, PageNo, Addr);
  if (found.Way >= 0)
    StoreHit(found, Data, stop, Pid, PageNo, Addr);
  else
    StoreMiss(Data, stop, Pid, PageNo, Addr);
  return stop;
}

void DataCache::StoreHit(const Found& Hit, uint8_t Data, bool& Stop, int16_t Pid, int16_t PageNo, int16_t Addr) {
  const LinePlace place{Hit.Set, Hit.Way};
  DataCacheLine& line = Store_.At(place);
  ++line.Hits;
  if (AgesOnHit()) Store_.AgeOnHit(Hit.Set, Hit.Way, [&](int32_t way) { Display().AgeChanged({Hit.Set, way}); });
  switch (CacheWritePolicy) {
    case WritePolicy::WriteThrough:
      Stop = Memory_->WriteMemoryByte(Pid, PageNo, Addr, Data);
      break;
    case WritePolicy::WriteBack:
      // Only the first store to a clean line changes the flag, so later ones need not redraw it.
      if (!line.Dirty) {
        line.Dirty = true;
        Display().DirtyChanged(place);
      }
      break;
    case WritePolicy::None:
      break;
  }
  DataCacheByte& byte = line.Bytes[Hit.Fields.Word];
  // The cached byte changes under every policy, even None, and also when the memory write asked
  // for a stop.
  byte.Data = Data;
  ++byte.HitCount;
  Display().WordHit(place, Hit.Fields.Word);
  Count(true);
}

// Write-Through stores around the cache; Write-Back allocates the block and writes into
// it; None loses the store.
void DataCache::StoreMiss(uint8_t Data, bool& Stop, int16_t Pid, int16_t PageNo, int16_t Addr) {
  switch (CacheWritePolicy) {
    case WritePolicy::WriteThrough:
      Stop = Memory_->WriteMemoryByte(Pid, PageNo, Addr, Data);
      break;
    case WritePolicy::WriteBack: {
      // Allocated as a load fills, the byte it returns unused.
      FillPlace where;
      AddToDataCache(Pid, PageNo, Addr, &where);
      const LinePlace place = LinePlaceOf(where);
      // Fails when the fill took no line, since BlockNo is then still -1.
      if (!Store_.Holds(place)) break;
      DataCacheLine& line = Store_.At(place);
      line.Dirty = true;
      Display().DirtyChanged(place);
      // Must follow the fill, which would otherwise overwrite the new byte with the old one from
      // memory.
      line.Bytes[where.WordNo].Data = Data;
      Display().WordStored(place, where.WordNo);
      break;
    }
    case WritePolicy::None:
      break;
  }
  // The miss is counted once for all policies, the fill having counted nothing.
  Count(false);
}

// Leaves Dirty as it is; callers clear it or replace the line. Because each byte carries its own
// page and offset, the result does not depend on the current Geometry.
void DataCache::WriteBack(const DataCacheLine& Line) {
  if (!Memory_->ProcessInUse(Line.OwnerPid)) return;
  for (const DataCacheByte& byte : Line.Bytes)
    Memory_->WriteMemoryByte(Line.OwnerPid, byte.PageNo, byte.Offset, byte.Data);
}

void DataCache::CleanDataCache() { CleanLines(-1); }

void DataCache::WriteBackProcessLines(int16_t Pid) { CleanLines(Pid); }

void DataCache::CleanLines(int16_t Pid) {
  if (CacheWritePolicy != WritePolicy::WriteBack) return;
  const int32_t ways = Store_.Ways();
  for (int32_t flat = 0; flat < static_cast<int32_t>(Store_.Lines().size()); ++flat) {
    DataCacheLine& line = Store_.Lines()[flat];
    if (!line.Valid || !line.Dirty || (Pid != -1 && line.OwnerPid != Pid)) continue;
    line.Dirty = false;
    Display().DirtyChanged({flat / ways, flat % ways});
    WriteBack(line);
  }
}

void DataCache::FlushDataCache(bool ResetStats) {
  // Has to come before Rebuild, which drops the old bytes.
  if (!ResetStats)
    for (const DataCacheLine& line : Store_.Lines())
      if (line.Valid && line.Dirty) WriteBack(line);
  DataCacheLine empty;
  // Rebuild copies this line, so its size gives each line room for a block. A change of BlockSize
  // therefore needs a flush before the next fill.
  empty.Bytes.resize(Geometry.BlockSize);
  Store_.Rebuild(Geometry, empty);
  Display().StoreEmptied();
  if (ResetStats) Stats.Reset();
}

void DataCache::InvalidateCacheData(int16_t Addr) {
  const CacheFields fields = SplitCacheAddress(Geometry, Addr);
  const int32_t set = SetOf(fields);
  int32_t way = -1;
  if (Geometry.Type == CacheType::DirectMapped) {
    // The line at the block number goes, whatever block it holds.
    way = Store_.FindWay(set, [](const DataCacheLine&) { return true; });
  } else {
    way = Store_.FindWay(set, [&](const DataCacheLine& line) { return line.Tag == fields.Tag; });
  }
  if (way < 0) return;
  const LinePlace place{set, way};
  DataCacheLine& line = Store_.At(place);
  if (line.Dirty) {
    line.Dirty = false;
    Display().DirtyChanged(place);
    WriteBack(line);
  }
  TakeOut(line);
  // Set after the write-back, which would otherwise store this byte at offset -1.
  line.Bytes[fields.Word].Offset = -1;
  Display().WordInvalidated(place, fields.Word);
}

void DataCache::DiscardProcessLines(int16_t Pid) {
  const int32_t ways = Store_.Ways();
  for (int32_t flat = 0; flat < static_cast<int32_t>(Store_.Lines().size()); ++flat) {
    DataCacheLine& line = Store_.Lines()[flat];
    if (!line.Valid || line.OwnerPid != Pid) continue;
    TakeOut(line);
    // TakeOut leaves Dirty alone, so it is cleared here for the list's sake.
    if (line.Dirty) {
      line.Dirty = false;
      Display().DirtyChanged({flat / ways, flat % ways});
    }
  }
}

}  // namespace pentavore
