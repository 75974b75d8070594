#pragma once
// The commands of the program list that start a program afresh (SimForm::ResetProgram):
// the double-click and CREATE PROGRAM INSTANCE.

#include <cstdint>

namespace pentavore {

class SimForm;

// The lowest pid in use whose record has the base address, or -1.
int16_t GetProcessIdByBaseaddress(const SimForm& Cpu, int16_t BaseAddress);
// Double-click of the program list: swaps the selected program in and resets it.
void ProgramInfoListViewDblClick(SimForm& Cpu);
// CREATE PROGRAM INSTANCE: a shared instance of the selected root program.
void ShareCommandButtonClick(SimForm& Cpu);

}  // namespace pentavore
