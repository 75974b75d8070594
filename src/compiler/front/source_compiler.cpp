/*
 * Drives a compilation from source text to finished code, with the compiler state S as the store
 * that the steps share. The source is tokenized once; the declaration, syntax and code passes then
 * each rewind to the first token and read the same list again. The syntax and code passes run the
 * same statement compiler, and S.GeneratingCode tells them apart. The order matters, since each
 * pass uses the tables left by the one before, and a cancel or a listed syntax error ends the run
 * early. The post-passes then work on the code buffer alone, without the tokens.
 */
#include "compiler/front/source_compiler.h"

#include "app/simulator.h"
#include "compiler/compiler_workspace.h"
#include "compiler/front/code_address_patch.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/symbol_table_form.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

// The pass driver: resets the compiler, then tokenizes, builds the symbol tables, checks
// the syntax and generates the code, and finishes the code in the post-passes.

namespace pentavore {

namespace {

const std::string kLineBreak = "\r\n";

// The constructor calls this, so a SourceCompiler cannot be built before the compiler window
// exists: the fault is thrown instead.
CompilerUserForm& CompilerWindowOf(Simulator& sim) {
  if (!sim.CompilerUserFrm) throw SimError(kObjectNotSetFault, "Object variable or With block variable not set");
  return *sim.CompilerUserFrm;
}

}  // namespace

SourceCompiler::SourceCompiler(Simulator& sim) : Sim(sim), S(sim.Compiler), Window(CompilerWindowOf(sim)) {}

// The claim lasts until this function returns, by whichever exit. With NoCodeGeneration set,
// CheckSyntax returns false even for a program without errors, so the run ends there and the
// closing message is not written.
void SourceCompiler::CompileProgram(const std::string& Source, bool NoCodeGeneration, int16_t TargetCPU) {
  // The compilation yields between tokens: meanwhile nothing else may use these tables.
  CompilerWorkspaceClaim workspace(Sim);
  ResetTables();
  if (!Tokenizing(Source)) return;
  BuildSymbolTables();
  if (!CheckSyntax(NoCodeGeneration)) return;
  if (!GenerateCode()) return;
  RunPostPasses(TargetCPU);
  Reporter.WritePlain(kLineBreak + "Code generation completed..." + kLineBreak);
}

void SourceCompiler::ResetTables() {
  CompilerState& s = S;
  ResetPassCounters();
  s.SubroutineCount = 0;
  s.InClassDeclaration = false;
  s.TempNameCounter = 0;
  s.StringLiteralCount = 0;
  s.NextDataAddress = kFirstDataAddress;
  s.GuardCells = -1;
  s.StringLiteralPool.assign(1, StringLiteral{});
  s.ClassCount = -1;
  s.CurrentClass = -1;
  s.CurrentSubroutine = -1;
  s.ClassTable.assign(1, ClassEntry{});
  const int16_t registers = std::max<int16_t>(Sim.RegisterCount, 0);
  // Resizing keeps the entries already there, so the loop below clears them one by one. A negative
  // register count is taken as 0.
  s.RegisterTable.resize(static_cast<size_t>(registers) + 1);
  for (int16_t r = 0; r < registers; ++r) s.RegisterTable[static_cast<size_t>(r)] = CompilerRegisterEntry{};
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    VariableEntry& v = s.VariableTable[static_cast<size_t>(i)];
    v.InUse = false;
    v.Initialised = false;
    v.Scope.clear();
    v.Name.clear();
    v.RefCount = 0;
    // -1 means that no register is bound; the register allocator skips such entries when it saves,
    // restores or releases registers.
    v.Register = -1;
    v.OwnerClass = -1;
    v.Address = -1;
  }
  for (int i = 0; i < kMaxSubroutines; ++i) s.SubroutineTable[static_cast<size_t>(i)].Name.clear();
  s.CompiledVectorTable.fill(-1);
}

// Pass 1: the source becomes tokens.
bool SourceCompiler::Tokenizing(const std::string& Source) {
  Reporter.WriteHeader("Pass 1: Tokenizing source statements (Lexical Analysis)");
  Reporter.WritePlain(kLineBreak + kLineBreak);
  Sim.Host().DoEvents();
  Lexer.Tokenize(Source);
  // Tested before the count is reported, because a cancelled run may leave the token list
  // incomplete.
  if (S.CancelCompile) return false;
  Reporter.WritePlain(kLineBreak + std::to_string(S.TokenCount) + " tokens are found");
  Reporter.WritePlain(kLineBreak + "Tokenizing completed..." + kLineBreak + kLineBreak);
  return true;
}

void SourceCompiler::ReadHeader() {
  // LIBRARY is tried first, and PROGRAM is demanded only when it is absent. The flag set here
  // later makes RunPostPasses choose relative jumps for a library.
  if (Cursor.ExpectKeyword("LIBRARY")) {
    S.CompilingLibrary = true;
    return;
  }
  Cursor.ExpectKeyword("PROGRAM", true);
  S.CompilingLibrary = false;
}

// The token after the header word names the program and its outermost scope. ReadHeader must have
// run just before, or the wrong token is taken as the name.
void SourceCompiler::OpenProgramScope() {
  Cursor.NextToken();
  S.ProgramName = S.CurrentToken;
  Variables.PushScope(S.ProgramName);
}

// Pass 2: the declarations at program level and in subroutine and class bodies.
void SourceCompiler::BuildSymbolTables() {
  Reporter.WriteHeader("Pass 2: Constructing the symbol tables");
  Reporter.WritePlain(kLineBreak);
  S.DeclarationsPass = true;
  ReadHeader();
  S.GeneratingCode = false;
  S.ScopeDepth = 0;
  OpenProgramScope();
  Statements.DeclarationsPrePass();
  Reporter.WritePlain("Symbol tables constructed..." + kLineBreak + kLineBreak);
}

// Rewinds the token list to just before its first token and starts the code again at address 0.
// The scope depth, the current subroutine and the class flag are not touched: callers set those
// themselves.
void SourceCompiler::ResetPassCounters() {
  S.TokenCursor = -1;
  S.CodeCount = 0;
  S.NextCodeAddress = 0;
  S.ProgramStartAddress = 0;
  S.SubroutineDepth = 0;
  S.NestingLevel = 0;
  S.InLoopBody = false;
  S.LoopDepth = 0;
  S.OutermostLoopLevel = 0;
  S.GuardBlockCount = 0;
  S.OpenGuardLoopDepths.clear();
  S.EmissionSuppressed = false;
}

// Pass 3: the whole program is compiled without code, to check its syntax. Listed errors
// stop the compilation here.
bool SourceCompiler::CheckSyntax(bool NoCodeGeneration) {
  ResetPassCounters();
  S.CurrentSubroutine = -1;
  S.InClassDeclaration = false;
  S.CompileErrorFlag = false;
  S.CompileErrorCount = 0;
  Reporter.WriteHeader("Pass 3: Checking source syntax (Syntax Analysis)");
  Reporter.WritePlain(kLineBreak + kLineBreak);
  Sim.Host().DoEvents();
  S.GeneratingCode = false;
  // The depth is set straight to 0, without PopScope, so the program scope opened in pass 2 is not
  // closed in the usual way before it is opened again.
  S.ScopeDepth = 0;
  ReadHeader();
  Statements.ResetBreakList();
  Statements.ResetContinueList();
  // Read from the options again in both compiling passes, so a change to the flag during pass 3
  // does not carry over into pass 4.
  S.RelativeJumps = S.CompilerOptions[CompilerOption::RelativeJumps];
  OpenProgramScope();
  S.CompileErrorFlag = false;
  S.CompileErrorCount = 0;
  S.SymbolReferenceCount = -1;
  S.SymbolReferenceList.assign(1, SymbolReference{});
  Statements.CompileBlock("END", S.NestingLevel);
  if (S.CancelCompile) return false;
  if (!S.CompileErrorFlag) Reporter.WritePlain(kLineBreak + "Syntax checking completed..." + kLineBreak + kLineBreak);
  // False has two meanings here, errors found or no code wanted; the caller stops the same way for
  // both.
  return !NoCodeGeneration && !S.CompileErrorFlag;
}

// Pass 4: the same compilation again, now emitting the code.
bool SourceCompiler::GenerateCode() {
  Reporter.WriteHeader("Pass 4: Generating code");
  Reporter.WritePlain(kLineBreak + kLineBreak);
  ResetPassCounters();
  S.GeneratingCode = true;
  // Runs before the scopes left open by pass 3 are closed, so variables still in use keep their
  // registers. If R02 belongs to such a variable and R03 to none, R02 stays taken and R03 becomes
  // free.
  Registers.ReleaseUnboundRegisters();
  while (S.ScopeDepth > 0) Variables.PopScope();
  S.InClassDeclaration = false;
  S.CurrentSubroutine = -1;
  ReadHeader();
  S.RelativeJumps = S.CompilerOptions[CompilerOption::RelativeJumps];
  OpenProgramScope();
  Statements.CompileBlock("END", S.NestingLevel);
  return !S.CancelCompile;
}

void SourceCompiler::RunPostPasses(int16_t TargetCPU) {
  const auto& options = S.CompilerOptions;
  EmitExceptionEpilogue();
  Emitter.EmitInstruction("HLT", {}, {}, "Stop simulation");
  // Done before the optimiser runs, so that it sees calls with their real addresses.
  PatchCalls();
  if (options[CompilerOption::RemoveRedundantCode]) {
    Reporter.WritePlain(kLineBreak + "Optimizing the generated code..." + kLineBreak);
    SymbolTableForm& symbols = Sim.SymbolTableWindow();
    symbols.ShowTempVariables(true);
    // The condition does the work: passes repeat until one returns false, as one change can make
    // another possible.
    while (Optimiser.OptimizeCodePass(false, TargetCPU)) {
    }
    Emitter.ReemitProgram(TargetCPU);
    // Temporaries were shown for the optimiser's run whatever the check box said; this returns the
    // display to the box's setting.
    symbols.ShowTempVariables(symbols.ShowTemporaryVarsCheck.Ticked());
  }
  if (options[CompilerOption::InsertNops]) Optimiser.OptimizeCodePass(true, TargetCPU);
  const bool showDependencies = Window.DependencyCheck.Ticked();
  if (showDependencies) WriteDependencyCount();
  if (options[CompilerOption::OptimiseDependencies]) {
    // The count is written once, here or above, and either way the dependencies have been counted
    // before rescheduling starts.
    if (!showDependencies) WriteDependencyCount();
    RescheduleDependencies();
  }
  // Relative distances depend on where instructions finally stand, so this follows the steps that
  // remove, insert or move them.
  if (S.CompilingLibrary || S.RelativeJumps)
    Optimiser.UseRelativeJumps();
  else if (options[CompilerOption::UseLoopInstruction])
    Optimiser.UseRelativeLoops();
  PatchGuardBlocks();
}

void SourceCompiler::WriteDependencyCount() {
  const int16_t count = Optimiser.CountDependencies();
  Reporter.WritePlain(std::to_string(count) + " instruction dependencies detected" + kLineBreak);
}

// One move at a time, counting the dependencies again after each, until none is left to move.
void SourceCompiler::RescheduleDependencies() {
  int16_t total = 0, position = 0;
  do {
    int16_t moved = 0;
    // Each call resumes at the position the last one returned, and 0 ends the loop. If the calls
    // return 12, 30 and 0 with 1, 1 and 0 moves, the total is 2 after three rounds.
    position = Optimiser.RescheduleCode(position, moved);
    total = static_cast<int16_t>(total + moved);
    Optimiser.CountDependencies();
  } while (position != 0);
  Reporter.WritePlain(std::to_string(total) + " instruction dependencies re-scheduled" + kLineBreak);
}

// Calls compiled before their subroutine was declared get its start address now.
void SourceCompiler::PatchCalls() {
  for (int16_t i = 0; i < S.CodeCount; ++i) {
    CodeEntry& entry = S.CodeBuffer[static_cast<size_t>(i)];
    // Only entries of kind 1 have their first operand replaced by a subroutine's start address;
    // the others stay as they are.
    if (entry.Kind != 1) continue;
    if (entry.SubroutineIndex < 0 || entry.SubroutineIndex >= kSubroutineTableSize) throw SubscriptFault();
    const int16_t start = S.SubroutineTable[static_cast<size_t>(entry.SubroutineIndex)].StartAddress;
    // The address goes in both as text and as a number, for instance "120" and 120. A failed write
    // raises the same fault as a bad subroutine index and ends the compilation.
    if (!WriteFirstOperandAddress(entry, std::to_string(start), start)) throw SubscriptFault();
  }
}

void SourceCompiler::EmitExceptionEpilogue() { Guards.EmitExceptionEpilogue(); }
void SourceCompiler::PatchGuardBlocks() { Guards.PatchGuardBlocks(); }

}  // namespace pentavore
