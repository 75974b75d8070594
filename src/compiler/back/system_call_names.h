#pragma once
// The operating-system calls that a program makes with SWI and a call number, by name.

#include <string>

namespace pentavore {

inline constexpr int kFirstSystemCall = 3;
inline constexpr int kLastSystemCall = 20;
// HLT under a running OS; a program may also ask for it with SWI 1.
inline constexpr int kProgramExitCall = 1;

// The name of system call Number (1, or 3 to 20), or an empty text. The instruction
// dialog lists the calls 3 to 20.
std::string SystemCallName(int Number);
// "OS system call: " followed by the call's name: how SWI with that number is explained.
std::string SystemCallExplanation(int Number);

}  // namespace pentavore
