#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "sample_programs.h"

namespace pentavore::testing {

// Whatever a student has typed so far, the compiler ends with success or a numbered
// compile error: never a fault of its own, a crash or a hang.
class CompileRobustness : public CompilerFixture {
 protected:
  // Every prefix of Text, compiled as it stands and with every error listed.
  void CompileEveryPrefix(const std::string& Text) {
    for (size_t length = 0; length <= Text.size(); ++length) {
      for (const bool displayAll : {false, true}) {
        SCOPED_TRACE(Text.substr(0, length) + (displayAll ? " [all errors]" : ""));
        const SimError error = Compile(Text.substr(0, length), displayAll);
        EXPECT_TRUE(error.Number == 0 || error.Number >= 1000) << error.Number << " " << error.Description;
        EXPECT_FALSE(Sim.CompilerWorkspaceBusy);
      }
    }
  }
};

namespace {

TEST_F(CompileRobustness, EveryPrefixOfASourceEndsInSuccessOrACompileError) {
  for (const std::string& source : {
           Source({"PROGRAM P", "VAR A INTEGER", "VAR S STRING(10)", "REGVAR R BYTE", "VAR T ARRAY(4) BOOLEAN",
                   "#PRAGMA UNROLLCNT = 4", "END"}),
           Source({"PROGRAM Q", "VAR X INTEGER", "IF X > 1 THEN", "  WRITELN(\"big\")", "END IF", "WHILE X < 10",
                   "  X = X + 1 % count up", "WEND", "END"}),
           Source({"LIBRARY L", "SUB F(A, B)", "  C = 'x' ; done", "END SUB", "CLASS K", "VAR M INTEGER IS PUBLIC",
                   "END", "END"}),
       })
    CompileEveryPrefix(source);
}

TEST_F(CompileRobustness, EveryPrefixOfTheSampleProgramsToo) {
  S.FastCompile = true;
  for (const int option : {CompilerOption::ConstantFolding, CompilerOption::LogicalShortCircuits,
                           CompilerOption::LoopUnrolling, CompilerOption::StringCompareInstructions,
                           CompilerOption::StringMoveInstructions, CompilerOption::AutoIncrementLoadStore,
                           CompilerOption::IndexedCaseCode})
    S.CompilerOptions[static_cast<size_t>(option)] = true;
  for (const SampleProgram& program : SamplePrograms()) CompileEveryPrefix(SourceOf(program));
}

// Sources that once brought the application down: COMPILE refuses each with its error under
// either error setting, and the window compiles a sound program right after.
TEST_F(CompileRobustness, SourcesThatOnceCrashedAreRefusedAndCompileWorksAfterThem) {
  const struct {
    std::string Source;
    int Number;
  } cases[] = {
      {Source({"PROGRAM P", "INLINE SUB S", "CALL S", "END SUB", "END"}), 1121},
      {Source({"PROGRAM P", "INLINE SUB A", "CALL B", "END SUB", "INLINE SUB B", "CALL A", "END SUB", "CALL A", "END"}),
       1121},
      {Source({"PROGRAM P", "INLINE SUB A", "CALL B", "END SUB", "INLINE SUB B", "WRITELN(\"b\")", "END SUB",
               "INLINE SUB C", "CALL A", "CALL C", "END SUB", "END"}),
       1121},
      {Source({"PROGRAM P", "VAR A INTEGER", "A = NOT) 4", "END"}), 1099},
      {Source({"PROGRAM P", "VAR A INTEGER", "A = ~) 4", "END"}), 1099},
      {Source({"PROGRAM P", "VAR A INTEGER", "A = (NOT) 4", "END"}), 2999},
      {Source({"PROGRAM P", "VAR A INTEGER", "IF 1 = ~) THEN", "END IF", "END"}), 1099},
  };
  const std::string good = Source({"PROGRAM GOOD", "VAR X INTEGER", "INLINE SUB S", "X = X + 1", "END SUB", "CALL S",
                                   "X = NOT (X > 1)", "END"});
  for (const auto& c : cases) {
    for (const int displayAll : {0, 1}) {
      SCOPED_TRACE(c.Source + (displayAll ? " [all errors]" : ""));
      Window.DisplayOnlyFirstErrCheck.SetValue(displayAll);
      Window.CurrentSourceBox().SetText(c.Source);
      Window.CompileCommandButton.RaiseClick();
      EXPECT_EQ(CountInProgress("Compile failed..."), 1u);
      const std::string number = std::to_string(c.Number);
      // Listed, an error may come once for each place the body is compiled.
      EXPECT_GE(CountInProgress(displayAll ? "Error " + number + ": Syntax error - " : "Error: " + number + " "), 1u)
          << Progress();
      EXPECT_FALSE(Window.TransferCommandButton.Enabled());

      Window.CurrentSourceBox().SetText(good);
      Window.CompileCommandButton.RaiseClick();
      EXPECT_EQ(CountInProgress("Compile failed..."), 0u) << Progress();
      EXPECT_EQ(CountInProgress("Display completed..."), 1u);
      EXPECT_EQ(S.ProgramName, "GOOD");
      EXPECT_TRUE(Window.TransferCommandButton.Enabled());
    }
  }
}

}  // namespace
}  // namespace pentavore::testing
