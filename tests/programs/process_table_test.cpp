// Slots of the process table: reused before the table grows, fully reset when reused.

#include <gtest/gtest.h>

#include "programs/process_table.h"

namespace pentavore {
namespace {

// Builds small tables with chosen free slots, takes slots from them and checks which pid comes
// back and what its record then holds. TableWithFree marks every record used and then frees the
// listed pids, so a test controls exactly where a slot can be found. A taken slot is still not in
// use: the tests set InUse themselves before they expect the next take to pass it by.
ProcessTableType TableWithFree(int Size, std::initializer_list<int> Free) {
  ProcessTableType table(Size);
  for (auto& record : table) record.InUse = true;
  for (const int pid : Free) table[pid].InUse = false;
  return table;
}

TEST(ProcessTable, HandMadeProgramsTakeTheHighestFreeSlotFilesTheLowest) {
  struct Case {
    int Size;
    std::initializer_list<int> Free;
    int Highest, Lowest;
  };
  // In the last case nothing is free, so both searches append a record and return the old size, 5.
  for (const Case& c : {Case{4, {2}, 2, 2}, Case{5, {1, 3}, 3, 1}, Case{5, {1, 2}, 2, 1}, Case{5, {}, 5, 5}}) {
    ProcessTableType forHand = TableWithFree(c.Size, c.Free);
    ProcessTableType forFile = TableWithFree(c.Size, c.Free);
    RunIdentities identities;
    EXPECT_EQ(TakeHighestFreeSlot(forHand, identities), c.Highest);
    EXPECT_EQ(TakeLowestFreeSlot(forFile, identities), c.Lowest);
    // Growth is by one record and only when needed: size 4 with slot 2 free stays 4, a full 5
    // becomes 6.
    EXPECT_EQ(ProcessTableSize(forHand), std::max(c.Size, c.Highest + 1));
  }
}

TEST(ProcessTable, GrowingKeepsEveryRecordAndAReusedSlotKeepsNothing) {
  ProcessTableType table = TableWithFree(2, {1});
  table[0].ProgramName = "P0";
  table[0].SavedRegisters.resize(8);
  table[1] = {.IsLibrary = -1, .ProgramName = "Lib", .ExceptionHandlerCount = 2};
  RunIdentities identities;
  EXPECT_EQ(TakeHighestFreeSlot(table, identities), 1);
  EXPECT_EQ(table[1].IsLibrary, 0);
  EXPECT_EQ(table[1].ProgramName, "");
  EXPECT_EQ(table[1].ExceptionHandlerCount, 0);
  EXPECT_EQ(table[1].InterruptVectors[5], -1);

  table[1].InUse = true;
  // Both slots are in use now, so the table grows, and record 0 must come through with its name
  // and registers.
  EXPECT_EQ(TakeHighestFreeSlot(table, identities), 2);
  EXPECT_EQ(table[0].ProgramName, "P0");
  EXPECT_EQ(table[0].SavedRegisters.size(), 8u);
  EXPECT_TRUE(IsValidPid(table, 1));
  EXPECT_FALSE(IsValidPid(table, 2));
  EXPECT_FALSE(IsValidPid(table, -1));

  // Freed and taken again, a slot holds someone else for whoever remembered its record.
  table[2].InUse = true;
  const RecordIdentity first = IdentityOfRecord(table, 1);
  EXPECT_TRUE(RecordStillInUse(table, first));
  table[1].InUse = false;
  // Freeing alone leaves the identity in the slot; only the next take replaces it.
  EXPECT_TRUE(SlotStillHolds(table, first));
  EXPECT_FALSE(RecordStillInUse(table, first));
  EXPECT_EQ(TakeHighestFreeSlot(table, identities), 1);
  EXPECT_FALSE(SlotStillHolds(table, first));
}

}  // namespace
}  // namespace pentavore
