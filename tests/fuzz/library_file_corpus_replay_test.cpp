#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/library_file_target.h"

namespace pentavore {
namespace {

// Every library the fuzzer keeps in its corpus is linked or refused without a fault; the
// seeds that are whole libraries link.
TEST(LibraryFileCorpus, EveryInputLinksOrIsRefusedWithoutAFault) {
  const CorpusReplay replay = ReplayCorpus(PENTAVORE_LIBRARY_FILE_CORPUS_DIR, LibraryFileFuzzInput);
  EXPECT_GT(replay.Inputs, 0u);
  EXPECT_GT(replay.Taken, 0u);
}

}  // namespace
}  // namespace pentavore
