#pragma once
// Swapping a program's code out of a CPU's instruction list and back in. A program that is
// out keeps its rows, labels included, in its record's StoredInstructions; its program-list
// rows, data memory and process stay. Swapping in places the code after the code that is
// there now, at a fresh base: the first multiple of 64 at least 32 bytes behind it. So it
// moves no row that is there already and may go on while a tightly coupled CPU runs other
// code of the shared memory (an OS gives one CPU a swapped-out program while another runs):
// nothing changes under a running CPU's PC.

#include <cstdint>
#include <vector>

namespace pentavore {

class SimForm;

// Takes the program's rows out of Cpu's list (and its labels out of Cpu's label table)
// and marks it swapped out. The number of rows taken out.
int16_t SwapProgramOutOfMem(SimForm& Cpu, int16_t PIndex);
// The same on every CPU that shares Cpu's code memory; the last CPU's count.
int16_t SwapProgramOut(SimForm& Cpu, int16_t PIndex);

// Brings the code of PIndex (a shared instance's or a thread's is its root's) back into
// each of Cpus at one new base. True when it is in memory afterwards. A transfer that
// fails on any CPU is taken back on all of them: the program stays swapped out at its old
// base, with a notice; it is never removed.
bool SwapProgramInOn(const std::vector<SimForm*>& Cpus, int16_t PIndex, bool NoSwapOut);

// The base the next program swapped into Cpu takes.
int16_t SwapInBase(const SimForm& Cpu);

}  // namespace pentavore
