/*
 * Carries a CPU's data accesses from an address to the memory of its running program. An address
 * is first translated to a page and offset, which is also where the page is checked and a
 * swapped-out page reported to the OS; the access then runs through Own, which finds the memory
 * and marks the access as this CPU's. Callers that hold a translated location skip the first step,
 * so they rely on an earlier translation for its checks.
 */
#include "cpu/data_access.h"

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cpu/bound_data_cache.h"
#include "cpu/os_calls.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_page_form.h"
#include "shell/sim_error.h"

namespace pentavore {

void DataAccess::PageViolation(int16_t Address, int16_t PageNo, int16_t Offset) const {
  throw SimError(kPageViolationError, "Memory page access violation at address " + std::to_string(Address) +
                                          " (Page " + std::to_string(PageNo) + " offset " + std::to_string(Offset) +
                                          ")");
}

void DataAccess::GetActivePageNumber(int16_t OffsetIn, int16_t& PageNoOut, int16_t& OffsetOut) {
  Simulator& sim = Cpu_.Simulation();
  const int16_t pid = sim.CPUTable[Cpu_.MyProcessorNo].CurrentProcess;
  // Truncation toward zero, as a division does: -1 lies in page 0 at offset 255.
  PageNoOut = static_cast<int16_t>(OffsetIn / kDataPageSize);
  // With 256-byte pages, address 600 becomes page 2 and offset 88.
  OffsetOut = static_cast<int16_t>(OffsetIn & 255);
  // Without a current process there is no record to check against, so the plain arithmetic stands.
  if (pid < 0 || pid >= static_cast<int16_t>(sim.ProcessTable.size())) return;
  const ProcessRecord& process = sim.ProcessTable[pid];
  if (process.BaseAddress != Cpu_.BaseAddress) {
    const MemoryPageForm* memory = Cpu_.MemoryPageFrm;
    PageNoOut = memory && memory->PageTableFrm ? memory->PageTableFrm->Table.GetPageNoByCodeBaseAddress(Cpu_.BaseAddress)
                                               : int16_t{-1};
    OffsetOut = OffsetIn;
  }
  // This also stops the -1 set above when there is no page table to search. Pages count from 0, so
  // a process with 2 allocated pages is refused page 2.
  if (PageNoOut < 0 || PageNoOut >= process.AllocatedPages) PageViolation(OffsetIn, PageNoOut, OffsetOut);
  // The OS is told before the location is returned, so that the page can be back when the caller
  // reads or writes it. The comparison with kMaxDataPages keeps the index inside PageEntries.
  if (PageNoOut < kMaxDataPages && process.PageEntries[PageNoOut].SwappedOut && Cpu_.ReportsToAnOS())
    Cpu_.DrivingOS().PageSwappedOutNotification(pid, PageNoOut);
}

DataLocation DataAccess::Translate(int16_t Address) {
  DataLocation at;
  GetActivePageNumber(Address, at.PageNo, at.Offset);
  return at;
}

DataMemory& DataAccess::CurrentMemory(int16_t Address, DataLocation At) {
  if (!Cpu_.MemoryPageFrm) PageViolation(Address, At.PageNo, At.Offset);
  return Cpu_.MemoryPageFrm->Memory;
}

// The access is this CPU's own, whichever CPU the memory is bound to: its boxes show it.
template <class Access>
auto DataAccess::Own(int16_t Address, DataLocation At, Access&& Reach) {
  DataMemory& memory = CurrentMemory(Address, At);
  // The marker needs a name: an unnamed temporary would end at this line, before Reach has run.
  const DataMemoryWindows::AccessBy mine(Cpu_.Simulation().DataMemoryFrms, Cpu_.MyProcessorNo);
  return Reach(memory);
}

// The page and offset worked out here serve only the error message; the address is neither checked
// against the process's pages nor reported to the OS.
DataMemory& DataAccess::Memory(int16_t Address) {
  return CurrentMemory(Address, {static_cast<int16_t>(Address / kDataPageSize), static_cast<int16_t>(Address & 255)});
}

uint8_t DataAccess::FetchByte(int16_t Address) { return FetchByte(Translate(Address)); }

// The address is put together again only for a violation's message; the access itself uses the
// page and offset as given.
uint8_t DataAccess::FetchByte(DataLocation At) {
  return Own(At.PageNo * kDataPageSize + At.Offset, At,
             [At](DataMemory& memory) { return memory.FetchMemoryByte(At.PageNo, At.Offset); });
}

bool DataAccess::StoreByte(DataLocation At, uint8_t Data) {
  return Own(At.PageNo * kDataPageSize + At.Offset, At,
             [At, Data](DataMemory& memory) { return memory.StoreMemoryByte(At.PageNo, At.Offset, Data); });
}

int16_t DataAccess::ReadWord(int16_t Address) {
  const DataLocation at = Translate(Address);
  return Own(Address, at, [at](DataMemory& memory) { return memory.ReadMemoryWord(at.PageNo, at.Offset, false); });
}

bool DataAccess::WriteWord(int16_t Address, int16_t Value) {
  const DataLocation at = Translate(Address);
  return Own(Address, at,
             [at, Value](DataMemory& memory) { return memory.WriteMemoryWord(at.PageNo, at.Offset, Value, false); });
}

std::string DataAccess::ReadString(int16_t Address) {
  const DataLocation at = Translate(Address);
  return Own(Address, at, [at](DataMemory& memory) { return memory.ReadMemoryString(at.PageNo, at.Offset, false); });
}

bool DataAccess::WriteString(int16_t Address, std::string_view Text) {
  const DataLocation at = Translate(Address);
  return Own(Address, at,
             [at, Text](DataMemory& memory) { return memory.WriteMemoryString(at.PageNo, at.Offset, Text, false); });
}

// The flag is kept by the memory and not by this CPU, so read it before another access follows.
bool DataAccess::DataFoundInCache() const { return Cpu_.MemoryPageFrm && Cpu_.MemoryPageFrm->Memory.DataFoundInCache; }

bool DataAccess::DataWriteThrough() const { return Cpu_.MemoryPageFrm && Cpu_.MemoryPageFrm->Memory.DataWriteThrough; }

const DataCache& BoundDataCache(const SimForm& Cpu) {
  const int16_t bound = Cpu.MemoryPageFrm ? Cpu.MemoryPageFrm->ProcessorNo : int16_t{-1};
  if (bound >= 0 && bound < kMaxCPUs) {
    const CPUTableEntry& entry = Cpu.Simulation().CPUTable[static_cast<size_t>(bound)];
    // An entry that is not in use or has no cache window falls through to the CPU's own cache, as
    // an unbound memory does.
    if (entry.InUse && entry.DataCacheWindow) return entry.DataCacheWindow->Cache;
  }
  return Cpu.DataCacheFrm->Cache;
}

}  // namespace pentavore
