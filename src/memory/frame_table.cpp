/*
 * Searches and summarises the frame table without changing it, and turns a block's owner into a
 * fixed-width text tag and back. Runs are found purely from the InUse flags, and FrameTag and
 * ReadFrameTag must agree on the layout of 4, 4 and 2 digits.
 */
#include "memory/frame_table.h"

#include <cstdlib>

#include "shell/number_text.h"

namespace pentavore {

int16_t ChooseFreeFrameRun(const FrameTableType& Frames, int16_t MemPages, Placement Policy) {
  if (MemPages < 1 || MemPages > kMainMemoryFrames) return -1;
  int16_t chosen = -1, chosenLength = 0;
  for (int16_t start = 0; start < kMainMemoryFrames;) {
    if (Frames[start].InUse) {
      ++start;
      continue;
    }
    int16_t length = 0;
    while (start + length < kMainMemoryFrames && !Frames[start + length].InUse) ++length;
    if (length >= MemPages) {
      if (Policy == Placement::FirstFit) return start;
      // Strict comparisons keep the lowest of equal runs. With free runs 0-1 and 4-6 and two pages
      // wanted, best fit picks 0 and worst fit 4.
      const bool better = chosen == -1 || (Policy == Placement::BestFit ? length < chosenLength : length > chosenLength);
      if (better) chosen = start, chosenLength = length;
    }
    start = static_cast<int16_t>(start + length);
  }
  return chosen;
}

bool IsCompacted(const FrameTableType& Frames) {
  bool freeSeen = false;
  for (const FrameRecord& frame : Frames) {
    if (!frame.InUse)
      freeSeen = true;
    else if (freeSeen)
      return false;
  }
  return true;
}

int16_t CountFreeFrames(const FrameTableType& Frames) {
  int16_t free = 0;
  for (const FrameRecord& frame : Frames) free = static_cast<int16_t>(free + (frame.InUse ? 0 : 1));
  return free;
}

std::string FrameTag(int16_t Pid, int16_t PageNo, int16_t FrameNo) {
  return SupportModule::PaddedNumber(Pid, 4) + SupportModule::PaddedNumber(PageNo, 4) +
         SupportModule::PaddedNumber(FrameNo, 2);
}

std::optional<FrameLabel> ReadFrameTag(const std::string& Tag) {
  // The default tag "-1" has two characters and so yields nothing.
  if (Tag.size() != 10) return std::nullopt;
  auto field = [&Tag](size_t from, size_t length) {
    return static_cast<int16_t>(std::atoi(Tag.substr(from, length).c_str()));
  };
  return FrameLabel{field(0, 4), field(4, 4), field(8, 2)};
}

}  // namespace pentavore
