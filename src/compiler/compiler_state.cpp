/*
 * Gives the compiler's tables their starting sizes and sets every vector to -1, since 0 is a legal
 * code address.
 */
#include "compiler/compiler_state.h"

namespace pentavore {

CompilerState::CompilerState()
    : TokenTable(kTokenTableSize),
      VariableTable(kVariableTableSize),
      StringLiteralPool(1),
      SubroutineTable(kSubroutineTableSize),
      ClassTable(1),
      BreakList(1),
      ContinueList(1),
      CodeBuffer(kCodeBufferSize) {
  CompiledVectorTable.fill(-1);
}

}  // namespace pentavore
