#include "memory/page_replacement.h"

#include <algorithm>

namespace pentavore {
namespace {

class Selection {
 public:
  Selection(int Needed, VictimPages& Pages) : Needed_(Needed), Pages_(Pages) {}

  // Treats one page; true once enough have been treated.
  bool Treat(int16_t Pid, int16_t PageNo) {
    if (!Pages_.IsProtected(Pid)) {
      Pages_.SwapOut(Pid, PageNo);
      --Needed_;
    }
    return Needed_ <= 0;
  }
  int Needed() const { return Needed_; }

 private:
  int Needed_;
  VictimPages& Pages_;
};

// Newest key first; among equal keys the candidate earlier in the list comes first.
std::vector<VictimOrderEntry> OrderByKey(std::vector<VictimCandidate> Candidates, bool ByLastUse) {
  auto key = [ByLastUse](const VictimCandidate& c) { return ByLastUse ? c.LastUseTick : c.LoadTick; };
  std::stable_sort(Candidates.begin(), Candidates.end(),
                   [&key](const VictimCandidate& a, const VictimCandidate& b) { return key(a) > key(b); });
  std::vector<VictimOrderEntry> order;
  for (const VictimCandidate& c : Candidates) order.push_back({true, c.Pid, c.PageNo});
  return order;
}

// Walks from the oldest entry towards the newest, passing over the spared ones.
VictimSelection WalkOldestFirst(const std::vector<VictimOrderEntry>& Order, Selection& Choice, bool SecondChances) {
  VictimSelection result{.SecondChancesGiven = SecondChances};
  const auto available = std::count_if(Order.begin(), Order.end(), [](const VictimOrderEntry& e) { return e.Valid; });
  if (available < Choice.Needed()) {
    result.Shortage = true;
    return result;
  }
  for (auto entry = Order.rbegin(); entry != Order.rend() && !result.Made; ++entry)
    if (entry->Valid) result.Made = Choice.Treat(entry->Pid, entry->PageNo);
  return result;
}

// Every page of the list whose reference bit is set gets its second chance, whatever
// the number of victims needed.
bool GiveSecondChances(std::vector<VictimOrderEntry>& Order, VictimPages& Pages) {
  bool given = false;
  for (auto entry = Order.rbegin(); entry != Order.rend(); ++entry) {
    if (!Pages.GiveSecondChance(entry->Pid, entry->PageNo)) continue;
    entry->Valid = false;
    given = true;
  }
  return given;
}

// Independent draws, each with the same chance for every candidate, at most one per candidate.
VictimSelection DrawAtRandom(const std::vector<VictimCandidate>& Candidates, Selection& Choice, VictimPages& Pages) {
  VictimSelection result;
  const auto count = static_cast<int>(Candidates.size());
  for (int draw = 0; draw < count && !result.Made; ++draw) {
    const int index = std::min(count - 1, static_cast<int>(Pages.NextRandom() * count));
    result.Made = Choice.Treat(Candidates[index].Pid, Candidates[index].PageNo);
  }
  return result;
}

}  // namespace

VictimSelection SelectVictims(PageReplacement Policy, std::vector<VictimCandidate> Candidates, int Needed,
                              VictimPages& Pages) {
  Selection choice(Needed, Pages);
  if (Policy == PageReplacement::Random) return DrawAtRandom(Candidates, choice, Pages);
  std::vector<VictimOrderEntry> order = OrderByKey(std::move(Candidates), Policy == PageReplacement::LRU);
  const bool secondChances = Policy == PageReplacement::SCPR && GiveSecondChances(order, Pages);
  return WalkOldestFirst(order, choice, secondChances);
}

}  // namespace pentavore
