#pragma once
// Removing a program: its code, its rows in the program lists, the program combo and the
// OS window's list, its shared instances, its data memory and labels, and its record's
// slot, on every CPU that holds it. The undo records of its edits become invalid.

#include <cstdint>

namespace pentavore {

class SimForm;

// On Cpu alone. False, with nothing changed, when no row of Cpu's program list has the
// program's base. InstCount, when given, receives the number of instruction rows taken out.
// Afterwards the programs this CPU swapped out for lack of room come back when they fit.
bool RemoveProgram(SimForm& Cpu, int16_t PIndex, int16_t* InstCount = nullptr);

// On Cpu and every CPU that shares its memory, deleting the recovery file first; a CPU
// left without programs returns to the state of a CPU without programs.
void RemoveSelectedProgram(SimForm& Cpu, int16_t PIndex);

}  // namespace pentavore
