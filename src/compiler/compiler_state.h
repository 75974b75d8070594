#pragma once
// The compiler's module state: every table and flag of the compiler in one copyable value.
// The Simulator holds one; the compiler window keeps a copy per source tab, so everything
// here is plain data (no references, no pointers).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/back/code_entry.h"
#include "compiler/front/compiler_tables.h"

namespace pentavore {

inline constexpr int kTokenTableSize = 2048;
inline constexpr int kScopeStackSize = 34;       // depths 0 to 32 are used
inline constexpr int kMaxScopeDepth = 33;
inline constexpr int kVariableTableSize = 257;   // entries 1 to 255 hold variables
inline constexpr int kLastVariableEntry = 255;
inline constexpr int kSubroutineTableSize = 33;  // 32 usable and a spare
inline constexpr int kMaxSubroutines = 32;
inline constexpr int kCodeBufferSize = 8097;     // slots 0 to 8096
inline constexpr int kCodeBufferLimit = 8096;
inline constexpr int kCompiledVectorCount = 6;
inline constexpr int kCompilerOptionCount = 17;
// Every compiled program's data starts here: addresses 0 to 5 are reserved.
inline constexpr int16_t kFirstDataAddress = 6;
// The compiled program's data must end below this address.
inline constexpr int16_t kDataMemoryLimit = 2560;

// The optimiser options of the compiler window, by their index in CompilerOptions.
namespace CompilerOption {
inline constexpr int ApplyAll = 0;
inline constexpr int RemoveRedundantCode = 1;
inline constexpr int ConstantFolding = 2;
inline constexpr int StrengthReduction = 3;
inline constexpr int LogicalShortCircuits = 4;
inline constexpr int LoopUnrolling = 5;
inline constexpr int UseLoopInstruction = 6;
inline constexpr int StringCompareInstructions = 7;
inline constexpr int StringMoveInstructions = 8;
inline constexpr int AutoIncrementLoadStore = 9;
inline constexpr int IndexedCaseCode = 10;
inline constexpr int RelativeJumps = 11;
inline constexpr int InsertNops = 12;
inline constexpr int OptimiseDependencies = 13;
inline constexpr int StaticJumpPredictions = 14;
inline constexpr int AsmOptimisation = 15;
inline constexpr int TailRecursion = 16;
}  // namespace CompilerOption

struct CompilerState {
  CompilerState();

  // ---- Tokens ----
  std::vector<Token> TokenTable;  // kTokenTableSize slots; only TokenCount of them are current
  int16_t TokenCount = 0;
  int16_t TokenCursor = -1;
  std::string CurrentToken;

  // ---- Scopes, variables, symbol references, literals, data layout ----
  std::array<std::string, kScopeStackSize> ScopeStack;
  int16_t ScopeDepth = 0;
  std::vector<VariableEntry> VariableTable;  // kVariableTableSize entries
  std::vector<SymbolReference> SymbolReferenceList;
  int16_t SymbolReferenceCount = -1;  // index of the last entry
  std::vector<StringLiteral> StringLiteralPool;
  int16_t StringLiteralCount = 0;
  int16_t NextDataAddress = kFirstDataAddress;

  // ---- Registers as the compiler allocates them (0 to RegisterCount) ----
  std::vector<CompilerRegisterEntry> RegisterTable;

  // ---- Subroutines, classes, vectors ----
  std::vector<SubroutineEntry> SubroutineTable;  // kSubroutineTableSize entries
  int16_t SubroutineCount = 0;
  int16_t CurrentSubroutine = -1;
  int16_t SubroutineDepth = 0;
  int16_t ProgramStartAddress = 0;
  std::array<int16_t, kCompiledVectorCount> CompiledVectorTable;
  std::vector<ClassEntry> ClassTable;
  int16_t ClassCount = -1;  // index of the last class
  int16_t CurrentClass = -1;

  // ---- Pending jumps and guard blocks ----
  std::vector<PendingJump> BreakList;
  int16_t BreakListCount = 0;
  std::vector<PendingJump> ContinueList;
  int16_t ContinueListCount = 0;
  std::vector<GuardBlock> GuardBlockTable;
  int16_t GuardBlockCount = 0;
  // The loop depth at the start of each guarded part being compiled, innermost last: a jump
  // out of a loop leaves the blocks opened inside it.
  std::vector<int16_t> OpenGuardLoopDepths;
  // Two data words every GUARD shares, set aside once per compilation (-1 until then): the
  // stack pointer of the running block and the number of the exception being handled.
  int16_t GuardCells = -1;

  // ---- The code ----
  std::vector<CodeEntry> CodeBuffer;  // kCodeBufferSize slots
  int16_t CodeCount = 0;
  int16_t NextCodeAddress = 0;

  // ---- Mode flags and counters ----
  bool GeneratingCode = false;
  bool EmissionSuppressed = false;
  bool DeclarationsPass = false;
  bool CompilingLibrary = false;
  bool RelativeJumps = false;
  bool CompileErrorFlag = false;
  int16_t CompileErrorCount = 0;
  int16_t NestingLevel = 0;
  std::string ProgramName;
  bool InClassDeclaration = false;
  bool InLoopBody = false;
  bool UnrollingLoop = false;
  // Loop bodies being compiled (in any form), and the nesting level of the outermost one's
  // statements: where BREAK * leads.
  int16_t LoopDepth = 0;
  int16_t OutermostLoopLevel = 0;
  int16_t TempNameCounter = 0;
  // Set by the pragma UNROLLCNT; lasts from one compilation to the next.
  int16_t UnrollCount = 0;

  // ---- Written by the compiler window ----
  bool CancelCompile = false;
  bool FastCompile = false;
  std::array<bool, kCompilerOptionCount> CompilerOptions{};
};

}  // namespace pentavore
