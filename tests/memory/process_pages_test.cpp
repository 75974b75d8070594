// Where a process's pages live, and who owns its data memory.

#include "memory/process_pages.h"

#include <gtest/gtest.h>

#include "cache/data_cache_form.h"
#include "data_memory_fixture.h"

namespace pentavore {
namespace {

// Checks how page entries, the page table window, the address column and the records' counters
// stay in step as pages enter memory, leave it or are refused. The tests start from a fixture
// whose process 0 has three pages, and change it through MarkPageInMemory, ReleaseProcessFrames
// and the Share, Release and Create calls of DataMemoryFrms. The data memory window is counted by
// its users, so a process and its thread can hold the same one. Status reads through PageTableFrm,
// which is null once the last user has gone, so call it only before that.
class ProcessPagesTest : public DataMemoryFixture {
 protected:
  ProcessPagesTest() : DataMemoryFixture(3) {}
  ProcessRecord& Record() { return Sim.ProcessTable[0]; }
  std::string Status(int Page) { return Window->PageTableFrm->PageTableListView.Cell(Page, "PAGESTATUS"); }
};

TEST_F(ProcessPagesTest, EveryPageStartsSwappedOutWithoutAFrame) {
  EXPECT_EQ(Record().AllocatedPages, 3);
  EXPECT_EQ(Record().SwappedPageCount, 3);
  EXPECT_EQ(Record().SwapCount, 0);
  for (const PageEntry& entry : Record().PageEntries) {
    EXPECT_TRUE(entry.SwappedOut);
    EXPECT_EQ(entry.FrameNo, -1);
    EXPECT_EQ(entry.LoadTick, 0);
  }
}

TEST_F(ProcessPagesTest, APageInMemoryHasItsFrameInTheTableAndTheAddressColumn) {
  MarkPageInMemory(Record(), 1, 3, 50);
  EXPECT_FALSE(Record().PageEntries[1].SwappedOut);
  EXPECT_EQ(Record().PageEntries[1].FrameNo, 3);
  EXPECT_EQ(Record().PageEntries[1].LastUseTick, 50);
  // One of three pages came in, so 3 - 1 = 2 are still out.
  EXPECT_EQ(Record().SwappedPageCount, 2);
  EXPECT_EQ(Status(1), "In memory");
  EXPECT_EQ(Window->MemoryPageListView.Item(34).Text(), "8992");
  EXPECT_THROW(MarkPageInMemory(Record(), 2, 10, 0), SimError);  // there is no frame 10
  EXPECT_THROW(MarkPageInMemory(Record(), 3, 0, 0), SimError);   // nor a page 3
  // The count is still 2 because a refused frame or page must leave the record as it was.
  EXPECT_EQ(Record().SwappedPageCount, 2);
}

TEST_F(ProcessPagesTest, ReleasingTheFramesMarksEveryPageSwappedOutAtOnce) {
  MarkPageInMemory(Record(), 0, 5, 1);
  MarkPageInMemory(Record(), 2, 7, 1);
  // Page 1 never had a frame, so only the frames of pages 0 and 2 come back.
  EXPECT_EQ(ReleaseProcessFrames(Record()), (std::vector<int16_t>{5, 7}));
  EXPECT_EQ(Record().SwappedPageCount, 3);
  for (int page = 0; page < 3; ++page) {
    EXPECT_TRUE(Record().PageEntries[page].SwappedOut);
    EXPECT_EQ(Status(page), "Swapped out");
  }
  EXPECT_EQ(Window->MemoryPageListView.Item(1).Text(), "----");
  // Released once, nothing is left to release.
  EXPECT_TRUE(ReleaseProcessFrames(Record()).empty());
}

TEST_F(ProcessPagesTest, ASharedDataMemoryGoesWithItsLastUserOnly) {
  ProcessRecord thread{.InUse = true, .IsThread = true, .RecordKind = RecordKinds::Thread};
  Sim.DataMemoryFrms.Share(thread, *Window);
  // One use is the process's, the other the thread's.
  EXPECT_EQ(Window->ReferenceCounter, 2);
  EXPECT_TRUE(ReleaseProcessFrames(thread).empty());  // a thread's pages are its process's

  Sim.DataMemoryFrms.Release(Record());
  // If this repeat counted again, 2 - 1 - 1 would reach 0 and take the window from the thread
  // still using it.
  Sim.DataMemoryFrms.Release(Record());  // a record gives its use up once
  EXPECT_EQ(Sim.DataMemoryFrms.Count(), 1);
  EXPECT_EQ(Window->ReferenceCounter, 1);
  EXPECT_EQ(Cpu0.MemoryPageFrm, Window);

  Sim.DataMemoryFrms.Release(thread);
  EXPECT_EQ(Sim.DataMemoryFrms.Count(), 0);
  EXPECT_EQ(thread.DataMemoryWindow, nullptr);
  EXPECT_EQ(Cpu0.MemoryPageFrm, nullptr);
}

// A later process in the same slot must not find this one's bytes in a data cache.
TEST_F(ProcessPagesTest, AReleasedProcessLeavesNoLinesInTheDataCache) {
  DataCacheForm& cache = *Cpu0.DataCacheFrm;
  // With write-back on, the written byte stays dirty in the cache, which gives the release
  // something to clear.
  cache.WriteBackOption.SetValue(true);
  cache.WriteToDataCache(0, 0x5A, 0, 5);
  uint8_t data = 0;
  // Without this hit first, the miss expected after the release would prove nothing.
  ASSERT_TRUE(cache.FindDataInCache(0, 0, 5, data));
  Sim.DataMemoryFrms.Release(Record());
  EXPECT_FALSE(cache.FindDataInCache(0, 0, 5, data));
  for (int row = 0; row < cache.CacheListView.Count(); ++row)
    EXPECT_NE(cache.CacheListView.Item(row).SubItems[2], "1") << row;  // nothing left dirty
}

TEST_F(ProcessPagesTest, PagesAreCountedOnlyOnceTheyExist) {
  Sim.ProcessTable.push_back({.InUse = true});
  MemoryPageForm& window = Sim.DataMemoryFrms.Create(0);
  // A try block rather than EXPECT_THROW, so that the error's number can be checked too.
  try {
    window.AllocateMemory(1, 11);
    FAIL() << "eleven pages were given";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 4010);
  }
  // Ten of the eleven pages were made before the error, and the window, record and page table must
  // agree on that.
  EXPECT_EQ(window.PageCount(), 10);
  EXPECT_EQ(Sim.ProcessTable[1].AllocatedPages, 10);
  EXPECT_EQ(window.PageTableFrm->NumberOfPages(), 10);
}

TEST_F(ProcessPagesTest, DeallocatingPastTheLastUserChangesNothing) {
  EXPECT_TRUE(Window->DeAllocateMemory());
  EXPECT_EQ(Window->PageTableFrm, nullptr);
  EXPECT_EQ(Window->MemoryPageListView.Count(), 0);
  EXPECT_TRUE(Window->UnloadAllowed);
  // The counter is already 0, so the call reports false and must not take it to -1.
  EXPECT_FALSE(Window->DeAllocateMemory());
  EXPECT_EQ(Window->ReferenceCounter, 0);
}

}  // namespace
}  // namespace pentavore
