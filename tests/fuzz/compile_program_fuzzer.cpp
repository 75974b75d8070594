// The libFuzzer entry: built only when the fuzz targets are configured (with clang).

#include "fuzz/compile_program_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const int number = pentavore::CompileFuzzInput(Data, Size);
  // A compilation ends in success or in a compile error; a fault of the compiler itself
  // (numbers below 1000) is a finding.
  if (number > 0 && number < 1000) __builtin_trap();
  return 0;
}
