// The page table of a process and its window.

#include <gtest/gtest.h>

#include "data_memory_fixture.h"

namespace pentavore {
namespace {

// The process has three pages of 256 bytes, so its logical addresses run from 0 to 767. Form and
// Table refer into the window that the base fixture makes; Form is declared first because Table is
// taken from it.
class PageTableTest : public DataMemoryFixture {
 protected:
  PageTableTest() : DataMemoryFixture(3), Form(*Window->PageTableFrm), Table(Form.Table) {}
  std::vector<std::string> Row(int Page) { return Form.PageTableListView.Item(Page).SubItems; }

  PageTableForm& Form;
  PageTable& Table;
};

TEST_F(PageTableTest, ANewTableShowsEveryPageSwappedOut) {
  EXPECT_EQ(Form.Caption(), "Page Table: Pid = 0");
  ASSERT_EQ(Form.PageTableListView.Count(), 3);
  for (int page = 0; page < 3; ++page) {
    // The columns are page, frame, start address, status and faults. The fault count is blank, not
    // 0, until the first swap-in.
    EXPECT_EQ(Row(page), (std::vector<std::string>{std::to_string(page), "----", "----", "Swapped out", ""}));
    EXPECT_EQ(Form.PageTableListView.Item(page).Tag, "-1");
  }
  // A page without a frame yields its logical address, 1 * 256 + 5 = 261; a page outside the table
  // yields -1.
  EXPECT_EQ(Table.LogicalAddr2PhysicalAddr(1, 5), 261);
  EXPECT_EQ(Table.LogicalAddr2PhysicalAddr(3, 5), -1);
  EXPECT_EQ(Table.LogicalAddr2PhysicalAddr(-1, 5), -1);
}

TEST_F(PageTableTest, ASwapInMapsThePageAndCountsAFault) {
  // Frame 3 starts at 3 * 256 = 768. The table adds 8224 to that, which gives 8992, and 8997 for
  // offset 5. The final true marks a swap-in and is what counts the fault.
  Table.UpdatePageTableEntry(1, 3, 768, std::nullopt, true);
  EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "3", "8992", "In memory", "1"}));
  EXPECT_EQ(Form.PageTableListView.Item(1).Tag, "1");
  EXPECT_EQ(Table.LogicalAddr2PhysicalAddr(1, 5), 8997);
  int16_t page = -1, offset = -1;
  Table.PhysicalAddr2LogicalAddr(8997, page, offset);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(offset, 5);
  Table.PhysicalAddr2LogicalAddr(261, page, offset);  // no frame holds it: read as logical
  EXPECT_EQ(page, 1);
  EXPECT_EQ(offset, 5);

  // Compaction moves the page without a fault; the next swap-in counts the second.
  Table.UpdatePageTableEntry(1, 4, 1024);
  EXPECT_EQ(Row(1)[4], "1");
  EXPECT_EQ(Form.GetFrameNumber(1), 4);
  EXPECT_EQ(Form.GetBaseAddrNumber(1), 9248);
  Table.UpdatePageTableEntry(1, 4, 1024, std::nullopt, true);
  EXPECT_EQ(Row(1)[4], "2");
}

TEST_F(PageTableTest, LeavingMemoryKeepsTheFaultsAndTheCodeBase) {
  Table.UpdatePageTableEntry(1, 3, 768, int16_t{500}, true);
  Table.InvalidatePageTablePage(1);
  EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "----", "----", "Swapped out", "1"}));
  // 0 stands for no frame here, but it is also a real frame number, the one page 0 gets below.
  // Only the status tells the two apart.
  EXPECT_EQ(Form.GetFrameNumber(1), 0);
  EXPECT_EQ(Table.Entry(1).CodeBaseAddress, 500);
  EXPECT_EQ(Table.LogicalAddr2PhysicalAddr(1, 5), 261);

  Table.UpdatePageTableEntry(0, 0, 0, std::nullopt, true);
  Table.UpdatePageTableEntry(2, 1, 256, std::nullopt, true);
  Table.InvalidatePageTable();
  for (int page = 0; page < 3; ++page) EXPECT_EQ(Row(page)[3], "Swapped out");
}

TEST_F(PageTableTest, ALibrarysPageIsFoundByItsCodeBase) {
  Table.AddNewPageInfo(900);
  Table.AddNewPageInfo(900);
  EXPECT_EQ(Form.PageTableListView.Count(), 5);
  // The new pages are 3 and 4. Both have code base 900, and the first match is returned.
  EXPECT_EQ(Table.GetPageNoByCodeBaseAddress(900), 3);
  EXPECT_EQ(Table.GetPageNoByCodeBaseAddress(0), 0);  // the program's own code base
  EXPECT_EQ(Table.GetPageNoByCodeBaseAddress(77), -1);
}

TEST_F(PageTableTest, SwapOutAsksOnlyForAPageInMemory) {
  Form.SwapOutCommandClick();  // no row selected
  Form.PageTableListView.SetSelectedIndex(1);
  Form.SwapOutCommandClick();  // swapped out already
  EXPECT_TRUE(Platform.Boxes.empty());
  Table.UpdatePageTableEntry(1, 3, 768, std::nullopt, true);
  // The page is in memory now, so the button does ask, and a refusal brings up the notice that the
  // two clicks above did not.
  Sim.ProcessTable[0].ProcessState = ProcessStates::Running;  // a running process keeps its pages
  Form.SwapOutCommandClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Currently unable to swap out page 1", 64}));
}

TEST_F(PageTableTest, ADoubleClickShowsThePageInTheDataMemoryWindow) {
  Form.PageTableListView.SetSelectedIndex(2);
  Form.PageTableListViewDblClick();
  EXPECT_TRUE(Window->Visible());
  // Each page takes a header and 32 rows in that list, so the header of page 2 is row 2 * 33 = 66.
  EXPECT_EQ(Window->MemoryPageListView.SelectedIndex(), 66);
  EXPECT_EQ(Platform.WindowMoves.back(), "fore:P1: Pid 0");
}

TEST_F(PageTableTest, ClosingHidesTheWindowWithItsRows) {
  Window->ShowPgTblCommandClick();
  EXPECT_TRUE(Form.Visible());
  Form.QueryClose();
  EXPECT_FALSE(Form.Visible());
  EXPECT_EQ(Form.PageTableListView.Count(), 3);
}

}  // namespace
}  // namespace pentavore
