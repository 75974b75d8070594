// The libFuzzer entry of the program-file reader: built only when the fuzz targets are
// configured (with clang). Any input must end in a loaded file or a refusal; the
// sanitizers catch the rest.

#include "fuzz/program_file_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  pentavore::ProgramFileFuzzInput(Data, Size);
  return 0;
}
