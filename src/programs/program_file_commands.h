#pragma once
// The "Files" frame of the CPU window: LOAD... reads a program file at a typed or a free
// base, SAVE... writes the selected program, or every program, into a program file.

#include <cstdint>
#include <string>

namespace pentavore {

class SimForm;

// LOAD...: checks the typed base (a positive number, rounded half to even; -1 or "Auto"
// for a free base) and loads the file the user chooses.
void LoadCommandClick(SimForm& Cpu);
// Asks for a program file and loads it at LoadBaseAddress (-1 a free base). A failed load
// is reported as error 3002 with the source "Load Error". RUN, STEP, SAVE... and LOAD...
// are enabled afterwards, whatever happened.
void LoadProgram(SimForm& Cpu, int16_t LoadBaseAddress);
// Loads one file and makes its last program current, with its base and start address, on
// this CPU or on every CPU that shares its memory. True when the reader loaded the file.
bool LoadSimFileAndRefresh(SimForm& Cpu, const std::string& FileName, int16_t& NewBaseAddress);
// SAVE...: the program named in the program combo, every root program for "ALL", or the
// old empty layout when no program is listed. The file is written whole under a
// temporary name and then renamed; only then are the programs marked saved and their
// recovery files deleted.
void SaveCommandClick(SimForm& Cpu);

}  // namespace pentavore
