/*
 * Checks the choice of a free run of frames, the test for a compacted table and the format of a
 * frame tag, with no window or process involved. FramesOf turns a ten-letter picture into a frame
 * table, which the parameterised cases pass to ChooseFreeFrameRun under three placement policies
 * and a plain test passes to IsCompacted and CountFreeFrames.
 */
#include <gtest/gtest.h>

#include "memory/frame_table.h"

namespace pentavore {
namespace {

// Frames 0 to 9 written as U (in use) and F (free).
FrameTableType FramesOf(const std::string& Pattern) {
  FrameTableType frames;
  // Pattern must hold a letter for every frame, as it is indexed by frame number; a letter other
  // than U counts as free.
  for (int16_t f = 0; f < kMainMemoryFrames; ++f) frames[f].InUse = Pattern[f] == 'U';
  return frames;
}

// Each result is the first frame of the chosen run, or -1 when no run is long enough or the
// request is 0. In FFUUFFFUUU the free runs are 0 to 1 and 4 to 6, so a request for 2 gives 0, 0
// and 4.
struct PlacementCase {
  std::string Frames;
  int16_t Request;
  int16_t FirstFit, BestFit, WorstFit;
};

class FramePlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(FramePlacement, EachPolicyChoosesItsRun) {
  const PlacementCase& c = GetParam();
  const FrameTableType frames = FramesOf(c.Frames);
  EXPECT_EQ(ChooseFreeFrameRun(frames, c.Request, Placement::FirstFit), c.FirstFit);
  EXPECT_EQ(ChooseFreeFrameRun(frames, c.Request, Placement::BestFit), c.BestFit);
  EXPECT_EQ(ChooseFreeFrameRun(frames, c.Request, Placement::WorstFit), c.WorstFit);
}

INSTANTIATE_TEST_SUITE_P(Runs, FramePlacement,
                         ::testing::Values(PlacementCase{"FFFUFUFFUF", 1, 0, 4, 0},  // equal short runs: the lower
                                           PlacementCase{"FFFUFUFFUF", 2, 0, 6, 0},
                                           PlacementCase{"FFFUFUFFUF", 4, -1, -1, -1},
                                           PlacementCase{"FFUUFFFUUU", 2, 0, 0, 4},
                                           PlacementCase{"FFFUUUUUUF", 2, 0, 0, 0},  // the last run is too short
                                           PlacementCase{"FFUFFUUUUU", 1, 0, 0, 0},  // two runs of 2: the lower
                                           PlacementCase{"FFFFFFFFFF", 10, 0, 0, 0},
                                           PlacementCase{"UFFFFFFFFF", 10, -1, -1, -1},
                                           PlacementCase{"FFFFFFFFFF", 0, -1, -1, -1}));

TEST(Frames, CompactedWhenNoUsedFrameLiesAboveAFreeOne) {
  EXPECT_TRUE(IsCompacted(FramesOf("FFFFFFFFFF")));
  EXPECT_TRUE(IsCompacted(FramesOf("UUUUUUUUUU")));
  EXPECT_TRUE(IsCompacted(FramesOf("UUUFFFFFFF")));
  EXPECT_FALSE(IsCompacted(FramesOf("UFUFFFFFFF")));
  EXPECT_FALSE(IsCompacted(FramesOf("FFFFFFFFFU")));
  EXPECT_EQ(CountFreeFrames(FramesOf("UFUFFFFFFF")), 8);
}

TEST(Frames, ATagNamesPidPageAndFrameAndReadsBack) {
  // Four digits of pid, four of page and two of frame: 0012, 0003, 07.
  EXPECT_EQ(FrameTag(12, 3, 7), "0012000307");
  const auto label = ReadFrameTag("0012000307");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->Pid, 12);
  EXPECT_EQ(label->PageNo, 3);
  EXPECT_EQ(label->FrameNo, 7);
  EXPECT_FALSE(ReadFrameTag(kUnlabelledTag));
}

}  // namespace
}  // namespace pentavore
