/*
 * Turns the console input and output statements into IN and OUT instructions. Both directions let
 * the expression compiler read the operand and then look at what ExpressionArguments reports about
 * it: reading needs a variable to store into, writing needs the type to choose between a value and
 * an address. Registers handed back by the expression compiler are freed here once the
 * instructions that use them are emitted.
 */
#include "compiler/back/code_selection.h"
#include "compiler/front/source_compiler.h"

// READ ( [NOWAIT ,] variable )
// WRITE ( [$] expression { , [$] expression } )
// WRITELN [ ( [$] expression { , [$] expression } ) ]

namespace pentavore {

namespace {
inline constexpr int16_t kNoWaitForString = 331;
inline constexpr int16_t kReadNeedsVariable = 1404;
const std::string kWaitForInput = "Wait for input";
const std::string kLiteralOutput = "Output literal value";
const std::string kMemoryOutput = "Output data in mem location";
}  // namespace

// The value read replaces the variable's own.
void StatementCompiler::StoreReadValue(int16_t Target, const std::string& Operand) {
  // A by-reference variable kept in a register holds an address there, so a plain MOV would
  // overwrite the address instead of the caller's value.
  const VariableEntry& target = C.Variables.Variable(Target);
  if (target.ByReference && !target.InMemory)
    C.Emitter.EmitInstruction("STW", Operand, "@" + target.Location);  // through its address
  else
    C.Operations.EmitOperationOnVariable("MOV", Operand, Target);
  // A value remembered at compile time no longer holds after input.
  C.Variables.Variable(Target).HasKnownValue = false;
}

void StatementCompiler::CompileRead() {
  TokenCursor& cursor = C.Cursor;
  CompileReporter& reporter = C.Reporter;
  CodeEmitter& emitter = C.Emitter;
  reporter.TraceStatement("READ");
  cursor.ExpectKeyword("(", true);
  bool noWait = false;
  if (cursor.ExpectKeyword("NOWAIT")) {
    cursor.ExpectKeyword(",", true);
    noWait = true;
  }
  ExpressionArguments args;
  const std::string operand = C.Expressions.CompileExpression(args);
  const int16_t target = args.VarOut;
  const VariableEntry& v = C.Variables.Variable(target);
  const bool plainString = v.Type == VariableType::String && v.InMemory && v.OwnerClass == -1 && v.Size > 0;
  if (target == -1 || v.IsTemp || v.IsArray || (v.Type == VariableType::String && !plainString)) {
    // A failed expression returns an empty operand and has reported its own error, so no second
    // message is added.
    if (!operand.empty())
      reporter.ReportSyntaxError(kReadNeedsVariable, "READ needs a variable to read into", false);
  } else if (plainString) {
    // The text goes straight into the string's storage.
    if (noWait)
      reporter.ReportSyntaxError(kNoWaitForString, "Improper use of NOWAIT - Not applicable to string input.", false);
    emitter.EmitInstruction("IN", "1", std::to_string(v.Address), kWaitForInput);
  } else {
    // IN fills the operand's register first; StoreReadValue then copies it to the variable, so the
    // register is freed only afterwards.
    emitter.EmitInstruction("IN", noWait ? "0" : "1", operand, noWait ? "Do not wait for input" : kWaitForInput);
    StoreReadValue(target, operand);
  }
  C.Variables.FreeVariableAtLocation(operand);
  cursor.ExpectKeyword(")", true);
}

// One item: a number (mode 0) or, after "$", a character or a string (mode 1). A STRING
// is output from the address its register holds.
void StatementCompiler::WriteItem(bool& More) {
  TokenCursor& cursor = C.Cursor;
  const std::string mode = cursor.ExpectKeyword("$") ? "1" : "0";
  ExpressionArguments args;
  const std::string value = C.Expressions.CompileExpression(args);
  // The comma is consumed before the empty check, so the caller's loop gets a valid More even when
  // this item failed.
  More = cursor.ExpectKeyword(",");
  if (value.empty()) return;
  const bool string = args.TypeOut == VariableType::String;
  const bool fromMemory = string && args.KindOut != OperandKind::Immediate && args.KindOut != OperandKind::RegisterIndirect;
  // For a STRING in R03 the operand becomes @R03.
  C.Emitter.EmitInstruction("OUT", string ? "@" + value : value, mode, fromMemory ? kMemoryOutput : kLiteralOutput);
  C.Variables.FreeVariableAtLocation(value);
}

void StatementCompiler::CompileWrite(bool& IsWriteLn) {
  TokenCursor& cursor = C.Cursor;
  C.Reporter.TraceStatement("WRITE");
  // WRITELN may stand without brackets, while WRITE must have them.
  const bool bracketed = IsWriteLn ? cursor.ExpectKeyword("(") : cursor.ExpectKeyword("(", true);
  if (bracketed) {
    bool more = true;
    while (more) WriteItem(more);
  }
  if (IsWriteLn) C.Emitter.EmitInstruction("OUT", "#10", "1", kLiteralOutput);
  if (bracketed) cursor.ExpectKeyword(")", true);
}

}  // namespace pentavore
