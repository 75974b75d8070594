/*
 * Compiles a GUARD block into entry code, the guarded statements, an exit and a handler, and adds
 * the shared code that an exception interrupt runs. CompileGuard emits the entry store with a
 * placeholder and records the block in GuardBlockTable; PatchGuardBlocks later writes the handler
 * address into that store. EmitExceptionEpilogue relies on the same table's count and has to
 * follow the compiled blocks. The emitted code uses R00 as its scratch register, and each way out
 * of a block undoes the two pushes of its entry.
 */
#include "compiler/front/guard_statement.h"

#include <algorithm>

#include "compiler/front/code_address_patch.h"

#include "compiler/front/source_compiler.h"

namespace pentavore {

namespace {
inline constexpr int16_t kExceptionVariableError = 1125;
inline constexpr size_t kExceptionVector = 2;
// A word cell of data memory takes three bytes.
inline constexpr int16_t kWordCellBytes = 3;
// The cell's address as operand text: plain "3" names the memory cell, whereas "#3" would be the
// number.
const std::string kCell = std::to_string(kHandlerCell);
}  // namespace

int16_t GuardStatement::Cells() {
  CompilerState& s = C.S;
  if (s.GuardCells < 0) {
    // Read before the reservation moves it on. If it is 40, the stack pointer cell is at 40 and
    // the number cell at 43.
    const int16_t address = s.NextDataAddress;
    if (C.Variables.ReserveData(2 * kWordCellBytes)) s.GuardCells = address;
  }
  // When the reservation fails GuardCells stays negative, and address 0 is returned in its place.
  return std::max<int16_t>(s.GuardCells, 0);
}

int16_t GuardStatement::EmitLeaveBlock(const std::string& StackCell) {
  CodeEmitter& emitter = C.Emitter;
  // Pops in the reverse order of the pushes in CompileGuard: the stack pointer went on last and
  // comes off first. The stack must stand where it stood after those pushes, or other values land
  // in the cells.
  emitter.EmitInstruction("POP", "R00");
  emitter.EmitInstruction("STW", "R00", StackCell, "Stack pointer of the enclosing block again");
  emitter.EmitInstruction("POP", "R00");
  return emitter.EmitInstruction("STW", "R00", kCell, "Handler of the enclosing block again");
}

void GuardStatement::CompileGuard() {
  CompilerState& s = C.S;
  CodeEmitter& emitter = C.Emitter;
  C.Reporter.TraceStatement("GUARD");
  C.Variables.PushScope("GUARD");
  const int16_t cells = Cells();
  const std::string stackCell = std::to_string(cells), numberCell = std::to_string(cells + kWordCellBytes);
  const int16_t start = s.NextCodeAddress;
  emitter.EmitInstruction("LDW", kCell, "R00", "Handler of the enclosing block");
  emitter.EmitInstruction("PSH", "R00", {}, "Keep it while this block runs");
  emitter.EmitInstruction("LDW", stackCell, "R00", "Stack pointer of the enclosing block");
  emitter.EmitInstruction("PSH", "R00", {}, "Keep it while this block runs");
  // Taken after both pushes, so the stored stack pointer leads straight to the two saved words
  // that EmitLeaveBlock pops.
  emitter.EmitInstruction("MOV", "SP", "R00");
  emitter.EmitInstruction("STW", "R00", stackCell, "Stack pointer of this block");
  // Stores a placeholder, since the handler's address is not known yet. The returned index lets
  // PatchGuardBlocks find this instruction again.
  const int16_t store = emitter.EmitInstruction("STW", "#0", kCell, "Address of end of exception block");
  // The guarded part may be empty, as the handler may.
  s.OpenGuardLoopDepths.push_back(s.LoopDepth);
  if (!C.Cursor.TakeKeyword("ON")) C.Statements.CompileBlock("END", s.NestingLevel, "ON");
  // Removed before the handler is compiled: the handler runs with the block already left, so a
  // BREAK inside it must not pop the saved words again.
  if (!s.OpenGuardLoopDepths.empty()) s.OpenGuardLoopDepths.pop_back();
  C.Cursor.ExpectKeyword("EXCEPTION", true);
  // The normal way out, when the guarded statements end without an exception. The jump after it
  // passes over the handler.
  const int16_t restore = EmitLeaveBlock(stackCell);
  const int16_t skip = emitter.EmitInstruction("JMP", "?");
  const int16_t handler = s.NextCodeAddress;
  TakeExceptionNumber(numberCell);
  // The exception may have come with more on the stack, for example inside a called routine. Going
  // back to the stored stack pointer drops that and makes the saved words reachable for the pops
  // that follow.
  emitter.EmitInstruction("LDW", stackCell, "R00", "Stack pointer of this block");
  emitter.EmitInstruction("MOV", "R00", "SP");
  // Comes before the handler's statements, so an exception raised in them goes to the enclosing
  // block instead of back into this handler.
  EmitLeaveBlock(stackCell);
  C.Statements.CompileBlock("END", s.NestingLevel);
  emitter.BackpatchJump(skip, s.NextCodeAddress);
  C.Cursor.ExpectKeyword("GUARD", true);
  C.Variables.PopScope();
  // Other passes only need the code's length and the names, so the block is recorded once, when
  // code is generated.
  if (!s.GeneratingCode) return;
  if (s.GuardBlockTable.size() <= static_cast<size_t>(s.GuardBlockCount))
    s.GuardBlockTable.resize(static_cast<size_t>(s.GuardBlockCount) + 1);
  s.GuardBlockTable[static_cast<size_t>(s.GuardBlockCount)] = {start, handler, store, restore};
  ++s.GuardBlockCount;
}

void GuardStatement::LeaveBlocksForJump(bool OutOfAllLoops) {
  CompilerState& s = C.S;
  if (s.LoopDepth == 0) return;  // the jump stays where it is
  const std::string stackCell = std::to_string(std::max<int16_t>(s.GuardCells, 0));
  // Runs from the innermost block outward, matching the order of the saved words on the stack, and
  // stops at the first block opened outside the loop being left. With open depths 0, 1, 2 at loop
  // depth 2, a plain BREAK leaves only the last block; BREAK * leaves those at 2 and 1. The list
  // itself is unchanged, because the statements after the jump are still inside these blocks.
  for (auto depth = s.OpenGuardLoopDepths.rbegin(); depth != s.OpenGuardLoopDepths.rend(); ++depth) {
    if (OutOfAllLoops ? *depth < 1 : *depth < s.LoopDepth) break;
    EmitLeaveBlock(stackCell);
  }
}

// ( v ) takes the number into v (a new name becomes an INTEGER); ( ) and no brackets leave
// it in its cell.
void GuardStatement::TakeExceptionNumber(const std::string& NumberCell) {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  // The order of the tests matters: the first takes "(", the second takes ")" only after it.
  // Either result without a variable ends here.
  if (!cursor.ExpectKeyword("(") || cursor.ExpectKeyword(")")) return;
  cursor.NextToken();
  const int16_t variable = C.Variables.FindOrDeclareVariable(s.CurrentToken);
  cursor.ExpectKeyword(")", true);
  VariableEntry& v = C.Variables.Variable(variable);
  if (v.Type == VariableType::Any) v.Type = VariableType::Integer;
  if (v.Type != VariableType::Integer && v.Type != VariableType::Byte) {
    C.Reporter.ReportSyntaxError(kExceptionVariableError, "Exception variable must be byte or integer", false);
    return;
  }
  const std::string comment = "Get the exception number";
  // A variable living in a register is loaded in one step. Others need R00 in between, as the
  // number comes from a memory cell.
  if (!v.InMemory && !v.ByReference && !v.Location.empty()) {
    C.Emitter.EmitInstruction("LDW", NumberCell, v.Location, comment);
    return;
  }
  C.Emitter.EmitInstruction("LDW", NumberCell, "R00", comment);
  if (v.ByReference && !v.InMemory)
    C.Emitter.EmitInstruction("STW", "R00", "@" + v.Location);
  else
    C.Operations.Store("R00", variable);
}

void GuardStatement::EmitExceptionEpilogue() {
  CompilerState& s = C.S;
  if (s.GuardBlockCount <= 0) return;
  CodeEmitter& emitter = C.Emitter;
  const std::string numberCell = std::to_string(Cells() + kWordCellBytes);
  // The program's own code would otherwise run on into the epilogue.
  const int16_t over = emitter.EmitInstruction("JMP", "?");
  s.CompiledVectorTable[kExceptionVector] = s.NextCodeAddress;
  // The exception number lies on top of the return address, so it has to come off first.
  emitter.EmitInstruction("POP", "R00", {}, "Exception handler code");
  emitter.EmitInstruction("STW", "R00", numberCell, "Keep the exception number for the handler");
  emitter.EmitInstruction("LDW", kCell, "R00", "Handler of the running exception block");
  emitter.EmitInstruction("CMP", "#0", "R00");
  const int16_t none = emitter.EmitInstruction("JEQ", "?", {}, "No exception block is running");
  // Discards the address of the fault and pushes the handler's in its place, so IRET continues in
  // the handler.
  emitter.EmitInstruction("POP", "R00", {}, "Return to the handler, not to the fault");
  emitter.EmitInstruction("LDW", kCell, "R00");
  emitter.EmitInstruction("PSH", "R00");
  emitter.EmitInstruction("IRET", {}, {}, "Jump to the end of exception block");
  emitter.BackpatchJump(none, s.NextCodeAddress);
  emitter.EmitInstruction("DIV", "#0", "R00", "An exception in the exception interrupt: it has no handler");
  emitter.EmitInstruction("HLT", {}, {}, "Exception without a handler: stop");
  emitter.BackpatchJump(over, s.NextCodeAddress);
}

// The restoring store of a block takes the saved value from the stack, so only the entry
// stores carry an address.
void GuardStatement::PatchGuardBlocks() {
  CompilerState& s = C.S;
  for (int16_t g = 0; g < s.GuardBlockCount && g < static_cast<int16_t>(s.GuardBlockTable.size()); ++g) {
    const GuardBlock& block = s.GuardBlockTable[static_cast<size_t>(g)];
    // StoreIndex is a position in CodeBuffer, not a code address, and is checked before it is used
    // as a subscript.
    if (block.StoreIndex < 0 || block.StoreIndex >= s.CodeCount) throw SubscriptFault();
    CodeEntry& entry = s.CodeBuffer[static_cast<size_t>(block.StoreIndex)];
    // Replaces the placeholder: with a handler at 210, "#0" becomes "#210". A failed write raises
    // the same fault as a bad index, so no block keeps 0 as its handler unnoticed.
    if (!WriteFirstOperandAddress(entry, "#" + std::to_string(block.HandlerAddress), block.HandlerAddress))
      throw SubscriptFault();
  }
}

}  // namespace pentavore
