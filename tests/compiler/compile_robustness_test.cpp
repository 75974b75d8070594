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

}  // namespace
}  // namespace pentavore::testing
