/*
 * Compiles single expressions and checks the instructions, the register of the result and what is
 * reported back to the calling statement. Operations are computed in the work register T0, here
 * R10, and their values then move to the next free register. A caller that sets WantsJumpOut gets
 * the index of an open jump, with "?" as its target, or -1 when it has to test the value itself.
 * The exact register numbers hold only because the fixture occupies R01 to R09 and gives each
 * result back before the next compile.
 */
#include <gtest/gtest.h>

#include "code_fixture.h"
#include "compiler/window/ast_form.h"

namespace pentavore::testing {
namespace {

using Lines = std::vector<std::string>;

// a, b, c and d in R05 to R08, so that T0 is R10, the first comparison temporary R11 and
// the next R12 (R09 is taken as well).
class ExpressionCode : public CodeFixture {
 protected:
  ExpressionCode() {
    SkipRegisters(4);
    for (const char* name : {"A", "B", "C", "D"}) RegisterVariable(name);
    SkipRegisters(1);
  }
  // As a statement would: the register of the previous expression's value is given back.
  std::string Compile(const std::string& Text, ExpressionArguments& Args) {
    // Without this the previous result would keep its register and shift the later numbers: A + 1
    // ends in R11, which A + B * C then needs for its product.
    Compiler.Variables.FreeVariableAtLocation(Result);
    Read(Text);
    Result = Compiler.Expressions.CompileExpression(Args);
    return Result;
  }
  std::string Result;
  std::string Compile(const std::string& Text) {
    ExpressionArguments args;
    return Compile(Text, args);
  }
  void Option(int Index) { S.CompilerOptions[static_cast<size_t>(Index)] = true; }
  bool AnyOpenJump() const {
    for (int i = 0; i < S.CodeCount; ++i)
      if (Entry(i).Op1 == "?") return true;
    return false;
  }
};

// When A < B is false, JGE skips to 30, where R11 becomes 0; otherwise R11 becomes 1 and JMP 42
// passes over that part. The addition then uses R11 like any other operand.
TEST_F(ExpressionCode, AComparisonUsedAsAValueSetsOneOrZero) {
  EXPECT_EQ(Compile("(A < B) + C"), "R12");
  EXPECT_EQ(Instructions(), (Lines{"MOV R05, R10", "CMP R06, R10", "JGE 30", "MOV #1, R11", "AND #1, SR", "JMP 42",
                                   "MOV #0, R11", "AND #6, SR", "MOV R11, R10", "ADD R07, R10", "MOV R10, R12"}));
  EXPECT_EQ(Entry(4).Comment, "Set N, OV flags");
  EXPECT_EQ(Entry(7).Comment, "Reset Z flag");
  // Only the result's register stays taken.
  EXPECT_FALSE(S.RegisterTable[10].InUse);
  EXPECT_FALSE(S.RegisterTable[11].InUse);
  EXPECT_TRUE(S.RegisterTable[12].InUse);
}

TEST_F(ExpressionCode, OperatorsApplyByPrecedenceAndBrackets) {
  Compile("A + 1");
  EXPECT_EQ(Instructions(), (Lines{"MOV R05, R10", "ADD #1, R10", "MOV R10, R11"}));
  // b * c is computed first; it moves out of T0 before a moves in.
  Compile("A + B * C");
  EXPECT_EQ(Instructions(),
            (Lines{"MOV R06, R10", "MUL R07, R10", "MOV R10, R11", "MOV R05, R10", "ADD R11, R10", "MOV R10, R12"}));
  Compile("(A + B) * C");
  // The sum is already in T0 when it becomes the left operand of the product, so its move is R10
  // to itself. Subtraction below groups from the left in the same way.
  EXPECT_EQ(Instructions(), (Lines{"MOV R05, R10", "ADD R06, R10", "MOV R10, R10", "MUL R07, R10", "MOV R10, R11"}));
  Compile("A - B - C");
  EXPECT_EQ(Instructions(), (Lines{"MOV R05, R10", "SUB R06, R10", "MOV R10, R10", "SUB R07, R10", "MOV R10, R11"}));
}

TEST_F(ExpressionCode, AMinusNegatesAVariable) {
  Compile("-A * B");
  // Negation is 0 - A and is done before the multiplication.
  EXPECT_EQ(Instructions(), (Lines{"MOV #0, R10", "SUB R05, R10", "MOV R10, R10", "MUL R06, R10", "MOV R10, R11"}));
}

TEST_F(ExpressionCode, ConstantsFoldWhenAsked) {
  Compile("2 * 3 + 4");
  EXPECT_EQ(Instructions(), (Lines{"MOV #2, R10", "MUL #3, R10", "MOV R10, R10", "ADD #4, R10", "MOV R10, R11"}));
  Option(CompilerOption::ConstantFolding);
  // Division drops the fraction, so -7 / 2 is -3. NOT works on truth values and gives 1 for 0,
  // while ~ inverts the bits and gives -6 for 5; 6 & 3 keeps the one bit they share, 2.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2 * 3 + 4", "#10"},    {"10 < 9", "#0"},  {"9 < 10", "#1"},       {"TRUE AND FALSE", "#0"},
      {"FALSE OR TRUE", "#1"}, {"-7 / 2", "#-3"}, {"NOT 0", "#1"},        {"~5", "#-6"},
      {"6 & 3", "#2"},         {"2 <> 2", "#0"},  {"32767 + 0", "#32767"}, {"(1 + 2) * -3", "#-9"},
  };
  for (const auto& [expression, value] : cases) {
    SCOPED_TRACE(expression);
    Compile(expression);
    ASSERT_EQ(Instructions().size(), 1u);
    // The comma is part of the comparison, so #1 cannot pass for #10, and the target register is
    // left open.
    EXPECT_EQ(Instructions()[0].substr(0, 5 + value.size()), "MOV " + value + ",");
  }
  // A division by the literal 0 is left to the machine, which raises its exception.
  Compile("7 / 0");
  EXPECT_EQ(Instructions(), (Lines{"MOV #7, R10", "DIV #0, R10", "MOV R10, R11"}));
}

// The jump is the opposite of the comparison: A < B leaves on JGE. Its target stays "?" because
// only the caller knows where the false branch starts, and JumpOut tells it which entry to fill
// in.
TEST_F(ExpressionCode, AConditionEndsInTheJumpTakenWhenItIsFalse) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A = B", "JNE"}, {"A <> B", "JZR"}, {"A > B", "JLE"}, {"A >= B", "JLT"}, {"A < B", "JGE"}, {"A <= B", "JGT"},
  };
  for (const auto& [condition, jump] : cases) {
    SCOPED_TRACE(condition);
    ExpressionArguments args;
    args.WantsJumpOut = true;
    Compile(condition, args);
    EXPECT_EQ(Instructions(), (Lines{"MOV R05, R10", "CMP R06, R10", jump + " ?", "MOV R11, R12"}));
    EXPECT_EQ(args.JumpOut, 2);
  }
  ExpressionArguments args;
  args.WantsJumpOut = true;
  Compile("A + 1 < B", args);
  EXPECT_EQ(Entry(args.JumpOut).Mnemonic, "JGE");
}

TEST_F(ExpressionCode, AComparisonNoConditionTakesIsMaterialised) {
  Compile("A = B");
  EXPECT_EQ(Instructions(), (Lines{"MOV R05, R10", "CMP R06, R10", "JNE 30", "MOV #1, R11", "AND #1, SR", "JMP 42",
                                   "MOV #0, R11", "AND #6, SR", "MOV R11, R12"}));
  EXPECT_FALSE(AnyOpenJump());
}

TEST_F(ExpressionCode, LogicalOperatorsBetweenComparisonsLeaveTheTestToTheirCaller) {
  ExpressionArguments args;
  args.WantsJumpOut = true;
  Compile("A < B AND C < D", args);
  EXPECT_EQ(args.JumpOut, -1);
  // The first comparison takes 8 entries and 42 bytes, so the second one's jumps lead to 42 + 30 =
  // 72 and 42 + 42 = 84.
  EXPECT_EQ(Instructions(8), (Lines{"MOV R07, R10", "CMP R08, R10", "JGE 72", "MOV #1, R12", "AND #1, SR", "JMP 84",
                                    "MOV #0, R12", "AND #6, SR", "MOV R11, R10", "AND R12, R10", "MOV R10, R13"}));
  EXPECT_FALSE(AnyOpenJump());
  Compile("NOT A", args);
  // NOT inverts the whole register, so AND #1 keeps just the lowest bit: for A = 1 it leaves 0 and
  // the jump is taken, for A = 0 it leaves 1.
  EXPECT_EQ(Instructions(), (Lines{"MOV R05, R10", "NOT R10, R10", "AND #1, R10", "JZR ?", "MOV R10, R11"}));
  EXPECT_EQ(args.JumpOut, 3);
}

// With short-circuits a chain of ORs is left as soon as one comparison is true, a chain
// of ANDs as soon as one is false, with the chain's value set in T0.
TEST_F(ExpressionCode, ShortCircuitsLeaveAChainAtTheFirstDecidingComparison) {
  Option(CompilerOption::LogicalShortCircuits);
  Compile("A < B OR C < D");
  const Lines code = Instructions();
  EXPECT_EQ((Lines{code.begin(), code.begin() + 6}),
            (Lines{"MOV R05, R10", "CMP R06, R10", "JGE 36", "MOV #1, R11", "AND #1, SR", "MOV #1, R10"}));
  // The early exit skips the OR, so T0 must already hold the 1 that the OR would have left for the
  // final move.
  const int orAt = static_cast<int>(std::find(code.begin(), code.end(), "OR R12, R10") - code.begin());
  ASSERT_LT(orAt, S.CodeCount);
  EXPECT_EQ(Entry(6).Mnemonic, "JMP");
  EXPECT_EQ(Entry(6).Op1, Entry(orAt + 1).Address);  // past the second comparison and the OR

  Compile("A < B AND C < D AND A < D");
  const Lines chain = Instructions();
  int exits = 0;
  for (size_t i = 1; i < chain.size(); ++i)
    if (chain[i].rfind("JMP", 0) == 0 && chain[i - 1] == "MOV #0, R10") ++exits;
  // Three comparisons need two exits, since after the last one there is nothing left to skip.
  EXPECT_EQ(exits, 2);
  EXPECT_FALSE(AnyOpenJump());

  // Mixed chains, or comparisons inside other operations, are evaluated in full.
  Compile("A < B AND C < D OR A < D");
  const Lines full = Instructions();
  EXPECT_EQ(std::count(full.begin(), full.end(), "MOV #1, R10"), 0);
}

TEST_F(ExpressionCode, StringsOnlyCompareForEquality) {
  StringVariable("S", 100, 10);
  StringVariable("T", 200, 10);
  ExpressionArguments args;
  args.WantsJumpOut = true;
  Compile("S = T", args);
  EXPECT_EQ(Entry(args.JumpOut).Mnemonic, "JNE");
  EXPECT_EQ(Instructions()[0], "MOV #201, R14");  // the right-hand string is the first compared
  // Even <> is refused, as are arithmetic and a comparison of a string with a number.
  for (const char* expression : {"S <> T", "S < T", "S + 1", "S = 1", "NOT S"}) {
    SCOPED_TRACE(expression);
    const SimError error = ErrorOf([&] { Compile(expression); });
    EXPECT_EQ(error.Number, 1098);
    EXPECT_EQ(error.Description, "Bad numeric expression");
  }
}

TEST_F(ExpressionCode, BadExpressionsAreNumberedErrors) {
  const std::vector<std::tuple<std::string, int16_t, std::string>> cases = {
      {"(A + 1", 1098, "Missing right bracket(s) in expression"},
      {"A + 1)", 1099, "Missing left bracket(s) in expression"},
      {"30000 + 30000", 1502, "Constant value out of range (-32768 to 32767): 60000"},
  };
  // The sum of 60000 is noticed only when the compiler adds the constants itself.
  Option(CompilerOption::ConstantFolding);
  for (const auto& [expression, number, text] : cases) {
    SCOPED_TRACE(expression);
    const SimError error = ErrorOf([&] { Compile(expression); });
    EXPECT_EQ(error.Number, number);
    EXPECT_EQ(error.Description, text);
  }
  std::string longSum = "1";
  for (int i = 0; i < 40; ++i) longSum += " + A";
  EXPECT_EQ(ErrorOf([&] { Compile(longSum); }).Number, 2501);

  // Listed, a missing bracket inside is reported again at the end, and an operator
  // without its operand is an empty expression.
  Window.DisplayOnlyFirstErrCheck.SetValue(1);
  Compile("A * (B");
  EXPECT_EQ(CountInProgress("Error 1098: Syntax error - Missing right bracket(s) in expression "), 1u);
  EXPECT_EQ(CountInProgress("Error 1092: Syntax error - Missing ) in expression "), 1u);
  EXPECT_EQ(Compile("A + )"), "");
  EXPECT_EQ(CountInProgress("Error 2999: Syntax error - Error in expression "), 1u);
}

TEST_F(ExpressionCode, AnArgumentEndsAtTheBracketItDidNotOpen) {
  Read("(A + 1), B");
  // This sets the cursor as if the caller had already taken the opening bracket of its argument
  // list. The expression then stops on 1 and leaves the closing bracket to the caller.
  S.TokenCursor = 0;
  S.CurrentToken = "(";
  Compiler.Expressions.CompileExpression();
  EXPECT_EQ(S.CurrentToken, "1");
  EXPECT_EQ(Compiler.Cursor.PeekToken(1), ")");
}

TEST_F(ExpressionCode, TheSyntaxTreeShowsTheOperatorsOverTheirOperands) {
  ExpressionArguments args;
  args.ASTKey = Sim.ASTWindow().GetCurrentASTStackKey();
  Compile("A + 1", args);
  const ASTForm& tree = Sim.ASTWindow();
  // Keys join an element's position in the expression with its text, so in A + 1 the operator is
  // 1:+ and the literal 2:#1.
  const SyntaxTreeNode* plus = tree.FindNode("1:+");
  ASSERT_NE(plus, nullptr);
  EXPECT_EQ(plus->ParentKey, *args.ASTKey);
  ASSERT_NE(tree.FindNode("0:A"), nullptr);
  EXPECT_EQ(tree.FindNode("0:A")->ParentKey, "1:+");
  ASSERT_NE(tree.FindNode("2:#1"), nullptr);
  EXPECT_EQ(tree.FindNode("2:#1")->ParentKey, "1:+");
}

TEST_F(ExpressionCode, TheFinalOperandIsReportedToTheCaller) {
  ExpressionArguments args;
  Compile("B", args);
  // A register variable is reported as kind 2 with its index; a literal gives kind 0 and -1,
  // overwriting what the reused args held.
  EXPECT_EQ(args.KindOut, 2);
  EXPECT_EQ(args.VarOut, Compiler.Variables.VariableOfOperand("R06"));
  Compile("7", args);
  EXPECT_EQ(args.KindOut, 0);
  EXPECT_EQ(args.VarOut, -1);
  EXPECT_EQ(Instructions(), Lines{"MOV #7, R11"});
  // The value 7 stays attached to the variable in R11, so later code can still look it up.
  EXPECT_TRUE(Var(Compiler.Variables.VariableOfOperand("R11")).HasKnownValue);
}

}  // namespace
}  // namespace pentavore::testing
