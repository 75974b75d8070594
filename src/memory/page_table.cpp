/*
 * Keeps one entry per page in a vector whose index is the page number, and translates addresses
 * from those entries. Each change to an entry ends in the PageChanged callback, made once the
 * fields are set, so a listener that reads the entry back sees its new state.
 */
#include "memory/page_table.h"

#include "memory/data_memory.h"
#include "shell/sim_error.h"

namespace pentavore {

void PageTable::CheckPage(int16_t PageNo) const {
  if (PageNo < 0 || PageNo >= NumberOfPages())
    throw SimError(DataMemoryErrors::SubscriptFault, "Subscript out of range");
}

const PageTableEntry& PageTable::Entry(int16_t PageNo) const {
  CheckPage(PageNo);
  return PageTableEntries_[PageNo];
}

PageTableEntry& PageTable::At(int16_t PageNo) {
  CheckPage(PageNo);
  return PageTableEntries_[PageNo];
}

void PageTable::AddNewPageInfo(int16_t CodeBaseAddress, bool LibraryPage) {
  PageTableEntries_.push_back(PageTableEntry{.CodeBaseAddress = CodeBaseAddress, .LibraryPage = LibraryPage});
  Changed(static_cast<int16_t>(NumberOfPages() - 1));
}

// FrameNo and BaseAddr are stored as given, without a check that they agree. Frame 2 comes with
// BaseAddr 512, and its stored base is 512 + 8224 = 8736.
void PageTable::UpdatePageTableEntry(int16_t PageNo, int16_t FrameNo, int16_t BaseAddr,
                                     std::optional<int16_t> CodeBaseAddress, bool SwapIn) {
  PageTableEntry& entry = At(PageNo);
  if (SwapIn) ++entry.Faults;
  entry.EverMapped = true;
  entry.FrameNo = FrameNo;
  entry.FrameBaseAddress = static_cast<int16_t>(BaseAddr + kMainMemoryBase);
  if (CodeBaseAddress) entry.CodeBaseAddress = *CodeBaseAddress;
  Changed(PageNo);
}

// Both fields must go to -1 together: InMemory tests the frame number, while
// LogicalAddr2PhysicalAddr tests the base.
void PageTable::InvalidatePageTablePage(int16_t PageNo) {
  PageTableEntry& entry = At(PageNo);
  entry.FrameNo = -1;
  entry.FrameBaseAddress = -1;
  Changed(PageNo);
}

void PageTable::InvalidatePageTable() {
  for (int16_t page = 0; page < NumberOfPages(); ++page) InvalidatePageTablePage(page);
}

// No callback runs here, so a listener that shows rows has to empty them itself.
void PageTable::Clear() { PageTableEntries_.clear(); }

int16_t PageTable::LogicalAddr2PhysicalAddr(int16_t PageNo, int16_t LAddr) const {
  if (PageNo < 0 || PageNo >= NumberOfPages()) return -1;
  const PageTableEntry& entry = PageTableEntries_[PageNo];
  if (entry.FrameBaseAddress == -1) return static_cast<int16_t>(PageNo * kDataPageSize + LAddr);
  return static_cast<int16_t>(entry.FrameBaseAddress + LAddr);
}

// With page 1 at base 8736, address 8740 gives page 1, offset 4. If no frame matches, 522 gives
// page 2, offset 10, and that page may lie beyond the table.
void PageTable::PhysicalAddr2LogicalAddr(int16_t PAddr, int16_t& PageNo, int16_t& LAddr) const {
  for (int16_t page = 0; page < NumberOfPages(); ++page) {
    const PageTableEntry& entry = PageTableEntries_[page];
    if (entry.InMemory() && entry.FrameBaseAddress <= PAddr && PAddr < entry.FrameBaseAddress + kDataPageSize) {
      PageNo = page;
      LAddr = static_cast<int16_t>(PAddr - entry.FrameBaseAddress);
      return;
    }
  }
  PageNo = static_cast<int16_t>(PAddr / kDataPageSize);
  LAddr = static_cast<int16_t>(PAddr % kDataPageSize);
}

int16_t PageTable::GetPageNoByCodeBaseAddress(int16_t BaseAddress) const {
  for (int16_t page = 0; page < NumberOfPages(); ++page)
    if (PageTableEntries_[page].CodeBaseAddress == BaseAddress) return page;
  return -1;
}

}  // namespace pentavore
