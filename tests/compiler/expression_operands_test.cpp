/*
 * Compiles single operands and checks the text, kind, type and negation that come back, along with
 * what is left in the shared compiler state S, such as the token cursor and the string pool. A
 * test declares its variables first, then Read supplies the source, then CompileOperand works on
 * it; registers taken by one operand stay visible to the next. The last two tests call the
 * constant folding and operator precedence functions directly, without a fixture.
 */
#include <gtest/gtest.h>

#include "code_fixture.h"

namespace pentavore::testing {
namespace {

using ExpressionOperands = CodeFixture;

struct OperandCase {
  std::string Source;
  std::string Text;
  // In the cases below 0 is a constant, 1 a memory address, 2 a plain register, 3 the string held
  // through a register and 4 an object's member.
  int16_t Kind;
  int16_t Type;
};

TEST_F(ExpressionOperands, EachFormHasItsTextKindAndType) {
  MemoryVariable("V", VariableType::Integer, 45);
  ObjectWithMember(VariableType::Integer, 48);
  // With six registers skipped, S lands in R07 and the undeclared NEW takes R08. That number holds
  // only while no earlier case uses up a register.
  SkipRegisters(6);
  RegisterVariable("S", VariableType::String);  // R07
  const std::vector<OperandCase> cases = {
      {"12", "#12", 0, VariableType::Integer},   {"'A'", "#65", 0, VariableType::Integer},
      {"TRUE", "#1", 0, VariableType::Boolean},  {"FALSE", "#0", 0, VariableType::Boolean},
      {"- 'A'", "#-65", 0, VariableType::Integer}, {"V", "45", 1, VariableType::Integer},
      {"O.M", "@48", 4, VariableType::Integer},  {"S", "@R07", 3, VariableType::String},
      {"NEW", "R08", 2, VariableType::Any},
  };
  for (const OperandCase& c : cases) {
    SCOPED_TRACE(c.Source);
    Read(c.Source);
    const CompiledOperand operand = Compiler.Expressions.CompileOperand();
    EXPECT_EQ(operand.Text, c.Text);
    EXPECT_EQ(operand.Kind, c.Kind);
    EXPECT_EQ(operand.Type, c.Type);
    EXPECT_FALSE(operand.Negated);
  }
}

TEST_F(ExpressionOperands, AMinusBelongsToTheNumberAndNegatesAnythingElse) {
  Read("- 5");
  CompiledOperand operand = Compiler.Expressions.CompileOperand();
  EXPECT_EQ(operand.Text, "#-5");
  EXPECT_EQ(operand.TokenIndex, 0);
  // The cursor stops on the operand's last token, the 5, and not past it, while TokenIndex 0
  // points at the minus.
  EXPECT_EQ(S.TokenCursor, 1);
  EXPECT_EQ(operand.VarIndex, -1);

  Read("- X");
  operand = Compiler.Expressions.CompileOperand();
  EXPECT_EQ(operand.Text, "R01");
  // The minus is not in the text: R01 still holds the plain value of X, and only this flag tells
  // the caller of the sign.
  EXPECT_TRUE(operand.Negated);
}

TEST_F(ExpressionOperands, NotIsReportedOnlyWhenAsked) {
  Read("NOT X");
  const CompiledOperand operand = Compiler.Expressions.CompileOperand(true);
  EXPECT_TRUE(operand.IsNot);
  EXPECT_EQ(operand.Text, "");
  // The cursor stays on NOT and no text is returned, so the operand after it is still to be
  // compiled.
  EXPECT_EQ(S.TokenCursor, 0);
}

TEST_F(ExpressionOperands, AnElementCarriesTheRegisterOfItsIndex) {
  ArrayVariable("A", VariableType::Byte, 60, 8);
  Read("A(I + 1)");
  const CompiledOperand operand = Compiler.Expressions.CompileOperand();
  EXPECT_EQ(operand.Text, "60");
  EXPECT_EQ(operand.Kind, 1);
  EXPECT_EQ(operand.Type, VariableType::Byte);
  EXPECT_EQ(operand.IndexText, "R03");  // I is R01, the index expression's result R03
  EXPECT_EQ(S.CurrentToken, ")");
  // The index register must stay held on return, because the operand still refers to it; once
  // released, R03 could be given to another value.
  EXPECT_TRUE(Var(Compiler.Variables.VariableOfOperand("R03")).InUse);
}

TEST_F(ExpressionOperands, ALongLiteralIsPooledCutAndOnce) {
  const std::string text(70, 'x');
  Read("\"" + text + "\"");
  const CompiledOperand first = Compiler.Expressions.CompileOperand();
  ASSERT_EQ(S.StringLiteralCount, 1);
  // Of the 70 characters 64 are kept, and a zero character is added after them.
  EXPECT_EQ(S.StringLiteralPool[0].Text, std::string(64, 'x') + '\0');
  EXPECT_EQ(first.Text, std::to_string(S.StringLiteralPool[0].Address));
  EXPECT_EQ(first.Kind, 1);
  EXPECT_EQ(first.Type, VariableType::String);
  EXPECT_EQ(Var(first.VarIndex).Size, 72);
  // An unchanged counter shows that the repeated literal makes no new temporary name but finds the
  // first one's variable.
  const int16_t counter = S.TempNameCounter;
  Read("\"" + text + "\"");
  const CompiledOperand second = Compiler.Expressions.CompileOperand();
  EXPECT_EQ(second.VarIndex, first.VarIndex);
  EXPECT_EQ(second.Text, first.Text);
  EXPECT_EQ(S.TempNameCounter, counter);
}

TEST_F(ExpressionOperands, WrongOperandsAreNumberedErrors) {
  MemoryVariable("B", VariableType::Integer, 45);
  MemoryVariable("Q", VariableType::Object, 50);
  const std::vector<std::tuple<std::string, int16_t, std::string>> cases = {
      {"1.5", 1500, "Only integer numbers are allowed"},
      {"40000", 1501, "Number out of range (-32768 to 32767): 40000"},
      {"- 32769", 1501, "Number out of range (-32768 to 32767): -32769"},
      {"NONE(1)", 1420, "Array NONE is not declared"},
      {"B(1)", 1430, "B is not declared as an array"},
      {"B.M", 1402, "Object variable is expected: B"},
      {"Q.M", 1401, "Object Q is not instantiated"},
  };
  for (const auto& [source, number, text] : cases) {
    SCOPED_TRACE(source);
    Read(source);
    const SimError error = ErrorOf([&] { Compiler.Expressions.CompileOperand(); });
    EXPECT_EQ(error.Number, number);
    EXPECT_EQ(error.Description, text);
  }
  // The sign is joined before the range check: 32768 alone would exceed 32767, but -32768 is the
  // lowest value allowed.
  Read("-32768");
  EXPECT_EQ(Compiler.Expressions.CompileOperand().Text, "#-32768");
}

TEST_F(ExpressionOperands, MembersMustBeDeclaredAndPublic) {
  const int16_t member = ObjectWithMember(VariableType::Integer, 48);
  Read("O.X");
  EXPECT_EQ(ErrorOf([&] { Compiler.Expressions.CompileOperand(); }).Description, "Object O has no member X");
  // The fixture returns a number counted from one, whereas the table is indexed from zero.
  S.VariableTable[static_cast<size_t>(member - 1)].Visibility = 0;  // the class's own M
  Read("O.M");
  EXPECT_EQ(ErrorOf([&] { Compiler.Expressions.CompileOperand(); }).Description, "Class variable M is not accessible");
}

TEST(ConstantFolding, WorksOnTheExactValues) {
  using namespace SupportModule;
  EXPECT_EQ(FoldAdd("#-7", "#2"), "#-5");
  EXPECT_EQ(FoldSubtract("#2", "#9"), "#-7");
  // The product is past 32767 and must not wrap to 16 bits while folding.
  EXPECT_EQ(FoldMultiply("#300", "#300"), "#90000");
  // Division cuts towards zero: -3.5 becomes -3, not -4.
  EXPECT_EQ(FoldDivide("#-7", "#2"), "#-3");
  EXPECT_EQ(FoldBitAnd("#6", "#3"), "#2");
  EXPECT_EQ(FoldBitOr("#6", "#1"), "#7");
  EXPECT_EQ(FoldBitNot("#0"), "#-1");
  EXPECT_EQ(FoldBitNot("#5"), "#-6");
  EXPECT_THROW(FoldDivide("#1", "#0"), SimError);
}

TEST(OperatorPrecedence, TighterOrEqualLevelsApplyFirst) {
  using SupportModule::OperatorPrecedes;
  // True means that the operator in braces is applied first. Equal levels also give true, so a
  // chain such as + then - runs from left to right.
  EXPECT_TRUE(OperatorPrecedes("+", {"*"}));
  EXPECT_FALSE(OperatorPrecedes("*", {"+"}));
  EXPECT_TRUE(OperatorPrecedes("-", {"+"}));
  EXPECT_TRUE(OperatorPrecedes("&", {"|"}));
  EXPECT_TRUE(OperatorPrecedes("AND", {"<>"}));
  EXPECT_FALSE(OperatorPrecedes("<", {"AND"}));
  EXPECT_TRUE(OperatorPrecedes("=", {"NOT", 0, true}));
  EXPECT_FALSE(OperatorPrecedes("*", {"("}));
  EXPECT_FALSE(OperatorPrecedes("(", {"*"}));
}

}  // namespace
}  // namespace pentavore::testing
