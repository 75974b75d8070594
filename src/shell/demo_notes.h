#pragma once
// The notes of the new-program walkthrough, by number: 101 to 104 are shown by the CPU
// window's demo, 105 to 109 by the instruction dialog's part of it.

#include <string>

namespace pentavore {

// The note's text; empty for a number that has none.
std::string DemoNote(int Number);

}  // namespace pentavore
