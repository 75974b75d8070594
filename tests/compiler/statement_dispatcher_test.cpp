#include <gtest/gtest.h>

#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

// Statements compiled straight from tokens, inside the program's scope.
class StatementDispatcherTest : public CompilerFixture {
 protected:
  void Tokens(const std::string& source) {
    Window.CurrentSourceBox().SetText(source);
    Compiler.Lexer.Tokenize(source);
    Window.CurrentProgressBox().Clear();
    S.RegisterTable.assign(static_cast<size_t>(Sim.RegisterCount) + 1, CompilerRegisterEntry{});
    S.TokenCursor = 1;
    Compiler.Variables.PushScope("P");
  }
  StatementCompiler& Statements = Compiler.Statements;
};

// At program level the declarations pass declares every VAR it meets; inside subroutine
// and class bodies it steps over whole statements, nested blocks and all.
TEST_F(StatementDispatcherTest, TheDeclarationsPassStepsOverNestedBlocks) {
  Tokens(Source({"PROGRAM P", "IF A THEN", "IF B THEN", "VAR X INTEGER", "END IF", "END IF", "VAR Y INTEGER", "END"}));
  S.DeclarationsPass = true;
  Statements.CompileStatement(false);
  EXPECT_EQ(S.TokenCursor, 14);  // the IF that closes the outer block
  Statements.CompileStatement(false);
  EXPECT_EQ(Compiler.Variables.FindVariableInScope("X", "P"), -1);
  EXPECT_NE(Compiler.Variables.FindVariableInScope("Y", "P"), -1);
  EXPECT_EQ(Progress(), "");  // the declarations pass writes nothing
}

TEST_F(StatementDispatcherTest, EveryOpeningKeywordCountsWhileABlockIsSkipped) {
  // The WHILE after LOOP opens nothing, but the skip counts it all the same.
  Tokens(Source({"PROGRAM P", "WHILE C", "DO", "LOOP WHILE D", "WEND", "WEND", "END"}));
  S.DeclarationsPass = true;
  Statements.CompileStatement(false);
  EXPECT_EQ(S.TokenCursor, 9);
}

TEST_F(StatementDispatcherTest, ABlockThatEndsAtOnceCompilesNothingAndTracesNothing) {
  Tokens(Source({"PROGRAM P", "END", "X"}));
  Statements.CompileBlock("END", S.NestingLevel);
  EXPECT_EQ(S.CurrentToken, "END");
  EXPECT_EQ(Progress(), "");
}

TEST_F(StatementDispatcherTest, AnAlternativeThatComesFirstIsCompiledAsAStatement) {
  Tokens(Source({"PROGRAM P", "ELSE", "END"}));
  const SimError error = ErrorOf([&] { Statements.CompileBlock("END", S.NestingLevel, "ELSE"); });
  EXPECT_EQ(error.Number, 3001);
  EXPECT_EQ(error.Description, "Unexpected symbol ELSE");
}

TEST_F(StatementDispatcherTest, ABlockEndsAtItsAlternativeAfterAStatement) {
  Tokens(Source({"PROGRAM P", "VAR X INTEGER", "ELSE", "END"}));
  Statements.CompileBlock("END", S.NestingLevel, "ELSE");
  EXPECT_EQ(S.CurrentToken, "ELSE");
  EXPECT_EQ(CountInProgress(" 0:Scanning for keyword END - Not Found \r\n 0:Scanning for keyword ELSE - Found [3] "),
            1u);
}

TEST_F(StatementDispatcherTest, SubroutinesCannotBeDeclaredDirectlyInASubroutineBody) {
  Tokens(Source({"PROGRAM P", "SUB INNER", "END"}));
  EXPECT_EQ(ErrorOf([&] { Statements.CompileStatement(true); }).Description,
            "Nested SUB/FUN statements not allowed");
  S.TokenCursor = 1;
  // Outside a body it is a declaration, here one that runs out of source.
  EXPECT_EQ(ErrorOf([&] { Statements.CompileStatement(false); }).Description, "Unexpected end of source file is encountered");
  Tokens(Source({"PROGRAM P", "INLINE X", "END"}));
  EXPECT_EQ(ErrorOf([&] { Statements.CompileStatement(false); }).Description,
            "Need SUB or FUN statements after INLINE");
}

TEST_F(StatementDispatcherTest, AFixedKeywordBlockStepsOntoItsKeywordWhenItFollowsAtOnce) {
  Tokens(Source({"PROGRAM P", "WEND", "X"}));
  S.NestingLevel = 2;
  Statements.CompileBlockUntilWend();
  EXPECT_EQ(S.TokenCursor, 2);
  EXPECT_EQ(Progress(), " 2:........Scanning for keyword WEND - Found\r\n");
}

TEST_F(StatementDispatcherTest, StatementsNestOneLevelDeeperThanTheirBlock) {
  Tokens(Source({"PROGRAM P", "VAR X INTEGER", "END"}));
  S.NestingLevel = 1;
  Statements.CompileBlockUntilEnd();
  EXPECT_EQ(S.NestingLevel, 1);
  EXPECT_EQ(CountInProgress(" 2:........Found VAR statement [2] "), 1u);
  EXPECT_EQ(CountInProgress(" 1:....Scanning for keyword END - Found [3] "), 1u);
}

}  // namespace
}  // namespace pentavore::testing
