#pragma once
// The loader: the compiled program of the compiler window's current tab becomes a loaded
// root program on a CPU, with its data memory, literals, interrupt vectors, program-list and
// OS rows and routine profile. A CPU that shares its code memory (or no CPU given) means
// every tightly coupled CPU in use, each with a record of its own.

#include <cstdint>
#include <optional>

namespace pentavore {

class Simulator;

struct UploadRequest {
  // Receives the base chosen, or, for a program already loaded, that program's base.
  int16_t* ProgBaseAddress = nullptr;
  // A program already loaded is no error: the load returns false at once and says nothing.
  bool NoNotUploadedMsg = false;
  // The CPU to load into; none loads as for shared memory.
  std::optional<int16_t> CPUNumber;
};

// How a load ended.
enum class UploadOutcome { Loaded, AlreadyLoaded, Failed };

// The load, telling a program already loaded (quiet mode) from a failure.
UploadOutcome UploadProgram(Simulator& Sim, const UploadRequest& Request);

// True when the program is loaded, or there was nothing to load. False after a failure,
// which has been reported through the error reporter, or for a program already loaded in
// the quiet mode. A CPU that was stopped gets the program as its current one, reset at its
// start address; a running CPU only lists it. The compiler's tables hold the current tab's
// program again afterwards.
bool UploadProgramCode(Simulator& Sim, const UploadRequest& Request);

}  // namespace pentavore
