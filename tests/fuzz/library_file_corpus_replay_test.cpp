#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/library_file_target.h"

namespace pentavore {
namespace {

// Every library the fuzzer keeps in its corpus is linked or refused without a fault; the
// seeds that are whole libraries link.
TEST(LibraryFileCorpus, EveryInputLinksOrIsRefusedWithoutAFault) {
  size_t inputs = 0, linked = 0;
  for (const auto& file : std::filesystem::directory_iterator(PENTAVORE_LIBRARY_FILE_CORPUS_DIR)) {
    std::ifstream stream(file.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(file.path().filename().string());
    const bool taken = LibraryFileFuzzInput(bytes.data(), bytes.size());
    if (file.path().filename().string().starts_with("seed-good")) EXPECT_TRUE(taken);
    linked += taken ? 1 : 0;
    ++inputs;
  }
  EXPECT_GT(inputs, 0u);
  EXPECT_GT(linked, 0u);
}

}  // namespace
}  // namespace pentavore
