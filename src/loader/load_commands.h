#pragma once
// The user's side of loading: "LOAD IN    MEMORY..." (and each CPU window's "LOAD COMPILED
// CODE IN MEMORY"), which loads the current tab's compiled program into a CPU, and "RUN",
// which compiles when needed, loads, resets and runs it in one go. A load or run that
// arrives while a load or a compilation is under way is refused.

#include <cstdint>
#include <optional>

#include "loader/program_loader.h"

namespace pentavore {

class Simulator;

// Loads into CPU CPUNo, pausing the first running CPU that shares its memory meanwhile, and
// tells the user the outcome. The outcome, or nothing when the load was refused.
std::optional<UploadOutcome> TransferCompiledCode(Simulator& Sim, int16_t* ProgBaseAddress, bool NoNotUploadedMsg,
                                                  int16_t CPUNo);

// RUN: compile if the tab has no code or a changed source, load quietly into the CPU of
// "Select CPU", select the program there, reset it and start the run. While that CPU runs a
// program, RUN is refused with a notice and starts nothing.
void RunCompiledCode(Simulator& Sim);

// Every CPU window that shares CPUNumber's code memory gets its load button in this state.
void SetCPUTransferCommandButtonState(Simulator& Sim, int16_t CPUNumber, bool Enabled);

// The lowest-numbered running CPU that shares CPUNumber's code memory.
std::optional<int16_t> FindRunningCPU(const Simulator& Sim, int16_t CPUNumber);

}  // namespace pentavore
