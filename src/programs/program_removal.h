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

// Cpu is closing: the programs that it alone lists (its copies of what was loaded on every
// CPU that shares the code) leave its lists and the table, so that no lookup finds them
// later. A copy still in use (running on a CPU, the root of a process or thread, a library
// with linked users) keeps its record. The code stays: the other CPUs hold their own copies.
void ForgetProgramsOnlyOn(SimForm& Cpu);

}  // namespace pentavore
