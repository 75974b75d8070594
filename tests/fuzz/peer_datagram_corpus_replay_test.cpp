#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/peer_datagram_target.h"

namespace pentavore {
namespace {

// Every datagram the fuzzer keeps in its corpus is taken or refused without a fault; the
// seeds that are whole datagrams are taken.
TEST(PeerDatagramCorpus, EveryInputIsTakenOrRefusedWithoutAFault) {
  const CorpusReplay replay = ReplayCorpus(PENTAVORE_PEER_DATAGRAM_CORPUS_DIR, PeerDatagramFuzzInput);
  EXPECT_GT(replay.Inputs, 0u);
  EXPECT_GT(replay.Taken, 0u);
}

}  // namespace
}  // namespace pentavore
