#include "compiler/back/code_optimiser.h"

// The optimiser's passes leave the code as it was emitted: nothing is rewritten yet.

namespace pentavore {

bool CodeOptimiser::OptimizeCodePass(bool, int16_t) { return false; }

void CodeOptimiser::UseRelativeJumps() {}

void CodeOptimiser::UseRelativeLoops() {}

int16_t CodeOptimiser::CountDependencies() { return 0; }

int16_t CodeOptimiser::RescheduleCode(int16_t, int16_t& Moved) {
  Moved = 0;
  return 0;
}

}  // namespace pentavore
