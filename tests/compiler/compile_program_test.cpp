/*
 * Runs short programs through the compiler's passes and checks the trace, the instructions, the
 * errors and the state they leave. A compilation hands back its error, with number 0 when none was
 * raised; when errors are to be listed, they go to the progress box and are counted instead, and
 * the number stays 0. The tables outlive a compilation until the next one fills them, which lets a
 * test read them afterwards or swap them for a copy. The slow tests switch fast compilation off,
 * so that a timer can act while the compiler waits between tokens.
 */
#include <gtest/gtest.h>

#include "compiler/compiler_workspace.h"
#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

using CompileProgramTest = CompilerFixture;

const std::string kEmptyProgram = "PROGRAM P\r\nEND\r\n";

TEST_F(CompileProgramTest, AnEmptyProgramRunsTheFourPassesAndEndsWithTheClosingHalt) {
  EXPECT_EQ(Compile(kEmptyProgram).Number, 0);
  // The whole trace is compared, so any change of wording or spacing shows here. The three tokens
  // are PROGRAM, P and END, and [1] is the line of the keyword. The fourth pass scans the source
  // again and so repeats the trace of the third.
  EXPECT_EQ(Progress(),
            "Pass 1: Tokenizing source statements (Lexical Analysis)\r\n\r\n"
            "PROGRAM P END \r\n\r\n3 tokens are found\r\nTokenizing completed...\r\n\r\n"
            "Pass 2: Constructing the symbol tables\r\nSymbol tables constructed...\r\n\r\n"
            "Pass 3: Checking source syntax (Syntax Analysis)\r\n\r\n"
            " 0:Scanning for keyword PROGRAM - Found [1] \r\n\r\nSyntax checking completed...\r\n\r\n"
            "Pass 4: Generating code\r\n\r\n"
            " 0:Scanning for keyword PROGRAM - Found [1] \r\n\r\nCode generation completed...\r\n");
  const TextRun& header = Window.CurrentProgressBox().Runs().front();
  EXPECT_EQ(header.Colour, 0u);
  EXPECT_TRUE(header.Bold);
  EXPECT_EQ(Rows(), std::vector<std::string>{"HLT ; Stop simulation"});
  EXPECT_EQ(Entry(0).Address, "0");
  EXPECT_EQ(Entry(0).Size, "1");
  EXPECT_EQ(S.ProgramName, "P");
  EXPECT_FALSE(S.CompilingLibrary);
  EXPECT_FALSE(S.CompileErrorFlag);
}

TEST_F(CompileProgramTest, TheHeaderNamesAProgramOrALibrary) {
  EXPECT_EQ(Compile("LIBRARY MATHS\r\nEND\r\n").Number, 0);
  EXPECT_TRUE(S.CompilingLibrary);
  EXPECT_EQ(S.ProgramName, "MATHS");
  EXPECT_EQ(Rows(), std::vector<std::string>{"HLT ; Stop simulation"});

  // The keyword must match as a whole; a longer word that begins with it doesn't count. An empty
  // source has no token to compare at all and gets an error number of its own.
  const SimError missing = Compile("PROGRAMME P\r\nEND\r\n");
  EXPECT_EQ(missing.Number, 1094);
  EXPECT_EQ(missing.Description, "Missing keyword PROGRAM");
  EXPECT_EQ(Compile("").Number, 1096);
}

TEST_F(CompileProgramTest, WithoutCodeGenerationTheSyntaxCheckIsTheLastPass) {
  // The second argument asks for errors to be listed, the third leaves out code generation.
  EXPECT_EQ(Compile(kEmptyProgram, false, true).Number, 0);
  // The expected text is 34 characters long: 28 for the sentence and three line breaks of two
  // each. Nothing may be written after it.
  EXPECT_EQ(Progress().substr(Progress().size() - 34), "\r\nSyntax checking completed...\r\n\r\n");
  EXPECT_EQ(CountInProgress("Pass 4"), 0u);
  EXPECT_EQ(S.CodeCount, 0);
}

TEST_F(CompileProgramTest, WhatFollowsTheClosingEndIsIgnored) {
  // FOO as a statement is error 3001 in the next test; after END it raises nothing.
  EXPECT_EQ(Compile(Source({"PROGRAM P", "END", "FOO BAR ="})).Number, 0);
  EXPECT_EQ(Rows(), std::vector<std::string>{"HLT ; Stop simulation"});
}

TEST_F(CompileProgramTest, StatementsTheCompilerDoesNotKnowAreUnexpectedSymbols) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"FOO", "Unexpected symbol FOO"},
      {"LOOP", "Unexpected symbol LOOP"},
  };
  for (const auto& [statement, description] : cases) {
    SCOPED_TRACE(statement);
    const SimError error = Compile(Source({"PROGRAM P", statement, "END"}));
    EXPECT_EQ(error.Number, 3001);
    EXPECT_EQ(error.Description, description);
  }
}

TEST_F(CompileProgramTest, ThePragmaSetsTheUnrollCountForLaterCompilationsToo) {
  EXPECT_EQ(Compile(Source({"PROGRAM P", "#PRAGMA UNROLLCNT = 3", "END"})).Number, 0);
  EXPECT_EQ(S.UnrollCount, 3);
  EXPECT_EQ(Compile(kEmptyProgram).Number, 0);
  EXPECT_EQ(S.UnrollCount, 3);

  const std::vector<std::tuple<std::string, int16_t, std::string>> cases = {
      {"#PRAGMA UNROLLCNT = X", 3000, "Numeric pragma value required: X"},
      {"#PRAGMA UNROLLCNT = 40000", 3000, "Numeric pragma value required: 40000"},
      {"#PRAGMA UNROLLCNT 4", 1094, "Missing keyword ="},
      {"#PRAGMA LOOPS", 3100, "Illegal pragma LOOPS"},
  };
  for (const auto& [pragma, number, description] : cases) {
    SCOPED_TRACE(pragma);
    const SimError error = Compile(Source({"PROGRAM P", pragma, "END"}));
    EXPECT_EQ(error.Number, number);
    EXPECT_EQ(error.Description, description);
  }
  EXPECT_EQ(S.UnrollCount, 3);
}

TEST_F(CompileProgramTest, AListedErrorShowsItsLineAndStopsBeforeCodeGeneration) {
  const std::string source = Source({"PROGRAM P", "VAR A INTEGER", "VAR B ARRAY(0) BYTE", "END"});
  const SimError raised = Compile(source);
  EXPECT_EQ(raised.Number, 1312);
  EXPECT_EQ(raised.Description, "Array size must be a positive integer > 0");

  // The same source with listing on: no error comes back, so the flag is what tells that the
  // compilation failed. The syntax check neither reports its completion nor lets the fourth pass
  // begin.
  EXPECT_EQ(Compile(source, true).Number, 0);
  EXPECT_TRUE(S.CompileErrorFlag);
  EXPECT_EQ(CountInProgress("Pass 4"), 0u);
  EXPECT_EQ(CountInProgress("Syntax checking completed..."), 0u);
  // Listed once: errors in the declarations pass are counted, never written.
  const std::string listed = "Error 1312: Syntax error - Array size must be a positive integer > 0 ";
  ASSERT_EQ(CountInProgress(listed), 1u);
  const auto& runs = Window.CurrentProgressBox().Runs();
  // Compares whole runs, so the message must be a run of its own. The link and the plain text are
  // then expected as the next two runs, which is why a miss has to stop the test before the
  // iterator is used.
  const auto error = std::find_if(runs.begin(), runs.end(), [&](const TextRun& run) { return run.Text == listed; });
  ASSERT_NE(error, runs.end());
  EXPECT_EQ(error->Colour, 0x0000FFu);
  EXPECT_TRUE(error->Bold);
  const TextRun& line = *(error + 1);
  EXPECT_EQ(line.Text, " [3]");
  EXPECT_EQ(line.Colour, 0xFFFFFFu);
  EXPECT_EQ(line.BackColour, 0x0000FF);
  EXPECT_EQ((error + 2)->Text.substr(0, 3), " \r\n");  // plain text follows in the box's own format
  EXPECT_EQ((error + 2)->BackColour, TextRun::kBoxBackground);
}

TEST_F(CompileProgramTest, AProgramWithoutItsEndStopsWithOneListedError) {
  // Listing lets the check go on after FOO until the tokens run out, where END is missing. That
  // makes two errors, each written once.
  EXPECT_EQ(Compile(Source({"PROGRAM P", "FOO"}), true).Number, 0);
  EXPECT_EQ(CountInProgress("Error 1094: Syntax error - Missing keyword END "), 1u);
  EXPECT_EQ(CountInProgress("Error 3001: Syntax error - Unexpected symbol FOO "), 1u);
  EXPECT_EQ(S.CompileErrorCount, 2);
}

TEST_F(CompileProgramTest, ErrorsBeforeTheFirstTokenAreOnLineOne) {
  // A cursor of -1 stands before the first token, so no token can give a line. In the text below,
  // the message and the link each bring a blank, hence the two between them.
  S.TokenCursor = -1;
  Compiler.Reporter.ReportSyntaxError(1999, "Testing");
  EXPECT_EQ(Progress(), "Error 1999: Syntax error - Testing  [1] \r\n");
  // In this pass an error raises the count to 2 but writes nothing, so the text is still there
  // just once.
  S.DeclarationsPass = true;
  Compiler.Reporter.ReportSyntaxError(1999, "Testing");
  EXPECT_EQ(S.CompileErrorCount, 2);
  EXPECT_EQ(CountInProgress("Testing"), 1u);
}

TEST_F(CompileProgramTest, TraceLinesShowTheNestingLevelWithFourDotsEach) {
  S.NestingLevel = 0;
  EXPECT_EQ(Compiler.Reporter.TracePrefix(), " 0:");
  // Three levels of four dots make twelve. Level 0 has none, and the number has a blank before it
  // at both levels.
  S.NestingLevel = 3;
  EXPECT_EQ(Compiler.Reporter.TracePrefix(), " 3:............");
}

// A source tab keeps a copy of the compiler's state and puts it back when it is chosen again.
TEST_F(CompileProgramTest, ACopyOfTheCompilerStateBringsBackItsProgram) {
  ASSERT_EQ(Compile(Source({"PROGRAM FIRST", "VAR A ARRAY(2) INTEGER", "END"})).Number, 0);
  // This has to be a copy: the next compilation writes over the same state. The checksum is
  // computed from the code the state holds, so it must change with the second program and return
  // with the copy.
  const CompilerState kept = S;
  const int32_t crc = Window.GetCRC32OfCode();
  ASSERT_EQ(Compile(Source({"PROGRAM SECOND", "VAR B BYTE", "END"})).Number, 0);
  EXPECT_NE(Window.GetCRC32OfCode(), crc);
  S = kept;
  EXPECT_EQ(S.ProgramName, "FIRST");
  EXPECT_EQ(Window.GetCRC32OfCode(), crc);
  EXPECT_EQ(Rows().size(), 3u);
}

// Compilations that wait between tokens on the simulated clock, with a timer on the same clock
// that acts during a wait. The cancel button is enabled by hand, for the tests that press it.
class SlowCompile : public CompilerFixture {
 protected:
  SlowCompile() {
    S.FastCompile = false;
    Window.CancelCommandButton.SetEnabled(true);
    Event.Attach(Platform);
  }
  // A tick every millisecond that acts once, when Ready says so.
  void OnceWhen(std::function<bool()> ready, std::function<void()> act) {
    // The timer is switched off before the action runs, so a tick that falls due during the action
    // can't start it again. Until the condition holds, a tick does nothing.
    Event.Tick = [this, ready, act] {
      if (!ready()) return;
      Event.SetEnabled(false);
      act();
    };
    Event.SetEnabled(true);
  }
  Timer Event{"Event", 1};
  const std::string Program = Source({"PROGRAM P", "VAR A INTEGER", "VAR B INTEGER", "END"});
};

TEST_F(SlowCompile, EachTokenIsShownForThreeHundredMilliseconds) {
  const int32_t start = Platform.TickCount();
  EXPECT_EQ(Compile(Program).Number, 0);
  // Passes 3 and 4 each show the nine tokens after the program's name at least.
  EXPECT_GT(Platform.TickCount() - start, 2 * 9 * 300);
}

TEST_F(SlowCompile, CancelDuringTokenizingEndsTheCompilationAfterThatStep) {
  // The cancel is seen between steps, so one more token may still be added: three when pressed,
  // four at most at the end. A cancel isn't an error, so the number stays 0, and the flag is what
  // records it.
  OnceWhen([this] { return S.TokenCount == 3; }, [this] { Window.CancelCommandButton.RaiseClick(); });
  EXPECT_EQ(Compile(Program).Number, 0);
  EXPECT_TRUE(S.CancelCompile);
  EXPECT_LE(S.TokenCount, 4);
  EXPECT_EQ(CountInProgress("tokens are found"), 0u);
}

TEST_F(SlowCompile, CancelDuringTheSyntaxCheckLeavesNoCodeGeneration) {
  OnceWhen([this] { return CountInProgress("Pass 3") == 1; }, [this] { Window.CancelCommandButton.RaiseClick(); });
  EXPECT_EQ(Compile(Program).Number, 0);
  EXPECT_EQ(CountInProgress("Syntax checking completed..."), 0u);
  EXPECT_EQ(CountInProgress("Pass 4"), 0u);
}

// A compilation yields between tokens; whatever else would use the compiler's tables
// meanwhile is refused, and the compilation finishes unharmed.
TEST_F(SlowCompile, NothingElseUsesTheTablesWhileACompilationYields) {
  // Starts at 0, so the check fails if the second compilation was never tried or wasn't refused.
  // Its error is caught inside the tick and doesn't reach the running compilation. The program's
  // name must still be P, not X: the refusal comes before any table is written.
  SimError refused(0, "");
  OnceWhen([this] { return CountInProgress("Pass 3") == 1; },
           [&] { refused = ErrorOf([&] { SourceCompiler(Sim).CompileProgram("LIBRARY X\r\nEND\r\n", false, 0); }); });
  EXPECT_EQ(Compile(Program).Number, 0);
  EXPECT_EQ(refused.Number, kCompilerBusyError);
  EXPECT_EQ(S.ProgramName, "P");
  EXPECT_EQ(Rows(), std::vector<std::string>{"HLT ; Stop simulation"});
  // The tables are free again once the compilation has ended.
  EXPECT_FALSE(Sim.CompilerWorkspaceBusy);
}

}  // namespace
}  // namespace pentavore::testing
