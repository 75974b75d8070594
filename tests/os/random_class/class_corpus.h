#pragma once
// The programs the random class runs: a few written by hand in the CPU window and a few
// compiled from the teaching language. Loops that end, stores to memory (so that slow RAM
// makes an instruction wait), a timed wait through SWI, a bare HLT and a loop without end.

#include <cstdint>
#include <vector>
#include <span>
#include <string>
#include <string_view>

namespace pentavore::random_class {

struct HandProgram {
  std::string_view Name;
  int16_t Base = 0;
  std::vector<std::string> Code;
};

std::span<const HandProgram> HandPrograms();
std::span<const std::string_view> CompiledSources();

// A program of the OS's services (threads with ENTER and LEAVE, semaphores, SYNCHRONISE,
// resources taken in either order, ALLOCMEM, a library function loaded from its file), with
// what a process of it WRITEs to the console when nothing disturbs it.
struct ServiceProgram {
  std::string_view Name;
  std::vector<std::string_view> Lines;
  std::string_view Output;
  // Its threads add to one variable with no guard: what it writes holds only while each
  // runs its work whole before another begins (side by side on two CPUs, or one taken off its
  // CPU part-way by a wait, the time slice or a pre-emption, they may each read the value
  // before the other adds).
  bool UnguardedThreads = false;
};
std::span<const ServiceProgram> ServicePrograms();
// The library the service programs call, compiled, saved as its file and taken out of memory
// before the class begins.
const std::vector<std::string_view>& ServiceLibrary();

}  // namespace pentavore::random_class
