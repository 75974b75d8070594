// The data cache as the data memory uses it: loads that hit or fill a line of their
// process, stores under each write policy, clean, both kinds of flush, invalidation of one
// line, and what the window's list and boxes show of it.

#include <gtest/gtest.h>

#include "cache_fixture.h"

namespace pentavore {
namespace {

class DataCacheTest : public CacheFixture {
 protected:
  const ListView& List() const { return Data.CacheListView; }
  DataCacheLine& Line(int32_t Set, int32_t Way) { return Data.Cache.Store().At({Set, Way}); }
  // The row of the byte at a logical address (page p sits at physical 8224 + 256 p).
  const ListItem& RowOf(int Address) {
    const int row = RowWithAddress(List(), 8224 + Address);
    EXPECT_GE(row, 0) << Address;
    return List().Item(row < 0 ? 0 : row);
  }
  void ChoosePolicy(OptionButton& Option) { Option.SetValue(true); }
};

TEST_F(DataCacheTest, WithNoCacheEveryAccessGoesStraightToMemory) {
  Data.NoCacheCheck.SetValue(1);
  Data.EnableSoundCheck.SetValue(1);
  uint8_t data = 0x11;
  EXPECT_FALSE(Data.FindDataInCache(1, 0, 5, data));
  EXPECT_EQ(data, 0x11);
  EXPECT_EQ(Data.AddToDataCache(1, 0, 5), Memory.Byte(1, 5));
  EXPECT_EQ(Memory.Reads, 1);
  Memory.Watched.insert({1, 6});
  EXPECT_TRUE(Store(1, 6, 0x99));
  EXPECT_EQ(Memory.Byte(1, 6), 0x99);
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(Data.CacheMisses() + Data.CacheHits(), 0);
  EXPECT_TRUE(Platform.Beeps.empty());
}

// A line belongs to a process: the same address of another process is another line.
TEST_F(DataCacheTest, ALoadFillsALineOfItsProcessThatLaterLoadsHit) {
  Data.CacheTypeCombo.SetListIndex(2);
  EXPECT_EQ(Load(1, 0x205), Memory.Byte(1, 0x205));
  uint8_t data = 0;
  EXPECT_TRUE(Data.FindDataInCache(1, 2, 7, data));
  EXPECT_EQ(data, Memory.Byte(1, 0x207));
  EXPECT_FALSE(Data.FindDataInCache(2, 2, 7, data));
  EXPECT_EQ(Load(2, 0x207), Memory.Byte(2, 0x207));
  EXPECT_TRUE(Line(0, 0).Valid);
  EXPECT_EQ(Line(0, 1).OwnerPid, 2);
  EXPECT_EQ(Data.HitsText.Text(), "1");
  EXPECT_EQ(Data.MissesText.Text(), "3");
}

// The fill reads the block and then the byte once more; the rows show the physical
// addresses, the fetched byte's row chosen last.
TEST_F(DataCacheTest, AFillLoadsTheWholeBlockAndShowsItsBytes) {
  FillPlace place{-7, -7, -7};
  const uint8_t byte = Data.AddToDataCache(1, 1, 19, &place);
  EXPECT_EQ(byte, Memory.Byte(1, 256 + 19));
  EXPECT_EQ(Memory.Reads, 5);
  EXPECT_EQ(place.SetNo, -7);  // direct mapped: no set
  EXPECT_EQ(place.BlockNo, 0);
  EXPECT_EQ(place.WordNo, 3);
  const DataCacheLine& line = Line(0, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(line.Bytes[i].Offset, 16 + i);
    EXPECT_EQ(line.Bytes[i].PageNo, 1);
  }
  ASSERT_EQ(List().Count(), 4);
  EXPECT_EQ(List().Item(0).Text(), "8496");  // 8224 + 256 + 16
  EXPECT_EQ(List().Item(3).Text(), "8499");
  EXPECT_EQ(List().Item(3).SubItems[1], SupportModule::BytesToHex(&Memory.Byte(1, 256 + 19), 1));
  EXPECT_EQ(List().Item(0).SubItems[2], "0");
  EXPECT_EQ(List().SelectedIndex(), 3);
  EXPECT_EQ(Data.CacheMisses(), 0);  // the fill counts nothing

  Data.CacheTypeCombo.SetListIndex(1);
  Data.AddToDataCache(1, 1, 19, &place);
  EXPECT_EQ(place.SetNo, 0);
}

TEST_F(DataCacheTest, ReplacementChoosesByPolicy) {
  struct Case {
    const char* Name;
    int Type;
    const char* Size;
    OptionButton DataCacheForm::*Option;
    int32_t Tick, Victim;
  };
  const Case cases[] = {
      {"random in a set", 1, "16", &DataCacheForm::RandReplacementOption, 13, 1},
      {"random over all lines", 2, "64", &DataCacheForm::RandReplacementOption, 30, 14},
      {"fifo among equal load times", 2, "16", &DataCacheForm::FIFOReplacementOption, 5, 0},
  };
  for (const Case& c : cases) {
    Configure(Data, c.Type, c.Size, "4");
    (Data.*c.Option).SetValue(true);
    const int lines = std::atoi(c.Size) / 4;
    Sim.UpTimeTicks = 5;
    for (int b = 0; b < lines; ++b) Load(1, b * 4);
    Sim.UpTimeTicks = c.Tick;
    Load(1, lines * 4);
    EXPECT_EQ(Line(0, c.Victim).Bytes[0].Offset, lines * 4) << c.Name;
  }
}

TEST_F(DataCacheTest, LruFillsAndHitsAgeTheLinesOfASet) {
  Data.CacheTypeCombo.SetListIndex(1);
  Data.LRUReplacementOption.SetValue(true);
  for (int b = 0; b < 4; ++b) Load(1, b * 4);
  const auto ages = [this] {
    std::vector<int32_t> a;
    for (int way = 0; way < 4; ++way) a.push_back(Line(0, way).Age);
    return a;
  };
  EXPECT_EQ(ages(), (std::vector<int32_t>{0, 0, 0, 0}));
  Load(1, 9);  // a hit on line 2
  EXPECT_EQ(ages(), (std::vector<int32_t>{1, 1, 0, 1}));
  Load(1, 16);  // replaces line 0
  EXPECT_EQ(Line(0, 0).Bytes[0].Offset, 16);
  EXPECT_EQ(ages(), (std::vector<int32_t>{0, 2, 1, 2}));

  // A store that hits ages the set as a load does; the "Count" column follows.
  const int32_t set[] = {3, 2, 1, 0};
  for (int way = 0; way < 4; ++way) Line(0, way).Age = set[way];
  Store(1, 5, 0x42);  // line 1
  EXPECT_EQ(ages(), (std::vector<int32_t>{3, 0, 2, 1}));
  EXPECT_EQ(RowOf(4).SubItems[6], "0");
  EXPECT_EQ(RowOf(8).SubItems[6], "2");
  EXPECT_EQ(RowOf(12).SubItems[6], "1");
  EXPECT_EQ(RowOf(16).SubItems[6], "0");  // line 0's row is not touched
}

// The start configuration: Write-Through, direct mapped, 16 bytes in blocks of 4.
TEST_F(DataCacheTest, WriteThroughStoresReachMemoryAndHitsUpdateTheLine) {
  EXPECT_FALSE(Store(1, 5, 0x5A));
  EXPECT_EQ(Memory.Byte(1, 5), 0x5A);
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(Data.CacheMisses(), 1);
  Memory.Watched.insert({1, 5});
  EXPECT_TRUE(Store(1, 5, 0x5B));

  EXPECT_EQ(Load(1, 5), 0x5B);
  EXPECT_FALSE(Store(1, 6, 0x66));
  EXPECT_EQ(Memory.Byte(1, 6), 0x66);
  EXPECT_EQ(Line(1, 0).Bytes[2].Data, 0x66);
  EXPECT_EQ(Line(1, 0).Hits, 1);
  EXPECT_EQ(Data.CacheHits(), 1);
  const ListItem& row = RowOf(6);
  EXPECT_EQ(row.SubItems[1], "66");
  EXPECT_EQ(row.SubItems[3], "1");
  EXPECT_EQ(row.ForeColour, CacheRowColour::Blue);
  EXPECT_TRUE(row.Bold);
  EXPECT_TRUE(Data.UsesWriteThroughPolicy());
}

TEST_F(DataCacheTest, WriteBackKeepsStoresInDirtyLinesUntilTheyAreWrittenBack) {
  ChoosePolicy(Data.WriteBackOption);
  const uint8_t old = Memory.Byte(1, 5);
  EXPECT_FALSE(Store(1, 5, 0x5A));
  EXPECT_EQ(Data.CacheMisses(), 1);
  EXPECT_EQ(Memory.Byte(1, 5), old);
  EXPECT_EQ(Load(1, 5), 0x5A);
  EXPECT_EQ(RowOf(4).SubItems[2], "1");
  EXPECT_FALSE(Store(1, 6, 0x66));
  EXPECT_EQ(Data.CacheHits(), 2);
  EXPECT_FALSE(Data.UsesWriteThroughPolicy());

  // Block 1 of another address replaces the dirty one, which goes back to its owner first.
  Memory.Reads = Memory.Writes = 0;
  EXPECT_FALSE(Store(1, 21, 0x77));
  EXPECT_EQ(Memory.Byte(1, 5), 0x5A);
  EXPECT_EQ(Memory.Byte(1, 6), 0x66);
  EXPECT_EQ(Memory.Writes, 4);
  EXPECT_EQ(Memory.Reads, 5);
  EXPECT_EQ(RowOf(20).SubItems[2], "1");
  EXPECT_EQ(Data.CacheMisses(), 2);

  // When its owner has gone, a dirty block is lost.
  Memory.RemoveProcess(1);
  Load(2, 5);
  EXPECT_EQ(Memory.Writes, 4);
}

// Under None a store never reaches memory: a miss is lost, a hit lives in the line only.
TEST_F(DataCacheTest, WithoutAWritePolicyStoresStayInTheCache) {
  ChoosePolicy(Data.NoneOption);
  const uint8_t old = Memory.Byte(1, 9);
  EXPECT_FALSE(Store(1, 9, 0x01));
  EXPECT_EQ(Data.CacheMisses(), 1);
  EXPECT_EQ(List().Count(), 0);
  EXPECT_NE(Load(1, 9), 0x01);
  EXPECT_FALSE(Store(1, 9, 0x02));
  EXPECT_EQ(Load(1, 9), 0x02);
  EXPECT_EQ(RowOf(8).SubItems[2], "0");
  Data.FlushCommand.RaiseClick();
  EXPECT_EQ(Load(1, 9), old);
  EXPECT_EQ(Memory.Writes, 0);
}

TEST_F(DataCacheTest, EachWritePolicyStartsEmptyAndOnlyWriteBackCanBeCleaned) {
  EXPECT_FALSE(Data.CleanCommand.Enabled());
  const std::pair<OptionButton*, bool> choices[] = {
      {&Data.WriteBackOption, true}, {&Data.NoneOption, false}, {&Data.WriteThroughOption, false}};
  for (const auto& [option, cleanable] : choices) {
    Load(1, 0);
    Load(1, 1);
    ChoosePolicy(*option);
    EXPECT_EQ(Data.CleanCommand.Enabled(), cleanable) << option->Caption();
    EXPECT_EQ(List().Count(), 0) << option->Caption();
    EXPECT_EQ(Data.HitsText.Text(), "0");
    EXPECT_EQ(Data.MissesText.Text(), "0");
  }
}

TEST_F(DataCacheTest, CleanWritesDirtyLinesBackAndKeepsThemValid) {
  Store(1, 2, 0xAB);  // Write-Through: nothing dirty, nothing to clean
  Data.CleanDataCache();
  EXPECT_EQ(Memory.Writes, 1);

  ChoosePolicy(Data.WriteBackOption);
  Store(1, 2, 0xCD);
  Store(2, 4, 0xEF);
  Memory.RemoveProcess(2);
  Memory.Writes = 0;
  Data.CleanCommand.RaiseClick();
  EXPECT_EQ(Memory.Byte(1, 2), 0xCD);
  EXPECT_EQ(Memory.Writes, 4);  // the removed process's line is cleaned with nothing stored
  EXPECT_TRUE(Line(0, 0).Valid);
  EXPECT_FALSE(Line(0, 0).Dirty);
  EXPECT_FALSE(Line(1, 0).Dirty);
  EXPECT_EQ(RowOf(0).SubItems[2], "0");
  uint8_t data = 0;
  EXPECT_TRUE(Data.FindDataInCache(1, 0, 2, data));
}

// The system's flush writes dirty data back and keeps the counts; FLUSH discards both.
TEST_F(DataCacheTest, TheTwoFlushesTreatDirtyDataDifferently) {
  ChoosePolicy(Data.WriteBackOption);
  const uint8_t old = Memory.Byte(1, 2);
  Store(1, 2, 0x12);
  Data.FlushCommand.RaiseClick();
  EXPECT_EQ(Memory.Byte(1, 2), old);
  EXPECT_EQ(Data.MissesText.Text(), "0");

  Store(1, 2, 0x34);
  Load(1, 3);
  Data.FlushDataCache(false);
  EXPECT_EQ(Memory.Byte(1, 2), 0x34);
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(Data.PercentMissesLabel.Caption(), "0");
  EXPECT_EQ(Data.HitsText.Text(), "1");
  EXPECT_EQ(Data.MissesText.Text(), "1");
  uint8_t data = 0;
  EXPECT_FALSE(Data.FindDataInCache(1, 0, 2, data));
}

// Direct mapped: the line at the block number goes whatever it holds, its dirty bytes to
// their own addresses.
TEST_F(DataCacheTest, InvalidationWritesADirtyLineBackAndColoursTheByte) {
  ChoosePolicy(Data.WriteBackOption);
  Store(1, 6, 0x66);
  Data.NoCacheCheck.SetValue(1);
  Data.InvalidateCacheData(22);  // block 1, another tag
  EXPECT_EQ(Memory.Byte(1, 6), 0x66);
  EXPECT_FALSE(Line(1, 0).Valid);
  EXPECT_EQ(Line(1, 0).Bytes[2].Offset, -1);
  EXPECT_EQ(RowOf(4).SubItems[2], "0");
  const int row = RowWithAddress(List(), 8224 + 6);
  EXPECT_EQ(List().Item(row).ForeColour, CacheRowColour::Cyan);
  EXPECT_EQ(List().SelectedIndex(), row);
  EXPECT_EQ(Data.CacheMisses(), 1);
  Data.NoCacheCheck.SetValue(0);
  uint8_t data = 0;
  EXPECT_FALSE(Data.FindDataInCache(1, 0, 6, data));
}

TEST_F(DataCacheTest, AnAssociativeInvalidationTakesTheFirstLineOfTheTagOfAnyProcess) {
  Data.CacheTypeCombo.SetListIndex(2);
  ChoosePolicy(Data.WriteBackOption);
  Load(2, 8);
  Store(1, 8, 0x10);
  Memory.RemoveProcess(1);
  Memory.Writes = 0;
  Data.InvalidateCacheData(40);  // no line holds that tag
  EXPECT_TRUE(Line(0, 0).Valid);
  Data.InvalidateCacheData(9);
  EXPECT_FALSE(Line(0, 0).Valid);  // process 2's, clean: no memory access
  EXPECT_TRUE(Line(0, 1).Valid);
  Data.InvalidateCacheData(9);  // process 1's, dirty, its owner gone: lost
  EXPECT_FALSE(Line(0, 1).Valid);
  EXPECT_EQ(Memory.Writes, 0);
}

// A released process slot may be taken by a new process: it must not meet the old lines.
TEST_F(DataCacheTest, ReleasingAProcessDropsItsLinesWithoutWritingThemBack) {
  Data.CacheTypeCombo.SetListIndex(2);
  ChoosePolicy(Data.WriteBackOption);
  Store(1, 8, 0x10);
  Load(2, 8);
  Memory.Writes = 0;
  Data.DiscardProcessLines(1);
  EXPECT_EQ(Memory.Writes, 0);
  EXPECT_EQ(RowOf(8).SubItems[2], "0");
  Memory.AddProcess(1);
  EXPECT_EQ(Load(1, 8), Memory.Byte(1, 8));
  uint8_t data = 0;
  EXPECT_TRUE(Data.FindDataInCache(2, 0, 8, data));
}

}  // namespace
}  // namespace pentavore
