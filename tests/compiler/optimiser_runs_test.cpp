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

// Unrolled loops put a jump and its target into every few instructions of a long buffer,
// so the optimiser removes, shortens and pads code ahead of and behind many targets: each
// target must follow its instruction all the way.
TEST_F(OptimisedRuns, ALongUnrolledProgramPrintsTheSameWithEveryOptimiserOption) {
  SampleProgram program{"unrolled loops", {"PROGRAM UNROLLED", "VAR A INTEGER", "VAR B INTEGER", "VAR C INTEGER",
                                           "VAR I INTEGER"}, {}};
  for (int loop = 0; loop < 3; ++loop)
    for (const char* line : {"FOR I = 1 TO 12", "  A = A + I * 4", "  B = B - A / 2", "  IF C < A / 40 THEN",
                             "    C = C + 1", "  END IF", "NEXT"})
      program.Lines.emplace_back(line);
  program.Lines.insert(program.Lines.end(), {"WRITELN(A, $' ', B, $' ', C)", "END"});
  std::vector<int> options = OptimiserOptions();
  options.push_back(CompilerOption::LoopUnrolling);
  const std::string plain = CompileAndRun(program, {CompilerOption::LoopUnrolling}, true);
  EXPECT_EQ(plain, "936 -7800 23\n");
  EXPECT_EQ(CompileAndRun(program, options, true), plain);
}

}  // namespace
}  // namespace pentavore::testing
