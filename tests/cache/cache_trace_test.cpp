// Traces of fetches, loads and stores run through every organisation, replacement policy
// and write policy on a small cache. Whatever the configuration, every access is a hit or
// a miss, and memory seen through the cache is always what a plain memory would hold.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "cache_fixture.h"

namespace pentavore {
namespace {

struct Organisation {
  int Type;
  OptionButton CacheForm::*Replacement;
  const char* Name;
};

// Direct mapped has no replacement choice.
const Organisation kOrganisations[] = {
    {0, &CacheForm::FIFOReplacementOption, "direct mapped"},
    {1, &CacheForm::RandReplacementOption, "2-way random"},
    {1, &CacheForm::FIFOReplacementOption, "2-way FIFO"},
    {1, &CacheForm::LRUReplacementOption, "2-way LRU"},
    {2, &CacheForm::RandReplacementOption, "fully associative random"},
    {2, &CacheForm::FIFOReplacementOption, "fully associative FIFO"},
    {2, &CacheForm::LRUReplacementOption, "fully associative LRU"},
};

class CacheTrace : public CacheFixture {
 protected:
  void Organise(CacheForm& Cache, const Organisation& O) {
    Configure(Cache, O.Type, "16", "4", 0);
    if (O.Type != 0) (Cache.*O.Replacement).SetValue(true);
  }
};

// The bytes the trace touches: two processes, the first 48 bytes of pages 0 and 1.
constexpr int16_t kPids[] = {1, 2};
int AddressOf(int i) { return (i / 48) * 256 + i % 48; }

class DataReference {
 public:
  DataReference(FakeDataMemory& Memory, DataCacheForm& Cache, WritePolicy Policy)
      : Memory_(Memory), Cache_(Cache), Policy_(Policy), Plain_(Memory.Memories), Initial_(Memory.Memories) {}

  // What a load of the byte must give now.
  uint8_t Expected(int16_t Pid, int Address) {
    if (Policy_ != WritePolicy::None) return Plain_.at(Pid)[Address];
    // Without a write policy a store lives only as long as the line that took it.
    const auto found = CacheOnly_.find({Pid, Address});
    return found != CacheOnly_.end() ? found->second : Memory_.Byte(Pid, Address);
  }
  void Stored(int16_t Pid, int Address, uint8_t Value, bool Hit) {
    Plain_.at(Pid)[Address] = Value;
    if (Hit) CacheOnly_[{Pid, Address}] = Value;
  }
  // The memory seen through the cache equals the reference at every byte.
  void Check(const std::string& Where) {
    std::erase_if(CacheOnly_, [this](const auto& entry) { return !Cached(entry.first.first, entry.first.second); });
    for (int16_t pid : kPids)
      for (int i = 0; i < 96; ++i) {
        const int address = AddressOf(i);
        const DataCacheByte* cached = Cached(pid, address);
        const uint8_t seen = cached ? cached->Data : Memory_.Byte(pid, address);
        ASSERT_EQ(seen, Expected(pid, address)) << Where << " pid " << pid << " address " << address;
      }
    if (Policy_ == WritePolicy::WriteThrough) ASSERT_EQ(Memory_.Memories, Plain_) << Where;
    if (Policy_ == WritePolicy::None) ASSERT_EQ(Memory_.Memories, Initial_) << Where;
  }
  bool MemoryIsPlain() const { return Memory_.Memories == Plain_; }

 private:
  const DataCacheByte* Cached(int16_t Pid, int Address) const {
    return Cache_.Cache.PeekByte(Pid, static_cast<int16_t>(Address / 256), static_cast<int16_t>(Address % 256));
  }
  FakeDataMemory& Memory_;
  DataCacheForm& Cache_;
  WritePolicy Policy_;
  std::map<int16_t, std::vector<uint8_t>> Plain_, Initial_;
  std::map<std::pair<int16_t, int>, uint8_t> CacheOnly_;
};

TEST_F(CacheTrace, DataMemorySeenThroughTheCacheIsAlwaysThePlainMemory) {
  const std::pair<OptionButton DataCacheForm::*, WritePolicy> policies[] = {
      {&DataCacheForm::NoneOption, WritePolicy::None},
      {&DataCacheForm::WriteThroughOption, WritePolicy::WriteThrough},
      {&DataCacheForm::WriteBackOption, WritePolicy::WriteBack}};
  for (const Organisation& organisation : kOrganisations) {
    for (const auto& [option, policy] : policies) {
      Memory.AddProcess(1);
      Memory.AddProcess(2);
      Organise(Data, organisation);
      (Data.*option).SetValue(true);
      Data.FlushCommand.RaiseClick();
      const std::string name = std::string(organisation.Name) + " / " + (Data.*option).Caption();
      DataReference reference(Memory, Data, policy);
      std::mt19937 random(7);
      int64_t accesses = 0;
      for (int step = 0; step < 600; ++step) {
        Sim.UpTimeTicks = step / 3;  // several accesses share a millisecond
        const int16_t pid = kPids[random() % 2];
        // Mostly near the last addresses, sometimes anywhere.
        const int address = AddressOf(random() % 4 == 0 ? random() % 96 : (step * 5 + random() % 8) % 96);
        const std::string where = name + " step " + std::to_string(step);
        if (random() % 3 == 0) {
          const auto value = static_cast<uint8_t>(random());
          const int64_t hitsBefore = Data.CacheHits();
          Store(pid, address, value);
          reference.Stored(pid, address, value, Data.CacheHits() > hitsBefore);
        } else {
          const uint8_t expected = reference.Expected(pid, address);
          ASSERT_EQ(Load(pid, address), expected) << where;
        }
        ++accesses;
        ASSERT_EQ(Data.CacheHits() + Data.CacheMisses(), accesses) << where;
        reference.Check(where);
      }
      if (policy == WritePolicy::WriteBack) {
        Data.CleanCommand.RaiseClick();
        EXPECT_TRUE(reference.MemoryIsPlain()) << name;
      }
      EXPECT_GT(Data.CacheHits(), 0) << name;
      EXPECT_GT(Data.CacheMisses(), 0) << name;
    }
  }
}

TEST_F(CacheTrace, FetchesThroughTheCacheGiveTheCodeRowsTexts) {
  FillCode(40);
  for (const Organisation& organisation : kOrganisations) {
    Organise(Inst, organisation);
    std::mt19937 random(11);
    int64_t fetches = 0;
    int16_t pc = 0;
    for (int step = 0; step < 800; ++step) {
      Sim.UpTimeTicks = step / 4;
      // Straight on mostly, with jumps back and forth.
      pc = random() % 6 == 0 ? static_cast<int16_t>(random() % 40) : static_cast<int16_t>((pc + 1) % 40);
      std::string text;
      if (Fetch(pc, &text)) ASSERT_EQ(text, CodeText(pc)) << organisation.Name << " step " << step;
      ++fetches;
      ASSERT_EQ(Inst.CacheHits() + Inst.CacheMisses(), fetches) << organisation.Name;
    }
    EXPECT_GT(Inst.CacheHits(), Inst.CacheMisses()) << organisation.Name;
  }
}

// Counts worked out by hand for short traces.
TEST_F(CacheTrace, ShortTracesGiveTheCountsWorkedOutByHand) {
  struct Case {
    const char* Name;
    Organisation Organised;
    std::vector<int> Loads;  // process 1, one millisecond apart
    int64_t Hits, Misses;
  };
  const Case cases[] = {
      // 0 and 16 share block 0: each takes it from the other.
      {"direct mapped", kOrganisations[0], {0, 1, 16, 1, 17}, 1, 4},
      // 0, 8 and 16 fall in set 0 of two ways.
      {"2-way LRU keeps the block used last", kOrganisations[3], {0, 8, 0, 16, 0, 8}, 2, 4},
      {"2-way FIFO drops the block loaded first", kOrganisations[2], {0, 8, 0, 16, 0, 8}, 1, 5},
      // Five blocks in turn through four lines: FIFO always drops the next one wanted.
      {"fully associative FIFO", kOrganisations[5], {0, 4, 8, 12, 16, 0, 4}, 0, 7},
      {"fully associative LRU", kOrganisations[6], {0, 4, 0, 8, 12, 16, 0}, 2, 5},
  };
  for (const Case& c : cases) {
    Organise(Data, c.Organised);
    for (size_t i = 0; i < c.Loads.size(); ++i) {
      Sim.UpTimeTicks = static_cast<int32_t>(100 + i);
      Load(1, c.Loads[i]);
    }
    EXPECT_EQ(Data.CacheHits(), c.Hits) << c.Name;
    EXPECT_EQ(Data.CacheMisses(), c.Misses) << c.Name;
  }
}

}  // namespace
}  // namespace pentavore
