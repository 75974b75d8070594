#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "structured_programs.h"

namespace pentavore::testing {
namespace {

// Whatever has been typed of a structured program so far compiles or stops with a
// numbered compile error: never a fault of the compiler, a crash or a hang.
class StructuredRobustness : public CompilerFixture {
 protected:
  StructuredRobustness() { S.FastCompile = true; }
};

TEST_F(StructuredRobustness, EveryPrefixEndsInSuccessOrACompileError) {
  std::vector<std::string> sources;
  for (const StructuredProgram& program : StructuredPrograms()) sources.push_back(program.Source);
  sources.push_back(Source({"PROGRAM P", "SUB W AS THREAD SYNCHRONISE", "END SUB", "ASM", "L: NOP", "JMP $L",
                            "END", "VAR S STRING(9)", "DATE(S)", "IPC(SEND, 1, 2, 3, BLOCK, TIMEOUT 4)", "END"}));
  for (const std::string& text : sources) {
    for (size_t length = 0; length <= text.size(); ++length) {
      for (const bool displayAll : {false, true}) {
        SCOPED_TRACE(text.substr(0, length) + (displayAll ? " [all errors]" : ""));
        const SimError error = Compile(text.substr(0, length), displayAll);
        EXPECT_TRUE(error.Number == 0 || error.Number >= 1000) << error.Number << " " << error.Description;
      }
    }
    EXPECT_EQ(Compile(text).Number, 0) << text;
  }
}

}  // namespace
}  // namespace pentavore::testing
