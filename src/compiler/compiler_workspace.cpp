#include "compiler/compiler_workspace.h"

#include "app/simulator.h"
#include "shell/sim_error.h"

namespace pentavore {

CompilerWorkspaceClaim::CompilerWorkspaceClaim(Simulator& sim) : Sim(sim) {
  if (Sim.CompilerWorkspaceBusy)
    throw SimError(kCompilerBusyError,
                   "The compiler is busy compiling a program. Please wait until it has finished, or cancel it.");
  Sim.CompilerWorkspaceBusy = true;
}

CompilerWorkspaceClaim::~CompilerWorkspaceClaim() { Sim.CompilerWorkspaceBusy = false; }

}  // namespace pentavore
