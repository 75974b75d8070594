// The main memory window as a person uses it: the figures, the manual blocks, the options,
// the block buttons, compaction and redrawing.

#include <gtest/gtest.h>

#include "main_memory_fixture.h"

namespace pentavore {
namespace {

using MainMemoryWindow = MainMemoryFixture;

TEST_F(MainMemoryWindow, StartsEmptyWithItsDefaultOptions) {
  EXPECT_EQ(Memory.Caption(), "Main Memory (RAM)");
  EXPECT_EQ(Memory.MemAllocatedTextBox.Text(), "0");
  // Ten free frames of 256 bytes each.
  EXPECT_EQ(Memory.MemFreeTextBox.Text(), "2560");
  EXPECT_EQ(Memory.MemSwappedTextBox.Text(), "0");
  EXPECT_EQ(Memory.FitStrategyCombo.Text(), "First Fit");
  EXPECT_EQ(Memory.ReplacementPolicyCombo.Text(), "FIFO");
  EXPECT_EQ(Memory.MemorySizeCombo.Text(), "1");
  EXPECT_EQ(Memory.MemoryBlockCombo.Text(), "0");
  EXPECT_TRUE(Memory.VMRequiredCheck.Ticked());
  EXPECT_TRUE(Memory.PagingCheck.Ticked());
  EXPECT_FALSE(Memory.DemandPagingCheck.Ticked());
  EXPECT_FALSE(Memory.CompactingReqCheck.Ticked());
  for (const Control* option : std::initializer_list<const Control*>{
           &Memory.VMRequiredCheck, &Memory.PagingCheck, &Memory.DemandPagingCheck, &Memory.CompactingReqCheck,
           &Memory.ReplacementPolicyCombo, &Memory.FitStrategyCombo})
    EXPECT_TRUE(option->Enabled()) << option->Name();
  EXPECT_EQ(FramesInUse(), "FFFFFFFFFF");
}

// The blocks take frames 0 to 1 and 2 to 4. The first frame of a block carries its run length and
// its button; the frames after it are only marked in use, which is why frame 3 has no block of its
// own. The tag -1 marks a block that belongs to no process page.
TEST_F(MainMemoryWindow, AddedBlocksAreDrawnOverTheirFramesAndCanBeRemoved) {
  AddBlock(2);
  AddBlock(3);
  EXPECT_EQ(FramesInUse(), "UUUUUFFFFF");
  EXPECT_EQ(Memory.FrameTable[2].RunLength, 3);
  EXPECT_FALSE(Memory.FrameTable[3].HasBlock);
  EXPECT_EQ(ButtonAt(2).Caption, "Size = 768 Bytes, Frame = 2");
  EXPECT_EQ(ButtonAt(2).Tag, "-1");
  EXPECT_EQ(ButtonAt(2).Top, 2 * Memory.FrameHeight);
  EXPECT_EQ(ButtonAt(2).Height, 3 * Memory.FrameHeight);
  EXPECT_EQ(ButtonAt(2).Width, Memory.PictureWidth);
  EXPECT_EQ(Memory.MemAllocatedTextBox.Text(), "1280");
  EXPECT_EQ(Memory.MemFreeTextBox.Text(), "1280");

  // The list index is a frame number, and a block can be removed only through its first frame.
  // Frame 3 is in use but starts no block, so it gets the same refusal as a process page.
  Memory.MemoryBlockCombo.SetListIndex(3);  // inside the block, not its first frame
  Memory.RemoveCommandClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Cannot remove a process memory block", 48}));
  EXPECT_EQ(FramesInUse(), "UUUUUFFFFF");

  Memory.MemoryBlockCombo.SetListIndex(2);
  Memory.RemoveCommandClick();
  EXPECT_EQ(FramesInUse(), "UUFFFFFFFF");
  EXPECT_EQ(Memory.MemAllocatedTextBox.Text(), "512");
  EXPECT_FALSE(Memory.BlockButtonSlots[2]);

  // The earlier refusal has already left a box, so the count is compared rather than expected to
  // be zero.
  const size_t boxes = Platform.Boxes.size();
  Memory.MemoryBlockCombo.SetListIndex(7);  // a free frame: nothing happens
  Memory.RemoveCommandClick();
  EXPECT_EQ(Platform.Boxes.size(), boxes);
}

TEST_F(MainMemoryWindow, AddRefusesABlockThatDoesNotFit) {
  AddBlock(1);
  // Nine frames are still free, so a run of ten cannot be found, and the refusal leaves both the
  // table and the figures as they were.
  AddBlock(10);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"No free space for memory size 10 pages", 48}));
  EXPECT_EQ(FramesInUse(), "UFFFFFFFFF");
  EXPECT_EQ(Memory.MemAllocatedTextBox.Text(), "256");
}

TEST_F(MainMemoryWindow, TheChosenPlacementPolicyPlacesTheNextBlock) {
  AddBlock(3);
  AddBlock(1);
  AddBlock(1);
  AddBlock(5);
  // The blocks lie at frames 0 to 2, 3, 4 and 5 to 9. Removing those at 0 and 4 leaves a free run
  // of three and a free run of one. Best fit then puts a single frame at 4, where first fit would
  // have chosen 0, and worst fit takes the start of the run of three.
  for (int frame : {0, 4}) {
    Memory.MemoryBlockCombo.SetListIndex(frame);
    Memory.RemoveCommandClick();
  }
  ASSERT_EQ(FramesInUse(), "FFFUFUUUUU");
  Memory.FitStrategyCombo.SetListIndex(1);
  AddBlock(1);
  EXPECT_EQ(FramesInUse(), "FFFUUUUUUU");
  Memory.FitStrategyCombo.SetListIndex(2);
  AddBlock(1);
  EXPECT_EQ(FramesInUse(), "UFFUUUUUUU");
}

TEST_F(MainMemoryWindow, DeallocatingNothingChangesNothing) {
  AddBlock(3);
  // Neither -1 nor the free frame 5 names a block, so both calls are ignored. Frame 0 starts the
  // block, and freeing it releases all three frames.
  Memory.DeallocateMemoryBlock(-1);
  Memory.DeallocateMemoryBlock(5);
  EXPECT_EQ(FramesInUse(), "UUUFFFFFFF");
  Memory.DeallocateMemoryBlock(0);
  EXPECT_EQ(FramesInUse(), "FFFFFFFFFF");
  EXPECT_EQ(Memory.MemAllocatedTextBox.Text(), "0");
}

TEST_F(MainMemoryWindow, ResetFreesTheManualBlocksAndKeepsProcessPages) {
  const int16_t pid = NewProcess(1);
  AddBlock(2);
  PutPageInFrame(pid, 0);
  AddBlock(1);
  // The manual blocks are at 0 to 1 and 3, with the process page between them at 2. Reset passes
  // over the page, still frees the block above it, and shows one notice for the whole run.
  Memory.ResetCommandClick();
  EXPECT_EQ(FramesInUse(), "FFUFFFFFFF");
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Cannot reset process memory block(s)", 48}));

  Memory.DeallocateMemoryBlock(2);
  // With no process page left, the second reset frees everything and adds no box, so the count
  // stays at 1.
  AddBlock(4);
  Memory.ResetCommandClick();
  EXPECT_EQ(FramesInUse(), "FFFFFFFFFF");
  EXPECT_EQ(Platform.Boxes.size(), 1u);
}

TEST_F(MainMemoryWindow, ALabelledBlockNamesItsProcessAndPageInItsOwnColour) {
  for (int i = 0; i < 8; ++i) Memory.AllocateMemoryBlock(1);
  // The arguments are pid, frame and page, while the tag holds pid, page and frame.
  Memory.SetMemoryBlockProcessId(12, 7, 3);
  EXPECT_EQ(Memory.FrameTable[7].Tag, "0012000307");
  EXPECT_EQ(ButtonAt(7).Tag, "0012000307");
  EXPECT_EQ(ButtonAt(7).Caption, "Size = 256 Bytes, Frame = 7, Pid = 12, Page = 3");
  EXPECT_TRUE(Memory.IsLabelledAs(7, 12, 3));
  EXPECT_FALSE(Memory.IsLabelledAs(7, 12, 2));

  Memory.SetMemoryBlockProcessId(12, 2, 0);
  Memory.SetMemoryBlockProcessId(13, 3, 0);
  // The colour goes with the pid: frames 2 and 7 both belong to process 12 and match, frame 3
  // belongs to 13 and differs, and a block with no label keeps the template colour.
  EXPECT_EQ(ButtonAt(2).BackColour, ButtonAt(7).BackColour);
  EXPECT_NE(ButtonAt(3).BackColour, ButtonAt(7).BackColour);
  EXPECT_NE(ButtonAt(0).BackColour, ButtonAt(7).BackColour);
  EXPECT_EQ(ButtonAt(0).BackColour, kBlockTemplateColour);
}

TEST_F(MainMemoryWindow, VirtualMemoryOptionsEnableEachOther) {
  Memory.VMRequiredCheck.SetValue(0);
  EXPECT_FALSE(Memory.DemandPagingCheck.Enabled());
  EXPECT_FALSE(Memory.ReplacementPolicyCombo.Enabled());
  EXPECT_FALSE(Memory.PagingCheck.Enabled());

  Memory.VMRequiredCheck.SetValue(1);
  EXPECT_TRUE(Memory.DemandPagingCheck.Enabled());
  EXPECT_TRUE(Memory.ReplacementPolicyCombo.Enabled());
  EXPECT_TRUE(Memory.PagingCheck.Enabled());

  // Clearing paging switches off demand paging alone; the replacement policy depends on the
  // virtual memory box. Ticking that box again enables all three controls without looking at the
  // paging box.
  Memory.PagingCheck.SetValue(0);
  EXPECT_FALSE(Memory.DemandPagingCheck.Enabled());
  EXPECT_TRUE(Memory.ReplacementPolicyCombo.Enabled());
  Memory.VMRequiredCheck.SetValue(0);
  Memory.VMRequiredCheck.SetValue(1);
  EXPECT_TRUE(Memory.DemandPagingCheck.Enabled()) << "even with paging clear";

  Memory.CompactingReqCheck.SetValue(1);
  EXPECT_TRUE(Memory.CompactingRequired);
}

TEST_F(MainMemoryWindow, ChoosingAReplacementPolicyTellsTheOperatingSystems) {
  std::vector<int16_t> told;
  Memory.Listeners.ReplacementPolicyChosen = [&told](int16_t policy) { told.push_back(policy); };
  Memory.ReplacementPolicyCombo.SetListIndex(2);
  EXPECT_EQ(told, std::vector<int16_t>{2});
  EXPECT_EQ(Memory.ReplacementPolicy(), 2);
}

TEST_F(MainMemoryWindow, TheManualPanelIsOffWhileTheSchedulerRuns) {
  // Only the controls for manual blocks are switched; the virtual memory option stays open to
  // change.
  Memory.EnableMemoryControls(false);
  for (const Control* control : std::initializer_list<const Control*>{
           &Memory.AddCommand, &Memory.RemoveCommand, &Memory.ResetCommand, &Memory.CompactCommand, &Memory.ManualPanel})
    EXPECT_FALSE(control->Enabled()) << control->Name();
  EXPECT_TRUE(Memory.VMRequiredCheck.Enabled());
  Memory.EnableMemoryControls(true);
  EXPECT_TRUE(Memory.AddCommand.Enabled());
  EXPECT_TRUE(Memory.ManualPanel.Enabled());
}

TEST_F(MainMemoryWindow, ClickingAProcessBlockShowsThatPageOfItsDataMemory) {
  const int16_t first = NewProcess(1);
  const int16_t pid = NewProcess(3);
  // Fills frames 0 to 5, so that page 2 of the second process lands in frame 6 and the page of the
  // first in frame 7.
  for (int i = 0; i < 6; ++i) Memory.AllocateMemoryBlock(1);
  const int16_t frame = PutPageInFrame(pid, 2);
  ASSERT_EQ(frame, 6);
  const int16_t other = PutPageInFrame(first, 0);

  // The click handler takes a button index, not a frame number, so the index is looked up through
  // the frame table.
  Memory.AMemoryBlockClick(Memory.FrameTable[frame].ButtonIndex);
  EXPECT_TRUE(ButtonAt(frame).Bold);
  EXPECT_EQ(ButtonAt(frame).FontSize, kHighlightedBlockFontSize);
  EXPECT_TRUE(DataMemoryOf(pid).Visible());
  EXPECT_EQ(Platform.WindowMoves.back(), "fore:" + DataMemoryOf(pid).Caption());
  const ListView& list = DataMemoryOf(pid).MemoryPageListView;
  EXPECT_EQ(list.Item(list.SelectedIndex()).Text(), "PAGE 2");
  EXPECT_EQ(Memory.MemoryBlockCombo.Text(), "6");

  Memory.AMemoryBlockClick(Memory.FrameTable[other].ButtonIndex);
  EXPECT_FALSE(ButtonAt(frame).Bold);
  EXPECT_EQ(ButtonAt(frame).FontSize, kBlockFontSize);
  EXPECT_TRUE(ButtonAt(other).Bold);

  // A block without a label has no data memory to show: the frame list goes back to 0 and the
  // highlight stays on the block clicked before.
  Memory.AMemoryBlockClick(Memory.FrameTable[3].ButtonIndex);  // a block without a page
  EXPECT_EQ(Memory.MemoryBlockCombo.Text(), "0");
  EXPECT_TRUE(ButtonAt(other).Bold);
}

TEST_F(MainMemoryWindow, CompactionPacksManualBlocksThenProcessPages) {
  const int16_t pid = NewProcess(1);
  NewProcess(1);
  const int16_t owner = NewProcess(1);
  ASSERT_EQ(owner, 2);
  // Three single blocks take 0 to 2, the manual block 3 to 4, a double block 5 to 6 and the
  // owner's page 7. Freeing the blocks at 0, 1, 2 and 5 leaves gaps below both the manual block
  // and the page.
  for (int i = 0; i < 3; ++i) Memory.AllocateMemoryBlock(1);
  AddBlock(2);
  Memory.AllocateMemoryBlock(2);
  PutPageInFrame(owner, 0);
  for (int16_t frame : {0, 1, 2, 5}) Memory.DeallocateMemoryBlock(frame);
  ASSERT_EQ(FramesInUse(), "FFFUUFFUFF");
  ASSERT_EQ(Record(pid).PageEntries[0].FrameNo, -1);
  DataMemoryOf(owner).PageTableFrm->Table.UpdatePageTableEntry(0, 7, 7 * 256, {}, true);  // a second fault

  Memory.CompactCommandClick();
  EXPECT_EQ(FramesInUse(), "UUUFFFFFFF");
  EXPECT_EQ(ButtonAt(0).Caption, "Size = 512 Bytes, Frame = 0");
  // The manual block keeps the slot of the frame it was first placed at, 3, and only its
  // StartFrame changes. Code that looks for a block by frame must therefore compare StartFrame and
  // not use the frame as an index.
  EXPECT_EQ(Memory.ManualBlocks[3].StartFrame, 0);
  EXPECT_EQ(ButtonAt(2).Caption, "Size = 256 Bytes, Frame = 2, Pid = 2, Page = 0");
  EXPECT_EQ(Record(owner).PageEntries[0].FrameNo, 2);
  EXPECT_EQ(PageTableList(owner).Cell(0, "FRAMENUMBER"), "2");
  // Frame 1 starts at 8480, so frame 2 starts 256 bytes later at 8736. The fault count stays at 2,
  // because moving a page is not a fault.
  EXPECT_EQ(PageTableList(owner).Cell(0, "BASEADDRESS"), "8736");
  EXPECT_EQ(PageTableList(owner).Cell(0, "FAULTS"), "2");
  EXPECT_EQ(DataMemoryOf(owner).MemoryPageListView.Item(1).Text(), "8736");
  EXPECT_EQ(Log, (std::vector<LogLine>{{0, "Memory blocks compacted", 2}}));
  EXPECT_FALSE(Memory.Compacting);

  Memory.CompactCommandClick();
  EXPECT_EQ(Log.size(), 1u) << "already compact: nothing moves and nothing is logged";
}

TEST_F(MainMemoryWindow, ABlockStartingWhereAMovedBlocksSlotIsCanStillBeRemoved) {
  AddBlock(2);
  AddBlock(1);  // slot 2
  Memory.MemoryBlockCombo.SetListIndex(0);
  Memory.RemoveCommandClick();
  Memory.CompactCommandClick();  // slot 2's block moves to frame 0
  AddBlock(1);                   // frame 1
  AddBlock(1);                   // frame 2, while slot 2 is still taken
  EXPECT_EQ(Memory.ManualBlocks[2].StartFrame, 0);
  // Frame 2 now starts the newest block, while slot 2 describes the block that moved to frame 0.
  // Removal has to go by start frame; going by slot would free frame 0 and leave frame 2 in use.
  Memory.MemoryBlockCombo.SetListIndex(2);
  Memory.RemoveCommandClick();
  EXPECT_EQ(FramesInUse(), "UUFFFFFFFF");
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(MainMemoryWindow, APageThatFindsNoFrameInCompactionEndsSwappedOut) {
  const int16_t pid = NewProcess(3);
  AddBlock(8);
  PutPageInFrame(pid, 0);
  PutPageInFrame(pid, 1);
  // Frees frame 8 in the table only; page 0 still records it. Three pages then claim a frame while
  // the manual block leaves just 8 and 9, which go to pages 0 and 1 in page order.
  Memory.DeallocateMemoryBlock(8);
  // Page 2 wrongly believes it holds frame 9 as well.
  MarkPageInMemory(Record(pid), 2, 9, 0);
  ASSERT_EQ(FramesInUse(), "UUUUUUUUFU");

  Memory.CompactMemoryBlocks(1);
  EXPECT_EQ(FramesInUse(), "UUUUUUUUUU");
  EXPECT_EQ(Record(pid).PageEntries[0].FrameNo, 8);
  EXPECT_EQ(Record(pid).PageEntries[1].FrameNo, 9);
  EXPECT_TRUE(Record(pid).PageEntries[2].SwappedOut);
  EXPECT_EQ(Record(pid).SwappedPageCount, 1);
  EXPECT_EQ(PageTableList(pid).Cell(2, "PAGESTATUS"), "Swapped out");
  // Row 67 is the first row of addresses under the heading of page 2, as a page fills 33 rows. A
  // page outside memory shows dashes there.
  EXPECT_EQ(DataMemoryOf(pid).MemoryPageListView.Item(67).Text(), "----");
  EXPECT_EQ(Memory.MemSwappedTextBox.Text(), "256");
}

TEST_F(MainMemoryWindow, SwappedBytesCountEveryProcessPastSixteenBits) {
  // Fourteen processes of ten swapped pages make 140 * 256 = 35840 bytes, above the 32767 that a
  // signed 16-bit number can hold. The root program's page would add 256 if it were counted.
  for (int i = 0; i < 14; ++i)
    Sim.ProcessTable.push_back(
        {.InUse = true, .RecordKind = RecordKinds::SharedInstance, .AllocatedPages = 10, .SwappedPageCount = 10});
  Sim.ProcessTable.push_back({.InUse = true, .RecordKind = RecordKinds::RootProgram, .AllocatedPages = 1,
                              .SwappedPageCount = 1});  // a loaded program is not swapped
  Memory.GetSwappedMemorySize();
  EXPECT_EQ(Memory.MemSwappedTextBox.Text(), "35840");
  EXPECT_EQ(Chart.back(), std::make_tuple(2560, 0, 35840));

  int32_t swapBar = 0;
  Memory.Listeners.SetSwapMemChartData = [&swapBar](int32_t bytes) { swapBar = bytes; };
  // Only the page's flag changes and SwappedPageCount stays at 10, yet the figure drops by one
  // page to 35584. The update therefore counts the page entries and not the stored totals.
  Sim.ProcessTable[0].PageEntries[0].SwappedOut = false;
  Memory.UpdateSwapMemoryInfoDisplay();
  EXPECT_EQ(Memory.MemSwappedTextBox.Text(), "35584");
  EXPECT_EQ(swapBar, 35584);
}

TEST_F(MainMemoryWindow, BlocksAreDrawnAgainTenMillisecondsAfterAResize) {
  AddBlock(3);
  // Resizing only starts the timer. The picture's new size is taken over and the buttons are
  // redrawn when it fires, and it then stops itself, so a test must advance the clock before it
  // looks at the sizes.
  Memory.Resize(Memory.ScaleWidth, Memory.ScaleHeight * 2);
  EXPECT_TRUE(Memory.RSTimer1.Running());
  Platform.Advance(10);
  EXPECT_FALSE(Memory.RSTimer1.Running());
  EXPECT_EQ(Memory.PictureHeight, Memory.MemoryPicture.Height);
  EXPECT_EQ(Memory.FrameHeight, Memory.PictureHeight / 10);
  EXPECT_EQ(ButtonAt(0).Height, 3 * Memory.FrameHeight);
  EXPECT_EQ(ButtonAt(0).Width, Memory.MemoryPicture.Width);
  EXPECT_EQ(ButtonAt(0).Caption, "Size = 768 Bytes, Frame = 0");
}

TEST_F(MainMemoryWindow, ClosingOnlyHidesTheWindow) {
  Memory.Show();
  Memory.QueryClose();
  EXPECT_FALSE(Memory.Visible());
  // The hidden window still owns the frame table and goes on placing blocks.
  AddBlock(1);
  EXPECT_EQ(FramesInUse(), "UFFFFFFFFF");
}

}  // namespace
}  // namespace pentavore
