#pragma once
// Where a program goes in a CPU's code memory and whether it is there already. A program's
// identity is its name, start address, code size and CRC-32; its place is its base address,
// and a loaded program ends at most at kCodeSpaceEnd.

#include <cstdint>
#include <string>

namespace pentavore {

class Simulator;
class SimForm;

inline constexpr int16_t kCodeSpaceEnd = 8224;
inline constexpr int16_t kBadBaseAddressError = 3002;

// The first base at which a program of CodeSize bytes fits in the code memory of CPU
// CPUNumber: the root programs its window lists are visited in ascending base order (shared
// instances, threads and code swapped out take no room), and a gap is used only when it is
// strictly larger than the code. Raises 3002 "Bad base address specified" when the program
// would end past kCodeSpaceEnd.
int16_t GetFreeCodeSpaceBase(const Simulator& Sim, int16_t CodeSize, int16_t CPUNumber = 0);

// Whether the window lists a row with exactly this name and this start address whose record
// has this CRC-32.
bool ProgramIsUploaded(const Simulator& Sim, const SimForm& SimFrm, const std::string& ProgramName,
                       int16_t StartAddress, uint32_t CRCChecksum);

// The record of the first row that ProgramIsUploaded accepts; -1 when none does.
int16_t UploadedProgramPid(const Simulator& Sim, const SimForm& SimFrm, const std::string& ProgramName,
                           int16_t StartAddress, uint32_t CRCChecksum);

// The lowest slot in use holding this program (name, start address, code size and CRC-32)
// for CPU CPUNumber or for any CPU; -1 when none does.
int16_t ProgramIsInProgramList(const Simulator& Sim, int16_t CPUNumber, const std::string& ProgramName,
                               int16_t CodeSize, int16_t StartAddress, uint32_t CRCChecksum);

}  // namespace pentavore
