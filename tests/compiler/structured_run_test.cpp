#include <gtest/gtest.h>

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
