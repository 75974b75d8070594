#pragma once
// Expressions: one operand at the token cursor (a number, a character or string literal,
// TRUE or FALSE, a call, a variable, an array element or an object member) and whole
// expressions with precedence and brackets, compiled through postfix order into code that
// leaves the value in a register. Comparisons end in a jump taken when they are false;
// constant operations fold (option 2); chains of AND or OR can skip what no longer
// matters (option 4).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pentavore {

class SourceCompiler;

inline constexpr int16_t kBadExpressionError = 1098;
inline constexpr int16_t kMissingLeftBracketError = 1099;
inline constexpr int16_t kMissingRightParenthesisError = 1092;
inline constexpr int16_t kEmptyExpressionError = 2999;
inline constexpr int16_t kExpressionKindError = 2500;
inline constexpr int16_t kExpressionTooComplexError = 2501;
inline constexpr int16_t kNotIntegerError = 1500;
inline constexpr int16_t kNumberOutOfRangeError = 1501;
inline constexpr int16_t kConstantOutOfRangeError = 1502;

// One operand as CompileOperand reads it.
struct CompiledOperand {
  std::string Text;  // empty when no operand was read
  int16_t Type = 0;
  int16_t Kind = 0;
  int16_t TokenIndex = -1;  // its first token (a literal's contents)
  int16_t VarIndex = -1;    // -1 for an immediate
  std::string IndexText;    // an element's index register
  bool IsNot = false;       // NOT or "~" stood where an operand was expected
  bool Negated = false;     // a minus stood before a variable, element or call
};

// An entry of the operator stack.
struct OperatorEntry {
  std::string Text;
  int16_t TokenIndex = -1;
  bool Unary = false;
};

// One record of an expression in postfix order: an operand as CompileOperand read it, or
// an operator.
struct PostfixRecord {
  bool IsOperator = false;
  std::string Text;
  int16_t Type = 0;
  int16_t Kind = 0;
  int16_t TokenIndex = -1;
  int16_t Var = -1;
  std::string IndexText;
  bool Unary = false;
  // Short-circuits: a comparison whose outcome alone decides its AND or OR chain leaves
  // the chain at once; the chain's last logical operator is where it leaves to.
  bool EndsChainEarly = false;
  bool ChainEnd = false;
};

// What a caller gives CompileExpression and what it learns back.
struct ExpressionArguments {
  std::optional<int16_t> DestVar;  // an assignment's destination
  std::string DestIndexText;       // the destination element's index register
  std::optional<std::string> ASTKey;
  bool WantsJumpOut = false;  // the caller tests a condition and takes its jump
  int16_t KindOut = 0;
  int16_t TypeOut = 0;
  int16_t VarOut = -1;
  int16_t JumpOut = -1;  // the jump taken when the condition is false, -1 when none
};

namespace SupportModule {
// The number of an immediate ("#n").
int32_t ImmediateValue(const std::string& Immediate);
// The tokens that continue an expression as a two-operand operator (with "<>", "<=" and
// ">=" made of two of them).
bool IsBinaryOperatorToken(const std::string& Token);
// Operations on two immediates ("#n"); the result is an immediate of the exact value.
std::string FoldAdd(const std::string& Left, const std::string& Right);
std::string FoldSubtract(const std::string& Left, const std::string& Right);
std::string FoldMultiply(const std::string& Left, const std::string& Right);
// The quotient truncated toward zero; a divisor of 0 is the run time's division fault.
std::string FoldDivide(const std::string& Left, const std::string& Right);
std::string FoldBitAnd(const std::string& Left, const std::string& Right);
std::string FoldBitOr(const std::string& Left, const std::string& Right);
std::string FoldBitNot(const std::string& Operand);
// Whether the operator on top of the stack is applied before Operator is pushed: it binds
// as tightly or more (operators of one level apply from left to right).
bool OperatorPrecedes(const std::string& Operator, const OperatorEntry& StackTop);
}  // namespace SupportModule

class ExpressionCompiler {
 public:
  explicit ExpressionCompiler(SourceCompiler& compiler) : C(compiler) {}

  // Reads one operand after the cursor. With RecogniseNot, NOT and "~" are reported in
  // IsNot instead of being read as names.
  CompiledOperand CompileOperand(bool RecogniseNot = false);
  // Whether a subroutine call begins at the cursor.
  bool TryCompileCall();
  // After an object's name and ".": the member (and its index, into IndexText) of the
  // instantiated object; the variable the object's instantiation made for it, -1 after an
  // error.
  int16_t ResolveMember(const std::string& ObjectName, std::string& IndexText);

  // Compiles the expression after the cursor; returns the register that holds its value
  // (released already when it was stored into Args.DestVar), empty after an error.
  std::string CompileExpression(ExpressionArguments& Args);
  std::string CompileExpression();

 private:
  void ReadNumber(CompiledOperand& Operand, bool Negative);
  void ReadName(CompiledOperand& Operand);
  void ClassifyVariable(CompiledOperand& Operand);
  void RecordUse(int16_t VarIndex);
  // The postfix form of the expression after the cursor; false after an error.
  bool ConvertToPostfix(std::vector<PostfixRecord>& Postfix, int16_t& PendingOperators);
  // Marks the comparisons of a flat AND or OR chain that may end it early.
  void MarkShortCircuits(std::vector<PostfixRecord>& Postfix) const;
  std::string Evaluate(std::vector<PostfixRecord>& Postfix, int16_t PendingOperators, ExpressionArguments& Args);
  SourceCompiler& C;
};

}  // namespace pentavore
