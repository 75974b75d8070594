#pragma once
// The cache window's list: one row for every word slot filled since the last flush, in
// the order of first fill, reused by later fills of the slot. A row shows the word's
// address, its content and hits, the line's place in the organisation and, on the row of
// the line's first word, its load time or age. Hit rows are bold and coloured by count.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cache/cache_display.h"
#include "cache/cache_model.h"
#include "shell/controls.h"

namespace pentavore {

// Text colours of a row (0x00BBGGRR).
namespace CacheRowColour {
inline constexpr uint32_t Green = 0x00FF00;
inline constexpr uint32_t Red = 0x0000FF;
inline constexpr uint32_t Blue = 0xFF0000;
inline constexpr uint32_t Cyan = 0xFFFF00;
}  // namespace CacheRowColour

// Green for 2 to 10 hits, red above 100, blue otherwise.
uint32_t HitColour(int64_t HitCount);

// The columns that follow the fixed ones, named by the organisation and the replacement
// policy: "Block"; "Set", "Block" and "Time" or "Count"; "Block" and "Time" or "Count".
struct IndexColumn {
  std::string Text;
  int Width = 0;  // twips
};
inline constexpr int kIndexColumns = 3;
std::vector<IndexColumn> OrganisationColumns(CacheType Type, ReplacementPolicy Policy);
// The keyed columns that the organisation names, to follow a list's fixed columns.
std::vector<ColumnHeader> WithIndexColumns(std::vector<ColumnHeader> Fixed);

class CacheListRows : public CacheDisplay {
 public:
  CacheListRows(ListView& List, const CacheModel& Cache, int FixedColumns);

  // Called when a lookup or store was counted.
  std::function<void(bool Hit)> OnCounted;

  void Counted(bool Hit) override;
  void StoreEmptied() override;
  void WordLoaded(LinePlace Place, int32_t Word) override;
  void WordHit(LinePlace Place, int32_t Word) override;
  void AgeChanged(LinePlace Place) override;
  void WordInvalidated(LinePlace Place, int32_t Word) override;
  void WordSelected(LinePlace Place, int32_t Word) override;

  // Names the columns after the fixed ones for the organisation and the policy in force.
  void ShowOrganisationColumns();
  // The line and word a row shows, when it shows one.
  struct Slot {
    LinePlace Place;
    int32_t Word = 0;
  };
  std::optional<Slot> SlotOfRow(int Row) const;
  int RowOf(LinePlace Place, int32_t Word) const;

 protected:
  // What differs between the caches: the line's record, the word's address and hit count,
  // and the word's own columns.
  virtual const CacheLineState& Line(LinePlace Place) const = 0;
  virtual int32_t WordAddress(LinePlace Place, int32_t Word) const = 0;
  virtual int64_t WordHits(LinePlace Place, int32_t Word) const = 0;
  virtual void ShowWordContent(int Row, LinePlace Place, int32_t Word) = 0;
  virtual std::string AgeText(int32_t Value) const = 0;

  ListView& List;
  const CacheModel& Cache;
  const int FixedColumns;
  int HitsColumn() const { return FixedColumns - 1; }
  // The row of the word, made when the slot is filled for the first time.
  int TakeRow(LinePlace Place, int32_t Word);
  // Selects the row, shows it bold and colours it by its hit count.
  void Highlight(int Row, int64_t HitCount);

 private:
  int AgeColumn() const;
  size_t SlotIndex(LinePlace Place, int32_t Word) const;
  std::vector<int> RowOfSlot_;
  std::vector<Slot> SlotOfRow_;
};

}  // namespace pentavore
