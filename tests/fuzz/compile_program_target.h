#pragma once
// One compilation of arbitrary bytes, as the fuzzer and the replay of its corpus run it.
// The first byte chooses the modes (bit 0: "Display all compiler errors", bit 1: no code
// generation); the rest is the source. Returns the number of the error that ended the
// compilation, 0 when none did.

#include <cstddef>
#include <cstdint>

namespace pentavore {

int CompileFuzzInput(const uint8_t* Data, size_t Size);

}  // namespace pentavore
