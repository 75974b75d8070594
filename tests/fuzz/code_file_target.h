#pragma once
// One read of arbitrary bytes as a compiled-code (".bin") file, as the fuzzer and the replay
// of its corpus run it: the file is read, its code rebuilt by the compiler window, and what
// was rebuilt and written again is checked to keep every byte. Returns whether the file was
// taken; a file that loses bytes on the way stops the process.

#include <cstddef>
#include <cstdint>

namespace pentavore {

bool CodeFileFuzzInput(const uint8_t* Data, size_t Size);

}  // namespace pentavore
