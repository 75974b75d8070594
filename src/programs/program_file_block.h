#pragma once
// One program of a program file (".sas"), as its block of items holds it, and the reading
// and writing of a block. The block carries the program's head (layout version 1), its
// interrupt vectors, its subroutine list, its exports when it is a library, its exception
// ranges, its labels, its instruction rows, its data strings and the end mark -1.
//
// Every count, address, page number and string read from a file is checked before it is
// used: a block that asks for more than the machine holds is refused with an error, so no
// file can make the reader index out of range or allocate without bound.

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/front/compiler_tables.h"
#include "programs/process_record.h"
#include "programs/program_file_items.h"

namespace pentavore {

inline constexpr int16_t kProgramFileLayout = 1;

struct ProgramFileRoutine {
  std::string Name;
  int16_t StartAddress = 0;
  int16_t EndAddress = 0;
};

struct ProgramFileLabel {
  std::string Text;
  int16_t Address = 0;
};

struct ProgramFileBlock {
  // ---- Head ----
  int16_t Layout = kProgramFileLayout;
  bool IsLibrary = false;
  bool ProfilingOn = false;
  std::string ProgramName;
  int16_t StartAddress = 0;
  int16_t BaseAddress = 0;
  int16_t Priority = 0;
  int16_t CodeSize = 0;
  int16_t DataPages = 0;
  int16_t DataTop = 0;
  int32_t CodeCRC = 0;
  std::array<int16_t, 6> Vectors{-1, -1, -1, -1, -1, -1};
  // ---- Sections ----
  std::vector<ProgramFileRoutine> Subroutines;  // entry 0 the main program's
  std::vector<SubroutineEntry> Exports;         // a library's only
  std::vector<ExceptionHandlerRange> ExceptionRanges;
  std::vector<ProgramFileLabel> Labels;
  std::vector<StoredInstruction> Instructions;  // label rows included
  std::vector<int16_t> RelativeAddresses;       // of each instruction row, written only
  std::vector<StringLiteral> DataStrings;
};

// Reads the block that begins at the reader's position, through its end mark. A block of
// an earlier layout (any layout version but 1) has no relative addresses, data strings or
// end mark: its instruction rows run to the end of the file. Raises the reader's errors
// and 4010 for a count, address, page or string out of range.
ProgramFileBlock ReadProgramBlock(ProgramItemReader& Reader);

// Writes the block in layout version 1, lines ending CR LF.
void WriteProgramBlock(std::ostream& Out, const ProgramFileBlock& Block);

// The first text of the block that a file cannot hold (one with a double quote), or
// nothing.
const std::string* FirstUnwritableText(const ProgramFileBlock& Block);

}  // namespace pentavore
