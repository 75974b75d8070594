// The libFuzzer entry of the compiled-code file reader and the disassembler behind it:
// built only when the fuzz targets are configured (with clang). Any input must end in a
// rebuilt program or a refusal; the sanitizers catch the rest.

#include "fuzz/code_file_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  pentavore::CodeFileFuzzInput(Data, Size);
  return 0;
}
