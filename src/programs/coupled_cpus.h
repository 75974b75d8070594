#pragma once
// A change of code memory reaches every CPU that holds that memory: a CPU with memory of
// its own alone, otherwise every CPU in use that shares memory, in CPU number order.

#include <cstdint>
#include <vector>

namespace pentavore {

class Simulator;
class SimForm;

// Every CPU in use that shares the one program memory, in CPU number order.
std::vector<SimForm*> TightlyCoupledCpus(const Simulator& Sim);
std::vector<SimForm*> CpusSharingCodeWith(const Simulator& Sim, int16_t CPUNumber);

// The first CPU holding CPUNumber's code that runs it or is in the middle of a step (STEP,
// a phase button, a run step waiting on the memory or a notice); -1 when none.
int16_t CpuRunningCodeOf(const Simulator& Sim, int16_t CPUNumber);

// Refused while any of Cpus runs or steps, with the first such CPU's notice ("CPUn: Please
// stop running program first"). True when refused.
bool RefuseWhileAnyRuns(Simulator& Sim, const std::vector<SimForm*>& Cpus);

// Refused while an OS scheduler's session holds any of Cpus (its START, its run or a CPU it
// took over), with that OS's notice ("OS n: Please stop the scheduler first"): what empties
// their memory waits until the session has ended. True when refused.
bool RefuseWhileASessionHolds(Simulator& Sim, const std::vector<SimForm*>& Cpus);

// Code is never changed under a CPU that runs it: a change of CPUNumber's code is refused
// while any CPU holding it runs or steps, with that CPU's notice. True when refused.
bool RefuseCodeChangeWhileRunning(Simulator& Sim, int16_t CPUNumber);

}  // namespace pentavore
