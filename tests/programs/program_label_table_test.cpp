/*
 * Checks a table that finds a label by its text together with the base address of the program that
 * owns it. GoogleTest builds a new fixture for each test, so the tests start from an empty table
 * and share nothing. Adding a label yields a slot number, which the tests pass on when they remove
 * a label, change its address or fix up jumps. Lookups answer -1 for a label or slot that is not
 * in use.
 */
#include "programs/program_label_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pentavore {
namespace {

class ProgramLabelTableTest : public ::testing::Test {
 protected:
  // For labels not yet in the table: AddProgramLabel returns true when the label was there
  // already, so a repeated add fails here.
  int16_t Add(const std::string& text, int16_t address, int16_t base) {
    int16_t slot = -1;
    EXPECT_FALSE(Labels.AddProgramLabel(text, address, base, slot)) << text;
    return slot;
  }

  ProgramLabelTable Labels;
};

TEST_F(ProgramLabelTableTest, ANewTableKnowsNoLabel) {
  // Slots count from 1: the bound is 0 while the table is empty and later equals the highest slot
  // handed out.
  EXPECT_EQ(Labels.UpperBound(), 0);
  EXPECT_EQ(Labels.GetProgramLabelAddress("L1", 100), -1);
  std::string text = "L1";
  EXPECT_FALSE(Labels.IsValidProgramLabel(text, 100));
  EXPECT_EQ(Labels.GetProgramLabelAddressByIndex(0), -1);
}

TEST_F(ProgramLabelTableTest, AddingALabelTwiceKeepsOneSlot) {
  const int16_t slot = Add("L1", 4, 100);
  int16_t again = -1;
  EXPECT_TRUE(Labels.AddProgramLabel("L1", 9, 100, again));
  EXPECT_EQ(again, slot);
  EXPECT_EQ(Labels.GetProgramLabelAddress("L1", 100), 4);  // the address is not changed
}

TEST_F(ProgramLabelTableTest, ALabelBelongsToItsProgramAndItsExactName) {
  const int16_t first = Add("L1", 4, 100);
  const int16_t second = Add("L1", 8, 200);
  EXPECT_NE(first, second);
  EXPECT_EQ(Labels.GetProgramLabelAddress("L1", 100), 4);
  EXPECT_EQ(Labels.GetProgramLabelAddress("L1", 200), 8);
  EXPECT_EQ(Labels.GetProgramLabelAddress("L1", 300), -1);
  EXPECT_EQ(Labels.GetProgramLabelAddress("l1", 100), -1);
  EXPECT_EQ(Labels.GetProgramLabelAddress(" L1", 100), -1);  // only the check trims

  std::string text = "  L1 ";
  int16_t address = -9;
  int16_t slot = -9;
  EXPECT_TRUE(Labels.IsValidProgramLabel(text, 200, &address, &slot));
  EXPECT_EQ(text, "L1");
  EXPECT_EQ(address, 8);
  EXPECT_EQ(slot, second);
  text = "l1";
  // A failed check must not write through the two pointers, so 8 from the successful check above
  // is still there.
  EXPECT_FALSE(Labels.IsValidProgramLabel(text, 100, &address, &slot));
  EXPECT_EQ(address, 8);  // left as they were
}

TEST_F(ProgramLabelTableTest, FreedSlotsAreReusedHighestFirst) {
  for (int i = 1; i <= 5; ++i) Add("L" + std::to_string(i), static_cast<int16_t>(i), 100);
  Labels.RemoveProgramLabel(2, 100);
  Labels.RemoveProgramLabel(5, 100);
  EXPECT_EQ(Labels.GetProgramLabelAddressByIndex(5), -1);
  EXPECT_EQ(Labels.GetProgramLabelText(5), "L5");  // a freed slot keeps its text
  // Slots 2 and 5 are free, so M1 takes 5 and M2 takes 2; with no gap left, M3 extends the table
  // to 6.
  EXPECT_EQ(Add("M1", 0, 100), 5);
  EXPECT_EQ(Add("M2", 0, 100), 2);
  EXPECT_EQ(Add("M3", 0, 100), 6);
  EXPECT_EQ(Labels.UpperBound(), 6);
  EXPECT_EQ(Labels.GetProgramLabelAddressByIndex(7), -1);
  EXPECT_EQ(Labels.GetProgramLabelAddressByIndex(-1), -1);
}

TEST_F(ProgramLabelTableTest, RemovingFreesOnlyALabelOfTheGivenProgram) {
  const int16_t a = Add("A", 1, 100);
  Labels.RemoveProgramLabel(a, 200);  // another program's base: the slot stays in use
  EXPECT_EQ(Labels.GetProgramLabelAddress("A", 100), 1);
  Labels.RemoveProgramLabel(a, 100);
  EXPECT_EQ(Labels.GetProgramLabelAddress("A", 100), -1);
  Labels.RemoveProgramLabel(99, 100);  // beyond the table: nothing happens
}

TEST_F(ProgramLabelTableTest, ClearingAProgramsLabelsLeavesTheOthers) {
  Add("A", 1, 100);
  Add("B", 2, 200);
  Labels.ClearProgramAddressLabels(100);
  EXPECT_EQ(Labels.GetProgramLabelAddress("A", 100), -1);
  EXPECT_EQ(Labels.GetProgramLabelAddress("B", 200), 2);
  Labels.ClearAllProgramLabels();
  EXPECT_EQ(Labels.GetProgramLabelAddress("B", 200), -1);
}

// Holds just the three members the fix-up uses, which shows that it accepts row types other than
// the simulator's own.
struct Row {
  bool IsJumpInstLabel = false;
  int16_t LabelIndex = 0;
  int16_t LabelAddress = 0;
};

TEST_F(ProgramLabelTableTest, JumpsThatNameALabelTakeItsCurrentAddress) {
  const int16_t slot = Add("loop", 4, 100);
  Labels.SetProgramLabelAddress(slot, 10);
  // One jump to a known slot, one row that is no jump and must keep its 77, and one jump whose
  // slot 42 was never handed out.
  std::vector<Row> rows = {{true, slot, 0}, {false, slot, 77}, {true, 42, 5}};
  Labels.FixAllProgramLabelAddresses(rows);
  EXPECT_EQ(rows[0].LabelAddress, 10);
  EXPECT_EQ(rows[1].LabelAddress, 77);
  EXPECT_EQ(rows[2].LabelAddress, -1);  // a slot beyond the table has no address
}

}  // namespace
}  // namespace pentavore
