// A library's data page shared into a calling process. The process gets a copy of the page
// as a page of its own, at once in a frame of main memory, and its page table maps the new
// page to the library's code, so that the library's code finds its data by its base
// address. Later stores of the process change its copy only.

#include "app/simulator.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "memory/page_swapping.h"
#include "os/kernel/os_user_form.h"
#include "programs/process_table.h"

namespace pentavore {

bool MemoryPageForm::DuplicateAndAddExternalPage(int16_t Pid, int16_t PageNo, int16_t CodeBaseAddress,
                                                 SwappingOS* OS) {
  if (!PageTableFrm || !IsValidPid(Sim.ProcessTable, OwnerPid)) return false;
  MemoryForm& mainMemory = *Sim.MemoryFrm;
  // Without a free frame there is nothing to refuse yet: the caller may make room. With
  // one, an eleventh page is refused before the frame is taken or a page counted.
  if (mainMemory.GetFreeMemoryPageCount() == 0) return false;
  Memory.CheckRoomForAnotherPage();
  const int16_t frame = mainMemory.AllocateMemoryBlock(1);
  if (frame == -1) return false;
  // Without a given OS, the owning CPU's OS window; a CPU without one has none to tell.
  NoOperatingSystem noOS(mainMemory, ProcessorNo);
  OSUserForm* own = ProcessorNo >= 0 && ProcessorNo < kMaxCPUs ? Sim.CPUTable[static_cast<size_t>(ProcessorNo)].OSWindow
                                                                : nullptr;
  SwappingOS& os = OS ? *OS : own ? static_cast<SwappingOS&>(*own) : noOS;

  ProcessRecord& process = Sim.ProcessTable[OwnerPid];
  const int16_t page = process.AllocatedPages;
  AddNewMemoryPage(page);
  ++process.AllocatedPages;
  os.ShowPageCount(OwnerPid, process.AllocatedPages);
  PageTableFrm->Table.AddNewPageInfo(CodeBaseAddress, true);
  // The page holds its frame from the start, so it is not swapped out.
  PageEntry& entry = process.PageEntries[page];
  entry.SwappedOut = false;
  entry.FrameNo = frame;
  entry.LoadTick = entry.LastUseTick = os.TotalTickCount();
  const auto offset = static_cast<int16_t>(frame * kDataPageSize);
  UpdateMemoryPageBaseAddress(page, offset);
  PageTableFrm->Table.UpdatePageTableEntry(page, frame, offset, CodeBaseAddress);
  mainMemory.SetMemoryBlockProcessId(OwnerPid, frame, page);
  SetCaption(process.ProgramName + ": Pid " + std::to_string(OwnerPid));

  if (IsValidPid(Sim.ProcessTable, Pid)) {
    if (MemoryPageForm* library = Sim.ProcessTable[Pid].DataMemoryWindow) {
      for (int16_t addr = 0; addr < kDataPageSize; ++addr)
        Memory.WriteMemoryByte(page, addr, library->Memory.ReadMemoryByte(PageNo, addr));
    }
  }
  MemoryPageListView.SetSelectedIndex(GetMemoryPageViewIndex(page) - 1);
  return true;
}

}  // namespace pentavore
