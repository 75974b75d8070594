#include "programs/coupled_cpus.h"

#include "app/simulator.h"

namespace pentavore {

std::vector<SimForm*> CpusSharingCodeWith(const Simulator& Sim, int16_t CPUNumber) {
  const auto& own = Sim.CPUTable.at(CPUNumber);
  if (own.LooselyCoupled == 1) return {own.CPUWindow};
  std::vector<SimForm*> cpus;
  for (const auto& entry : Sim.CPUTable)
    if (entry.InUse && entry.LooselyCoupled == 0) cpus.push_back(entry.CPUWindow);
  return cpus;
}

}  // namespace pentavore
