#pragma once
// One read of arbitrary bytes as a program file, as the fuzzer and the replay of its corpus
// run it. The first byte chooses the base: 0 a free base, any other value that value times
// 32. The rest is the file. Returns whether the reader took the file.

#include <cstddef>
#include <cstdint>

namespace pentavore {

bool ProgramFileFuzzInput(const uint8_t* Data, size_t Size);

}  // namespace pentavore
