#pragma once
// GUARD statements ON EXCEPTION [( [v] )] statements END GUARD, and what the pass driver
// adds for them: the exception epilogue and the handler addresses.
//
// Data address 3 is the handler cell: the code address of the handler of the GUARD block
// running now, 0 for none. Beside it two words that every block shares: the stack pointer
// at the running block's entry, and the number of the exception being handled. A block
// keeps the previous handler and stack pointer on the stack while it runs and puts them
// back whichever way it is left: at its end, on entering its handler, and before a BREAK
// or CONTINUE that jumps out of it. So an exception after the block, or in its handler,
// reaches the handler that was live before it, whether the blocks nest in the source or
// through calls, and the handler finds the block's stack pointer whatever a called
// routine did to the registers.
//
// The exception interrupt leads to the exception epilogue, which keeps the number, puts
// the handler's address where the interrupt return takes its address from and returns
// there: the interrupt ends as any other. With no block running it raises an exception
// inside the exception interrupt, which the CPU reports as one without a handler.

#include <cstdint>
#include <string>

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
  // Before a BREAK or CONTINUE: leaves the blocks opened inside the loop it jumps out of
  // (every loop for BREAK *).
  void LeaveBlocksForJump(bool OutOfAllLoops);

 private:
  void TakeExceptionNumber(const std::string& NumberCell);
  // The shared cells' address, set aside at the first use.
  int16_t Cells();
  // Puts back the handler and stack pointer the block kept on the stack; returns the index
  // of the store into the handler cell.
  int16_t EmitLeaveBlock(const std::string& StackCell);
  SourceCompiler& C;
};

}  // namespace pentavore
