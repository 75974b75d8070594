#pragma once
// A CPU window shows one program at a time: its registers, stack, status register,
// program counter, base register and data memory are that CPU's live state. Switching to
// another program saves the live state into the current program's record and loads the
// next program's record into the CPU.

#include <cstdint>
#include <optional>

namespace pentavore {

class SimForm;
struct ProcessRecord;

// Saves the CPU's state into Record, whose state becomes PState. PCAddress, when given,
// is saved in place of the CPU's program counter. A program of the person's (PState
// Loaded) notes that the state is this CPU's.
void SaveProgramContext(SimForm& Cpu, ProcessRecord& Record, int16_t PState,
                        std::optional<int16_t> PCAddress = std::nullopt);

// The state a program keeps when its CPU window switches to another program: Loaded, unless
// an OS holds it as a process (READY, RUNNING or WAITING), which it stays.
int16_t StateWhenSwitchedAway(const ProcessRecord& Record);

// Whether the CPU holds the state of record Pid: Pid is its current program, still in use
// and not ended. An ended process leaves the CPU holding nobody's state.
bool CPUHoldsStateOf(const SimForm& Cpu, int16_t Pid);

// Whether the CPU's base register stands on another program's code while it holds record
// Pid, a program of the person's: a row of that program selected in the memory view put it
// there. (A library's code is where the program's own call may have taken it.)
bool BaseOnAnotherProgram(const SimForm& Cpu, int16_t Pid);

// Before the CPU turns to another program, its current program keeps the CPU's state in its
// record, but only a state that is its own: never an ended or released record's, nor one
// in a record this CPU does not list (its slot may serve another by now), nor an OS's
// process that is not running on this CPU (the OS saved it when it left, and what the CPU
// shows since is older, or a stranger's). FromPCBox: the PC saved is the one the PC box
// shows, as a person's choice in the program list saves it.
void SaveCurrentProgramContext(SimForm& Cpu, bool FromPCBox = false);

// Loads Record's saved state into the CPU and shows it. A register list with fewer rows
// than the saved registers is refused (9) before anything changes.
void RestoreProgramContext(SimForm& Cpu, const ProcessRecord& Record);

// Whether Record, a program of the person's, keeps the state another CPU left it in: a CPU
// that shares the memory took it up and turned from it since this CPU last did.
bool SavedOnAnotherCPU(const SimForm& Cpu, const ProcessRecord& Record);

// Loads Record's program into the CPU at its start, as a new record holds it: the PC at its
// start address, an empty stack, cleared registers and flags, with its own base, data
// memory and vectors. The record is not changed.
void RestoreStartContext(SimForm& Cpu, const ProcessRecord& Record);

}  // namespace pentavore
