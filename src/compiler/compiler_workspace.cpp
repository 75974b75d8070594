#include "compiler/compiler_workspace.h"

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/sim_error.h"

namespace pentavore {

SimError CompilerBusyError() {
  return SimError(kCompilerBusyError,
                  "The compiler is busy compiling a program. Please wait until it has finished, or cancel it.");
}

void CompilerWorkspaceClaim::RefuseWhileBusy(const Simulator& sim) {
  if (sim.CompilerWorkspaceBusy) throw CompilerBusyError();
}

CompilerWorkspaceClaim::CompilerWorkspaceClaim(Simulator& sim) : Sim(sim) {
  RefuseWhileBusy(Sim);
  Sim.CompilerWorkspaceBusy = true;
  if (Sim.CompilerUserFrm) Sim.CompilerUserFrm->TablesTakenFromCurrentTab();
}

CompilerWorkspaceClaim::~CompilerWorkspaceClaim() { Sim.CompilerWorkspaceBusy = false; }

CompilerWorkspaceHold::CompilerWorkspaceHold(Simulator& sim) : Sim(sim) { Sim.CompilerWorkspaceBusy = true; }

CompilerWorkspaceHold::~CompilerWorkspaceHold() { Sim.CompilerWorkspaceBusy = false; }

}  // namespace pentavore
