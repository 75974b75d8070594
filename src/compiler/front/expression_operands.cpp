/*
 * Turns the tokens of one operand into a CompiledOperand: the text, type and kind that
 * instructions are built from. CompileOperand chooses the form by its first token; numbers go to
 * ReadNumber, names to ReadName and ResolveMember, and what ends up as a variable index without a
 * text goes through ClassifyVariable. A variable index of -1 with an empty text marks an operand
 * that could not be resolved. The Fold functions calculate on immediate operand texts during
 * compilation, and OperatorPrecedes compares an operator with the one on top of the operator
 * stack.
 */
#include <algorithm>
#include <array>
#include <cstdlib>

#include "compiler/back/code_selection.h"
#include "compiler/front/expression_compiler.h"
#include "compiler/back/operand_texts.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/token_text.h"
#include "shell/sim_error.h"

// One operand of an expression, constant folding and operator precedence.

namespace pentavore {

namespace {

// A longer string literal is cut to this many characters before it goes to the pool.
inline constexpr size_t kMaxLiteralCharacters = 64;
inline constexpr int16_t kNoValueFromCall = 1400;
inline constexpr int16_t kArrayNotDeclared = 1420;
inline constexpr int16_t kNotAnArray = 1430;
inline constexpr int16_t kObjectExpected = 1402;
inline constexpr int16_t kObjectNotInstantiated = 1401;
inline constexpr int16_t kNoSuchMember = 1403;
inline constexpr int16_t kDivisionByZeroFault = 11;

using SupportModule::ImmediateOperand;

}  // namespace

// Skips the first character, the "#" of an immediate, and reads the decimal number behind it:
// "#-12" gives -12. An empty text gives 0, and so does one without digits after its first
// character.
int32_t SupportModule::ImmediateValue(const std::string& Immediate) {
  return static_cast<int32_t>(std::strtol(Immediate.c_str() + (Immediate.empty() ? 0 : 1), nullptr, 10));
}

// ---- Constant folding ----

std::string SupportModule::FoldAdd(const std::string& Left, const std::string& Right) {
  // One side is widened to 64 bits first, so the sum cannot overflow before ImmediateOperand
  // receives it; subtraction and multiplication do the same.
  return ImmediateOperand(int64_t{ImmediateValue(Left)} + ImmediateValue(Right));
}
std::string SupportModule::FoldSubtract(const std::string& Left, const std::string& Right) {
  return ImmediateOperand(int64_t{ImmediateValue(Left)} - ImmediateValue(Right));
}
std::string SupportModule::FoldMultiply(const std::string& Left, const std::string& Right) {
  return ImmediateOperand(int64_t{ImmediateValue(Left)} * ImmediateValue(Right));
}
std::string SupportModule::FoldDivide(const std::string& Left, const std::string& Right) {
  const int32_t divisor = ImmediateValue(Right);
  // Must come before the division below: dividing by zero in C++ is undefined, so the compiler
  // would fail instead of raising a fault with a number.
  if (divisor == 0) throw SimError(kDivisionByZeroFault, "Division by zero");
  // The quotient is cut toward zero: "#-7" by "#2" gives -3, not -4.
  return ImmediateOperand(int64_t{ImmediateValue(Left)} / divisor);
}
std::string SupportModule::FoldBitAnd(const std::string& Left, const std::string& Right) {
  return ImmediateOperand(ImmediateValue(Left) & ImmediateValue(Right));
}
std::string SupportModule::FoldBitOr(const std::string& Left, const std::string& Right) {
  return ImmediateOperand(ImmediateValue(Left) | ImmediateValue(Right));
}
// Flips every bit of the signed value, so "#5" gives -6 and "#0" gives -1.
std::string SupportModule::FoldBitNot(const std::string& Operand) { return ImmediateOperand(~ImmediateValue(Operand)); }

// ---- Precedence ----

namespace {
// Levels from the tightest binding (1) to the loosest; 0 for what is no operator ("(").
int OperatorLevel(const std::string& Operator) {
  static constexpr std::array<std::pair<std::string_view, int>, 14> kLevels{{
      {"NOT", 1}, {"~", 1}, {"*", 2}, {"/", 2}, {"+", 3}, {"-", 3}, {"<", 4},
      {"<=", 4},  {">", 4}, {">=", 4}, {"=", 5}, {"<>", 5}, {"&", 6}, {"|", 6},
  }};
  for (const auto& [text, level] : kLevels)
    if (text == Operator) return level;
  // AND and OR share the loosest level, so neither binds tighter than the other.
  return Operator == "AND" || Operator == "OR" ? 7 : 0;
}
}  // namespace

// True when the operator on the stack binds at least as tightly as the new one. With "*" (2) on
// the stack and "+" (3) arriving, 2 <= 3 holds; the other way round it does not. Equal levels
// count as true, which groups 10 - 4 - 3 from the left as (10 - 4) - 3. A "(" on either side has
// level 0 and gives false.
bool SupportModule::OperatorPrecedes(const std::string& Operator, const OperatorEntry& StackTop) {
  const int level = OperatorLevel(Operator);
  const int top = OperatorLevel(StackTop.Text);
  return level != 0 && top != 0 && top <= level;
}

// ---- Operands ----

CompiledOperand ExpressionCompiler::CompileOperand(bool RecogniseNot) {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  CompiledOperand operand;
  cursor.NextToken();
  // NOT is handed back as a mark without a value: the operand it applies to is not read here, so
  // the caller has to ask for it with another call.
  if (RecogniseNot && (s.CurrentToken == "NOT" || s.CurrentToken == "~")) {
    operand.IsNot = true;
    return operand;
  }
  operand.TokenIndex = s.TokenCursor;
  const bool negative = s.CurrentToken == "-";
  // The sign is only remembered here. How it is applied depends on the kind of operand that
  // follows.
  if (negative) cursor.NextToken();
  const std::string token = s.CurrentToken;

  if (SupportModule::IsDecimalDigits(token)) {
    ReadNumber(operand, negative);
    // Returns early because ReadNumber has already applied the sign; the step at the end would
    // apply it a second time.
    return operand;
  }
  if (token == "'") {
    cursor.NextToken();
    operand.TokenIndex = s.TokenCursor;
    // The cast to unsigned char keeps codes above 127 positive where char is signed. An empty
    // token gives code 0.
    const int code = s.CurrentToken.empty() ? 0 : static_cast<unsigned char>(s.CurrentToken.front());
    cursor.ExpectKeyword("'", true);
    operand.Text = ImmediateOperand(code);
    operand.Type = VariableType::Integer;
    operand.Kind = OperandKind::Immediate;
  } else if (token == "\"") {
    C.Reporter.TraceStatement(token, true);
    cursor.NextToken();
    operand.TokenIndex = s.TokenCursor;
    const std::string written = s.CurrentToken;
    cursor.ExpectKeyword("\"", true);
    bool pooled = false;
    int16_t literalVariable = -1;
    const int16_t address =
        C.Variables.AddStringLiteral(written.substr(0, kMaxLiteralCharacters), 0, &pooled, &literalVariable);
    // A literal new to the pool needs a variable of its own to stand for its address. It is marked
    // initialised because its content exists before the program runs.
    if (!pooled) {
      literalVariable = C.Variables.FindOrDeclareVariable(C.Registers.NewTempRegisterName(), true, false, true);
      VariableEntry& literal = C.Variables.Variable(literalVariable);
      literal.Address = address;
      literal.Size = static_cast<int16_t>(written.size() + 2);
      literal.Type = VariableType::String;
      literal.Initialised = true;
      literal.Permanent = true;
      // Links the pool entry to the new variable through the address they share, so the entry
      // leads to the variable as well as to the text.
      for (int16_t i = 0; i < s.StringLiteralCount; ++i)
        if (s.StringLiteralPool[static_cast<size_t>(i)].Address == address)
          s.StringLiteralPool[static_cast<size_t>(i)].Variable = literalVariable;
    }
    operand.VarIndex = literalVariable;
    operand.Text = std::to_string(address);
    operand.Type = VariableType::String;
    operand.Kind = OperandKind::Direct;
  } else if (token == "TRUE" || token == "FALSE") {
    operand.Text = token == "TRUE" ? "#1" : "#0";
    operand.Type = VariableType::Boolean;
    operand.Kind = OperandKind::Immediate;
  } else if (token == "CALL" || TryCompileCall()) {
    const int16_t result = C.Statements.CompileCall();
    // Without a result the operand goes back with an empty text, and a preceding minus is not
    // applied.
    if (result == -1) {
      C.Reporter.ReportSyntaxError(kNoValueFromCall, "Need a function call to return a value", false);
      return operand;
    }
    // Only the index is set here. The text stays empty, so ClassifyVariable below works out where
    // the result is held.
    C.Variables.Variable(result).HoldsCallResult = true;
    operand.VarIndex = result;
  } else if (std::string text; C.Statements.CompileOsFunction(text, operand.VarIndex)) {
    operand.Text = text;
    operand.Type = VariableType::Integer;
    operand.Kind = OperandKind::Register;
  } else {
    ReadName(operand);
  }
  // String literals already have their text and must not be classified again. An index of -1 is
  // kept out because ClassifyVariable uses it to look up the variable.
  if (operand.VarIndex != -1 && operand.Text.empty()) ClassifyVariable(operand);

  // A constant is negated now: a minus before 'A' turns 65 into -65. Other operands only get the
  // Negated mark, and one without a text gets neither.
  if (negative && operand.Kind == OperandKind::Immediate && !operand.Text.empty())
    operand.Text = ImmediateOperand(-int64_t{SupportModule::ImmediateValue(operand.Text)});
  else if (negative)
    operand.Negated = !operand.Text.empty();
  return operand;
}

// Decimal digits only, within a word's range; a "." after them is a fraction.
void ExpressionCompiler::ReadNumber(CompiledOperand& Operand, bool Negative) {
  const std::string& digits = C.S.CurrentToken;
  // More than six characters count as 99999, which is out of range with either sign, so strtol
  // never meets a number too long for it.
  const int64_t magnitude = digits.size() > 6 ? 99999 : std::strtol(digits.c_str(), nullptr, 10);
  // The sign goes in before the range check: -32768 is accepted although 32768 is not.
  const int64_t value = Negative ? -magnitude : magnitude;
  if (value < -32768 || value > 32767) {
    C.Reporter.ReportSyntaxError(kNumberOutOfRangeError,
                                 "Number out of range (-32768 to 32767): " + std::string(Negative ? "-" : "") + digits,
                                 false);
  }
  // Clamped so that the operand holds a 16-bit value even after an out-of-range report: 40000
  // becomes 32767.
  Operand.Text = ImmediateOperand(std::clamp<int64_t>(value, -32768, 32767));
  Operand.Type = VariableType::Integer;
  Operand.Kind = OperandKind::Immediate;
  if (C.Cursor.PeekToken(1) == ".")
    C.Reporter.ReportSyntaxError(kNotIntegerError, "Only integer numbers are allowed", false);
}

bool ExpressionCompiler::TryCompileCall() {
  CompilerState& s = C.S;
  // IsCallStatement has to see the name itself, which is already taken, so the cursor goes back
  // one token. On success it stays there for CompileCall; otherwise it is moved forward again and
  // the name is read as usual.
  --s.TokenCursor;
  if (C.Statements.IsCallStatement()) return true;
  ++s.TokenCursor;
  return false;
}

void ExpressionCompiler::ReadName(CompiledOperand& Operand) {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  VariableScopes& variables = C.Variables;
  // A copy, because CurrentToken changes as soon as the cursor moves on.
  const std::string name = s.CurrentToken;
  if (cursor.ExpectKeyword("(")) {
    std::string scope;
    // Arrays are only looked up, never declared by use, unlike the plain names in the last branch.
    const int16_t array = variables.FindVariable(name, scope);
    if (array == -1)
      C.Reporter.ReportSyntaxError(kArrayNotDeclared, "Array " + name + " is not declared", false);
    else if (!variables.Variable(array).IsArray)
      C.Reporter.ReportSyntaxError(kNotAnArray, name + " is not declared as an array", false);
    // The index is a full expression, so this recurses and may contain further operands. It is
    // compiled even after an error above, which moves the cursor on to the closing bracket.
    Operand.IndexText = CompileExpression();
    cursor.ExpectKeyword(")", true);
    Operand.VarIndex = array;
  } else if (cursor.ExpectKeyword(".")) {
    // A member's index, if it has one, is returned through IndexText.
    Operand.VarIndex = ResolveMember(name, Operand.IndexText);
  } else {
    Operand.VarIndex = variables.FindOrDeclareVariable(name);
  }
}

// Checks the object, its class and then the member, and returns the index of the object's own copy
// of that member, or -1 after a report.
int16_t ExpressionCompiler::ResolveMember(const std::string& ObjectName, std::string& IndexText) {
  CompilerState& s = C.S;
  VariableScopes& variables = C.Variables;
  std::string scope;
  const int16_t object = variables.FindVariable(ObjectName, scope);
  if (object == -1 || variables.Variable(object).Type != VariableType::Object) {
    C.Reporter.ReportSyntaxError(kObjectExpected, "Object variable is expected: " + ObjectName, false);
    return -1;
  }
  // Uses are counted only in the pass that generates code.
  if (s.GeneratingCode) RecordUse(object);
  const int16_t objectClass = variables.Variable(object).ObjectClass;
  if (objectClass == -1) {
    C.Reporter.ReportSyntaxError(kObjectNotInstantiated, "Object " + ObjectName + " is not instantiated", false);
    return -1;
  }
  C.Cursor.NextToken();
  const std::string member = s.CurrentToken;
  if (C.Cursor.ExpectKeyword("(")) {
    IndexText = CompileExpression();
    C.Cursor.ExpectKeyword(")", true);
  }
  // This finds the variable as the class declares it, which decides whether the member exists and
  // may be accessed.
  const int16_t found = variables.FindClassMemberVariable(member, objectClass);
  if (found == -1) {
    C.Reporter.ReportSyntaxError(kNoSuchMember, "Object " + ObjectName + " has no member " + member, false);
    return -1;
  }
  if (variables.Variable(found).Visibility != 1) {
    C.Reporter.ReportSyntaxError(kObjectExpected, "Class variable " + member + " is not accessible", false);
    return -1;
  }
  if (s.GeneratingCode) RecordUse(found);
  // The result is the entry named after the object: for P.X the checks use X of the class, but the
  // operand gets "P.X".
  return variables.FindVariable(ObjectName + "." + member, scope);
}

void ExpressionCompiler::RecordUse(int16_t VarIndex) {
  C.Variables.CountReference(VarIndex, C.Variables.Variable(VarIndex).Scope);
}

// A variable in memory is read at its address (a member through its slot); one in a
// register is the register, unless the register holds an address: a STRING's, or a
// BYREF parameter's value's.
void ExpressionCompiler::ClassifyVariable(CompiledOperand& Operand) {
  if (C.S.GeneratingCode) RecordUse(Operand.VarIndex);
  const VariableEntry& v = C.Variables.Variable(Operand.VarIndex);
  Operand.Type = v.Type;
  // Memory is tested before the type, so a STRING in memory is read directly. With address 120 the
  // text is "120", for a class member "@120"; a variable in R05 gives "R05", or "@R05" when the
  // register holds an address.
  if (v.InMemory && v.OwnerClass == -1) {
    Operand.Text = std::to_string(v.Address);
    Operand.Kind = OperandKind::Direct;
  } else if (v.InMemory) {
    Operand.Text = "@" + std::to_string(v.Address);
    Operand.Kind = OperandKind::MemoryIndirect;
    if (v.MemberStringSize > 0) Operand.Type = VariableType::String;
  } else if (v.Type != VariableType::String && !v.ByReference) {
    Operand.Text = v.Location;
    Operand.Kind = OperandKind::Register;
  } else {
    Operand.Text = "@" + v.Location;
    Operand.Kind = OperandKind::RegisterIndirect;
  }
}

}  // namespace pentavore
