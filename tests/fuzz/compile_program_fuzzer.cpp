// The libFuzzer entry: built only when the fuzz targets are configured (with clang).

#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/compile_program_target.h"

namespace {

// COMPILE_FUZZ_ALL_ERRORS=1 (or 0) holds "Display all compiler errors" ticked (or unticked)
// whatever the first byte says, so that a run spends all its time in one setting.
int HeldSetting() {
  static const int held = [] {
    const char* value = std::getenv("COMPILE_FUZZ_ALL_ERRORS");
    return value && (std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0) ? value[0] - '0' : -1;
  }();
  return held;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::vector<uint8_t> held;
  if (Size > 0 && HeldSetting() >= 0) {
    held.assign(Data, Data + Size);
    held[0] = static_cast<uint8_t>((held[0] & ~1u) | static_cast<unsigned>(HeldSetting()));
    Data = held.data();
  }
  const int number = pentavore::CompileFuzzInput(Data, Size);
  // A compilation ends in success or in a compile error; a fault of the compiler itself
  // (numbers below 1000) is a finding.
  if (number > 0 && number < 1000) __builtin_trap();
  return 0;
}
