/*
 * Connects the console to the machine by finding the process or CPU concerned and forwarding the
 * call; an interrupt or key notice for a CPU that is not found does nothing.
 */
#include "cpu/console_wiring.h"

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/interrupt_vectors_form.h"
#include "memory/memory_page_form.h"

namespace pentavore {

uint8_t ConsoleWiring::Cells::FetchMemoryByte(int16_t PageNo, int16_t Addr) {
  return Memory->FetchMemoryByte(PageNo, Addr);
}

std::string ConsoleWiring::Cells::ReadMemoryString(int16_t PageNo, int16_t Addr, bool Direct) {
  return Memory->ReadMemoryString(PageNo, Addr, Direct);
}

// The process's own data memory; with -1, that of the program the CPU window works on.
DataCellReader* ConsoleWiring::DataMemoryOf(int16_t CPUNo, int16_t ProcessId) {
  MemoryPageForm* window = nullptr;
  // A process in the table without a memory window gives nullptr, with no fall back to the CPU's
  // program.
  if (ProcessId >= 0 && ProcessId < static_cast<int16_t>(Sim_.ProcessTable.size()))
    window = Sim_.ProcessTable[ProcessId].DataMemoryWindow;
  else if (SimForm* cpu = Sim_.Cpu(CPUNo))
    window = cpu->MemoryPageFrm;
  if (!window) return nullptr;
  // The one Cells_ is shared by all calls, so a returned reader must be used before the next call
  // points it at another memory.
  Cells_.Memory = &window->Memory;
  return &Cells_;
}

void ConsoleWiring::TriggerInt1(int16_t CPUNo, int16_t ProcessId) {
  if (SimForm* cpu = Sim_.Cpu(CPUNo)) cpu->IntVectorsFrm->TriggerInt1(ProcessId);
}

void ConsoleWiring::InputDataAvailableNotification(int16_t CPUNo) {
  if (SimForm* cpu = Sim_.Cpu(CPUNo)) cpu->OwnOS().InputDataAvailableNotification();
}

}  // namespace pentavore
