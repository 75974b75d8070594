#pragma once
// GUARD statements ON EXCEPTION [( [v] )] statements END GUARD, and what the pass driver
// adds for them: the exception epilogue and the handler addresses.
//
// Data address 3 is the handler cell: the code address of the handler of the GUARD block
// running now, 0 for none. A block keeps the cell's previous value on the stack while it
// runs and puts it back when it ends (after its handler too), so an exception after the
// block reaches the handler that was live before it, whether the blocks nest in the source
// or through calls.

#include <cstdint>

namespace pentavore {

class SourceCompiler;

inline constexpr int16_t kHandlerCell = 3;

class GuardStatement {
 public:
  explicit GuardStatement(SourceCompiler& compiler) : C(compiler) {}
  // The cursor stands on GUARD.
  void CompileGuard();
  // After the code: the code the exception interrupt leads to, which jumps to the handler
  // in the cell (and stops the program when no block is running).
  void EmitExceptionEpilogue();
  // Last: every block's entry store gets its handler's address.
  void PatchGuardBlocks();

 private:
  void TakeExceptionNumber();
  SourceCompiler& C;
};

}  // namespace pentavore
