#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/program_file_target.h"

namespace pentavore {
namespace {

// Every file the fuzzer keeps in its corpus is read to its end without a fault; the seeds
// that are whole program files load.
TEST(ProgramFileCorpus, EveryInputIsReadOrRefusedWithoutAFault) {
  size_t inputs = 0, loaded = 0;
  for (const auto& file : std::filesystem::directory_iterator(PENTAVORE_PROGRAM_FILE_CORPUS_DIR)) {
    std::ifstream stream(file.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(file.path().filename().string());
    const bool taken = ProgramFileFuzzInput(bytes.data(), bytes.size());
    if (file.path().filename().string().starts_with("seed-good")) EXPECT_TRUE(taken);
    loaded += taken ? 1 : 0;
    ++inputs;
  }
  EXPECT_GT(inputs, 0u);
  EXPECT_GT(loaded, 0u);
}

}  // namespace
}  // namespace pentavore
