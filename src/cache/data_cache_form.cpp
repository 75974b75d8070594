/*
 * Shows the data cache in a window and turns its controls into cache operations. DataCacheRows
 * reads bytes, hits and dirty flags from the store whenever the cache reports a change, and keeps
 * no copy of them. The form changes the policy or flushes only between instructions when asked by
 * a click, emptying the model before it refreshes the window.
 */
#include "cache/data_cache_form.h"

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/inst_cache_form.h"
#include "shell/number_text.h"

namespace pentavore {

int32_t DataCacheRows::WordAddress(LinePlace Place, int32_t Word) const {
  // The address recorded at the fill, not translated again. Place must lie within the store, as At
  // does not check it.
  return Data_.Store().At(Place).Bytes[Word].PhysicalAddress;
}

int64_t DataCacheRows::WordHits(LinePlace Place, int32_t Word) const {
  return Data_.Store().At(Place).Bytes[Word].HitCount;
}

void DataCacheRows::ShowWordContent(int Row, LinePlace Place, int32_t Word) {
  const DataCacheLine& line = Data_.Store().At(Place);
  List.SetCell(Row, 1, SupportModule::BytesToHex(&line.Bytes[Word].Data, 1));
  // The flag belongs to the whole line, so only the row of its first word shows it.
  if (Word == 0) List.SetCell(Row, 2, line.Dirty ? "1" : "0");
}

// The stored byte shows; its hits stay as the fill left them.
void DataCacheRows::WordStored(LinePlace Place, int32_t Word) {
  const int row = RowOf(Place, Word);
  // A negative row means that the word has no row yet.
  if (row < 0) return;
  ShowWordContent(row, Place, Word);
  Highlight(row, WordHits(Place, Word));
}

void DataCacheRows::DirtyChanged(LinePlace Place) {
  const int row = RowOf(Place, 0);
  if (row >= 0) List.SetCell(row, 2, Data_.Store().At(Place).Dirty ? "1" : "0");
}

// The order of the columns matters: the rows write Data and Dirty by position, as columns 1 and 2,
// and take the last fixed column for the hits.
DataCacheForm::DataCacheForm(Simulator& sim)
    : CacheForm(sim, "DataCacheForm",
                {{"ADDR", "Addr", 900}, {"DATA", "Data", 700}, {"DIRTY", "Dirty", 700}, {"HITS", "Hits", 700}}) {
  Add(WritePolicyFrame).Move(9120, 6180, 2760, 1500);
  AddArranged(WritePolicyFrame, {&NoneOption, &WriteThroughOption, &WriteBackOption, &CleanCommand}, 1, 255, 120, 210);
  Add(ShowInstCache).Move(ScaleWidth - 2880, ScaleHeight - 555, 1440, 435);
  // Set before the Click handlers are attached, so that it cannot start a flush.
  WriteThroughOption.SetValue(true);
  CleanCommand.SetEnabled(false);
  NoneOption.Click = [this] { WritePolicyOptionClick(WritePolicy::None); };
  WriteThroughOption.Click = [this] { WritePolicyOptionClick(WritePolicy::WriteThrough); };
  WriteBackOption.Click = [this] { WritePolicyOptionClick(WritePolicy::WriteBack); };
  CleanCommand.Click = [this] { CleanCommandClick(); };
  ShowInstCache.Click = [this] { ShowInstCacheClick(); };
  ConnectRows();
  Cache.CacheWritePolicy = WritePolicy::WriteThrough;
  SetUp();
}

DataCacheForm::~DataCacheForm() = default;

void DataCacheForm::FlushDataCache(bool ResetStats) {
  Cache.FlushDataCache(ResetStats);
  ShowFlushed(ResetStats);
}

// Every policy starts with an empty cache and fresh statistics.
void DataCacheForm::WritePolicyOptionClick(WritePolicy Policy) {
  if (!BetweenInstructions()) return;
  CleanCommand.SetEnabled(Policy == WritePolicy::WriteBack);
  Cache.CacheWritePolicy = Policy;
  // Nothing is written back on this path: leaving Write-Back discards bytes that were not cleaned
  // first.
  FlushDataCache(true);
}

void DataCacheForm::CleanCommandClick() {
  if (BetweenInstructions()) CleanDataCache();
}

void DataCacheForm::ShowInstCacheClick() {
  const SimForm* cpu = CPUWindow();
  BringForward(cpu ? cpu->InstCacheFrm : nullptr);
}

// Leads to the first byte of the row's line in its owner's data memory window; a line
// that is no longer valid, or whose owner has gone, leads nowhere.
void DataCacheForm::CacheListViewDblClick() {
  const auto slot = Rows_.SlotOfRow(CacheListView.SelectedIndex());
  if (!slot) return;
  const DataCacheLine& line = Cache.Store().At(slot->Place);
  // Rows outlive their lines, as a line taken out keeps its contents for display. The test of
  // Valid also keeps out an invalidated first byte, whose offset is -1.
  if (!line.Valid || line.OwnerPid == -1 || !Cache.Memory().ProcessInUse(line.OwnerPid)) return;
  Cache.Memory().ShowMemoryRow(line.OwnerPid, line.Bytes[0].PageNo, line.Bytes[0].Offset);
}

}  // namespace pentavore
