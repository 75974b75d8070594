#pragma once
// The page table of one process: for each data page, the main-memory frame that holds
// it, where that frame begins, the code the page belongs to and how often a swap-in
// brought it back. Main memory lies directly above the code space: frame f begins at
// 8224 + 256 x f. Physical addresses serve the display only; no byte is fetched by one.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pentavore {

inline constexpr int16_t kMainMemoryBase = 8224;
inline constexpr int16_t kMainMemoryFrames = 10;

struct PageTableEntry {
  int16_t FrameNo = -1;           // -1 while the page is not in memory
  int16_t FrameBaseAddress = -1;  // 8224 + 256 x FrameNo, or -1
  int16_t CodeBaseAddress = 0;    // the process's own code, or a library's for a shared page
  int32_t Faults = 0;             // swap-ins that brought the page into a frame
  bool EverMapped = false;        // the Faults column stays empty until the page is first mapped
  bool LibraryPage = false;       // a copy of a library's data page, shared in by a library call
  bool InMemory() const { return FrameNo != -1; }
};

class PageTable {
 public:
  int16_t NumberOfPages() const { return static_cast<int16_t>(PageTableEntries_.size()); }
  // Page PageNo's entry; a page the table does not have is a fault of the caller (9).
  const PageTableEntry& Entry(int16_t PageNo) const;

  // Appends the next page, not in memory.
  void AddNewPageInfo(int16_t CodeBaseAddress, bool LibraryPage = false);
  // Maps the page to frame FrameNo, which begins at BaseAddr within main memory (256 x
  // frame). A swap-in counts a fault; a compaction does not. A library page brings the
  // library's code base address.
  void UpdatePageTableEntry(int16_t PageNo, int16_t FrameNo, int16_t BaseAddr,
                            std::optional<int16_t> CodeBaseAddress = std::nullopt, bool SwapIn = false);
  // The page leaves memory; its faults and code base address stay.
  void InvalidatePageTablePage(int16_t PageNo);
  void InvalidatePageTable();
  // Empties the table.
  void Clear();

  // The physical address of an offset: in a frame when the page has one, else the logical
  // address itself; -1 for a page the table does not have.
  int16_t LogicalAddr2PhysicalAddr(int16_t PageNo, int16_t LAddr) const;
  // The reverse: a page in memory whose frame holds PAddr, else PAddr read as a logical address.
  void PhysicalAddr2LogicalAddr(int16_t PAddr, int16_t& PageNo, int16_t& LAddr) const;
  // The lowest page that belongs to the code at BaseAddress, or -1.
  int16_t GetPageNoByCodeBaseAddress(int16_t BaseAddress) const;

  // Told after a page's entry changed or was added, so that its row follows.
  std::function<void(int16_t PageNo)> PageChanged;

 private:
  void CheckPage(int16_t PageNo) const;
  PageTableEntry& At(int16_t PageNo);
  void Changed(int16_t PageNo) const {
    if (PageChanged) PageChanged(PageNo);
  }
  std::vector<PageTableEntry> PageTableEntries_;
};

}  // namespace pentavore
