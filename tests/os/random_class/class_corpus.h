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

}  // namespace pentavore::random_class
