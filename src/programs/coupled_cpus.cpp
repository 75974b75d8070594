#include "programs/coupled_cpus.h"

#include <string>

#include "app/sim_form.h"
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

int16_t CpuRunningCodeOf(const Simulator& Sim, int16_t CPUNumber) {
  for (const SimForm* cpu : CpusSharingCodeWith(Sim, CPUNumber))
    if (cpu && cpu->MachineBusy()) return cpu->MyProcessorNo;
  return -1;
}

bool RefuseCodeChangeWhileRunning(Simulator& Sim, int16_t CPUNumber) {
  const int16_t running = CpuRunningCodeOf(Sim, CPUNumber);
  if (running < 0) return false;
  Sim.ShowMessage("CPU" + std::to_string(running) + ": Please stop running program first", MessageStyle::Information);
  return true;
}

}  // namespace pentavore
