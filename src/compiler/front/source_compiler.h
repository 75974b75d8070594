#pragma once
// The compiler of the teaching language, as one object over the Simulator's compiler state.
// CompileProgram is the only entry to a compilation; its parts (the reporter, the
// tokenizer and cursor, scopes and variables, registers, statements, the emitter and the
// optimiser) reach one another through it. It holds no state of its own: make one where
// it is needed.

#include <cstdint>
#include <string>

#include "compiler/back/code_emitter.h"
#include "compiler/back/code_optimiser.h"
#include "compiler/back/code_selection.h"
#include "compiler/back/operation_emitters.h"
#include "compiler/compiler_state.h"
#include "compiler/front/asm_block.h"
#include "compiler/front/class_statements.h"
#include "compiler/front/compile_reporter.h"
#include "compiler/front/expression_compiler.h"
#include "compiler/front/guard_statement.h"
#include "compiler/front/os_statements.h"
#include "compiler/front/register_allocator.h"
#include "compiler/front/statement_compiler.h"
#include "compiler/front/subroutine_statements.h"
#include "compiler/front/subroutine_table.h"
#include "compiler/front/token_cursor.h"
#include "compiler/front/variable_scopes.h"

namespace pentavore {

class Simulator;
class CompilerUserForm;

class SourceCompiler {
 public:
  // Needs the compiler window (CPU 0's set-up creates it).
  explicit SourceCompiler(Simulator& sim);
  SourceCompiler(const SourceCompiler&) = delete;
  SourceCompiler& operator=(const SourceCompiler&) = delete;

  // Compiles Source into the compiler's tables in four passes: tokens, symbol tables, a
  // syntax check and, unless NoCodeGeneration, the code, finished by the post-passes for
  // the pipeline of CPU TargetCPU. Errors that end the compilation are raised as SimError;
  // listed ones leave CompileErrorFlag set; a cancel returns early with CancelCompile set.
  void CompileProgram(const std::string& Source, bool NoCodeGeneration, int16_t TargetCPU);

  Simulator& Sim;
  CompilerState& S;
  CompilerUserForm& Window;
  CompileReporter Reporter{*this};
  Tokenizer Lexer{*this};
  TokenCursor Cursor{*this};
  VariableScopes Variables{*this};
  RegisterAllocator Registers{*this};
  StatementCompiler Statements{*this};
  ExpressionCompiler Expressions{*this};
  CodeEmitter Emitter{*this};
  CodeSelector Selection{*this};
  OperationEmitters Operations{*this};
  CodeOptimiser Optimiser{*this};
  // ---- Structured programs ----
  SubroutineTables Subroutines{*this};
  SubroutineStatements Routines{*this};
  ClassStatements Classes{*this};
  GuardStatement Guards{*this};
  OsStatements OsCalls{*this};
  AsmBlock Assembler{*this};

 private:
  void ResetTables();
  bool Tokenizing(const std::string& Source);
  void BuildSymbolTables();
  bool CheckSyntax(bool NoCodeGeneration);
  bool GenerateCode();
  void RunPostPasses(int16_t TargetCPU);
  // PROGRAM or LIBRARY and the name, whose scope each pass opens first.
  void ReadHeader();
  void OpenProgramScope();
  void ResetPassCounters();
  void WriteDependencyCount();
  void EmitExceptionEpilogue();
  void PatchCalls();
  void PatchGuardBlocks();
  void RescheduleDependencies();
};

}  // namespace pentavore
