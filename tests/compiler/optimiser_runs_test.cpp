#include <gtest/gtest.h>

#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "direct_code_runner.h"
#include "sample_programs.h"

namespace pentavore::testing {
namespace {

// A sample program compiled with some options on a machine of its own, put into CPU 0's
// code memory with its string literals in its data memory, and run to its HLT without an
// operating system.
class OptimisedRuns : public ::testing::Test {
 protected:
  std::string CompileAndRun(const SampleProgram& Program, const std::vector<int>& Options, bool Pipeline) {
    FakePlatform platform;
    Simulator sim(platform);
    SimForm& cpu = *sim.StartCpu();
    CompilerState& s = sim.Compiler;
    s.FastCompile = true;
    s.CompilerOptions.fill(false);
    for (const int option : Options) s.CompilerOptions[static_cast<size_t>(option)] = true;
    const std::string source = SourceOf(Program);
    sim.CompilerUserFrm->CurrentSourceBox().SetText(source);
    SourceCompiler(sim).CompileProgram(source, false, 0);
    EXPECT_FALSE(s.CompileErrorFlag);
    return RunCodeBufferOnCpu(sim, platform, cpu, Pipeline).Output;
  }
};

// The same console output as without the optimiser, for every sample program: with each
// option alone and with all of them together, pipeline off and on.
TEST_F(OptimisedRuns, EverySampleProgramPrintsTheSameWithEveryOptimiserOption) {
  for (const SampleProgram& program : SamplePrograms()) {
    for (const bool pipeline : {false, true}) {
      const std::string plain = CompileAndRun(program, {}, pipeline);
      std::vector<std::vector<int>> sets;
      for (const int option : OptimiserOptions()) sets.push_back({option});
      sets.push_back(OptimiserOptions());
      for (const auto& options : sets) {
        SCOPED_TRACE(program.Name + (pipeline ? ", pipeline" : "") + ", options " +
                     std::to_string(options.size() == 1 ? options[0] : static_cast<int>(options.size())));
        EXPECT_EQ(CompileAndRun(program, options, pipeline), plain);
      }
    }
  }
  // And that output is what the program is meant to print.
  EXPECT_EQ(CompileAndRun(SamplePrograms()[0], OptimiserOptions(), false), SamplePrograms()[0].Output);
}

}  // namespace
}  // namespace pentavore::testing
