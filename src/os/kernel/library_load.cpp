// A library loaded while programs run: it is listed beside the CPUs' programs, which stay
// theirs through the load, whatever a person does while it waits.

#include <string>
#include <utility>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/library_files.h"
#include "os/kernel/os_user_form.h"
#include "programs/program_files.h"

namespace pentavore {
namespace {

// A load holds a running scheduler as a person's would, suspending it with marks on the
// running rows; this one is inside a scheduler's own cycle, which goes on. The other
// schedulers start no cycle during the load, so that none links the library half placed.
// A cycle goes on afterwards only in the session it was paused in, and only while the
// person has neither stopped nor suspended that OS meanwhile.
class CyclesPaused {
 public:
  explicit CyclesPaused(Simulator& Sim) : Sim_(Sim) {
    for (const CPUTableEntry& entry : Sim.CPUTable) {
      if (!entry.InUse || !entry.CPUWindow) continue;
      OSUserForm* os = entry.CPUWindow->OSUserFrm;
      if (!os || !os->OSCycleTimer.Enabled()) continue;
      os->OSCycleTimer.SetEnabled(false);
      Paused_.push_back({Sim.IdentityOfCPU(entry.CPUWindow->MyProcessorNo), os, os->Session});
    }
  }
  ~CyclesPaused() {
    for (const PausedCycle& paused : Paused_) {
      if (!Sim_.CPUStillThere(paused.Cpu)) continue;
      OSUserForm& os = *paused.OS;
      if (os.SessionRuns(paused.Session) && !os.SuspendRun && !os.CPUClosing) os.OSCycleTimer.SetEnabled(true);
    }
  }
  CyclesPaused(const CyclesPaused&) = delete;
  CyclesPaused& operator=(const CyclesPaused&) = delete;

 private:
  struct PausedCycle {
    CPUIdentity Cpu;
    OSUserForm* OS;
    RunIdentity Session;
  };
  Simulator& Sim_;
  std::vector<PausedCycle> Paused_;
};

}  // namespace

bool LoadLibraryContent(SimForm& Cpu, std::string_view Content) {
  const CyclesPaused paused(Cpu.Simulation());
  int16_t base = -1, start = 0;
  return LoadSimContent(Cpu, Content, base, start, ProgramPlacement::BesideCurrent);
}

}  // namespace pentavore
