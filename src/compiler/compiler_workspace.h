#pragma once
// The compiler's tables are one workspace. A compilation yields to the event loop between
// tokens, so a click may arrive meanwhile; whatever would also fill the tables (another
// compilation, a CPU window's assembly of a program) claims the workspace first and is
// refused while a compilation holds it. Whoever claims the tables fills them, so from then on
// they no longer hold the current source tab's compilation.

#include <cstdint>

namespace pentavore {

class Simulator;

inline constexpr int16_t kCompilerBusyError = 1299;

class SimError;

// What a request refused while the compiler is busy is told.
SimError CompilerBusyError();

class CompilerWorkspaceClaim {
 public:
  // Raises error 1299 when the workspace is held already.
  explicit CompilerWorkspaceClaim(Simulator& sim);
  // Raises error 1299 when the workspace is held, without claiming it.
  static void RefuseWhileBusy(const Simulator& sim);
  ~CompilerWorkspaceClaim();
  CompilerWorkspaceClaim(const CompilerWorkspaceClaim&) = delete;
  CompilerWorkspaceClaim& operator=(const CompilerWorkspaceClaim&) = delete;

 private:
  Simulator& Sim;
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

}  // namespace pentavore
