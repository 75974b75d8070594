#pragma once
// The free stretches of one CPU's code memory: the gaps below and between its programs
// and the open space after the last one. The loader rebuilds the map after each program
// it loads; other changes leave it as it was until then. It answers where a piece of code
// of a given size fits first.

#include <cstdint>
#include <span>
#include <vector>

#include "programs/instruction_record.h"

namespace pentavore {

struct CodeSpaceEntry {
  int16_t Start = 0;
  int16_t Size = 0;  // -1: the open space after the last program, to the end of code memory
};

class CodeSpaceMap {
 public:
  CodeSpaceMap() { Entries_.push_back({0, -1}); }

  // Rebuilds the map from the rows of the memory view, in address order; each program's
  // rows lie together.
  void UpdateCodeSpaceInfo(std::span<const InstructionRecord> Rows);
  // The start of the first gap of at least Size bytes, else the start of the open space.
  int16_t FindCodeSpace(int16_t Size) const;

  const std::vector<CodeSpaceEntry>& Entries() const { return Entries_; }

 private:
  std::vector<CodeSpaceEntry> Entries_;
};

}  // namespace pentavore
