#pragma once
// Creating an empty program: a new process record with its data memory, listed on the
// creating CPU and on every CPU that shares its code memory, and made the current program
// of each. Instructions are added to it afterwards.

#include <cstdint>
#include <optional>
#include <string>

#include "programs/process_table.h"

namespace pentavore {

class SimForm;

// Why a program may not start at BaseAddress: one begins there already, or BaseAddress
// falls inside (or at the end of) one's code. Nothing when the base is free.
std::optional<std::string> BaseAddressRefusal(const ProcessTableType& Table, int16_t BaseAddress);

// False after a refusal, which it shows itself: the CPU runs, or the base is taken.
bool CreateNewProgram(SimForm& Creator, const std::string& ProgramName, int16_t StartAddress, int16_t BaseAddress,
                      int16_t CodeSize, int16_t Pages);

// ---- The steps a new program takes, shared with the program-file reader ----
struct NewProgram {
  int16_t Pid;
  const std::string& Name;
  int16_t StartAddress;
  int16_t BaseAddress;
};
// Gives the program's record a data memory window of Pages pages on the creator's CPU.
void GiveDataMemory(SimForm& Creator, const NewProgram& Program, int16_t Pages);
// Lists the program on Cpu and makes it that CPU's current program; the program that was
// current keeps its context. The row takes the next number of the creator's counter.
void ListOnCpu(SimForm& Cpu, SimForm& Creator, const NewProgram& Program);
// Lists the program on Cpu beside the CPU's current program, which stays as it is (its
// record, row, base, PC, data memory and commands): for code placed while the CPU may be
// running. The program's row in the CPU's list.
int ListBesideCurrent(SimForm& Cpu, SimForm& Creator, const NewProgram& Program);

}  // namespace pentavore
