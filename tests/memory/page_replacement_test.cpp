/*
 * Checks how SelectVictims picks pages to swap out under each replacement policy. A test hands it
 * candidates with their load and last-use ticks, the number of frames needed and a fake for the
 * rest of the system. The selection asks the fake about protection, reference bits and random
 * draws, and tells it which pages go out. The fake notes their letters in the order of the calls,
 * so one string shows both the choice and its order.
 */
#include "memory/page_replacement.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>

namespace pentavore {
namespace {

// Pages named by a letter: pid 0 to 25 stands for A to Z, every page is page 0.
class Pages : public VictimPages {
 public:
  std::set<int16_t> Protected;
  std::set<int16_t> ReferenceBits;
  // NextRandom takes from the front without a check, so a test must queue at least as many draws
  // as the selection makes.
  std::deque<double> Randoms;
  std::string SwappedOut;

  bool IsProtected(int16_t Pid) override { return Protected.contains(Pid); }
  void SwapOut(int16_t Pid, int16_t) override { SwappedOut += static_cast<char>('A' + Pid); }
  // Erasing both reads and clears the bit: a page is spared once, and the next question about it
  // gets false.
  bool GiveSecondChance(int16_t Pid, int16_t) override { return ReferenceBits.erase(Pid) > 0; }
  double NextRandom() override {
    const double r = Randoms.front();
    Randoms.pop_front();
    return r;
  }
};

VictimCandidate Page(char Name, int32_t LoadTick, int32_t LastUseTick = 0) {
  return {.Pid = static_cast<int16_t>(Name - 'A'), .PageNo = 0, .LoadTick = LoadTick, .LastUseTick = LastUseTick};
}

TEST(PageReplacement, FifoTakesTheOldestLoadFirstAndTheLaterOfEqualLoads) {
  const std::vector<VictimCandidate> candidates{Page('A', 5), Page('B', 3), Page('C', 5)};
  // B, loaded at tick 3, goes first. A and C tie at 5, and C goes before A because it stands later
  // in the list.
  for (const auto& [needed, expected] : std::vector<std::pair<int, std::string>>{{1, "B"}, {2, "BC"}, {3, "BCA"}}) {
    Pages pages;
    EXPECT_TRUE(SelectVictims(PageReplacement::FIFO, candidates, needed, pages).Made);
    EXPECT_EQ(pages.SwappedOut, expected) << needed << " needed";
  }
}

TEST(PageReplacement, LruTakesTheLeastRecentlyDispatchedFirst) {
  Pages pages;
  // The load ticks would put A first; the last-use ticks 9, 4 and 7 give B, then C.
  EXPECT_TRUE(SelectVictims(PageReplacement::LRU, {Page('A', 1, 9), Page('B', 2, 4), Page('C', 3, 7)}, 2, pages).Made);
  EXPECT_EQ(pages.SwappedOut, "BC");
}

TEST(PageReplacement, TooFewCandidatesSwapNothing) {
  Pages pages;
  // It is all or nothing: two pages could go, but since three are needed neither does.
  const VictimSelection result = SelectVictims(PageReplacement::FIFO, {Page('A', 1), Page('B', 2)}, 3, pages);
  EXPECT_FALSE(result.Made);
  EXPECT_TRUE(result.Shortage);
  EXPECT_EQ(pages.SwappedOut, "");
}

TEST(PageReplacement, SecondChanceSparesEveryReferencedPageInOneSelection) {
  Pages pages;
  pages.ReferenceBits = {0, 1, 2};
  const std::vector<VictimCandidate> candidates{Page('A', 1), Page('B', 2), Page('C', 3)};
  VictimSelection result = SelectVictims(PageReplacement::SCPR, candidates, 1, pages);
  EXPECT_FALSE(result.Made);
  EXPECT_TRUE(result.SecondChancesGiven);
  EXPECT_TRUE(pages.ReferenceBits.empty());
  EXPECT_EQ(pages.SwappedOut, "");

  // The first call used up the reference bits, so the same candidates now yield the oldest load.
  result = SelectVictims(PageReplacement::SCPR, candidates, 1, pages);
  EXPECT_TRUE(result.Made);
  EXPECT_FALSE(result.SecondChancesGiven);
  EXPECT_EQ(pages.SwappedOut, "A");
}

TEST(PageReplacement, SecondChanceGoesOnToAnUnreferencedPage) {
  Pages pages;
  pages.ReferenceBits = {0};
  EXPECT_TRUE(SelectVictims(PageReplacement::SCPR, {Page('A', 1), Page('B', 2)}, 1, pages).Made);
  EXPECT_EQ(pages.SwappedOut, "B");
}

TEST(PageReplacement, WithEnoughFreeFramesTheFirstPageIsStillTreated) {
  for (PageReplacement policy : {PageReplacement::FIFO, PageReplacement::LRU, PageReplacement::Random}) {
    Pages pages;
    pages.Randoms = {0.0};
    EXPECT_TRUE(SelectVictims(policy, {Page('A', 1, 1), Page('B', 2, 2)}, 0, pages).Made);
    EXPECT_EQ(pages.SwappedOut, "A");
  }
  Pages referenced;
  // Here the treatment is a second chance, which frees nothing, so Made stays false even though no
  // frame was needed.
  referenced.ReferenceBits = {0, 1};
  EXPECT_FALSE(SelectVictims(PageReplacement::SCPR, {Page('A', 1), Page('B', 2)}, 0, referenced).Made);
}

TEST(PageReplacement, ProtectedLibraryPagesArePassedOver) {
  Pages pages;
  pages.Protected = {0};
  EXPECT_TRUE(SelectVictims(PageReplacement::FIFO, {Page('A', 1), Page('B', 2)}, 1, pages).Made);
  EXPECT_EQ(pages.SwappedOut, "B");

  Pages onlyLibraries;
  onlyLibraries.Protected = {0, 1};
  // With two candidates 0.1 picks A and 0.9 picks B. The draws stop at the number of candidates,
  // so a list of nothing but protected pages still comes to an end.
  onlyLibraries.Randoms = {0.1, 0.9};
  EXPECT_FALSE(SelectVictims(PageReplacement::LRU, {Page('A', 1), Page('B', 2)}, 1, onlyLibraries).Made);
  EXPECT_FALSE(SelectVictims(PageReplacement::Random, {Page('A', 1), Page('B', 2)}, 1, onlyLibraries).Made);
  EXPECT_TRUE(onlyLibraries.Randoms.empty()) << "one draw per candidate";
  EXPECT_EQ(onlyLibraries.SwappedOut, "");
}

TEST(PageReplacement, RandomDrawsAreIndependent) {
  Pages pages;
  // 0.5 * 3 rounds down to index 1, which is B, both times, and 0.0 gives A. B counts twice
  // towards the three, so Made counts picks and not different pages.
  pages.Randoms = {0.5, 0.5, 0.0};
  EXPECT_TRUE(SelectVictims(PageReplacement::Random, {Page('A', 1), Page('B', 2), Page('C', 3)}, 3, pages).Made);
  EXPECT_EQ(pages.SwappedOut, "BBA");
}

}  // namespace
}  // namespace pentavore
