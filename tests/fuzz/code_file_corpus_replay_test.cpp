#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/code_file_target.h"

namespace pentavore {
namespace {

// Every file the fuzzer keeps in its corpus is read and rebuilt, or refused, without a
// fault; the seeds that are whole code files are taken.
TEST(CodeFileCorpus, EveryInputIsRebuiltOrRefusedWithoutAFault) {
  size_t inputs = 0, taken = 0;
  for (const auto& file : std::filesystem::directory_iterator(PENTAVORE_CODE_FILE_CORPUS_DIR)) {
    std::ifstream stream(file.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(file.path().filename().string());
    const bool good = CodeFileFuzzInput(bytes.data(), bytes.size());
    if (file.path().filename().string().starts_with("seed-good")) {
      EXPECT_TRUE(good);
    }
    taken += good ? 1 : 0;
    ++inputs;
  }
  EXPECT_GT(inputs, 0u);
  EXPECT_GT(taken, 0u);
}

}  // namespace
}  // namespace pentavore
