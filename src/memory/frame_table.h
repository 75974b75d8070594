#pragma once
// The frames of main memory: ten frames of 256 bytes above the code space. A block is a
// run of consecutive frames taken by one allocation; only its first frame carries the
// block's length, its button and its label.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "memory/data_memory.h"
#include "memory/page_table.h"

namespace pentavore {

inline constexpr int16_t kMainMemoryBytes = kMainMemoryFrames * kDataPageSize;

// How a block finds its frames among the free runs: the first run long enough, the
// shortest one or the longest one (the lowest among equals).
enum class Placement : int16_t { FirstFit = 0, BestFit = 1, WorstFit = 2 };

// The label of a block that holds no process page.
inline constexpr const char* kUnlabelledTag = "-1";

struct FrameRecord {
  bool InUse = false;
  bool HasBlock = false;   // a block's button starts at this frame
  int16_t RunLength = 0;   // frames of the block that starts here
  int16_t ButtonIndex = 0;
  int32_t Top = 0;         // the frame's band in the picture, in twips
  uint32_t Colour = 0;     // the block button's colour, 0x00BBGGRR
  std::string Tag = kUnlabelledTag;
};

using FrameTableType = std::array<FrameRecord, kMainMemoryFrames>;

// The first frame of the free run that Policy chooses for a block of MemPages frames, or
// -1 when no run is long enough. Each run counts to its end, not only up to MemPages.
int16_t ChooseFreeFrameRun(const FrameTableType& Frames, int16_t MemPages, Placement Policy);

// True when no frame in use lies above a free frame.
bool IsCompacted(const FrameTableType& Frames);
int16_t CountFreeFrames(const FrameTableType& Frames);

// A labelled block names its process, page and frame: pid 12, page 3 at frame 7 is "0012000307".
std::string FrameTag(int16_t Pid, int16_t PageNo, int16_t FrameNo);
struct FrameLabel {
  int16_t Pid = -1;
  int16_t PageNo = -1;
  int16_t FrameNo = -1;
};
// The process, page and frame a tag names; nothing for an unlabelled block.
std::optional<FrameLabel> ReadFrameTag(const std::string& Tag);

}  // namespace pentavore
