#pragma once
// The passes that rewrite the finished code buffer: the peephole optimiser, pipeline
// padding, relative jumps and the re-scheduling of dependent instructions.

#include <cstdint>

namespace pentavore {

class SourceCompiler;

class CodeOptimiser {
 public:
  explicit CodeOptimiser(SourceCompiler& compiler) : C(compiler) {}

  // One pass over the buffer; true when anything changed. NopFlag pads the code for the
  // pipeline of CPU TargetCPU.
  bool OptimizeCodePass(bool NopFlag, int16_t TargetCPU);
  // Makes jumps (or only LOOP instructions) relative where their targets allow.
  void UseRelativeJumps();
  void UseRelativeLoops();
  // Recomputes the dependency values of every entry; returns how many were newly set at
  // distance 1 on writing instructions.
  int16_t CountDependencies();
  // Makes at most one move from StartPosition on; Moved tells how many (0 or 1). Returns the
  // position the next step continues from, 0 when nothing moved.
  int16_t RescheduleCode(int16_t StartPosition, int16_t& Moved);

 private:
  [[maybe_unused]] SourceCompiler& C;
};

}  // namespace pentavore
