#include "programs/code_space_map.h"

namespace pentavore {
namespace {

int16_t EndOf(const InstructionRecord& Row) { return static_cast<int16_t>(Row.Address + Row.ByteSize()); }

}  // namespace

void CodeSpaceMap::UpdateCodeSpaceInfo(std::span<const InstructionRecord> Rows) {
  Entries_.clear();
  if (Rows.empty()) {
    Entries_.push_back({0, -1});
    return;
  }
  int16_t previousBase = -1;
  for (size_t row = 0; row < Rows.size(); ++row) {
    const int16_t base = Rows[row].OwnerBaseAddress;
    if (base == previousBase) continue;
    previousBase = base;
    // A program that begins at or before the end of the one before it leaves no gap.
    const int16_t end = row == 0 ? int16_t{0} : EndOf(Rows[row - 1]);
    if (end < base) Entries_.push_back({end, static_cast<int16_t>(base - end)});
  }
  Entries_.push_back({EndOf(Rows.back()), -1});
}

int16_t CodeSpaceMap::FindCodeSpace(int16_t Size) const {
  for (size_t entry = 0; entry + 1 < Entries_.size(); ++entry)
    if (Entries_[entry].Size >= Size) return Entries_[entry].Start;
  return Entries_.back().Start;
}

}  // namespace pentavore
