#pragma once
// The records that run another record's code: a thread, which shares its parent's data
// memory and is listed with "T" on every CPU that shares the code memory, and a shared
// program instance, which gets a data memory of its own starting as a copy of its parent's
// and one row on one CPU.

#include <cstdint>
#include <optional>
#include <string>

namespace pentavore {

class Simulator;

// A thread of PIndex starting at StartAddr (relative to the base); Priority -1 takes the
// parent's. Its root is the parent's root. Returns its slot.
int16_t CreateThreadedProgramCode(Simulator& Sim, int16_t PIndex, const std::string& ThreadName, int16_t StartAddr,
                                  int16_t Priority, int16_t CPUNumber);

// An instance of PIndex listed on CPU ThisCPUNo with NoOfPages pages, priority 3 unless
// given; RootType makes it a root program (a black "R" row), else a shared record (a red
// "S" row). The pages both have start as copies of the parent's. Returns its slot.
int16_t CreateSharedProgramCode(Simulator& Sim, int16_t ThisCPUNo, int16_t PIndex, int16_t NoOfPages,
                                std::optional<int16_t> Priority = std::nullopt, bool RootType = false);

}  // namespace pentavore
