#include "compiler/compiler_workspace.h"

#include <utility>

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

CompilerWorkspaceClaim::CompilerWorkspaceClaim(Simulator& sim)
    : Sim(sim), OwnTables(sim.CompilerTablesSetAsideScopes > 0) {
  if (OwnTables) return;
  RefuseWhileBusy(Sim);
  Sim.CompilerWorkspaceBusy = true;
  if (Sim.CompilerUserFrm) Sim.CompilerUserFrm->TablesTakenFromCurrentTab();
}

CompilerWorkspaceClaim::~CompilerWorkspaceClaim() {
  if (!OwnTables) Sim.CompilerWorkspaceBusy = false;
}

CompilerWorkspaceHold::CompilerWorkspaceHold(Simulator& sim) : Sim(sim) { Sim.CompilerWorkspaceBusy = true; }

CompilerWorkspaceHold::~CompilerWorkspaceHold() { Sim.CompilerWorkspaceBusy = false; }

// Kept starts as a copy of the tables and takes the originals in exchange: the assembly
// fills the copy, and the exchange back hands the originals to the compiler untouched.
CompilerTablesSetAside::CompilerTablesSetAside(Simulator& sim) : Sim(sim), Kept(sim.Compiler) {
  std::swap(Sim.Compiler, Kept);
  ++Sim.CompilerTablesSetAsideScopes;
}

CompilerTablesSetAside::~CompilerTablesSetAside() {
  --Sim.CompilerTablesSetAsideScopes;
  std::swap(Sim.Compiler, Kept);
}

}  // namespace pentavore
