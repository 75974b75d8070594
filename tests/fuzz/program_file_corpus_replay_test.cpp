#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/program_file_target.h"

namespace pentavore {
namespace {

// Every file the fuzzer keeps in its corpus is read to its end without a fault; the seeds
// that are whole program files load.
TEST(ProgramFileCorpus, EveryInputIsReadOrRefusedWithoutAFault) {
  const CorpusReplay replay = ReplayCorpus(PENTAVORE_PROGRAM_FILE_CORPUS_DIR, ProgramFileFuzzInput);
  EXPECT_GT(replay.Inputs, 0u);
  EXPECT_GT(replay.Taken, 0u);
}

}  // namespace
}  // namespace pentavore
