#pragma once
// The choice of victim pages when room must be made in main memory page by page:
// oldest swap-in first (FIFO), FIFO with a second chance for pages whose reference bit
// is set (SCPR), least recent swap-in or dispatch first (LRU), or random draws.

#include <cstdint>
#include <vector>

namespace pentavore {

// The entries of the "Replacement Policy" list, in order.
enum class PageReplacement : int16_t { FIFO = 0, SCPR = 1, LRU = 2, Random = 3 };

// A page that may be swapped out, with its keys as they were when the list was made.
struct VictimCandidate {
  bool Valid = true;
  int16_t Pid = -1;
  int16_t PageNo = -1;
  int32_t LoadTick = 0;
  int32_t LastUseTick = 0;
};

struct VictimOrderEntry {
  bool Valid = true;
  int16_t Pid = -1;
  int16_t PageNo = -1;
};

// What the selection does to the pages it chooses.
class VictimPages {
 public:
  virtual ~VictimPages() = default;
  // A library page that must stay in memory is passed over.
  virtual bool IsProtected(int16_t Pid) = 0;
  virtual void SwapOut(int16_t Pid, int16_t PageNo) = 0;
  // The second chance: a page whose reference bit is set loses the bit, becomes the newest
  // in FIFO order and is spared; true when the page had the bit.
  virtual bool GiveSecondChance(int16_t Pid, int16_t PageNo) = 0;
  // The next number of the application's generator, at least 0 and below 1.
  virtual double NextRandom() = 0;
};

struct VictimSelection {
  bool Made = false;                // enough pages went out
  bool Shortage = false;            // too few candidates were left to try: none went out
  bool SecondChancesGiven = false;  // some reference bits were cleared
};

// Swaps out candidates by the policy until Needed more frames are free. Every candidate
// treated counts one frame, whether or not swapping it out freed one; a protected one is
// passed over. With Needed at 0 or less the first candidate is still treated.
VictimSelection SelectVictims(PageReplacement Policy, std::vector<VictimCandidate> Candidates, int Needed,
                              VictimPages& Pages);

}  // namespace pentavore
