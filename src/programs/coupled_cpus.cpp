/*
 * Works out which CPUs a code change touches and turns the change down, with a message, while one
 * of them is busy or held by an OS session. The Refuse functions return true for refused, so a
 * caller stops on true.
 */
#include "programs/coupled_cpus.h"

#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/os_user_form.h"

namespace pentavore {
namespace {

int16_t FirstBusy(const std::vector<SimForm*>& Cpus) {
  // Null pointers are skipped and the first busy CPU in list order wins: with CPUs 1 and 3 busy,
  // in that order, the result is 1.
  for (const SimForm* cpu : Cpus)
    if (cpu && cpu->MachineBusy()) return cpu->MyProcessorNo;
  return -1;
}

}  // namespace

std::vector<SimForm*> TightlyCoupledCpus(const Simulator& Sim) {
  std::vector<SimForm*> cpus;
  for (const auto& entry : Sim.CPUTable)
    if (entry.InUse && entry.LooselyCoupled == 0) cpus.push_back(entry.CPUWindow);
  return cpus;
}

std::vector<SimForm*> CpusSharingCodeWith(const Simulator& Sim, int16_t CPUNumber) {
  const auto& own = Sim.CPUTable.at(CPUNumber);
  // The CPU's own entry is returned without a look at InUse, unlike the shared list below.
  if (own.LooselyCoupled == 1) return {own.CPUWindow};
  return TightlyCoupledCpus(Sim);
}

int16_t CpuRunningCodeOf(const Simulator& Sim, int16_t CPUNumber) {
  return FirstBusy(CpusSharingCodeWith(Sim, CPUNumber));
}

bool RefuseWhileAnyRuns(Simulator& Sim, const std::vector<SimForm*>& Cpus) {
  const int16_t running = FirstBusy(Cpus);
  if (running < 0) return false;
  Sim.ShowMessage("CPU" + std::to_string(running) + ": Please stop running program first", MessageStyle::Information);
  return true;
}

bool RefuseWhileASessionHolds(Simulator& Sim, const std::vector<SimForm*>& Cpus) {
  for (const SimForm* cpu : Cpus) {
    if (!cpu) continue;
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(cpu->MyProcessorNo)];
    // The OS whose session holds the CPU, or the CPU's own OS while its session runs.
    int16_t os = -1;
    // A taken-over CPU is reported under its CurrentOSNo, so the notice can name a number other
    // than the CPU's own.
    if (entry.TakenOver)
      os = cpu->CurrentOSNo;
    else if (entry.OSWindow && !entry.OSWindow->StopOS)
      os = cpu->MyProcessorNo;
    else
      continue;
    Sim.ShowMessage("OS " + std::to_string(os) + ": Please stop the scheduler first", MessageStyle::Information);
    return true;
  }
  return false;
}

bool RefuseCodeChangeWhileRunning(Simulator& Sim, int16_t CPUNumber) {
  return RefuseWhileAnyRuns(Sim, CpusSharingCodeWith(Sim, CPUNumber));
}

}  // namespace pentavore
