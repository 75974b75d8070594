#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/code_file_target.h"

namespace pentavore {
namespace {

// Every file the fuzzer keeps in its corpus is read and rebuilt, or refused, without a
// fault; the seeds that are whole code files are taken.
TEST(CodeFileCorpus, EveryInputIsRebuiltOrRefusedWithoutAFault) {
  const CorpusReplay replay = ReplayCorpus(PENTAVORE_CODE_FILE_CORPUS_DIR, CodeFileFuzzInput);
  EXPECT_GT(replay.Inputs, 0u);
  EXPECT_GT(replay.Taken, 0u);
}

}  // namespace
}  // namespace pentavore
