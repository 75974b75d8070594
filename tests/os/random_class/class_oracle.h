#pragma once
// What each program of the class computes, found once by running it alone from its start on
// a plain CPU of a machine of its own (no pipeline, one CPU, no OS): the registers at each
// arrival at each row, the registers it leaves at its HLT, the bytes of its first data page
// it starts on and those that a second run from the start leaves the same. Only the
// registers the program ever sets are compared: the others are no part of what it computes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pentavore::random_class {

struct ProgramResult {
  // The register numbers the program sets at some moment of its run.
  std::vector<int16_t> Compared;
  // The values of the compared registers each time the row at this address was the next.
  std::map<int16_t, std::vector<std::vector<int16_t>>> Arrivals;
  // Whether the run reached its HLT, and what it left there.
  bool Halts = false;
  std::vector<int16_t> AtHalt;
  // The address of the HLT it halts at.
  int16_t HaltAddress = -1;
  // It writes to the console: its OUT answers in a register, and under an OS the console
  // service answers otherwise than the device of a plain CPU (0).
  bool Writes = false;
  // Data page 0 as the program finds it at its first start, before it has run: a program
  // reads what an earlier run left (a variable it never sets before it adds to it).
  std::vector<uint8_t> StartData;
  // Address and value of each byte of data page 0 that every run from the start leaves the same.
  std::vector<std::pair<int16_t, uint8_t>> Data;
  // Those of them the run writes: another value than the program starts on. A process
  // starts on data of its own, so only these are its program's result.
  std::vector<std::pair<int16_t, uint8_t>> Written;
};

// The result of the class's program of this name; nullptr for a name the class does not know.
const ProgramResult* ResultOf(const std::string& ProgramName);

}  // namespace pentavore::random_class
