#include <gtest/gtest.h>

#include "compiler/compiler_state.h"
#include "structured_programs.h"
#include "support/compiled_program_runner.h"
#include "support/simulator_fixture.h"

namespace pentavore::testing {
namespace {

class StructuredRuns : public SimulatorFixture {};

// Compiled, loaded into CPU 0 and run to the end, each program writes what it should, with
// the pipeline and without.
TEST_F(StructuredRuns, EachProgramWritesItsOutputWithAndWithoutThePipeline) {
  for (const StructuredProgram& program : StructuredPrograms()) {
    for (const bool pipeline : {false, true}) {
      SCOPED_TRACE(program.Name + (pipeline ? " (pipeline)" : ""));
      const CompiledRun run = CompileLoadAndRun(Sim, Platform, program.Source, {.Pipeline = pipeline});
      EXPECT_TRUE(run.Compiled);
      EXPECT_TRUE(run.Loaded);
      EXPECT_TRUE(run.Stopped);
      std::string console = run.Console;
      std::erase(console, '\r');
      std::erase(console, '\n');
      EXPECT_EQ(console, program.Output);
    }
  }
}

}  // namespace
}  // namespace pentavore::testing

namespace pentavore::testing {
namespace {

// A guarded division by zero compiled with "Insert NOP instructions": the padding puts the
// guard entry's push right before its read of SP, and the handler must find the frame the
// entry built, with the pipeline as without it.
TEST_F(StructuredRuns, AGuardPaddedWithNopsCatchesItsExceptionWithThePipelineOn) {
  const std::string source =
      "PROGRAM GUARDED\r\nREGVAR A INTEGER\r\nGUARD\r\nA = 5 / 0\r\nWRITE(1)\r\nON EXCEPTION (E)\r\nWRITE(9, E)\r\n"
      "END GUARD\r\nEND\r\n";
  Sim.Compiler.CompilerOptions[static_cast<size_t>(CompilerOption::InsertNops)] = true;
  const CompiledRun plain = CompileLoadAndRun(Sim, Platform, source, {.Pipeline = false});
  ASSERT_TRUE(plain.Stopped);
  EXPECT_EQ(plain.Console.substr(0, 1), "9");
  const CompiledRun pipelined = CompileLoadAndRun(Sim, Platform, source, {.Pipeline = true});
  EXPECT_TRUE(pipelined.Stopped);
  EXPECT_EQ(pipelined.Console, plain.Console);
  for (const Notice& notice : Platform.Boxes) EXPECT_EQ(notice.Text.find("Stack underflow"), std::string::npos);
}

}  // namespace
}  // namespace pentavore::testing
