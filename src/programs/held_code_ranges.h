#pragma once
// Where the programs of a CPU's code memory stand: what the free-base search and the
// swap-in step over.

#include <vector>

namespace pentavore {

class SimForm;
class Simulator;

// The code one listed program holds, from its base to its end (exclusive).
struct HeldCodeRange {
  int Start = 0;
  int End = 0;
};

// The code held by the root programs that Cpu lists and that are in memory, in base order.
// A program without code yet still holds its base: nothing else may be placed there.
std::vector<HeldCodeRange> HeldCodeRanges(const Simulator& Sim, const SimForm& Cpu);

}  // namespace pentavore
