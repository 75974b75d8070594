#include "compiler/front/guard_statement.h"

#include "compiler/front/code_address_patch.h"

#include "compiler/front/source_compiler.h"

namespace pentavore {

namespace {
inline constexpr int16_t kExceptionVariableError = 1125;
inline constexpr size_t kExceptionVector = 2;
const std::string kCell = std::to_string(kHandlerCell);
}  // namespace

void GuardStatement::CompileGuard() {
  CompilerState& s = C.S;
  CodeEmitter& emitter = C.Emitter;
  C.Reporter.TraceStatement("GUARD");
  C.Variables.PushScope("GUARD");
  const Temporary saved = C.Registers.NewTemporary();
  const int16_t start = s.NextCodeAddress;
  emitter.EmitInstruction("LDW", kCell, "R00", "Handler of the enclosing block");
  emitter.EmitInstruction("PSH", "R00", {}, "Keep it while this block runs");
  emitter.EmitInstruction("MOV", "SP", saved.Text);
  const int16_t store = emitter.EmitInstruction("STW", "#0", kCell, "Address of end of exception block");
  // The guarded part may be empty, as the handler may.
  if (!C.Cursor.TakeKeyword("ON")) C.Statements.CompileBlock("END", s.NestingLevel, "ON");
  C.Cursor.ExpectKeyword("EXCEPTION", true);
  const int16_t skip = emitter.EmitInstruction("JMP", "?");
  const int16_t handler = s.NextCodeAddress;
  TakeExceptionNumber();
  emitter.EmitInstruction("MOV", saved.Text, "SP");
  C.Statements.CompileBlock("END", s.NestingLevel);
  emitter.BackpatchJump(skip, s.NextCodeAddress);
  C.Cursor.ExpectKeyword("GUARD", true);
  emitter.EmitInstruction("POP", "R00");
  const int16_t restore = emitter.EmitInstruction("STW", "R00", kCell, "Handler of the enclosing block again");
  C.Variables.FreeVariable(saved.Var);
  C.Variables.PopScope();
  if (!s.GeneratingCode) return;
  if (s.GuardBlockTable.size() <= static_cast<size_t>(s.GuardBlockCount))
    s.GuardBlockTable.resize(static_cast<size_t>(s.GuardBlockCount) + 1);
  s.GuardBlockTable[static_cast<size_t>(s.GuardBlockCount)] = {start, handler, store, restore};
  ++s.GuardBlockCount;
}

// ( v ) takes the number into v (a new name becomes an INTEGER), ( ) leaves it to the
// stack pointer's restore, and no brackets drop it into a temporary.
void GuardStatement::TakeExceptionNumber() {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  if (cursor.ExpectKeyword("(")) {
    if (cursor.ExpectKeyword(")")) return;
    cursor.NextToken();
    const int16_t variable = C.Variables.FindOrDeclareVariable(s.CurrentToken);
    cursor.ExpectKeyword(")", true);
    VariableEntry& v = C.Variables.Variable(variable);
    if (v.Type == VariableType::Any) v.Type = VariableType::Integer;
    if (v.Type != VariableType::Integer && v.Type != VariableType::Byte) {
      C.Reporter.ReportSyntaxError(kExceptionVariableError, "Exception variable must be byte or integer", false);
      return;
    }
    C.OsCalls.PopInto(variable, "Get the exception number");
    return;
  }
  const Temporary unused = C.Registers.NewTemporary();
  C.Emitter.EmitInstruction("POP", unused.Text, {}, "Unused exception number");
  C.Variables.FreeVariable(unused.Var);
}

void GuardStatement::EmitExceptionEpilogue() {
  CompilerState& s = C.S;
  if (s.GuardBlockCount <= 0) return;
  CodeEmitter& emitter = C.Emitter;
  const int16_t over = emitter.EmitInstruction("JMP", "?");
  s.CompiledVectorTable[kExceptionVector] = s.NextCodeAddress;
  emitter.EmitInstruction("LDW", kCell, "R00", "Exception handler code");
  emitter.EmitInstruction("CMP", "#0", "R00");
  const int16_t none = emitter.EmitInstruction("JEQ", "?", {}, "No exception block is running");
  emitter.EmitInstruction("JMP", "R00", {}, "Jump to the end of exception block");
  emitter.BackpatchJump(none, s.NextCodeAddress);
  emitter.EmitInstruction("HLT", {}, {}, "Exception without a handler: stop");
  emitter.BackpatchJump(over, s.NextCodeAddress);
}

// The restoring store of a block takes the saved value from the stack, so only the entry
// stores carry an address.
void GuardStatement::PatchGuardBlocks() {
  CompilerState& s = C.S;
  for (int16_t g = 0; g < s.GuardBlockCount && g < static_cast<int16_t>(s.GuardBlockTable.size()); ++g) {
    const GuardBlock& block = s.GuardBlockTable[static_cast<size_t>(g)];
    if (block.StoreIndex < 0 || block.StoreIndex >= s.CodeCount) throw SubscriptFault();
    CodeEntry& entry = s.CodeBuffer[static_cast<size_t>(block.StoreIndex)];
    if (!WriteFirstOperandAddress(entry, "#" + std::to_string(block.HandlerAddress), block.HandlerAddress))
      throw SubscriptFault();
  }
}

}  // namespace pentavore
