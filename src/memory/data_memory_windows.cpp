#include "memory/data_memory_windows.h"

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "memory/memory_page_form.h"

namespace pentavore {

DataMemoryWindows::DataMemoryWindows(Simulator& sim) : Sim(sim) {}

DataMemoryWindows::~DataMemoryWindows() = default;

MemoryPageForm& DataMemoryWindows::Create(int16_t CPUNo) {
  auto& window = *Windows_.emplace_back(std::make_unique<MemoryPageForm>(Sim));
  Sim.Announce(window);
  window.SetProcessorNo(CPUNo);
  return window;
}

void DataMemoryWindows::Share(ProcessRecord& Record, MemoryPageForm& Window) {
  ++Window.ReferenceCounter;
  Record.DataMemoryWindow = &Window;
}

void DataMemoryWindows::Release(ProcessRecord& Record) {
  MemoryPageForm* window = Record.DataMemoryWindow;
  if (!window) return;
  Record.DataMemoryWindow = nullptr;
  // A process slot is used again by later processes: none of them may find this one's
  // bytes in a data cache. The lines are dropped, not written back, as the memory is gone.
  const int16_t slot = PidOfRecord(Sim.ProcessTable, Record);
  if (slot >= 0) DiscardCachedLines(slot);
  // A window that never got its pages has no users to count.
  const bool neverAllocated = window->ReferenceCounter <= 0;
  if (window->DeAllocateMemory() || neverAllocated) {
    if (window->OwnerPid != slot) DiscardCachedLines(window->OwnerPid);
    Destroy(*window);
  }
}

void DataMemoryWindows::DiscardCachedLines(int16_t Pid) {
  if (Pid < 0) return;
  for (const auto& entry : Sim.CPUTable)
    if (entry.InUse && entry.CPUWindow->DataCacheFrm) entry.CPUWindow->DataCacheFrm->DiscardProcessLines(Pid);
}

// No CPU window may keep showing a data memory that is gone. A wait may still stand inside
// the window (an instruction's memory delay): nothing finds it any more, and it is freed
// once that wait has returned.
void DataMemoryWindows::Destroy(MemoryPageForm& Window) {
  for (const auto& entry : Sim.CPUTable)
    if (entry.InUse && entry.CPUWindow->MemoryPageFrm == &Window) entry.CPUWindow->MemoryPageFrm = nullptr;
  Sim.LeftBehind.Free(TakeWindowOut(Windows_, Window));
}

DataMemoryWindows::AccessBy::AccessBy(DataMemoryWindows& Windows, int16_t CPUNo)
    : Windows_(Windows), Before_(Windows.AccessingCPU_) {
  Windows_.AccessingCPU_ = CPUNo;
}

// Every wait inside the access took its CPU up again, so what stood before it is what the
// same code was doing: an access this one is part of, or none.
DataMemoryWindows::AccessBy::~AccessBy() { Windows_.AccessingCPU_ = Before_; }

bool DataMemoryWindows::Holds(const MemoryPageForm* Window) const {
  return Window && std::any_of(Windows_.begin(), Windows_.end(), [Window](const auto& w) { return w.get() == Window; });
}

// ---------------------------------------------------------------------------
// The direct accesses of the data caches. A process without data memory reads 0 and
// stores nothing.

MemoryPageForm* DataMemoryWindows::WindowOf(int16_t Pid) const {
  if (Pid < 0 || Pid >= static_cast<int16_t>(Sim.ProcessTable.size())) return nullptr;
  return Sim.ProcessTable[Pid].DataMemoryWindow;
}

bool DataMemoryWindows::ProcessInUse(int16_t Pid) const {
  return Pid >= 0 && Pid < static_cast<int16_t>(Sim.ProcessTable.size()) && Sim.ProcessTable[Pid].InUse;
}

uint8_t DataMemoryWindows::ReadMemoryByte(int16_t Pid, int16_t PageNo, int16_t Addr) {
  MemoryPageForm* window = WindowOf(Pid);
  return window ? window->Memory.ReadMemoryByte(PageNo, Addr) : uint8_t{0};
}

bool DataMemoryWindows::WriteMemoryByte(int16_t Pid, int16_t PageNo, int16_t Addr, uint8_t DataByte) {
  MemoryPageForm* window = WindowOf(Pid);
  return window && window->Memory.WriteMemoryByte(PageNo, Addr, DataByte);
}

int32_t DataMemoryWindows::LogicalAddr2PhysicalAddr(int16_t Pid, int16_t PageNo, int16_t LAddr) {
  const MemoryPageForm* window = WindowOf(Pid);
  if (!window || !window->PageTableFrm) return PageNo * kDataPageSize + LAddr;
  return window->PageTableFrm->Table.LogicalAddr2PhysicalAddr(PageNo, LAddr);
}

void DataMemoryWindows::ShowMemoryRow(int16_t Pid, int16_t PageNo, int16_t Offset) {
  if (MemoryPageForm* window = WindowOf(Pid)) window->ShowMemoryRow(PageNo, Offset);
}

}  // namespace pentavore
