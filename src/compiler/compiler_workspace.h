#pragma once
// The compiler's tables are one workspace. A compilation yields to the event loop between
// tokens, so a click may arrive meanwhile; whatever would also fill the tables (another
// compilation, a CPU window's assembly of a program) claims the workspace first and is
// refused while a compilation holds it. Whoever claims the tables fills them, so from then on
// they no longer hold the current source tab's compilation.

#include <cstdint>

#include "compiler/compiler_state.h"

namespace pentavore {

class Simulator;

inline constexpr int16_t kCompilerBusyError = 1299;

class SimError;

// What a request refused while the compiler is busy is told.
SimError CompilerBusyError();

class CompilerWorkspaceClaim {
 public:
  // Raises error 1299 when the workspace is held already. Within a CompilerTablesSetAside
  // scope the tables are the scope's own: nothing is refused or claimed.
  explicit CompilerWorkspaceClaim(Simulator& sim);
  // Raises error 1299 when the workspace is held, without claiming it.
  static void RefuseWhileBusy(const Simulator& sim);
  ~CompilerWorkspaceClaim();
  CompilerWorkspaceClaim(const CompilerWorkspaceClaim&) = delete;
  CompilerWorkspaceClaim& operator=(const CompilerWorkspaceClaim&) = delete;

 private:
  Simulator& Sim;
  bool OwnTables;
};

// The compile driver lists the program it has just compiled from the tables, waiting between
// rows: it keeps them held meanwhile, as the compilation did, so that nothing fills them
// under the listing.
class CompilerWorkspaceHold {
 public:
  explicit CompilerWorkspaceHold(Simulator& sim);
  ~CompilerWorkspaceHold();
  CompilerWorkspaceHold(const CompilerWorkspaceHold&) = delete;
  CompilerWorkspaceHold& operator=(const CompilerWorkspaceHold&) = delete;

 private:
  Simulator& Sim;
};

// Code placed on a CPU (a load, a program file, a library a running process calls, a
// swap-in) is assembled on tables of its own: whatever the compiler's tables hold, a
// compilation under way included, is set aside for the scope and comes back as it was (the
// same buffers, so the compilation's references into them stay good), and the current
// tab keeps its program. The scope must not wait: a compilation set aside cannot go on
// until the scope has ended.
class CompilerTablesSetAside {
 public:
  explicit CompilerTablesSetAside(Simulator& sim);
  ~CompilerTablesSetAside();
  CompilerTablesSetAside(const CompilerTablesSetAside&) = delete;
  CompilerTablesSetAside& operator=(const CompilerTablesSetAside&) = delete;

 private:
  Simulator& Sim;
  CompilerState Kept;
};

}  // namespace pentavore
