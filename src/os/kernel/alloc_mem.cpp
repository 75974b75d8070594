// ALLOCMEM: blocks of a process's data memory, the memory growing by pages as needed.
//
// An array's descriptor is two word cells, the address of its elements at A and their
// size in bytes at A + 3. A request is served from the first free block large enough;
// otherwise the block is taken at the top of the data, the array's old block is freed and
// pages are added as the top needs them. A thread works on the data of the process that
// owns its family, so the blocks of a family never overlap.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/process_table.h"

namespace pentavore {

namespace {

constexpr int16_t kSizeCellOffset = 3;
constexpr int16_t kServed = 0;
constexpr int16_t kNotAllInMemory = -1;
constexpr int16_t kRefused = -1;

// The first free block of at least Size bytes. A block of size below 0 (the list's first
// entry, and the blocks merged into others) is never taken.
AllocMemEntry* FirstFit(std::vector<AllocMemEntry>& Blocks, int16_t Size) {
  for (AllocMemEntry& block : Blocks)
    if (block.FreeBytes >= 0 && block.FreeBytes >= Size) return &block;
  return nullptr;
}

// Adjoining free blocks become one: the lower one grows, the upper one is left empty (-1).
void MergeAdjoiningBlocks(std::vector<AllocMemEntry>& Blocks) {
  for (bool merged = true; merged;) {
    merged = false;
    for (AllocMemEntry& lower : Blocks) {
      if (lower.FreeBytes <= 0) continue;
      for (AllocMemEntry& upper : Blocks) {
        if (&upper == &lower || upper.FreeBytes <= 0) continue;
        const int32_t end = static_cast<int32_t>(lower.Address) + lower.FreeBytes;
        if (end != upper.Address || end + upper.FreeBytes > INT16_MAX) continue;
        lower.FreeBytes = static_cast<int16_t>(lower.FreeBytes + upper.FreeBytes);
        upper.FreeBytes = -1;
        merged = true;
      }
    }
  }
}

// Gives a block back to the list, in an empty entry where there is one (never the first).
// Only a block inside the data below Top is given back: an array that never had a block,
// or a descriptor the program overwrote, frees nothing.
void FreeBlock(std::vector<AllocMemEntry>& Blocks, int16_t Address, int16_t Size, int16_t Top) {
  if (Size <= 0 || Address < 0 || static_cast<int32_t>(Address) + Size > Top) return;
  const AllocMemEntry freed{Address, Size};
  bool placed = false;
  for (size_t i = 1; i < Blocks.size() && !placed; ++i)
    if (Blocks[i].FreeBytes <= 0) {
      Blocks[i] = freed;
      placed = true;
    }
  if (!placed) Blocks.push_back(freed);
  MergeAdjoiningBlocks(Blocks);
}

int16_t PagesFor(int32_t Top) { return static_cast<int16_t>((Top + kDataPageSize - 1) / kDataPageSize); }

bool IsLibraryPage(const ProcessRecord& Process, int32_t Page) {
  const MemoryPageForm* window = Process.DataMemoryWindow;
  if (!window || !window->PageTableFrm || Page >= window->PageTableFrm->Table.NumberOfPages()) return false;
  return window->PageTableFrm->Table.Entry(static_cast<int16_t>(Page)).LibraryPage;
}

// Where a new block of Size bytes begins at the top of the data. A library's data page
// shared into the process lies among its own pages and is the library's: a block never
// covers one, but begins after it. FreeBelow is where the room the block passed over ends
// (the start of the first library page it passed, else the block's start).
struct TopBlock {
  int32_t Start;
  int32_t FreeBelow;
};
TopBlock PlaceAtTop(const ProcessRecord& Process, int16_t Size) {
  TopBlock block{Process.DataTop, Process.DataTop};
  for (int32_t page = block.Start / kDataPageSize; page <= (block.Start + Size - 1) / kDataPageSize; ++page) {
    if (!IsLibraryPage(Process, page)) continue;
    if (block.FreeBelow == block.Start) block.FreeBelow = std::max(block.Start, page * kDataPageSize);
    block.Start = (page + 1) * kDataPageSize;
  }
  return block;
}

}  // namespace

void OSUserForm::AllocMemCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  (void)CPUNo;
  const int16_t array = Cpu.PopFromStack();
  const auto sizeCell = static_cast<int16_t>(array + kSizeCellOffset);
  // A descriptor outside the process's pages is the data memory's error, before anything.
  Cpu.Data.Translate(array);
  Cpu.Data.Translate(sizeCell);
  const int16_t oldSize = Cpu.Data.ReadWord(sizeCell);
  const int16_t size = Cpu.PopFromStack();
  if (size < 0) return Cpu.PushToStack(kRefused);

  const int16_t owner = GetRootThreadParentId(Pid);
  // Each word read or written waits the memory delay: a caller or family gone meanwhile
  // (another record perhaps in the slot) has nothing more done in its name.
  const RecordIdentity caller = IdentityOfRecord(Sim.ProcessTable, Pid);
  const RecordIdentity family = IdentityOfRecord(Sim.ProcessTable, owner);
  const auto gone = [&] {
    return !RecordStillInUse(Sim.ProcessTable, caller) || !RecordStillInUse(Sim.ProcessTable, family);
  };
  if (gone()) return;
  ProcessRecord& process = Sim.ProcessTable[owner];
  std::vector<AllocMemEntry>& blocks = process.AllocMemBlocks;
  if (blocks.empty()) blocks.push_back(AllocMemEntry{0, -1});

  if (AllocMemEntry* block = FirstFit(blocks, size)) {
    const int16_t address = block->Address;
    block->Address = static_cast<int16_t>(block->Address + size);
    block->FreeBytes = static_cast<int16_t>(block->FreeBytes - size);
    MergeAdjoiningBlocks(blocks);
    Cpu.Data.WriteWord(array, address);
    Cpu.Data.WriteWord(sizeCell, size);
    return Cpu.PushToStack(kServed);
  }

  // The pages are counted before anything changes: a top beyond the last page is refused,
  // with the data memory's error, or with -1 to the program when only the library pages
  // it had to pass leave it no room.
  const TopBlock placed = PlaceAtTop(process, size);
  const int32_t top = placed.Start + size;
  const int16_t needed = PagesFor(top);
  if (needed > kMaxDataPages && placed.Start != process.DataTop) return Cpu.PushToStack(kRefused);
  if (needed > kMaxDataPages)
    throw SimError(DataMemoryErrors::OutOfMemorySpace, "Out of memory space [" + Cpu.GetInstDataFields() + "]");
  const int16_t oldAddress = Cpu.Data.ReadWord(array);
  if (gone()) return;
  FreeBlock(blocks, oldAddress, oldSize, process.DataTop);
  // The room below a library page that the block passed serves later, smaller requests.
  const auto start = static_cast<int16_t>(placed.Start);
  FreeBlock(blocks, process.DataTop, static_cast<int16_t>(placed.FreeBelow - process.DataTop), start);
  Cpu.Data.WriteWord(array, start);
  Cpu.Data.WriteWord(sizeCell, size);
  if (gone()) return;
  process.DataTop = static_cast<int16_t>(top);
  if (process.AllocatedPages >= needed) return Cpu.PushToStack(kServed);
  Cpu.PushToStack(GrowDataPages(owner, needed) ? kServed : kNotAllInMemory);
}

bool OSUserForm::GrowDataPages(int16_t Owner, int16_t NeededPages) {
  ProcessRecord& process = Sim.ProcessTable[Owner];
  MemoryPageForm* window = process.DataMemoryWindow;
  if (!window) return false;
  for (int16_t page = process.AllocatedPages; page < NeededPages; ++page) {
    window->AddNewMemoryPage(page);
    ++process.AllocatedPages;
    if (window->PageTableFrm) window->PageTableFrm->Table.AddNewPageInfo(process.BaseAddress);
    PageEntry& entry = process.PageEntries[static_cast<size_t>(page)];
    entry.SwappedOut = true;
    entry.LoadTick = entry.LastUseTick = 0;
    ++process.SwappedPageCount;
  }
  // The family's threads reach the new pages through their own records.
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
    ProcessRecord& record = Sim.ProcessTable[pid];
    if (pid != Owner && record.InUse && record.IsThread && GetRootThreadParentId(pid) == Owner)
      record.AllocatedPages = process.AllocatedPages;
  }
  ShowPageCount(Owner, process.AllocatedPages);
  return SwapProcessPagesIn(Owner);
}

}  // namespace pentavore
