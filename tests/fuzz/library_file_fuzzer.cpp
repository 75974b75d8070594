// The libFuzzer entry of the static library linker: built only when the fuzz targets are
// configured (with clang). Any input must end in a linked routine or a link error; the
// sanitizers catch the rest.

#include "fuzz/library_file_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  pentavore::LibraryFileFuzzInput(Data, Size);
  return 0;
}
