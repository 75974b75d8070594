#include "compiler/front/expression_compiler.h"

#include <algorithm>
#include <array>

#include "compiler/front/source_compiler.h"

// An expression is read into postfix order with a stack of operators: operators of a
// tighter level are applied first, operators of one level from left to right, and
// brackets group.

namespace pentavore {

namespace {

inline constexpr size_t kMaxPostfixRecords = 64;
inline constexpr size_t kMaxOperatorEntries = 64;

bool IsComparison(const std::string& Operator) {
  return Operator == "=" || Operator == "<>" || Operator == "<" || Operator == "<=" || Operator == ">" ||
         Operator == ">=";
}

PostfixRecord OperatorRecord(const OperatorEntry& Entry) {
  PostfixRecord record;
  record.IsOperator = true;
  record.Text = Entry.Text;
  record.Type = -1;
  record.TokenIndex = Entry.TokenIndex;
  record.Unary = Entry.Unary;
  return record;
}

// An operand in the list; a minus before a variable, element or call makes it 0 minus it.
void AppendOperand(std::vector<PostfixRecord>& Postfix, const CompiledOperand& Operand, int16_t& Pending) {
  PostfixRecord record;
  record.Text = Operand.Text;
  record.Type = Operand.Type == VariableType::Any || Operand.Type == VariableType::Boolean ? VariableType::Integer
                                                                                          : Operand.Type;
  record.Kind = Operand.Kind;
  record.TokenIndex = Operand.TokenIndex;
  record.Var = Operand.VarIndex;
  record.IndexText = Operand.IndexText;
  if (!Operand.Negated) {
    Postfix.push_back(record);
    return;
  }
  PostfixRecord zero;
  zero.Text = "#0";
  zero.Type = VariableType::Integer;
  zero.TokenIndex = Operand.TokenIndex;
  Postfix.push_back(zero);
  Postfix.push_back(record);
  Postfix.push_back(OperatorRecord({"-", Operand.TokenIndex, false}));
  ++Pending;
}

}  // namespace

bool SupportModule::IsBinaryOperatorToken(const std::string& Token) {
  static constexpr std::array<std::string_view, 11> kOperators{"AND", "OR", "|", "&", "<", ">",
                                                                "=",   "-",  "+", "/", "*"};
  return std::find(kOperators.begin(), kOperators.end(), Token) != kOperators.end();
}

std::string ExpressionCompiler::CompileExpression() {
  ExpressionArguments args;
  return CompileExpression(args);
}

std::string ExpressionCompiler::CompileExpression(ExpressionArguments& Args) {
  Args.JumpOut = -1;
  std::vector<PostfixRecord> postfix;
  int16_t pending = 0;
  std::string result;
  if (ConvertToPostfix(postfix, pending)) {
    MarkShortCircuits(postfix);
    result = Evaluate(postfix, pending, Args);
  }
  // The index registers of elements have served their loads.
  for (const PostfixRecord& record : postfix)
    if (!record.IndexText.empty()) C.Variables.FreeVariableAtLocation(record.IndexText);
  return result;
}

bool ExpressionCompiler::ConvertToPostfix(std::vector<PostfixRecord>& Postfix, int16_t& Pending) {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  CompileReporter& reporter = C.Reporter;
  // An argument or an index ends at a ")" it did not open, which belongs to the caller
  // (a WRITE item may start after its "$").
  const bool inList = s.CurrentToken == "," || s.CurrentToken == "(" || s.CurrentToken == "$";
  int depth = 0;
  std::vector<OperatorEntry> stack;
  auto fail = [&](int16_t number, const std::string& text) {
    reporter.ReportSyntaxError(number, text, false);
    return false;
  };
  auto popOperator = [&] {
    Postfix.push_back(OperatorRecord(stack.back()));
    stack.pop_back();
  };

  while (cursor.NextTokenIs("(")) {
    cursor.NextToken();
    ++depth;
  }
  CompiledOperand operand = CompileOperand(true);
  for (;;) {
    if (!operand.IsNot) {
      if (operand.Text.empty()) return fail(kEmptyExpressionError, "Error in expression");
      AppendOperand(Postfix, operand, Pending);
    } else if (cursor.NextTokenIs(")")) {
      // A prefix operator needs its operand: a ")" here closes nothing it could apply to.
      if (depth == 0 && !inList) return fail(kMissingLeftBracketError, "Missing left bracket(s) in expression");
      return fail(kEmptyExpressionError, "Error in expression");
    }
    while (!operand.IsNot && cursor.NextTokenIs(")")) {
      --depth;
      if (inList && depth < 0) break;
      cursor.NextToken();
      while (!stack.empty() && stack.back().Text != "(") popOperator();
      if (!stack.empty()) stack.pop_back();
    }
    if (!operand.IsNot && !SupportModule::IsBinaryOperatorToken(cursor.PeekToken(1))) break;
    if (!operand.IsNot) {
      cursor.NextToken();
      const std::string next = cursor.PeekToken(1);
      const std::string first = s.CurrentToken;
      if ((first == "<" && (next == ">" || next == "=")) || (first == ">" && next == "=")) {
        cursor.NextToken();
        s.CurrentToken = first + next;
      }
    }
    ++Pending;
    // A prefix operator applies to what follows it: nothing on the stack can be due yet.
    if (!operand.IsNot)
      while (!stack.empty() && SupportModule::OperatorPrecedes(s.CurrentToken, stack.back())) popOperator();
    stack.push_back({s.CurrentToken, s.TokenCursor, operand.IsNot});
    while (cursor.NextTokenIs("(")) {
      cursor.NextToken();
      ++depth;
      stack.push_back({"(", s.TokenCursor, false});
    }
    if (Postfix.size() > kMaxPostfixRecords || stack.size() > kMaxOperatorEntries)
      return fail(kExpressionTooComplexError, "Expression is too complex");
    operand = CompileOperand(true);
  }

  if (depth > 0) reporter.ReportSyntaxError(kBadExpressionError, "Missing right bracket(s) in expression", false);
  if (depth < 0 && !inList)
    reporter.ReportSyntaxError(kMissingLeftBracketError, "Missing left bracket(s) in expression", false);
  while (!stack.empty()) {
    if (stack.back().Text == "(") {
      reporter.ReportSyntaxError(kMissingRightParenthesisError, "Missing ) in expression", false);
      stack.pop_back();
    } else {
      popOperator();
    }
  }
  if (Postfix.size() > kMaxPostfixRecords) return fail(kExpressionTooComplexError, "Expression is too complex");
  for (size_t i = 1; i < Postfix.size(); ++i) {
    const PostfixRecord& record = Postfix[i];
    if (!record.IsOperator && (record.Type == VariableType::String || record.Type == VariableType::Object))
      reporter.ShowSourceToken(record.TokenIndex);
  }
  return true;
}

// With short-circuits (option 4), an expression that is a chain of comparisons joined only
// by AND (or only by OR) leaves the chain as soon as one comparison is false (true): its
// value is then known. Other shapes are evaluated in full.
void ExpressionCompiler::MarkShortCircuits(std::vector<PostfixRecord>& Postfix) const {
  if (!C.S.CompilerOptions[CompilerOption::LogicalShortCircuits]) return;
  std::vector<std::array<int, 2>> children(Postfix.size(), {-1, -1});
  std::vector<int> stack;
  for (int i = 0; i < static_cast<int>(Postfix.size()); ++i) {
    const PostfixRecord& record = Postfix[static_cast<size_t>(i)];
    if (record.IsOperator) {
      const size_t operands = record.Unary ? 1 : 2;
      if (stack.size() < operands) return;
      children[static_cast<size_t>(i)][operands - 1] = stack.back();
      stack.pop_back();
      if (operands == 2) {
        children[static_cast<size_t>(i)][0] = stack.back();
        stack.pop_back();
      }
    }
    stack.push_back(i);
  }
  if (stack.size() != 1) return;
  const int root = stack.front();
  const std::string chain = Postfix[static_cast<size_t>(root)].Text;
  if (chain != "AND" && chain != "OR") return;
  std::vector<int> comparisons;
  std::vector<int> pending{root};
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    const PostfixRecord& record = Postfix[static_cast<size_t>(node)];
    if (record.IsOperator && record.Text == chain) {
      pending.push_back(children[static_cast<size_t>(node)][0]);
      pending.push_back(children[static_cast<size_t>(node)][1]);
    } else if (record.IsOperator && IsComparison(record.Text)) {
      comparisons.push_back(node);
    } else {
      return;
    }
  }
  std::sort(comparisons.begin(), comparisons.end());
  comparisons.pop_back();  // the last comparison decides the chain by itself
  for (const int node : comparisons) Postfix[static_cast<size_t>(node)].EndsChainEarly = true;
  Postfix[static_cast<size_t>(root)].ChainEnd = true;
}

}  // namespace pentavore
