#pragma once
// CPU 0 with one program of a few data pages, made through the CPU window as a person
// makes it, and that program's data memory window.

#include "memory/memory_page_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {

class DataMemoryFixture : public SimulatorFixture {
 protected:
  explicit DataMemoryFixture(int16_t Pages = 2) {
    Cpu0.CreateNewProgram("P1", 0, 0, 0, Pages);
    Window = Sim.ProcessTable[0].DataMemoryWindow;
  }
  DataMemory& Memory() { return Window->Memory; }
  const ListView& List() { return Window->MemoryPageListView; }
  // The error boxes shown so far, as (number title, text).
  int ErrorBoxes(int Number) const {
    int count = 0;
    for (const Notice& box : Platform.Boxes)
      if (box.Title.rfind("Error " + std::to_string(Number), 0) == 0) ++count;
    return count;
  }

  MemoryPageForm* Window = nullptr;
};

}  // namespace pentavore
