#pragma once
// One of the two instruction pipelines of a CPU window: whether it takes part in run
// steps, which of its stage units are in use in the current clock, and its window, which
// holds its stage registers.

#include <array>
#include <cstdint>
#include <memory>

namespace pentavore {

class InstPipelineForm;

inline constexpr int kPipelineCount = 2;
inline constexpr int kStageUnits = 7;

struct PipelineUnit {
  bool Enabled = false;
  std::array<bool, kStageUnits> StageBusy{};
  std::array<int16_t, kStageUnits> StageOwner{};
  std::unique_ptr<InstPipelineForm> Window;
};

}  // namespace pentavore
