// Swapping pages and whole processes between the frames of main memory and swap, as an
// OS window does it, with what the page tables, data memory windows, OS queues and the
// OS log show.

#include "memory/page_swapping.h"

#include <gtest/gtest.h>

#include "main_memory_fixture.h"

namespace pentavore {
namespace {

// An OS window as far as swapping uses it: what it logged and showed, in order.
class FakeOS : public SwappingOS {
 public:
  // The fixture owns the list and adds the main memory window's log lines to it, so tests can
  // check the order across both sources.
  explicit FakeOS(std::vector<std::string>& Events) : Events_(Events) {}
  int16_t OSNo() const override { return 0; }
  int32_t TotalTickCount() const override { return Ticks; }
  PageReplacement PageReplacementPolicy() const override { return Policy; }
  bool DoNotSwapOutLibraries() const override { return DoNotSwapOut; }
  void WriteProcessLog(int16_t Pid, const std::string& Text, int16_t Level) override {
    // Text brings its own leading space, hence "log 1: memory swapped in @2".
    Events_.push_back("log " + std::to_string(Pid) + ":" + Text + " @" + std::to_string(Level));
  }
  void ShowSwapState(int16_t Pid, const std::string& Text) override {
    Events_.push_back("swap " + std::to_string(Pid) + " " + Text);
  }
  void ShowPageCount(int16_t Pid, int16_t Pages) override {
    Events_.push_back("pages " + std::to_string(Pid) + " " + std::to_string(Pages));
  }

  int32_t Ticks = 0;
  PageReplacement Policy = PageReplacement::FIFO;
  bool DoNotSwapOut = false;

 private:
  std::vector<std::string>& Events_;
};

// Runs PageSwapping against a main memory of ten frames, which FramesInUse shows as one letter
// each, U for used and F for free. New processes start with their pages swapped out, and manual
// blocks take frames away, so a test can set up an exact shortage. Events gathers what the OS and
// the memory window report.
class Swapping : public MainMemoryFixture {
 protected:
  Swapping() {
    Memory.Listeners.WriteToLog = [this](int16_t, const std::string& Text, int16_t) { Events.push_back(Text); };
  }
  bool Has(const std::string& Event) const { return std::find(Events.begin(), Events.end(), Event) != Events.end(); }
  // Takes Frames frames with a manual block, so that only the rest are free.
  void TakeFrames(int Frames) { AddBlock(Frames); }
  void Running(int16_t Pid) { Record(Pid).ProcessState = ProcessStates::Running; }
  int16_t NewLibrary(int16_t Pages, const std::string& Name) {
    const int16_t pid = NewProcess(Pages, Name);
    Record(pid).IsLibrary = -1;
    Record(pid).ProgramName = Name;
    return pid;
  }
  int16_t NewThreadOf(int16_t Owner) {
    // The record goes to the end of the table, so the size before the push is the new pid.
    const auto pid = static_cast<int16_t>(Sim.ProcessTable.size());
    Sim.ProcessTable.push_back(
        {.InUse = true, .IsThread = true, .Use = Sim.Identities.Next(), .RecordKind = RecordKinds::Thread,
         .ParentIndex = Owner});
    Sim.DataMemoryFrms.Share(Record(pid), DataMemoryOf(Owner));
    return pid;
  }

  // The order of these three matters: Os keeps a reference to Events, and Swap is built with Os.
  std::vector<std::string> Events;
  FakeOS Os{Events};
  PageSwapping Swap{Sim, Os};
};

TEST_F(Swapping, ASwapInGivesEveryPageAFrameAndShowsIt) {
  // Pid 0 stays swapped out, so pid 1 cannot be confused with its frames 0 and 1, and the swapped
  // total has something to show.
  NewProcess(1);
  const int16_t pid = NewProcess(2);
  Os.Ticks = 40;
  ASSERT_TRUE(Swap.SwapProcessIn(pid));
  EXPECT_EQ(FramesInUse(), "UUFFFFFFFF");
  EXPECT_EQ(Record(pid).SwappedPageCount, 0);
  for (int16_t page = 0; page < 2; ++page) {
    const PageEntry& entry = Record(pid).PageEntries[page];
    EXPECT_FALSE(entry.SwappedOut);
    EXPECT_EQ(entry.FrameNo, page);
    // Both stamps come from the OS's tick count; the pause checked at the end is measured on the
    // platform's own clock.
    EXPECT_EQ(entry.LoadTick, 40);
    EXPECT_EQ(entry.LastUseTick, 40);
    EXPECT_TRUE(entry.ReferenceBit);
    EXPECT_EQ(ButtonAt(page).Tag, FrameTag(pid, page, page));
    EXPECT_EQ(PageTableList(pid).Cell(page, "PAGESTATUS"), "In memory");
    EXPECT_EQ(PageTableList(pid).Cell(page, "FAULTS"), "1");
  }
  // Row 34 is the start of page 1, which now lies in frame 1. Frame addresses are shown with 8224
  // added: 8224 + 256 = 8480.
  EXPECT_EQ(DataMemoryOf(pid).MemoryPageListView.Item(34).Text(), "8480");
  EXPECT_EQ(DataMemoryOf(pid).MemStatusLabel.Caption(), "Swapped In");
  EXPECT_EQ(Events, (std::vector<std::string>{"log 1: memory swapped in @2", "swap 1 No"}));
  EXPECT_EQ(Memory.MemAllocatedTextBox.Text(), "512");
  EXPECT_EQ(Memory.MemSwappedTextBox.Text(), "256");  // the other process's page
  EXPECT_GE(Platform.TickCount(), 10) << "a pause after each page";
}

TEST_F(Swapping, AThreadSwapsItsProcessIn) {
  const int16_t owner = NewProcess(1);
  const int16_t thread = NewThreadOf(owner);
  ASSERT_TRUE(Swap.SwapProcessIn(thread));
  EXPECT_FALSE(Record(owner).PageEntries[0].SwappedOut);
  EXPECT_EQ(ButtonAt(0).Tag, FrameTag(owner, 0, 0));
  EXPECT_TRUE(Record(thread).PageEntries[0].SwappedOut) << "a thread's own entries stay as they were";
  // The swap is logged once, under the owner, but the new state is shown for the owner and its
  // thread.
  EXPECT_EQ(Events, (std::vector<std::string>{"log 0: memory swapped in @2", "swap 0 No", "swap 1 No"}));
}

// A thread made while its process was in memory keeps that picture in its own entries: once
// the process has gone out, those entries are stale and no room can be made from them.
TEST_F(Swapping, RoomComesFromTheFramesAFamilyHoldsNotFromItsThreadsStaleEntries) {
  const int16_t owner = NewProcess(2);
  ASSERT_TRUE(Swap.SwapProcessIn(owner));
  const int16_t thread = NewThreadOf(owner);
  Record(thread).AllocatedPages = Record(owner).AllocatedPages;
  Record(thread).PageEntries = Record(owner).PageEntries;
  Swap.SwapProcessOut(owner);
  // The thread's copied entries claim two pages loaded at tick 0. The later tick puts the other
  // process's page behind them in FIFO order, so a selection that looked at the stale entries
  // would take those first and free no frame.
  Os.Ticks = 5;
  const int16_t other = NewProcess(1);
  ASSERT_TRUE(Swap.SwapProcessIn(other));
  TakeFrames(9);
  const int16_t waiting = NewProcess(1);
  EXPECT_TRUE(Swap.SwapProcessPagesIn(waiting));
  EXPECT_TRUE(Record(other).PageEntries[0].SwappedOut);
  EXPECT_FALSE(Record(waiting).PageEntries[0].SwappedOut);
}

TEST_F(Swapping, DemandPagingBringsInOnlyWhatFitsAndLeavesThatAlone) {
  const int16_t pid = NewProcess(4);
  // Two frames are left for four pages, so pages 0 and 1 come in and 2 and 3 stay out. Without
  // demand paging such a swap-in would fail as a whole.
  TakeFrames(8);
  Memory.DemandPagingCheck.SetValue(1);
  ASSERT_TRUE(Swap.SwapProcessIn(pid));
  EXPECT_EQ(FramesInUse(), "UUUUUUUUUU");
  EXPECT_FALSE(Record(pid).PageEntries[1].SwappedOut);
  EXPECT_TRUE(Record(pid).PageEntries[2].SwappedOut);
  Memory.DeallocateMemoryBlock(0);
  EXPECT_TRUE(Swap.SwapProcessIn(pid));
  EXPECT_EQ(Record(pid).SwappedPageCount, 2) << "a partly resident process stays so";
}

TEST_F(Swapping, TooFewFreeFramesBringNothingIn) {
  const int16_t pid = NewProcess(3);
  ASSERT_TRUE(Swap.SwapProcessIn(pid));
  Swap.SwapMemoryPageOut(pid, 0);
  Swap.SwapMemoryPageOut(pid, 2);
  TakeFrames(8);  // frames 2 to 9: only frame 0 is free
  Events.clear();
  // Pages 0 and 2 need two frames and only one is free, so neither comes in.
  EXPECT_FALSE(Swap.SwapProcessIn(pid));
  EXPECT_EQ(Record(pid).SwappedPageCount, 2);
  EXPECT_EQ(Events, (std::vector<std::string>{"log 0: memory failed to swap in @2"}));

  TakeFrames(1);
  // A process without pages would fill no frame, yet its swap-in still asks for a free one.
  const int16_t empty = NewProcess(0);
  EXPECT_FALSE(Swap.SwapProcessIn(empty)) << "no frame is free";
  Memory.DeallocateMemoryBlock(0);
  EXPECT_TRUE(Swap.SwapProcessIn(empty));
}

TEST_F(Swapping, ThePageOutThatEmptiesAProcessCountsASwap) {
  const int16_t pid = NewProcess(2);
  ASSERT_TRUE(Swap.SwapProcessIn(pid));
  // Cleared before the first page goes, so the list checked below also shows that a page-out which
  // leaves another page in memory reports nothing.
  Events.clear();
  EXPECT_TRUE(Swap.SwapMemoryPageOut(pid, 0));
  EXPECT_EQ(Record(pid).SwapCount, 0);
  EXPECT_EQ(FramesInUse(), "FUFFFFFFFF");
  EXPECT_EQ(PageTableList(pid).Cell(0, "PAGESTATUS"), "Swapped out");
  EXPECT_EQ(DataMemoryOf(pid).MemoryPageListView.Item(1).Text(), "----");

  EXPECT_TRUE(Swap.SwapMemoryPageOut(pid, 1));
  EXPECT_EQ(Record(pid).SwapCount, 1);
  EXPECT_EQ(DataMemoryOf(pid).MemStatusLabel.Caption(), "Swapped Out");
  // The number after the colon is the swap count and not a number of pages: a three-page process
  // that goes out whole logs 1 as well.
  EXPECT_EQ(Events, (std::vector<std::string>{"log 0: memory swapped out: 1 @2", "swap 0 Yes"}));
  EXPECT_EQ(Memory.MemSwappedTextBox.Text(), "512");

  EXPECT_TRUE(Swap.SwapMemoryPageOut(pid, 1)) << "already out";
  EXPECT_EQ(Record(pid).SwapCount, 1);
}

TEST_F(Swapping, ARunningProcessKeepsItsPages) {
  const int16_t pid = NewProcess(2);
  ASSERT_TRUE(Swap.SwapProcessIn(pid));
  Running(pid);
  EXPECT_FALSE(Swap.SwapMemoryPageOut(pid, 0));
  Swap.SwapProcessOut(pid);
  EXPECT_EQ(Record(pid).SwappedPageCount, 0);
  EXPECT_EQ(FramesInUse(), "UUFFFFFFFF");
}

TEST_F(Swapping, APageGivesBackOnlyAFrameLabelledAsItself) {
  const int16_t pid = NewProcess(2);
  ASSERT_TRUE(Swap.SwapProcessIn(pid));
  const int16_t other = NewProcess(1);
  ASSERT_TRUE(Swap.SwapProcessIn(other));
  // The page really sits in frame 1. Freeing the frame by number alone would take frame 2 from the
  // other process while its page is still there, so the label decides. The page counts as swapped
  // out all the same.
  Record(pid).PageEntries[1].FrameNo = 2;  // names the other process's frame
  EXPECT_TRUE(Swap.SwapMemoryPageOut(pid, 1));
  EXPECT_TRUE(Record(pid).PageEntries[1].SwappedOut);
  EXPECT_EQ(Record(pid).SwappedPageCount, 1);
  EXPECT_EQ(FramesInUse(), "UUUFFFFFFF") << "the other's frame stays, and so does the stray one";
  EXPECT_TRUE(Memory.IsLabelledAs(2, other, 0));
}

TEST_F(Swapping, AWholeProcessGoesOutAtOnce) {
  const int16_t pid = NewProcess(3);
  ASSERT_TRUE(Swap.SwapProcessIn(pid));
  Events.clear();
  Swap.SwapProcessOut(pid);
  EXPECT_EQ(FramesInUse(), "FFFFFFFFFF");
  EXPECT_EQ(Record(pid).SwappedPageCount, 3);
  EXPECT_EQ(Record(pid).SwapCount, 1);
  for (int page = 0; page < 3; ++page) EXPECT_EQ(PageTableList(pid).Cell(page, "PAGESTATUS"), "Swapped out");
  EXPECT_EQ(Events, (std::vector<std::string>{"log 0: memory swapped out: 1 @2", "swap 0 Yes"}));
  Swap.SwapProcessOut(pid);
  EXPECT_EQ(Record(pid).SwapCount, 1) << "nothing was left to swap out";
}

// Sets up room-making by whole processes. Pid 2 has frames 0 to 2, pid 4 frame 3, pid 6 frames 4
// and 5, and the manual block 6 to 9, so none is free at the start. The other pids have nothing in
// memory and no frames to give.
class MakingRoom : public Swapping {
 protected:
  // Pids 0 to 6; pid 2 holds 3 frames, pid 4 one and pid 6 two; a manual block takes the rest.
  MakingRoom() {
    for (int16_t pages : {1, 1, 3, 1, 1, 1, 2}) NewProcess(pages);
    for (int16_t pid : {2, 4, 6}) EXPECT_TRUE(Swap.SwapProcessIn(pid));
    TakeFrames(4);
    Memory.PagingCheck.SetValue(0);
  }
  // One character each for pids 2, 4 and 6, in that order. R means that at least one page is in
  // memory, so only a complete swap-out shows as a dash.
  std::string Resident() {
    std::string pids;
    for (int16_t pid : {2, 4, 6}) pids += Record(pid).SwappedPageCount < Record(pid).AllocatedPages ? 'R' : '-';
    return pids;
  }
};

TEST_F(MakingRoom, OneProcessHoldingEnoughFramesIsPreferredFromTheHighestPid) {
  // Pid 2 with three frames and pid 6 with two both hold enough. The search runs down from the
  // highest pid, so 6 goes and the others are left alone.
  EXPECT_TRUE(Swap.MakeRoomForPages(2));
  EXPECT_EQ(Resident(), "RR-");
}

TEST_F(MakingRoom, SeveralProcessesGoWhenNoneHoldsEnough) {
  // Going down from pid 6 gives 2 + 1 = 3 frames, one short, so pid 2 goes as well. Going up from
  // pid 2 would have stopped at 3 + 1 = 4 and left pid 6 in memory.
  EXPECT_TRUE(Swap.MakeRoomForPages(4));
  EXPECT_EQ(Resident(), "---");
  EXPECT_TRUE(Swap.MakeRoomForPages(4)) << "no candidate left is no failure";
}

TEST_F(MakingRoom, TheHighestPidGoesEvenWithAFrameFree) {
  // With the manual block gone there is already more room than the next line asks for.
  // MakeRoomForPages swaps out regardless, so a caller has to find out first whether room is
  // needed.
  Memory.DeallocateMemoryBlock(6);
  EXPECT_TRUE(Swap.MakeRoomForPages(1));
  EXPECT_EQ(Resident(), "RR-");
}

TEST_F(MakingRoom, AProtectedLibraryStaysAndIsNoFailure) {
  Record(6).IsLibrary = -1;
  Os.DoNotSwapOut = true;
  // Pid 6 is chosen as before and then kept because it is protected. Pid 2 is not tried in its
  // place, and the call still returns true, so true is no promise of free frames.
  EXPECT_TRUE(Swap.MakeRoomForPages(2));
  EXPECT_EQ(Resident(), "RRR");
  // Pids 2 and 4 give 3 + 1 = 4 of the seven frames. What went out before the failure was known
  // stays out.
  EXPECT_FALSE(Swap.MakeRoomForPages(7)) << "the others together hold too few";
  EXPECT_EQ(Resident(), "--R");
}

TEST_F(Swapping, CompactionIsTriedBeforeRoomIsMadeOnlyWhenAskedFor) {
  const int16_t resident = NewProcess(2);
  ASSERT_TRUE(Swap.SwapProcessIn(resident));
  const int16_t pid = NewProcess(3);
  TakeFrames(1);
  TakeFrames(6);
  Memory.DeallocateMemoryBlock(2);  // frames 2 and 9 free: fragmented
  Memory.PagingCheck.SetValue(0);
  Events.clear();
  // Three frames are needed and two are free. Sending the resident process out adds frames 0 and
  // 1, which makes four.
  EXPECT_TRUE(Swap.SwapProcessPagesIn(pid));
  EXPECT_FALSE(Has("Memory blocks compacted"));
  EXPECT_EQ(Record(resident).SwappedPageCount, 2) << "room was made by swapping the other out";

  Swap.SwapProcessOut(pid);
  ASSERT_TRUE(Swap.SwapProcessIn(resident));
  Memory.CompactingReqCheck.SetValue(1);
  // The resident process is back in frames 0 and 1, and 2 and 9 are free again. Without that gap
  // there would be nothing to compact, and the checks below would prove nothing.
  ASSERT_FALSE(Memory.IsCompacted());
  Events.clear();
  EXPECT_TRUE(Swap.SwapProcessPagesIn(pid));
  ASSERT_TRUE(Has("Memory blocks compacted"));
  // A plain swap-in comes first, and compaction follows only when it fails. Closing the gap still
  // leaves two free frames for three pages, so room has to be made as well.
  EXPECT_EQ(Events.front(), "log 1: memory failed to swap in @2");
  EXPECT_EQ(Events[1], "Memory blocks compacted");
}

TEST_F(Swapping, APageFaultOnlyMakesRoom) {
  const int16_t pid = NewProcess(2);
  const int16_t victim = NewProcess(1);
  ASSERT_TRUE(Swap.SwapProcessIn(victim));
  TakeFrames(9);
  Os.Policy = PageReplacement::LRU;
  Swap.PageSwappedOutNotification(pid, 1);
  EXPECT_TRUE(Record(victim).PageEntries[0].SwappedOut);
  EXPECT_TRUE(Record(pid).PageEntries[1].SwappedOut) << "the page stays out until its process comes in";
  EXPECT_EQ(Memory.GetFreeMemoryPageCount(), 1);
}

TEST_F(Swapping, APageFaultWithNothingToSwapOutIsNoError) {
  const int16_t pid = NewProcess(1);
  // A manual block holds all ten frames, so no page or process is a candidate. With paging on or
  // off that passes quietly, unlike a candidate that is protected, which the next test shows to be
  // an error.
  TakeFrames(10);
  EXPECT_NO_THROW(Swap.PageSwappedOutNotification(pid, 0));
  Memory.PagingCheck.SetValue(0);
  EXPECT_NO_THROW(Swap.PageSwappedOutNotification(pid, 0));
  EXPECT_TRUE(Record(pid).PageEntries[0].SwappedOut);
}

TEST_F(Swapping, APageFaultThatFindsOnlyAProtectedLibraryFails) {
  // These two make the library pid 2, so the page and process numbers in the message differ and
  // cannot be swapped unnoticed.
  NewProcess(1);
  NewProcess(1);
  const int16_t library = NewLibrary(1, "MATHS");
  ASSERT_TRUE(Swap.SwapProcessIn(library));
  TakeFrames(9);
  Os.DoNotSwapOut = true;
  try {
    Swap.PageSwappedOutNotification(2, 3);
    FAIL() << "room was made";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 5000);
    EXPECT_EQ(error.Description, "Unable to swap in page 3 of process 2");
  }
  EXPECT_FALSE(Record(library).PageEntries[0].SwappedOut);
}

TEST_F(Swapping, UnderSecondChanceTheFirstFaultAfterSwapInsSucceeds) {
  const int16_t first = NewProcess(1);
  const int16_t second = NewProcess(1);
  ASSERT_TRUE(Swap.SwapProcessIn(first));
  Os.Ticks = 7;
  ASSERT_TRUE(Swap.SwapProcessIn(second));
  TakeFrames(8);
  Os.Policy = PageReplacement::SCPR;
  Os.Ticks = 20;
  // The swap-ins set both reference bits, so the first selection only clears them and stamps both
  // pages with tick 20. The fault then selects again by itself. Without the new stamps the page
  // loaded at tick 0 would have gone instead.
  EXPECT_NO_THROW(Swap.PageSwappedOutNotification(first, 0));
  // Both had their second chance at tick 20; of equal loads the later in the list goes first.
  EXPECT_FALSE(Record(first).PageEntries[0].ReferenceBit);
  EXPECT_EQ(Record(first).PageEntries[0].LoadTick, 20);
  EXPECT_TRUE(Record(second).PageEntries[0].SwappedOut);
  EXPECT_FALSE(Record(first).PageEntries[0].SwappedOut);
}

TEST_F(Swapping, SecondChancesAloneMakeNoRoomForASwapIn) {
  const int16_t first = NewProcess(1);
  ASSERT_TRUE(Swap.SwapProcessIn(first));
  const int16_t pid = NewProcess(1);
  TakeFrames(9);
  Os.Policy = PageReplacement::SCPR;
  // One selection finds only a referenced page, clears its bit and reports failure. The swap-in
  // below can then take that page, since nothing has set the bit again.
  EXPECT_FALSE(Swap.SelectVictimPages(1));
  EXPECT_FALSE(Record(first).PageEntries[0].ReferenceBit);
  EXPECT_TRUE(Swap.SwapProcessPagesIn(pid)) << "the bits are clear now";
  EXPECT_TRUE(Record(first).PageEntries[0].SwappedOut);
}

TEST_F(Swapping, RetryOnShortageRunsTheSelectionOnceMore) {
  const int16_t first = NewProcess(1);
  ASSERT_TRUE(Swap.SwapProcessIn(first));
  TakeFrames(9);
  Os.Policy = PageReplacement::SCPR;
  // The second argument puts both passes into one call: the first clears the reference bit, the
  // second takes the page.
  EXPECT_TRUE(Swap.SelectVictimPages(1, true));
  EXPECT_TRUE(Record(first).PageEntries[0].SwappedOut);
}

TEST_F(Swapping, DemandPagingMakesRoomOneFrameAtATime) {
  const int16_t pid = NewProcess(3);
  ASSERT_TRUE(Swap.SwapProcessIn(pid));
  TakeFrames(7);
  Memory.DemandPagingCheck.SetValue(1);
  // Three frames are asked for and three pages could go, but under demand paging a single frame is
  // enough for the call to succeed.
  EXPECT_TRUE(Swap.SelectVictimPages(3));
  EXPECT_EQ(Record(pid).SwappedPageCount, 1);
}

TEST_F(Swapping, ALibraryARunningProcessUsesKeepsItsPages) {
  const int16_t library = NewLibrary(1, "STRINGS");
  const int16_t user = NewProcess(1);
  // The library is found by its name, and the count is set along with the list. Os.DoNotSwapOut
  // stays false, so the protection below comes from the running user alone.
  Record(user).LibraryRefs = {LibraryRef{.LibraryName = "STRINGS"}};
  Record(user).LibraryRefCount = 1;
  ASSERT_TRUE(Swap.SwapProcessIn(library));
  TakeFrames(9);
  Running(user);
  EXPECT_TRUE(Swap.IsNoSwapLibraryPage(library));
  EXPECT_FALSE(Swap.SelectVictimPages(1));
  EXPECT_FALSE(Record(library).PageEntries[0].SwappedOut);

  // Protection depends on the user's state at the time of the call, so it ends without any change
  // to the library's own record.
  Record(user).ProcessState = ProcessStates::Ready;
  EXPECT_FALSE(Swap.IsNoSwapLibraryPage(library));
  EXPECT_TRUE(Swap.SelectVictimPages(1));
  EXPECT_TRUE(Record(library).PageEntries[0].SwappedOut);
}

TEST_F(Swapping, CountsAndFramesCanBeReadAndCopied) {
  const int16_t pid = NewProcess(3);
  ASSERT_TRUE(Swap.SwapProcessIn(pid));
  Swap.SwapMemoryPageOut(pid, 1);
  EXPECT_EQ(Swap.SwappedPageCountOf(pid), 1);
  EXPECT_TRUE(Swap.IsPartlySwappedOut(pid));
  EXPECT_FALSE(Swap.IsFullySwappedOut(pid));
  const int16_t copy = NewProcess(3);
  // Copies the frame numbers and relabels the frames, but leaves the swapped-out flags alone.
  // Frame 2 now carries the copy's label, so the first process could no longer give it back.
  Swap.CopyPageFrames(pid, copy);
  EXPECT_EQ(Record(copy).PageEntries[2].FrameNo, 2);
  EXPECT_EQ(ButtonAt(2).Tag, FrameTag(copy, 2, 2));
  EXPECT_TRUE(Swap.IsFullySwappedOut(copy)) << "nothing but the frames was copied";
}

TEST_F(Swapping, SwapOutOnThePageTableGivesThePageBack) {
  const int16_t pid = NewProcess(2);
  ASSERT_TRUE(Swap.SwapProcessIn(pid));
  PageTableForm& table = *DataMemoryOf(pid).PageTableFrm;
  table.PageTableListView.SetSelectedIndex(1);
  table.SwapOutCommandClick();
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(table.PageTableListView.Cell(1, "PAGESTATUS"), "Swapped out");
  EXPECT_EQ(FramesInUse(), "UFFFFFFFFF");
}

}  // namespace
}  // namespace pentavore
