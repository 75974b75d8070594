// The OS window's links to the system's monitoring windows.

#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/cpu_utilisation_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/shared_lib_form.h"
#include "shell/force_fore.h"

namespace pentavore {

void OSUserForm::UpdateAllCPUChartData() { Sim.CPUUtilisationWindow().UpdateAllCPUChartData(); }

void OSUserForm::ResetCPUChartData(int16_t CPUNo) { Sim.CPUUtilisationWindow().ResetCPUChartData(CPUNo); }

void OSUserForm::DisplayProcessList() { Sim.ProcessListWindow().DisplayProcessList(); }

// Read from the check box at each call and not copied here, so a change of the tick counts from
// the next call on.
bool OSUserForm::DoNotSwapOutLibraries() const { return Sim.SharedLibWindow().DoNotSwapOutCheck.Ticked(); }

void OSUserForm::LibraryCommandClick() {
  SharedLibForm& libraries = Sim.SharedLibWindow();
  // Called before the window is raised, so that bringing it to the foreground is the last step.
  libraries.ShowLoadedLibraries();
  ForceFore::ForceForegroundWindow(Sim.Host(), libraries);
}

}  // namespace pentavore
