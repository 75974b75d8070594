#pragma once
// Putting a CPU window into the state of a fresh start of one program, and the commands
// of the program list that lead there: the double-click and CREATE PROGRAM INSTANCE.

#include <cstdint>

namespace pentavore {

class SimForm;

// PC at the program's start; when the start instruction is in memory also the base
// register, data memory, interrupt vectors, an empty stack, zeroed registers and SR, no
// interrupt in progress and empty pipelines. Cpu alone.
void ResetProgram(SimForm& Cpu, int16_t PIndex);
// The lowest pid in use whose record has the base address, or -1.
int16_t GetProcessIdByBaseaddress(const SimForm& Cpu, int16_t BaseAddress);
// Double-click of the program list: swaps the selected program in and resets it.
void ProgramInfoListViewDblClick(SimForm& Cpu);
// CREATE PROGRAM INSTANCE: a shared instance of the selected root program.
void ShareCommandButtonClick(SimForm& Cpu);

}  // namespace pentavore
