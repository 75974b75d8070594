/*
 * Generates code for an expression already in postfix order, or folds it, and delivers the final
 * value through operand selection. Evaluate creates one PostfixEvaluation per expression; Run
 * pushes operands and lets Apply replace the top one or two values by a result. At most one
 * waiting value lives in T0, so older ones are saved before T0 is written again. Syntax tree nodes
 * are added along the way, and the temporaries are released only after the final value has been
 * selected.
 */
#include <array>

#include "app/simulator.h"
#include "compiler/back/code_selection.h"
#include "compiler/front/expression_compiler.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/ast_form.h"

// The postfix list is walked with a stack of values. Arithmetic, bitwise and logical
// operations work in one result register, T0, into which each first moves its left
// operand; a comparison leaves its truth value (1 or 0) in a temporary of its own, or,
// as the final test of a condition, only its jump taken when it is false.

namespace pentavore {

namespace {

// Checked after each record, so a 33rd waiting value is refused.
inline constexpr size_t kMaxValueEntries = 32;
// The limit covers truth values and values saved out of T0 alike, since both come from
// NewComparisonTemporary.
inline constexpr size_t kMaxComparisonTemporaries = 32;

// A value waiting for its operator. Text is "#n" for an immediate, otherwise a register name or an
// address; Var is -1 for an immediate, and IndexText is set only for an array element.
struct StackValue {
  std::string Text;
  int16_t Type = VariableType::Integer;
  int16_t Kind = OperandKind::Immediate;
  int16_t TokenIndex = -1;
  int16_t Var = -1;
  std::string IndexText;
};

struct ComparisonJump {
  std::string_view Operator;
  std::string_view WhenFalse;
};
// Each comparison maps to the opposite jump, because the code falls through when the comparison is
// true. For A < B, JGE skips the true part.
constexpr std::array<ComparisonJump, 6> kComparisonJumps{{
    {"=", "JNE"}, {"<>", "JZR"}, {">", "JLE"}, {">=", "JLT"}, {"<", "JGE"}, {"<=", "JGT"},
}};

const ComparisonJump* ComparisonOf(const std::string& Operator) {
  for (const ComparisonJump& c : kComparisonJumps)
    if (c.Operator == Operator) return &c;
  return nullptr;
}

// These operators yield a full 16-bit number, whereas AND, OR, NOT and the comparisons are handled
// apart in Apply. Only this group has its folded result range-checked.
bool IsArithmetic(const std::string& Op) {
  return Op == "+" || Op == "-" || Op == "*" || Op == "/" || Op == "&" || Op == "|" || Op == "~";
}

// Anything not listed falls through to OR, so callers must pass only a two-operand arithmetic,
// bitwise or logical operator. The unary operators are emitted as NOT elsewhere.
const char* MnemonicOf(const std::string& Op) {
  if (Op == "+") return "ADD";
  if (Op == "-") return "SUB";
  if (Op == "*") return "MUL";
  if (Op == "/") return "DIV";
  if (Op == "&" || Op == "AND") return "AND";
  return "OR";
}

bool IsImmediate(const StackValue& Value) { return !Value.Text.empty() && Value.Text.front() == '#'; }

// The last line serves ">=", so Op must already be known to be a comparison.
bool Compare(const std::string& Op, int32_t Left, int32_t Right) {
  if (Op == "=") return Left == Right;
  if (Op == "<>") return Left != Right;
  if (Op == "<") return Left < Right;
  if (Op == "<=") return Left <= Right;
  if (Op == ">") return Left > Right;
  return Left >= Right;
}

class PostfixEvaluation {
 public:
  PostfixEvaluation(SourceCompiler& compiler, ExpressionArguments& args, int16_t pending)
      : C(compiler), Args(args), Pending(pending) {}

  std::string Run(const std::vector<PostfixRecord>& Postfix);

 private:
  bool Fail(int16_t Number, const std::string& Text) {
    C.Reporter.ReportSyntaxError(Number, Text, false);
    return false;
  }
  void PushOperand(const PostfixRecord& Record);
  bool Apply(const PostfixRecord& Op);
  std::string Fold(const std::string& Op, const StackValue& Left, const StackValue& Right) const;
  void KeepOtherT0Values(StackValue* Right);
  void MoveIntoT0(const StackValue& Value);
  bool NewComparisonTemporary(Temporary& Temp);
  void MaterialiseConstant(const Temporary& Temp, int32_t Value);
  void CompileComparison(const PostfixRecord& Op, const StackValue& Left, const StackValue& Right,
                         const Temporary& Result, bool Final);
  void EmitFalseJumpWhenFinal(bool Final);
  StackValue ResultOf(int16_t Var) const;
  void AddTreeNodes(const PostfixRecord& Op, const StackValue& First);
  std::string NodeText(const StackValue& Value) const {
    return C.Variables.InitialValueText(Value.Var, Value.Type, Value.Kind, Value.Text);
  }
  void Release();

  SourceCompiler& C;
  ExpressionArguments& Args;
  // Starts as the number of operators in the expression; Apply lowers it after arithmetic and
  // bitwise operators only.
  int16_t Pending;
  Temporary T0;
  std::vector<Temporary> Temporaries;
  std::vector<StackValue> Stack;
  JumpList Exits;  // the jumps that leave a short-circuited chain
  // Decides which outcome leaves the chain early: true for OR, false for AND.
  bool OrChain = false;
  // The tree node under which the next operator's node goes.
  std::string Key;
  // The right operand of the latest operator, held back until the next operator or the end of the
  // expression shows where it belongs.
  std::string PendingNode;
  int16_t PendingNodeToken = -1;
};

// Once T0 is allocated, every way out of this function must pass through Release, or T0 and the
// temporaries stay in use.
std::string PostfixEvaluation::Run(const std::vector<PostfixRecord>& Postfix) {
  ASTForm& tree = C.Sim.ASTWindow();
  Key = Args.ASTKey ? *Args.ASTKey : tree.GetCurrentASTStackKey();
  // The chain's last operator comes after its comparisons in postfix order, so its kind has to be
  // found before any code is emitted.
  for (const PostfixRecord& record : Postfix)
    if (record.ChainEnd) OrChain = record.Text == "OR";
  T0 = C.Registers.NewTemporary();
  for (const PostfixRecord& record : Postfix) {
    if (!record.IsOperator) {
      PushOperand(record);
      // An expression without operators never reaches Apply, so its only tree node is added here.
      if (Postfix.size() == 1) tree.AddASTChildNode(Key, NodeText(Stack.back()), record.TokenIndex);
    } else if (!Apply(record)) {
      Release();
      return {};
    }
    if (Stack.size() > kMaxValueEntries) {
      Fail(kExpressionTooComplexError, "Expression is too complex");
      Release();
      return {};
    }
  }
  // No further operator will pick up the last right operand, so it is attached now.
  if (Postfix.size() > 1 && !PendingNode.empty()) tree.AddASTChildNode(Key, PendingNode, PendingNodeToken);
  if (Stack.size() != 1) {
    Fail(kEmptyExpressionError, "Error in expression");
    Release();
    return {};
  }
  const StackValue final = Stack.back();
  Args.KindOut = final.Kind;
  Args.TypeOut = final.Type;
  Args.VarOut = final.Var;
  std::string result;
  // An object yields no register: the result stays empty and the caller works from VarOut.
  if (final.Type != VariableType::Object) {
    if (final.Kind < OperandKind::Immediate || final.Kind > OperandKind::MemoryIndirect) {
      Fail(kExpressionKindError, "Program error while compiling expression");
    } else {
      // The selector's value argument has two meanings: the number itself for an immediate, the
      // variable's index for the other kinds.
      const int16_t value = final.Kind == OperandKind::Immediate ? static_cast<int16_t>(SupportModule::ImmediateValue(final.Text)) : final.Var;
      result = C.Selection.SelectOperandCode(final.Kind, final.Type, value, final.IndexText, Args.DestVar,
                                             Args.DestIndexText);
    }
  }
  // The final value may still sit in T0 or a temporary, so these are freed only after the
  // selection above has used them.
  Release();
  return result;
}

void PostfixEvaluation::Release() {
  for (const Temporary& t : Temporaries) C.Variables.FreeVariable(t.Var);
  C.Variables.FreeVariable(T0.Var);
}

// Normalises an operand before it is stacked. An immediate is an integer without a variable,
// whatever its record said, so a literal can take part in arithmetic and folding.
void PostfixEvaluation::PushOperand(const PostfixRecord& Record) {
  StackValue value{Record.Text, Record.Type, Record.Kind, Record.TokenIndex, Record.Var, Record.IndexText};
  if (IsImmediate(value)) {
    value.Type = VariableType::Integer;
    value.Kind = OperandKind::Immediate;
    value.Var = -1;
  } else if (!value.Text.empty() && value.Text.front() == 'R') {
    VariableEntry& bound = C.Variables.Variable(C.Variables.VariableOfOperand(value.Text));
    // This changes the variable itself, not just the stacked copy, so later uses see an integer
    // too.
    if (bound.Type == VariableType::Any) bound.Type = VariableType::Integer;
    value.Kind = OperandKind::Register;
  }
  Stack.push_back(value);
}

// Describes a temporary as an operand. One that got no register is addressed directly in memory,
// so callers must not assume a register. TokenIndex is left at -1 for the caller to fill in.
StackValue PostfixEvaluation::ResultOf(int16_t Var) const {
  const VariableEntry& v = C.Variables.Variable(Var);
  StackValue value;
  value.Var = Var;
  if (v.Register != -1) {
    value.Text = v.Location;
    value.Kind = OperandKind::Register;
  } else {
    value.Text = std::to_string(v.Address);
    value.Kind = OperandKind::Direct;
  }
  return value;
}

// T0 is about to be written: an intermediate value still waiting in it moves to a
// temporary of its own first (a + b * c computes b * c in T0 before a moves in).
void PostfixEvaluation::KeepOtherT0Values(StackValue* Right) {
  auto keep = [this](StackValue& value) {
    if (value.Var != T0.Var || value.Var == -1) return;
    Temporary saved;
    if (!NewComparisonTemporary(saved)) return;
    C.Operations.EmitMoveBetweenVariables(T0.Var, saved.Var);
    // ResultOf starts a fresh value, so the source position is carried over by hand.
    const int16_t token = value.TokenIndex;
    value = ResultOf(saved.Var);
    value.TokenIndex = token;
  };
  for (StackValue& value : Stack) keep(value);
  // The right operand has already left the stack and needs its own check; the left one does not,
  // as it is about to go into T0. In (A + B) * (C + D) the first sum is saved when C moves in, the
  // second when the first sum moves back for MUL.
  if (Right) keep(*Right);
}

// Loads an operand as the left side of the next operation. For an array element the index register
// is turned into the element's address and loaded through, so it no longer holds the index
// afterwards.
void PostfixEvaluation::MoveIntoT0(const StackValue& Value) {
  OperationEmitters& operations = C.Operations;
  const VariableEntry& v = C.Variables.Variable(Value.Var);
  if (Value.Var != -1 && v.IsArray && !Value.IndexText.empty()) {
    const std::string base = Value.Text.starts_with('@') ? Value.Text.substr(1) : Value.Text;
    operations.ElementAddress(base, v.ElementType, Value.IndexText, T0.Text);
    C.Emitter.EmitInstruction(v.ElementType == VariableType::Byte ? "LDB" : "LDW", "@" + Value.IndexText, T0.Text);
    return;
  }
  operations.EmitWithSourceOperand("MOV", Value.Text, Value.Type, Value.IndexText, T0.Var);
}

// Temporaries obtained here are recorded, so Release frees them with T0; callers do not free them.
bool PostfixEvaluation::NewComparisonTemporary(Temporary& Temp) {
  if (Temporaries.size() >= kMaxComparisonTemporaries) return Fail(kExpressionTooComplexError, "Expression is too complex");
  Temp = C.Registers.NewTemporary();
  Temporaries.push_back(Temp);
  return true;
}

// A truth value known while compiling, kept in its temporary for what follows.
void PostfixEvaluation::MaterialiseConstant(const Temporary& Temp, int32_t Value) {
  C.Operations.EmitWithSourceOperand("MOV", "#" + std::to_string(Value), VariableType::Integer, {}, Temp.Var);
  if (Value != 0)
    C.Emitter.EmitInstruction("OR", "#1", "SR", "Set Z flag");
  else
    C.Emitter.EmitInstruction("AND", "#6", "SR", "Reset Z flag");
}

// Tests the flags left by the instruction just emitted, so it must directly follow the operation
// on T0. The "?" target stays open, and the caller fills it in through JumpOut.
void PostfixEvaluation::EmitFalseJumpWhenFinal(bool Final) {
  if (Final && Args.WantsJumpOut) Args.JumpOut = C.Emitter.EmitInstruction("JZR", "?");
}

// Folding follows the code exactly: logical operators work on the bits as AND, OR and
// NOT followed by AND #1 do, comparisons give 1 or 0.
std::string PostfixEvaluation::Fold(const std::string& Op, const StackValue& Left, const StackValue& Right) const {
  const int32_t l = SupportModule::ImmediateValue(Left.Text);
  const int32_t r = SupportModule::ImmediateValue(Right.Text);
  if (Op == "+") return SupportModule::FoldAdd(Left.Text, Right.Text);
  if (Op == "-") return SupportModule::FoldSubtract(Left.Text, Right.Text);
  if (Op == "*") return SupportModule::FoldMultiply(Left.Text, Right.Text);
  if (Op == "/") return SupportModule::FoldDivide(Left.Text, Right.Text);
  if (Op == "&" || Op == "AND") return SupportModule::FoldBitAnd(Left.Text, Right.Text);
  if (Op == "|" || Op == "OR") return SupportModule::FoldBitOr(Left.Text, Right.Text);
  if (Op == "~") return SupportModule::FoldBitNot(Right.Text);
  // Only the lowest bit counts: NOT 4 gives 1 and NOT 5 gives 0.
  if (Op == "NOT") return "#" + std::to_string(~r & 1);
  return Compare(Op, l, r) ? "#1" : "#0";
}

// Chains operators downward, each new one beneath the one before. A + B - C gives "+" with the
// children A and "-", and "-" with the children B and C.
void PostfixEvaluation::AddTreeNodes(const PostfixRecord& Op, const StackValue& First) {
  ASTForm& tree = C.Sim.ASTWindow();
  const SyntaxTreeNode* node = tree.AddASTChildNode(Key, Op.Text, Op.TokenIndex);
  if (!node) return;
  Key = node->Key;
  if (PendingNode.empty())
    tree.AddASTChildNode(Key, NodeText(First), First.TokenIndex);
  else
    tree.AddASTChildNode(Key, PendingNode, PendingNodeToken);
}

// Applies one operator to the top of the stack, by folding or by emitting code, and pushes the
// result. On false the error is already reported and Run gives up the expression.
bool PostfixEvaluation::Apply(const PostfixRecord& Op) {
  const std::string& op = Op.Text;
  const size_t operands = Op.Unary ? 1 : 2;
  const bool known = Op.Unary ? op == "NOT" || op == "~"
                              : IsArithmetic(op) || op == "AND" || op == "OR" || ComparisonOf(op) != nullptr;
  if (!known) return Fail(kExpressionKindError, "Program error while compiling expression");
  if (Stack.size() < operands) return Fail(kEmptyExpressionError, "Error in expression");
  // The right operand was pushed last, so it comes off first; swapping the two would reverse "-",
  // "/" and the ordered comparisons.
  StackValue right = Stack.back();
  Stack.pop_back();
  StackValue left = right;
  if (!Op.Unary) {
    left = Stack.back();
    Stack.pop_back();
  }
  const bool numeric = right.Type == VariableType::Byte || right.Type == VariableType::Integer ||
                       right.Type == VariableType::Boolean;
  if (Op.Unary && !numeric) return Fail(kBadExpressionError, "Bad numeric expression");
  const bool strings = !Op.Unary && (left.Type == VariableType::String || right.Type == VariableType::String);
  const bool stringEquality = op == "=" && left.Type == VariableType::String &&
                              right.Type == VariableType::String && left.Var != -1 && right.Var != -1;
  // A STRING takes part only in "=" with another STRING.
  if (strings && !stringEquality) return Fail(kBadExpressionError, "Bad numeric expression");

  const bool constants = IsImmediate(right) && (Op.Unary || IsImmediate(left));
  // A constant zero divisor is never folded; the DIV is emitted, and the fault occurs when the
  // program runs.
  const bool divisionByZero = op == "/" && IsImmediate(right) && SupportModule::ImmediateValue(right.Text) == 0;
  const bool folded = constants && !divisionByZero && C.S.CompilerOptions[CompilerOption::ConstantFolding];
  // True when this operator is the last one counted. In A + 1 = B, Pending starts at 2, the "+"
  // lowers it to 1, and the comparison may then hand its jump to the caller.
  const bool final = Pending <= 1;
  AddTreeNodes(Op, Op.Unary ? right : left);

  OperationEmitters& operations = C.Operations;
  // A string comparison works on the two variables directly, and a folded operation emits nothing
  // here, so neither needs T0 loaded.
  if (!folded && !stringEquality) {
    KeepOtherT0Values(Op.Unary ? nullptr : &right);
    MoveIntoT0(Op.Unary ? right : left);
  }
  int16_t current = T0.Var;
  std::string foldedText;
  if (IsArithmetic(op)) {
    if (folded) {
      foldedText = Fold(op, left, right);
      const int32_t value = SupportModule::ImmediateValue(foldedText);
      // Each folded step is checked, not just the last: 200 * 200 - 10000 fails at 40000 although
      // 30000 would fit.
      if (value < -32768 || value > 32767)
        return Fail(kConstantOutOfRangeError,
                    "Constant value out of range (-32768 to 32767): " + foldedText.substr(1));
    } else if (op == "~") {
      operations.EmitOperationBetweenVariables("NOT", T0.Var, T0.Var, true);
    } else {
      // T0 is both left operand and destination: for A - B it holds A, and SUB takes B away from
      // it.
      operations.EmitWithSourceOperand(MnemonicOf(op), right.Text, right.Type, right.IndexText, T0.Var);
    }
    --Pending;
  } else if (folded) {
    Temporary truth;
    if (!NewComparisonTemporary(truth)) return false;
    foldedText = Fold(op, left, right);
    // The result stays an immediate on the stack either way; a final one needs no truth value in a
    // temporary, because Run passes the constant on.
    if (!final) MaterialiseConstant(truth, SupportModule::ImmediateValue(foldedText));
  } else if (op == "NOT") {
    operations.EmitOperationBetweenVariables("NOT", T0.Var, T0.Var, true);
    // NOT flips all bits, so 1 becomes -2, which is still non-zero; the mask reduces it to 0.
    operations.EmitWithSourceOperand("AND", "#1", VariableType::Integer, {}, T0.Var);
    EmitFalseJumpWhenFinal(final);
  } else if (op == "AND" || op == "OR") {
    operations.EmitWithSourceOperand(MnemonicOf(op), right.Text, right.Type, right.IndexText, T0.Var);
    // Early exits land just behind this instruction, where T0 holds the chain's value whether the
    // chain ran to its end or was left.
    if (Op.ChainEnd) C.Emitter.BackpatchJumpList(Exits, C.S.NextCodeAddress);
    EmitFalseJumpWhenFinal(final);
  } else {
    Temporary truth;
    if (!NewComparisonTemporary(truth)) return false;
    CompileComparison(Op, left, right, truth, final);
    current = truth.Var;
  }

  StackValue result = folded ? StackValue{foldedText, VariableType::Integer, OperandKind::Immediate, -1, -1, {}}
                             : ResultOf(current);
  result.TokenIndex = right.TokenIndex;
  PendingNode = folded ? foldedText : NodeText(right);
  PendingNodeToken = right.TokenIndex;
  Stack.push_back(result);
  return true;
}

// The jump taken when the comparison is false; unless a condition takes that jump, the
// truth value is then set in the comparison's temporary. In a short-circuited chain a
// comparison that decides the chain sets T0 to the chain's value and leaves it.
void PostfixEvaluation::CompileComparison(const PostfixRecord& Op, const StackValue& Left, const StackValue& Right,
                                          const Temporary& Result, bool Final) {
  OperationEmitters& operations = C.Operations;
  CodeEmitter& emitter = C.Emitter;
  int16_t whenFalse = -1;
  if (Op.Text == "=" && Left.Type == VariableType::String && Right.Type == VariableType::String) {
    // Both variables are compared by the selector's code, which leaves the flags for JNE; T0 plays
    // no part as an operand.
    C.Selection.CompileStringOperation(Right.Var, Left.Var);
    whenFalse = emitter.EmitInstruction("JNE", "?");
  } else {
    operations.EmitWithSourceOperand("CMP", Right.Text, Right.Type, Right.IndexText, T0.Var);
    whenFalse = emitter.EmitInstruction(std::string(ComparisonOf(Op.Text)->WhenFalse), "?");
  }
  if (Final && Args.WantsJumpOut) {
    // The caller uses the jump alone, so no truth value is stored in Result.
    Args.JumpOut = whenFalse;
    return;
  }
  auto leaveChain = [&](const char* value) {
    operations.EmitWithSourceOperand("MOV", value, VariableType::Integer, {}, T0.Var);
    Exits.Add(emitter.EmitInstruction("JMP", "?"));
  };
  operations.EmitWithSourceOperand("MOV", "#1", VariableType::Integer, {}, Result.Var);
  emitter.EmitInstruction("AND", "#1", "SR", "Set N, OV flags");
  int16_t whenTrue = -1;
  // A true comparison settles an OR chain, and its exit jump already skips the false part, so no
  // separate jump over it is needed.
  if (Op.EndsChainEarly && OrChain)
    leaveChain("#1");
  else
    whenTrue = emitter.EmitInstruction("JMP", "?");
  // The target is the next address, so this must come before the code for the false part is
  // emitted.
  emitter.BackpatchJump(whenFalse, C.S.NextCodeAddress);
  operations.EmitWithSourceOperand("MOV", "#0", VariableType::Integer, {}, Result.Var);
  emitter.EmitInstruction("AND", "#6", "SR", "Reset Z flag");
  // For A = 1 AND B = 2 with A = 5, JNE leads here, T0 becomes 0 and the jump passes the AND, so B
  // is not compared.
  if (Op.EndsChainEarly && !OrChain) leaveChain("#0");
  // Patched after any chain exit, so a true comparison in an AND chain continues with the next
  // one.
  emitter.BackpatchJump(whenTrue, C.S.NextCodeAddress);
}

}  // namespace

std::string ExpressionCompiler::Evaluate(std::vector<PostfixRecord>& Postfix, int16_t PendingOperators,
                                         ExpressionArguments& Args) {
  const std::string result = PostfixEvaluation(C, Args, PendingOperators).Run(Postfix);
  // A function's result was copied out of its register; the register is free again.
  for (const PostfixRecord& record : Postfix) {
    if (record.IsOperator || record.Var < 0) continue;
    const VariableEntry& v = C.Variables.Variable(record.Var);
    // The InUse test keeps a variable that is already free from being freed again, and a register
    // that is itself the result stays reserved for the caller.
    if (v.InUse && v.IsTemp && v.HoldsCallResult && v.Location != result) C.Variables.FreeVariable(record.Var);
  }
  return result;
}

}  // namespace pentavore
