/*
 * Checks how the free stretches of code memory are worked out from instruction rows, and which
 * start address a request for space then gets. RowsOf turns base and size pairs into rows, the map
 * is updated from them, and EntriesOf flattens its entries into pairs that can be compared.
 */
#include "programs/code_space_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace pentavore {
namespace {

struct Program {
  int16_t Base, Bytes;
};

// One row per program holding all its bytes, and a label row in front of each.
std::vector<InstructionRecord> RowsOf(std::initializer_list<Program> Programs) {
  std::vector<InstructionRecord> rows;
  for (const Program& program : Programs) {
    // The label shares its program's address and is given no size here, so the expected gaps hold
    // only if it takes up no space.
    InstructionRecord label;
    label.InstType = kLabelRowType;
    label.Address = label.OwnerBaseAddress = program.Base;
    rows.push_back(label);
    InstructionRecord code;
    code.Address = code.OwnerBaseAddress = program.Base;
    code.Decoded.ByteSize = program.Bytes;
    rows.push_back(code);
  }
  return rows;
}

std::vector<std::pair<int, int>> EntriesOf(const CodeSpaceMap& Map) {
  std::vector<std::pair<int, int>> entries;
  for (const auto& entry : Map.Entries()) entries.emplace_back(entry.Start, entry.Size);
  return entries;
}

TEST(CodeSpaceMapTest, GapsBelowAndBetweenProgramsAndTheOpenSpaceAfterThem) {
  struct Case {
    std::vector<InstructionRecord> Rows;
    std::vector<std::pair<int, int>> Map;
  };
  // A size of -1 marks the open space. With programs at 0 (20 bytes) and 128 (30 bytes), the gap
  // is 128 - 20 = 108 and the open space starts at 158.
  const std::vector<Case> cases{
      {{}, {{0, -1}}},
      {RowsOf({{0, 20}}), {{20, -1}}},
      {RowsOf({{64, 20}}), {{0, 64}, {84, -1}}},
      {RowsOf({{0, 20}, {128, 30}}), {{20, 108}, {158, -1}}},
      {RowsOf({{0, 20}, {20, 5}}), {{25, -1}}},  // no gap between
  };
  for (const Case& c : cases) {
    CodeSpaceMap map;
    map.UpdateCodeSpaceInfo(c.Rows);
    EXPECT_EQ(EntriesOf(map), c.Map) << c.Rows.size();
  }
}

TEST(CodeSpaceMapTest, TheFirstGapThatFitsWinsElseTheOpenSpace) {
  CodeSpaceMap map;
  EXPECT_EQ(map.FindCodeSpace(500), 0);
  map.UpdateCodeSpaceInfo(RowsOf({{64, 20}, {100, 10}}));  // gaps of 64 and 16
  EXPECT_EQ(map.FindCodeSpace(64), 0);
  // 65 exceeds both gaps, so the answer is the end of the last program, 100 + 10.
  EXPECT_EQ(map.FindCodeSpace(65), 110);
  EXPECT_EQ(map.FindCodeSpace(0), 0);
  // The update must replace the old entries: a leftover gap at 0 would answer the next request
  // with 0.
  map.UpdateCodeSpaceInfo(RowsOf({{0, 10}}));
  EXPECT_EQ(map.FindCodeSpace(0), 10);  // only the open space
}

}  // namespace
}  // namespace pentavore
