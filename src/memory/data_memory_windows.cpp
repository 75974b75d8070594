#include "memory/data_memory_windows.h"

#include <algorithm>

#include "memory/memory_page_form.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"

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
  // A window that never got its pages has no users to count.
  const bool neverAllocated = window->ReferenceCounter <= 0;
  if (window->DeAllocateMemory() || neverAllocated) Destroy(*window);
}

// No CPU window may keep showing a data memory that is gone.
void DataMemoryWindows::Destroy(MemoryPageForm& Window) {
  for (const auto& entry : Sim.CPUTable)
    if (entry.InUse && entry.CPUWindow->MemoryPageFrm == &Window) entry.CPUWindow->MemoryPageFrm = nullptr;
  std::erase_if(Windows_, [&Window](const auto& owned) { return owned.get() == &Window; });
}

}  // namespace pentavore
