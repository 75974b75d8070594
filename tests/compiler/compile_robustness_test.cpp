#include <gtest/gtest.h>

#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

using CompileRobustness = CompilerFixture;

// Whatever a student has typed so far, the compiler ends with success or a numbered
// compile error: never a fault of its own, a crash or a hang.
TEST_F(CompileRobustness, EveryPrefixOfASourceEndsInSuccessOrACompileError) {
  const std::vector<std::string> sources = {
      Source({"PROGRAM P", "VAR A INTEGER", "VAR S STRING(10)", "REGVAR R BYTE", "VAR T ARRAY(4) BOOLEAN",
              "#PRAGMA UNROLLCNT = 4", "END"}),
      Source({"PROGRAM Q", "VAR X INTEGER", "IF X > 1 THEN", "  WRITELN(\"big\")", "END IF", "WHILE X < 10",
              "  X = X + 1 % count up", "WEND", "END"}),
      Source({"LIBRARY L", "SUB F(A, B)", "  C = 'x' ; done", "END SUB", "CLASS K", "VAR M INTEGER IS PUBLIC",
              "END", "END"}),
  };
  for (const std::string& source : sources) {
    for (size_t length = 0; length <= source.size(); ++length) {
      for (const bool displayAll : {false, true}) {
        SCOPED_TRACE(source.substr(0, length) + (displayAll ? " [all errors]" : ""));
        const SimError error = Compile(source.substr(0, length), displayAll);
        EXPECT_TRUE(error.Number == 0 || error.Number >= 1000) << error.Number << " " << error.Description;
        EXPECT_FALSE(Sim.CompilerWorkspaceBusy);
      }
    }
  }
}

}  // namespace
}  // namespace pentavore::testing
