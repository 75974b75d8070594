#pragma once
// OPTIMIZE: a program already in a CPU's memory goes through the compiler's optimiser.
// Its rows are assembled into the compiler's code buffer (jumps by a distance made jumps
// to an address), the passes the compiler window's options select run over the buffer,
// and the optimised bytes are read back instruction by instruction into new rows, which
// replace the program's rows on every CPU that holds its code.
//
// The replacement is all or nothing: the whole optimised code is read back and checked
// against the instruction list's row limit and the program's room in code memory before
// any row goes. Should anything fail, every CPU keeps the program's rows, and the program
// keeps its start address (also in the STARTADDRESS column), its stored rows and its code.

#include <cstdint>
#include <functional>
#include <string>

namespace pentavore {

class SimForm;
class Simulator;

// How the optimised code is read back. Load takes the CodeSize bytes of the compiler's
// code buffer; Read gives the instruction at byte Address as its text, its size in Length,
// and moves Address past it. On bytes that do not decode, Address becomes -1 (the reader
// has said why).
struct OptimisedCodeReader {
  std::function<void(int16_t CodeSize)> Load;
  std::function<std::string(int16_t& Address, int16_t& Length)> Read;
};

// The window decoder over the bytes of the compiler's code buffer.
OptimisedCodeReader BinaryWindowCodeReader(Simulator& Sim);

// Re-lays program Pid (a shared instance's code is its root's) with its code read back by
// Reader. Errors reach the caller, the program left as it was: the compiler's busy error,
// 2040 when the code cannot be read back, 1080 when the instruction list would take too
// many rows, 1010 when the program would no longer fit where it lies, and whatever the
// assembly and the passes raise.
void ReloadOptimizedProgram(SimForm& Cpu, int16_t Pid, const OptimisedCodeReader& Reader);
void ReloadOptimizedProgram(SimForm& Cpu, int16_t Pid);

// "OPTIMIZE" with the compiler window's "Enable optimizer" ticked: re-lays the selected
// program; unticked, asks for the options. Errors are reported here.
void OptimizeCurrentProgram(SimForm& Cpu);

}  // namespace pentavore
