/*
 * Keeps the list of cached words in step with the cache's store. A word's place in the store is
 * numbered as a slot; the slot gets a list row at its first load and keeps it for later loads.
 * RowOfSlot_ and SlotOfRow_ map the two ways and are started afresh by StoreEmptied, which has to
 * run after a change of geometry before further words are shown. The columns after the fixed ones
 * depend on organisation and policy, and OrganisationColumns, AgeColumn and WordLoaded must agree
 * on their order.
 */
#include "cache/cache_list_rows.h"

#include "shell/controls.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr int kIndexWidth = 800;
constexpr int kAgeWidth = 1000;

// Keys count from 1 while columns count from 0; the same key names the column when it is made and
// when its width is set.
std::string IndexKey(int i) { return "INDEX" + std::to_string(i + 1); }

}  // namespace

// Blue covers two ranges: 1 hit is blue, 5 green, 50 blue again and 101 red.
uint32_t HitColour(int64_t HitCount) {
  if (HitCount >= 2 && HitCount <= 10) return CacheRowColour::Green;
  if (HitCount > 100) return CacheRowColour::Red;
  return CacheRowColour::Blue;
}

// Set associative with LRU gives Set, Block, Count; fully associative with Random gives just
// Block.
std::vector<IndexColumn> OrganisationColumns(CacheType Type, ReplacementPolicy Policy) {
  std::vector<IndexColumn> columns;
  if (Type == CacheType::SetAssociative) columns.push_back({"Set", kIndexWidth});
  columns.push_back({"Block", kIndexWidth});
  if (Type == CacheType::DirectMapped) return columns;
  if (Policy == ReplacementPolicy::FIFO) columns.push_back({"Time", kAgeWidth});
  if (Policy == ReplacementPolicy::LRU) columns.push_back({"Count", kAgeWidth});
  return columns;
}

// The index columns start without text or width, so they stay out of sight until
// ShowOrganisationColumns gives them both.
std::vector<ColumnHeader> WithIndexColumns(std::vector<ColumnHeader> Fixed) {
  for (int i = 0; i < kIndexColumns; ++i) Fixed.emplace_back(IndexKey(i), "", 0);
  return Fixed;
}

CacheListRows::CacheListRows(ListView& List, const CacheModel& Cache, int FixedColumns)
    : List(List), Cache(Cache), FixedColumns(FixedColumns) {}

void CacheListRows::ShowOrganisationColumns() {
  const std::vector<IndexColumn> columns = OrganisationColumns(Cache.Geometry.Type, Cache.Replacement);
  for (int i = 0; i < kIndexColumns; ++i) {
    const bool used = i < static_cast<int>(columns.size());
    List.SetColumnHeader(FixedColumns + i, used ? columns[i].Text : std::string(), {});
    List.SetColumnWidth(IndexKey(i), used ? columns[i].Width : 0);
  }
}

// The age follows Set and Block in a set associative cache and Block alone in a fully associative
// one; -1 means that no age is shown.
int CacheListRows::AgeColumn() const {
  if (Cache.Replacement == ReplacementPolicy::Random) return -1;
  switch (Cache.Geometry.Type) {
    case CacheType::SetAssociative:
      return FixedColumns + 2;
    case CacheType::FullyAssociative:
      return FixedColumns + 1;
    case CacheType::DirectMapped:
      break;
  }
  return -1;
}

size_t CacheListRows::SlotIndex(LinePlace Place, int32_t Word) const {
  const auto line = static_cast<size_t>(Place.Set) * Cache.Geometry.Ways() + Place.Way;
  return line * Cache.Geometry.BlockSize + Word;
}

// Gives -1 for a word that was not loaded since the store was emptied and for a slot outside the
// table.
int CacheListRows::RowOf(LinePlace Place, int32_t Word) const {
  const size_t slot = SlotIndex(Place, Word);
  return slot < RowOfSlot_.size() ? RowOfSlot_[slot] : -1;
}

std::optional<CacheListRows::Slot> CacheListRows::SlotOfRow(int Row) const {
  if (Row < 0 || Row >= static_cast<int>(SlotOfRow_.size())) return std::nullopt;
  return SlotOfRow_[Row];
}

int CacheListRows::TakeRow(LinePlace Place, int32_t Word) {
  // A reference into the table, so the new row number is stored by the assignment below. Unlike
  // RowOf, a slot outside the table throws here.
  int& row = RowOfSlot_.at(SlotIndex(Place, Word));
  if (row < 0) {
    row = List.AddItem({});
    // Added together with the list row, so that an entry's position here equals its row number.
    SlotOfRow_.push_back({Place, Word});
  }
  return row;
}

void CacheListRows::Highlight(int Row, int64_t HitCount) {
  List.SetSelectedIndex(Row);
  List.SetItemStyle(Row, HitColour(HitCount), true);
}

void CacheListRows::Counted(bool Hit) {
  if (OnCounted) OnCounted(Hit);
}

void CacheListRows::StoreEmptied() {
  List.Clear();
  // One entry per word of the store: 1 set of 4 ways with blocks of 4 gives 16 slots, each without
  // a row.
  const auto lines = static_cast<size_t>(Cache.Geometry.StoreSets()) * Cache.Geometry.Ways();
  RowOfSlot_.assign(lines * Cache.Geometry.BlockSize, -1);
  SlotOfRow_.clear();
}

// A reused row keeps its hit count and colour until the new word is first hit.
void CacheListRows::WordLoaded(LinePlace Place, int32_t Word) {
  const int row = TakeRow(Place, Word);
  List.SetCell(row, 0, SupportModule::PaddedNumber(WordAddress(Place, Word), 4));
  List.SetSelectedIndex(row);
  // Sets the row bold and passes its present colour back unchanged.
  List.SetItemStyle(row, List.Item(row).ForeColour, true);
  ShowWordContent(row, Place, Word);
  switch (Cache.Geometry.Type) {
    case CacheType::DirectMapped:
      // A direct-mapped store has one block per set, so the set number is the block number.
      List.SetCell(row, FixedColumns, std::to_string(Place.Set));
      break;
    case CacheType::SetAssociative:
      List.SetCell(row, FixedColumns, std::to_string(Place.Set));
      List.SetCell(row, FixedColumns + 1, std::to_string(Place.Way));
      break;
    case CacheType::FullyAssociative:
      List.SetCell(row, FixedColumns, std::to_string(Place.Way));
      break;
  }
  const int ageColumn = AgeColumn();
  // Age belongs to the whole line, so it stands in the row of word 0, where AgeChanged also writes
  // it.
  if (Word != 0 || ageColumn < 0) return;
  const CacheLineState& line = Line(Place);
  List.SetCell(row, ageColumn, AgeText(Cache.Replacement == ReplacementPolicy::FIFO ? line.LoadTime : line.Age));
}

void CacheListRows::WordHit(LinePlace Place, int32_t Word) {
  const int row = RowOf(Place, Word);
  if (row < 0) return;
  const int64_t hits = WordHits(Place, Word);
  List.SetCell(row, HitsColumn(), std::to_string(hits));
  ShowWordContent(row, Place, Word);
  Highlight(row, hits);
}

void CacheListRows::AgeChanged(LinePlace Place) {
  const int row = RowOf(Place, 0);
  const int ageColumn = AgeColumn();
  if (row >= 0 && ageColumn >= 0) List.SetCell(row, ageColumn, AgeText(Line(Place).Age));
}

void CacheListRows::WordInvalidated(LinePlace Place, int32_t Word) {
  const int row = RowOf(Place, Word);
  if (row < 0) return;
  List.SetSelectedIndex(row);
  // The row stays tied to its slot, so a later load into the same place uses it again.
  List.SetItemStyle(row, CacheRowColour::Cyan, List.Item(row).Bold);
}

// A fill moves the selection with each word it loads; this puts it on the word that was asked for.
void CacheListRows::WordSelected(LinePlace Place, int32_t Word) {
  const int row = RowOf(Place, Word);
  if (row >= 0) List.SetSelectedIndex(row);
}

}  // namespace pentavore
