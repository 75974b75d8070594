/*
 * Moves pages of a process record between "in a frame" and "swapped out", keeping the page
 * entries, the swapped-out count, the page table and the data memory window in step. The record
 * changes first, and the windows follow if they exist. Frames are not marked free or taken here;
 * that is left to the caller.
 */
#include "memory/process_pages.h"

#include "memory/data_memory.h"
#include "memory/memory_page_form.h"
#include "programs/process_record.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

PageTable* PageTableOf(ProcessRecord& Record) {
  MemoryPageForm* memory = Record.DataMemoryWindow;
  return memory && memory->PageTableFrm ? &memory->PageTableFrm->Table : nullptr;
}

// The limit is the record's allocated pages, not the size of the entry array.
void CheckPage(const ProcessRecord& Record, int16_t PageNo) {
  if (PageNo < 0 || PageNo >= Record.AllocatedPages)
    throw SimError(DataMemoryErrors::SubscriptFault, "Subscript out of range");
}

}  // namespace

// AllocatedPages must already be set, because the count starts from it: with 3 pages it starts at
// 3 and drops by one as each page comes in.
void StartPagesSwappedOut(ProcessRecord& Record) {
  Record.PageEntries.fill(PageEntry{});
  Record.SwappedPageCount = Record.AllocatedPages;
  Record.SwapCount = 0;
}

void StartThreadPages(ProcessRecord& Thread) {
  Thread.PageEntries.fill(PageEntry{.SwappedOut = false});
  Thread.SwappedPageCount = 0;
}

void MarkPageInMemory(ProcessRecord& Record, int16_t PageNo, int16_t FrameNo, int32_t Tick) {
  CheckPage(Record, PageNo);
  if (FrameNo < 0 || FrameNo >= kMainMemoryFrames) throw SimError(DataMemoryErrors::SubscriptFault, "Subscript out of range");
  PageEntry& entry = Record.PageEntries[PageNo];
  // The old state is read before the entry is overwritten, and a page already in memory leaves the
  // count alone.
  if (entry.SwappedOut) --Record.SwappedPageCount;
  // The set reference bit lets GiveSecondChance spare a newly loaded page once.
  entry = PageEntry{.SwappedOut = false, .FrameNo = FrameNo, .LoadTick = Tick, .LastUseTick = Tick, .ReferenceBit = true};
  // Frame 3 gives offset 768; the page table adds 8224 itself and stores 8992.
  const auto frameOffset = static_cast<int16_t>(FrameNo * kDataPageSize);
  if (PageTable* table = PageTableOf(Record)) table->UpdatePageTableEntry(PageNo, FrameNo, frameOffset, {}, true);
  if (Record.DataMemoryWindow) Record.DataMemoryWindow->UpdateMemoryPageBaseAddress(PageNo, frameOffset);
}

void MarkPageSwappedOut(ProcessRecord& Record, int16_t PageNo) {
  CheckPage(Record, PageNo);
  PageEntry& entry = Record.PageEntries[PageNo];
  // Without this return, a repeated call would count the page as swapped out twice.
  if (entry.SwappedOut) return;
  entry.SwappedOut = true;
  ++Record.SwappedPageCount;
  if (PageTable* table = PageTableOf(Record)) table->InvalidatePageTablePage(PageNo);
  if (Record.DataMemoryWindow) Record.DataMemoryWindow->UnallocateAPagePAddrInfo(PageNo);
}

bool HasOwnPages(const ProcessRecord& Record) {
  return Record.InUse && !Record.IsThread && Record.RecordKind != RecordKinds::Thread;
}

std::vector<int16_t> ReleaseProcessFrames(ProcessRecord& Record) {
  std::vector<int16_t> frames;
  // A thread holds no frames: its pages are those of its process.
  if (Record.IsThread || Record.RecordKind == RecordKinds::Thread) return frames;
  for (int16_t page = 0; page < Record.AllocatedPages; ++page) {
    const PageEntry& entry = Record.PageEntries[page];
    if (entry.SwappedOut) continue;
    // The frame number is collected before the page is marked out. A second call finds every page
    // out and returns an empty list.
    if (entry.FrameNo >= 0) frames.push_back(entry.FrameNo);
    MarkPageSwappedOut(Record, page);
  }
  return frames;
}

}  // namespace pentavore
