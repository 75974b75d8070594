#pragma once
// The programs the random class runs: a few written by hand in the CPU window and a few
// compiled from the teaching language. Loops that end, stores to memory (so that slow RAM
// makes an instruction wait), a timed wait through SWI, a bare HLT and a loop without end.

#include <array>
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
// The service programs of the whole class, loaded after those above: messages (a receiver;
// its sender is made during play with the receiver's pid), a READ of the key the person
// types, a NOBLOCK request, a BUSYWAIT family, the library function in a FOR loop and beside
// a REGVAR, and a second pair of resources for two deadlock cycles at once.
std::span<const ServiceProgram> WholeClassPrograms();
// The programs the person compiles and loads or runs during play: one that writes a number,
// one that calls the library function.
std::span<const ServiceProgram> CompilerPrograms();
// The service program of this name among those lists; a sender made during play goes by
// kSenderName and a number. nullptr for another name.
const ServiceProgram* ServiceProgramNamed(const std::string& Name);
// The key the person types, and the port and message of the messages.
inline constexpr char kKeyTyped = 'k';
inline constexpr std::string_view kSenderName = "SENDTO";
// A sender of the message to the receiver Pid, with its name (kSenderName and Number).
std::vector<std::string> SenderSource(int Number, int16_t Pid);
// The pairs of programs that wait for each other's resource: RESA and RESB, RESC and RESD.
inline constexpr std::array<std::array<std::string_view, 2>, 2> kCyclePairs{{{"RESA", "RESB"}, {"RESC", "RESD"}}};
// The library the service programs call, compiled, saved as its file and taken out of memory
// before the class begins.
const std::vector<std::string_view>& ServiceLibrary();

}  // namespace pentavore::random_class
