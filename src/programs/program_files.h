#pragma once
// Program files of a CPU window: writing a program's block and reading a file's blocks
// back as programs. The layout of a block is program_file_block.h.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "loader/program_identity.h"
#include "programs/program_file_block.h"

namespace pentavore {

class SimForm;
class Simulator;

// A text with a double quote cannot be written; the save is refused with this error.
inline constexpr int16_t kUnwritableTextError = 3003;
// The load that failed, and the base search that found no room.
inline constexpr int16_t kBadProgramFileError = 3002;
// A start address no program has, given to LoadSimFile to learn whether any block of the
// file became a program.
inline constexpr int16_t kNoProgramLoaded = -1;

// The block of program Pid as Cpu holds it: its record, its rows of Cpu's instruction
// list (or, while it is swapped out, its stored instructions) and its labels.
ProgramFileBlock BlockOfProgram(const SimForm& Cpu, int16_t Pid);

// Appends the block of program Pid to Out. Raises kUnwritableTextError, before anything is
// written, when one of its texts holds a double quote.
void SaveProgramToFile(const SimForm& Cpu, int16_t Pid, std::ostream& Out);

// Marks a program-list row saved and backed up.
void MarkRowSaved(SimForm& Cpu, int Row);

// Reads the program file at FileName into Cpu and every CPU that shares its code memory.
// NewBaseAddress -1 places every block at a free base; another value places every block
// there. On return NewBaseAddress holds the base of the last block read and
// ProgStartAddress the start address of the last block that became a program (left as it
// was when none did: kNoProgramLoaded tells a caller so). False when
// the file cannot be opened or a block failed; refused blocks are passed over with a
// notice each. A block that fails takes back everything it did, on every CPU, and no
// other program.
bool LoadSimFile(SimForm& Cpu, const std::string& FileName, int16_t& NewBaseAddress, int16_t& ProgStartAddress);
// How a load places its programs on the CPUs that hold the code: each made their current
// program, as a person's load does, or listed beside the programs they have, which stay
// current with their base, PC, data memory, commands and the interrupt vectors (code loaded
// while the CPUs may be running).
enum class ProgramPlacement { MakeCurrent, BesideCurrent };
// The same for the content of a file.
bool LoadSimContent(SimForm& Cpu, std::string_view Content, int16_t& NewBaseAddress, int16_t& ProgStartAddress,
                    ProgramPlacement How = ProgramPlacement::MakeCurrent);

}  // namespace pentavore
