#pragma once
// A change of code memory reaches every CPU that holds that memory: a CPU with memory of
// its own alone, otherwise every CPU in use that shares memory, in CPU number order.

#include <cstdint>
#include <vector>

namespace pentavore {

class Simulator;
class SimForm;

std::vector<SimForm*> CpusSharingCodeWith(const Simulator& Sim, int16_t CPUNumber);

}  // namespace pentavore
