#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/compile_program_target.h"

namespace pentavore {
namespace {

// Every input the fuzzer keeps in its corpus compiles to success or a compile error.
TEST(CompileProgramCorpus, EveryInputEndsInSuccessOrACompileError) {
  size_t inputs = 0;
  for (const auto& file : std::filesystem::directory_iterator(PENTAVORE_FUZZ_CORPUS_DIR)) {
    std::ifstream stream(file.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(file.path().filename().string());
    const int number = CompileFuzzInput(bytes.data(), bytes.size());
    EXPECT_TRUE(number == 0 || number >= 1000) << number;
    ++inputs;
  }
  EXPECT_GT(inputs, 0u);
}

}  // namespace
}  // namespace pentavore
