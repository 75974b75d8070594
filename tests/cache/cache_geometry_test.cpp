// The organisation of a cache: its geometry, the split of an address, the corrections of
// sizes that cannot make a cache, and what the window shows of it.

#include <gtest/gtest.h>

#include "cache_fixture.h"

namespace pentavore {
namespace {

// Checks each organisation against hand-computed values, calling the configuring functions
// directly without a window.
TEST(CacheGeometry, AddressesSplitIntoTagIndexAndWord) {
  struct Case {
    const char* Name;
    CacheType Type;
    int16_t Size, Block, SetBlocks;
    int32_t Addr, Tag, Index, Word;
    // TagShift is the amount an address is divided by to get its tag, not a count of bits.
    int32_t Mask, TagShift;  // BlockMask or SetMask
  };
  // In the first row 16 words make 4 blocks: address 37 is word 1 of memory block 9, which gives
  // index 9 % 4 = 1 and tag 37 / 16 = 2. The 2-way row has 16 blocks in 8 sets, so 100 is block
  // 25, set 25 % 8 = 1, tag 100 / 32 = 3. In the last row the mask 254 gives index (300 & 254) / 2
  // = 22, and the tag is 300 / 256 = 1.
  const Case cases[] = {
      {"start configuration", CacheType::DirectMapped, 16, 4, 0, 37, 2, 1, 1, 12, 16},
      {"2-way", CacheType::SetAssociative, 64, 4, 2, 100, 3, 1, 0, 28, 32},
      {"fully associative", CacheType::FullyAssociative, 16, 8, 0, 100, 12, 0, 4, 0, 8},
      {"256 blocks index 128", CacheType::DirectMapped, 512, 2, 0, 300, 1, 22, 0, 254, 256},
  };
  for (const Case& c : cases) {
    // A fresh geometry for each case keeps values of the previous organisation from showing
    // through in fields the next one leaves alone.
    CacheGeometry g;
    g.Type = c.Type;
    const GeometryCorrection correction =
        c.Type == CacheType::DirectMapped     ? ConfigureDirectMappedCache(g, c.Size, c.Block)
        : c.Type == CacheType::SetAssociative ? ConfigureSetAssociativeCache(g, c.Size, c.Block, c.SetBlocks, false)
                                              : ConfigureFullyAssociativeCache(g, c.Size, c.Block);
    // A correction would change the sizes, and the expected values below would no longer apply.
    ASSERT_EQ(correction, GeometryCorrection::None) << c.Name;
    const CacheFields fields = SplitCacheAddress(g, c.Addr);
    EXPECT_EQ(fields.Tag, c.Tag) << c.Name;
    EXPECT_EQ(fields.Index, c.Index) << c.Name;
    EXPECT_EQ(fields.Word, c.Word) << c.Name;
    EXPECT_EQ(c.Type == CacheType::SetAssociative ? g.SetMask : g.BlockMask, c.Mask) << c.Name;
    EXPECT_EQ(g.TagShift, c.TagShift) << c.Name;
    // Subtracting before adding 1 keeps the sum within 32 bits. With a shift of 16 this is 2^31 -
    // 16, the bits above the low four.
    EXPECT_EQ(g.TagMask, INT32_MAX - c.TagShift + 1) << c.Name;
  }
}

// 16 words in blocks of 4 make 4 blocks, and 4 to a set leaves one set, so the mask is (1 - 1) * 4
// = 0.
TEST(CacheGeometry, ASingleSetTakesEveryAddress) {
  CacheGeometry g;
  g.Type = CacheType::SetAssociative;
  ASSERT_EQ(ConfigureSetAssociativeCache(g, 16, 4, 4, false), GeometryCorrection::None);
  EXPECT_EQ(g.Sets, 1);
  EXPECT_EQ(g.SetMask, 0);
  for (int32_t addr : {0, 5, 17, 1000}) EXPECT_EQ(GetCacheFields_SA(g, addr).Index, 0) << addr;
}

using CacheConfiguration = CacheFixture;

TEST_F(CacheConfiguration, StartsDirectMappedWithFourBlocksAndAnEmptyCache) {
  // The casts give both windows one pointer type, which the braced list needs.
  for (CacheForm* cache : {static_cast<CacheForm*>(&Inst), static_cast<CacheForm*>(&Data)}) {
    EXPECT_EQ(cache->CacheTypeCombo.Text(), "Direct Mapped");
    EXPECT_EQ(cache->CacheSizeCombo.Text(), "16");
    EXPECT_EQ(cache->BlockSizeCombo.Text(), "4");
    EXPECT_EQ(cache->SetsCombo.Text(), "4-way");
    EXPECT_FALSE(cache->SetsCombo.Enabled());
    EXPECT_TRUE(cache->FIFOReplacementOption.Value());
    EXPECT_FALSE(cache->FIFOReplacementOption.Enabled());
    EXPECT_EQ(cache->BlocksText.Text(), "4");
    EXPECT_EQ(cache->SetsText.Text(), "");
    EXPECT_EQ(cache->CacheListView.Count(), 0);
    EXPECT_EQ(cache->HitsText.Text(), "0");
  }
  EXPECT_EQ(Inst.InstCacheBlocks(), 4);
  // Four blocks of 4 words: (4 - 1) * 4 = 12 selects the block bits of an address.
  EXPECT_EQ(Inst.BlockMask(), 12);
  // Unsigned, because 2^31 does not fit a signed 32-bit integer.
  EXPECT_EQ(Inst.TagMask(), (1u << 31) - 16);
  EXPECT_EQ(Inst.TagShift(), 16);
  EXPECT_EQ(Inst.CacheListView.ColumnHeaders()[3].Text, "Block");
  EXPECT_EQ(Data.CacheListView.ColumnHeaders()[4].Text, "Block");
  EXPECT_EQ(Data.CacheListView.ColumnHeaders()[5].Width, 0);
  EXPECT_TRUE(Platform.Boxes.empty());
}

// The size is chosen while blocks are still 4 words, so 4 passes without a notice. The block of 64
// then drives the size through 8, 16, 32 and 64, one notice for each step.
TEST_F(CacheConfiguration, ACacheSmallerThanABlockGrowsOneSizeAtATime) {
  Configure(Inst, 0, "4", "64");
  const Notice increase{"Incompatible cache size and block size values: Increasing cache size!", 48};
  EXPECT_EQ(Platform.Boxes, std::vector<Notice>(4, increase));
  EXPECT_EQ(Inst.CacheSizeCombo.Text(), "64");
  EXPECT_EQ(Inst.InstCacheBlocks(), 1);
  EXPECT_EQ(Inst.BlockMask(), 0);
  EXPECT_EQ(Inst.TagShift(), 64);
  EXPECT_EQ(Inst.BlocksText.Text(), "1");
}

TEST_F(CacheConfiguration, ASetTooLargeFirstLosesBlocksThenGrowsTheCache) {
  Inst.CacheTypeCombo.SetListIndex(1);  // 16 words, 4-way, blocks of 4: one set
  ASSERT_TRUE(Platform.Boxes.empty());
  // Four blocks of 64 do not fit in 16 words, so the set drops to 2-way first. Two blocks need 128
  // words, which takes three steps: 32, 64, 128.
  Inst.BlockSizeCombo.SetListIndex(5);  // 64
  const Notice reduce{"Incompatible cache size and set blocks values: Reducing set blocks!", 48};
  const Notice increase{"Incompatible cache size and set blocks values: Increasing cache size!", 48};
  EXPECT_EQ(Platform.Boxes, (std::vector<Notice>{reduce, increase, increase, increase}));
  EXPECT_EQ(Inst.CacheSizeCombo.Text(), "128");
  EXPECT_EQ(Inst.SetsCombo.Text(), "2-way");
  EXPECT_EQ(Inst.InstCacheBlocks(), 2);
  EXPECT_EQ(Inst.InstCacheSets(), 1);
  EXPECT_EQ(Inst.SetMask(), 0);
  EXPECT_EQ(Inst.TagShift(), 64);
  EXPECT_EQ(Inst.SetsText.Text(), "1");

  // Cleared so that the next comparison sees only the notices of the change below.
  Platform.Boxes.clear();
  // The cache stays at 128 words: 8 blocks of 64 need 512 and 4 need 256, so two reductions follow
  // before 2 fit.
  Inst.SetsCombo.SetListIndex(2);  // 8-way steps back to 2-way
  EXPECT_EQ(Platform.Boxes, (std::vector<Notice>{reduce, reduce}));
  EXPECT_EQ(Inst.SetsCombo.Text(), "2-way");
}

// Values the new organisation does not use keep what the old one left.
TEST_F(CacheConfiguration, SwitchingOrganisationKeepsTheOthersValues) {
  // 64 words in blocks of 4 are 16 blocks, or 8 sets of two, with a set mask of (8 - 1) * 4 = 28.
  Configure(Inst, 1, "64", "4", 0);  // 2-way: 8 sets
  ASSERT_EQ(Inst.InstCacheSets(), 8);
  ASSERT_EQ(Inst.SetMask(), 28);
  Inst.CacheTypeCombo.SetListIndex(2);
  EXPECT_EQ(Inst.SetsText.Text(), "");
  EXPECT_EQ(Inst.InstCacheSets(), 8);
  EXPECT_EQ(Inst.SetMask(), 28);
  // This 12 still comes from the direct-mapped start with 16 words, while the tag shift below is
  // now the block size.
  EXPECT_EQ(Inst.BlockMask(), 12);
  EXPECT_EQ(Inst.TagShift(), 4);
  EXPECT_FALSE(Inst.SetsCombo.Enabled());
  EXPECT_TRUE(Inst.LRUReplacementOption.Enabled());
  Inst.CacheTypeCombo.SetListIndex(0);
  EXPECT_EQ(Inst.InstCacheSets(), 8);
  EXPECT_FALSE(Inst.LRUReplacementOption.Enabled());
}

// The columns after the fixed ones follow the organisation and the replacement option,
// and every change empties the cache with zeroed counts.
TEST_F(CacheConfiguration, ColumnsFollowTheOrganisationAndEveryChangeEmptiesTheCache) {
  // Starts after the three fixed columns of the instruction window and leaves out columns of width
  // 0, which are hidden.
  const auto indexColumns = [this] {
    std::vector<std::string> texts;
    for (size_t c = 3; c < Inst.CacheListView.ColumnHeaders().size(); ++c)
      if (Inst.CacheListView.ColumnHeaders()[c].Width > 0) texts.push_back(Inst.CacheListView.ColumnHeaders()[c].Text);
    return texts;
  };
  FillCode(8);
  Inst.CacheTypeCombo.SetListIndex(1);
  EXPECT_EQ(indexColumns(), (std::vector<std::string>{"Set", "Block", "Time"}));
  Fetch(0);
  // The miss on row 0 loaded rows 0 to 3, so this fetch hits and leaves a count and lines for the
  // next change to clear.
  Fetch(1);
  ASSERT_EQ(Inst.CacheHits(), 1);
  Inst.LRUReplacementOption.SetValue(true);
  EXPECT_EQ(indexColumns(), (std::vector<std::string>{"Set", "Block", "Count"}));
  EXPECT_EQ(Inst.CacheListView.Count(), 0);
  EXPECT_EQ(Inst.CacheHits(), 0);
  EXPECT_EQ(Inst.MissesText.Text(), "0");
  Inst.RandReplacementOption.SetValue(true);
  EXPECT_EQ(indexColumns(), (std::vector<std::string>{"Set", "Block"}));
  // A fully associative cache has no sets, so the Set column goes; random replacement needs
  // neither Time nor Count.
  Inst.CacheTypeCombo.SetListIndex(2);
  EXPECT_EQ(indexColumns(), (std::vector<std::string>{"Block"}));
  Inst.FIFOReplacementOption.SetValue(true);
  EXPECT_EQ(indexColumns(), (std::vector<std::string>{"Block", "Time"}));
}

// "No cache" keeps what the cache holds; unticking it makes the lines usable again.
TEST_F(CacheConfiguration, NoCacheKeepsTheLinesAndCountsNothing) {
  FillCode(8);
  // One miss that loads the four rows 0 to 3, which explains the counts expected below.
  Fetch(1);
  Inst.NoCacheCheck.SetValue(1);
  InternedText cached;
  EXPECT_FALSE(Inst.FindInstInCache(1, cached));
  // Row 5 lies in another block, so a working cache would count a second miss and load new lines
  // here.
  Inst.AddToInstCache(5);
  EXPECT_EQ(Inst.CacheMisses(), 1);
  EXPECT_EQ(Inst.CacheListView.Count(), 4);
  EXPECT_EQ(Inst.MissesText.Text(), "1");
  Inst.NoCacheCheck.SetValue(0);
  std::string text;
  // Row 2 was loaded along with row 1 before the box was ticked, so a hit proves that the lines
  // survived.
  EXPECT_TRUE(Fetch(2, &text));
  EXPECT_EQ(text, CodeText(2));
}

TEST_F(CacheConfiguration, AFlushReadsTheNoCacheBoxAgain) {
  FillCode(8);
  Inst.NoCacheCheck.SetValue(1);
  Inst.FlushInstCache();
  EXPECT_FALSE(Inst.CacheEnabled());
  // Had the flush turned the cache back on, this fetch would count a miss.
  EXPECT_FALSE(Fetch(1));
  EXPECT_EQ(Inst.CacheMisses(), 0);
}

}  // namespace
}  // namespace pentavore
