// The instruction cache as the fetch stage uses it: lookups that hit or miss, fills that
// load a block of code rows, replacement, ageing, flushes, invalidation and statistics,
// read from the window's list and boxes.

#include <gtest/gtest.h>

#include "cache_fixture.h"

namespace pentavore {
namespace {

class InstructionCache : public CacheFixture {
 protected:
  const ListView& List() const { return Inst.CacheListView; }
  InstCacheBlock& Block(int32_t Set, int32_t Way) { return Inst.Cache.Store().At({Set, Way}); }
  // The text of a column of the row that shows the first word of a line.
  std::string FirstRowCell(int32_t Set, int32_t Way, int Column) {
    const int row = RowWithAddress(List(), Block(Set, Way).Words[0].Address);
    return row < 0 ? "(no row)" : List().Item(row).SubItems[Column];
  }
};

TEST_F(InstructionCache, ABlockIsLoadedOnAMissAndServesTheNextFetches) {
  FillCode(16);
  std::string text;
  for (int pass = 0; pass < 2; ++pass)
    for (int16_t row = 0; row < 16; ++row) {
      const bool hit = Fetch(row, &text);
      EXPECT_EQ(hit, pass == 1 || row % 4 != 0) << pass << ":" << row;
      if (hit) EXPECT_EQ(text, CodeText(row));
    }
  EXPECT_EQ(Inst.HitsText.Text(), "28");
  EXPECT_EQ(Inst.MissesText.Text(), "4");
  EXPECT_EQ(Inst.PercentMissesLabel.Caption(), "12.5");
  ASSERT_EQ(List().Count(), 16);
  const int row = RowWithAddress(List(), 15);  // row 5 shows address 15
  ASSERT_EQ(row, 5);
  EXPECT_EQ(List().Item(row).SubItems[1], CodeText(5));
  EXPECT_EQ(List().Item(row).SubItems[2], "2");  // hit in both passes
  EXPECT_EQ(List().Item(row).ForeColour, CacheRowColour::Green);
  EXPECT_EQ(List().Item(row).SubItems[3], "1");  // block 1
  EXPECT_EQ(List().SelectedIndex(), 15);
}

TEST_F(InstructionCache, DirectMappedBlocksOfTheSameNumberReplaceEachOther) {
  FillCode(20);
  Sim.UpTimeTicks = 500;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(Fetch(0));
    EXPECT_FALSE(Fetch(16));
  }
  EXPECT_EQ(Block(0, 0).LoadCount, 6);
  EXPECT_EQ(Block(0, 0).LoadTime, 0);
  EXPECT_EQ(Block(0, 0).Age, 0);
  EXPECT_EQ(Inst.CacheMisses(), 6);
}

TEST_F(InstructionCache, FifoReplacesTheFirstOfBlocksLoadedInTheSameMillisecond) {
  FillCode(24);
  Inst.CacheTypeCombo.SetListIndex(1);  // one set of four ways
  Sim.UpTimeTicks = 7;
  for (int16_t row : {0, 4, 8, 12}) Fetch(row);
  Sim.UpTimeTicks = 9;
  EXPECT_FALSE(Fetch(16));
  EXPECT_EQ(Block(0, 0).Words[0].InstructionText, CodeText(16));
  EXPECT_EQ(FirstRowCell(0, 0, 5), " 9");  // "Time" shows the load time
  EXPECT_FALSE(Fetch(0));
  EXPECT_TRUE(Fetch(8));
}

// Random takes the way of the millisecond tick: its low bits in a set, the remainder over
// all blocks in a fully associative cache.
TEST_F(InstructionCache, RandomReplacementFollowsTheMillisecondTick) {
  struct Case {
    int Type;
    const char* Size;
    int32_t Tick, Victim;
  };
  FillCode(64);
  for (const Case c : {Case{1, "16", 999, 3}, Case{2, "32", 100, 4}}) {
    Configure(Inst, c.Type, c.Size, "4");
    Inst.RandReplacementOption.SetValue(true);
    const int blocks = std::atoi(c.Size) / 4;
    for (int16_t b = 0; b < blocks; ++b) Fetch(static_cast<int16_t>(b * 4));
    Sim.UpTimeTicks = c.Tick;
    Fetch(static_cast<int16_t>(blocks * 4));
    EXPECT_EQ(Block(0, c.Victim).Words[0].InstructionText, CodeText(blocks * 4)) << c.Type;
  }
}

TEST_F(InstructionCache, AnLruHitAgesTheBlocksNotOlderThanTheHitOne) {
  FillCode(16);
  Inst.CacheTypeCombo.SetListIndex(1);
  Inst.LRUReplacementOption.SetValue(true);
  for (int16_t row : {0, 4, 8, 12}) Fetch(row);
  const int32_t ages[] = {0, 1, 1, 2};
  for (int way = 0; way < 4; ++way) Block(0, way).Age = ages[way];
  EXPECT_TRUE(Fetch(5));  // way 1
  EXPECT_EQ(Block(0, 0).Age, 1);
  EXPECT_EQ(Block(0, 1).Age, 0);
  EXPECT_EQ(Block(0, 2).Age, 2);
  EXPECT_EQ(Block(0, 3).Age, 3);
  EXPECT_EQ(FirstRowCell(0, 0, 5), " 1");
  EXPECT_EQ(FirstRowCell(0, 1, 5), " 0");
  EXPECT_EQ(FirstRowCell(0, 3, 5), " 3");
}

// The victim is the first of the oldest; the scan ages every block, and only the new
// block's row shows its age at once.
TEST_F(InstructionCache, AnLruFillReplacesTheFirstOldestBlock) {
  FillCode(24);
  Inst.CacheTypeCombo.SetListIndex(1);
  Inst.LRUReplacementOption.SetValue(true);
  for (int16_t row : {0, 4, 8, 12}) Fetch(row);
  const int32_t ages[] = {3, 1, 3, 0};
  for (int way = 0; way < 4; ++way) Block(0, way).Age = ages[way];
  EXPECT_FALSE(Fetch(16));
  EXPECT_EQ(Block(0, 0).Words[0].InstructionText, CodeText(16));
  EXPECT_EQ(Block(0, 0).Age, 0);
  EXPECT_EQ(Block(0, 1).Age, 2);
  EXPECT_EQ(Block(0, 2).Age, 4);
  EXPECT_EQ(Block(0, 3).Age, 1);
  EXPECT_EQ(FirstRowCell(0, 0, 5), " 0");
  EXPECT_EQ(FirstRowCell(0, 2, 5), " 0");  // not refreshed by the fill
}

TEST(CacheRowColour, HitCountsGiveBlueGreenOrRed) {
  const std::pair<int64_t, uint32_t> cases[] = {{1, CacheRowColour::Blue},   {2, CacheRowColour::Green},
                                                {10, CacheRowColour::Green}, {11, CacheRowColour::Blue},
                                                {100, CacheRowColour::Blue}, {101, CacheRowColour::Red}};
  for (const auto& [hits, colour] : cases) EXPECT_EQ(HitColour(hits), colour) << hits;
}

// A reused row keeps the old word's hits and colour until the new word is hit.
TEST_F(InstructionCache, HitRowsAreBoldAndColouredAndAReusedRowKeepsItsCount) {
  FillCode(20);
  Fetch(0);
  Fetch(0);
  Fetch(0);
  const int row = RowWithAddress(List(), 0);
  EXPECT_TRUE(List().Item(row).Bold);
  EXPECT_EQ(List().Item(row).ForeColour, CacheRowColour::Green);
  EXPECT_EQ(List().Item(row).SubItems[2], "2");
  Fetch(16);
  EXPECT_EQ(List().Item(row).Text(), "0048");
  EXPECT_EQ(List().Item(row).SubItems[1], CodeText(16));
  EXPECT_EQ(List().Item(row).SubItems[2], "2");
  EXPECT_EQ(List().Item(row).ForeColour, CacheRowColour::Green);
  Fetch(16);
  EXPECT_EQ(List().Item(row).SubItems[2], "1");
  EXPECT_EQ(List().Item(row).ForeColour, CacheRowColour::Blue);
  EXPECT_EQ(List().Count(), 4);
}

TEST_F(InstructionCache, ABlockAtTheEndOfTheCodeLoadsOnlyTheRowsThatExist) {
  FillCode(6);
  EXPECT_FALSE(Fetch(5));
  EXPECT_EQ(List().Count(), 2);
  EXPECT_EQ(List().SelectedIndex(), 1);  // the fetched row is chosen last
  EXPECT_TRUE(Fetch(4));
}

// A label row takes a word of its own, which reads as the code memory shows the label.
TEST_F(InstructionCache, ALabelRowIsCachedWithItsColon) {
  int16_t slot = 0;
  Cpu0.Labels.AddProgramLabel("LOOP", 0, 0, slot);
  ASSERT_TRUE(Cpu0.Code.AddNewInstruction(-1, "LOOP", kLabelRowType, false, 0, 0,
                                          {.DontCheckLabel = true, .NoLongUpdate = true}));
  FillCode(3);
  std::string text;
  EXPECT_FALSE(Fetch(0));
  EXPECT_TRUE(Fetch(0, &text));
  EXPECT_EQ(text, "LOOP:");
  EXPECT_TRUE(Fetch(1, &text));
  EXPECT_EQ(text, CodeText(0));
  ASSERT_EQ(List().Count(), 4);
  EXPECT_EQ(List().Item(0).SubItems[1], "LOOP:");
  EXPECT_EQ(List().Item(3).SubItems[1], CodeText(2));
}

TEST_F(InstructionCache, ASystemFlushEmptiesTheCacheAndKeepsTheCounts) {
  FillCode(16);
  for (int16_t row : {0, 1, 2, 3, 4, 5, 8, 9}) Fetch(row);  // 3 misses, 5 hits
  ASSERT_EQ(Inst.HitsText.Text(), "5");
  Inst.FlushInstCache();
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(Inst.PercentMissesLabel.Caption(), "0");
  EXPECT_EQ(Inst.HitsText.Text(), "5");
  EXPECT_EQ(Inst.MissesText.Text(), "3");
  EXPECT_FALSE(Fetch(0));
  EXPECT_EQ(Inst.MissesText.Text(), "4");
  EXPECT_EQ(Inst.PercentMissesLabel.Caption(), "44.44");

  Inst.FlushCommand.RaiseClick();
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(Inst.HitsText.Text(), "0");
  EXPECT_EQ(Inst.MissesText.Text(), "0");
  EXPECT_EQ(Inst.PercentMissesLabel.Caption(), "0");
  EXPECT_FALSE(Fetch(1));
}

TEST_F(InstructionCache, ThePercentageOfMissesIsRoundedToTwoDecimals) {
  EXPECT_EQ(Inst.GetChacheMissesData(), 0.0f);
  EXPECT_EQ(Inst.PercentMissesLabel.Caption(), "0");
  FillCode(8);
  Fetch(0);
  Fetch(4);
  Fetch(5);
  EXPECT_FLOAT_EQ(Inst.GetChacheMissesData(), 66.67f);
  EXPECT_EQ(Inst.PercentMissesLabel.Caption(), "66.67");
}

// Counters run in 64 bits: a count past the 32-bit range still gives a sound percentage.
TEST(CacheStatistics, CountsBeyondThirtyTwoBitsKeepTheirPercentage) {
  CacheStatistics stats;
  stats.CacheHits = 6'000'000'000;
  stats.CacheMisses = 3'000'000'000;
  EXPECT_FLOAT_EQ(stats.PercentMisses(), 33.33f);
  stats.CacheHits = 7;
  stats.CacheMisses = 1;
  EXPECT_EQ(PercentText(stats.PercentMisses()), "12.5");
}

TEST_F(InstructionCache, InvalidationTakesOutTheBlockAndColoursTheRow) {
  FillCode(20);
  Fetch(4);
  Inst.InvalidateCacheInst(1);   // block 0 holds nothing
  Inst.InvalidateCacheInst(21);  // block 1 holds another tag
  EXPECT_TRUE(Block(1, 0).Valid);
  Inst.InvalidateCacheInst(6);
  EXPECT_FALSE(Block(1, 0).Valid);
  EXPECT_EQ(Block(1, 0).Words[2].Address, -1);
  const int row = RowWithAddress(List(), 18);
  EXPECT_EQ(List().Item(row).ForeColour, CacheRowColour::Cyan);
  EXPECT_EQ(List().SelectedIndex(), row);
  // The direct-mapped block still has its tag, so the same address takes it again.
  Inst.CacheListView.SetSelectedIndex(0);
  Inst.InvalidateCacheInst(6);
  EXPECT_EQ(List().SelectedIndex(), row);
  EXPECT_EQ(Inst.CacheMisses(), 1);
  EXPECT_FALSE(Fetch(6));
}

TEST_F(InstructionCache, AnAssociativeBlockIsInvalidatedOnce) {
  FillCode(8);
  Inst.CacheTypeCombo.SetListIndex(2);
  Fetch(4);
  Inst.InvalidateCacheInst(5);
  EXPECT_FALSE(Block(0, 0).Valid);
  EXPECT_EQ(Block(0, 0).LoadTime, 0);
  Inst.CacheListView.SetSelectedIndex(0);
  Inst.InvalidateCacheInst(5);
  EXPECT_EQ(List().SelectedIndex(), 0);
}

TEST_F(InstructionCache, MissesBeepWhileAudibleMissesAreTicked) {
  FillCode(8);
  Inst.EnableSoundCheck.SetValue(1);
  Fetch(0);
  Fetch(1);
  EXPECT_EQ(Platform.Beeps, (std::vector<std::pair<int, int>>{{450, 20}}));
  Inst.EnableSoundCheck.SetValue(0);
  Fetch(4);
  EXPECT_EQ(Platform.Beeps.size(), 1u);
}

}  // namespace
}  // namespace pentavore
