#pragma once
// One link of arbitrary bytes as a library file, as the fuzzer and the replay of its
// corpus run it: a program that declares a SUB A and a FUN B(X) from a static library is
// compiled, and the library's text is the input. Returns whether both routines linked and
// the program compiled.

#include <cstddef>
#include <cstdint>

namespace pentavore {

bool LibraryFileFuzzInput(const uint8_t* Data, size_t Size);

}  // namespace pentavore
