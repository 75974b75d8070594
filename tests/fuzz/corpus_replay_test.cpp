#include <gtest/gtest.h>

#include "fuzz/compile_program_target.h"
#include "fuzz/corpus_replay.h"

namespace pentavore {
namespace {

// Every input the fuzzer keeps in its corpus compiles to success or a compile error.
TEST(CompileProgramCorpus, EveryInputEndsInSuccessOrACompileError) {
  const size_t inputs =
      ForEachCorpusFile(PENTAVORE_FUZZ_CORPUS_DIR, [](const std::string&, const std::vector<uint8_t>& Bytes) {
        const int number = CompileFuzzInput(Bytes.data(), Bytes.size());
        EXPECT_TRUE(number == 0 || number >= 1000) << number;
      });
  EXPECT_GT(inputs, 0u);
}

}  // namespace
}  // namespace pentavore
