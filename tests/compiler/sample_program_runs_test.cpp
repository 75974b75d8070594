// Complete programs run on the CPU and print what they compute, pipeline on and off, and
// every code option gives different code but the same output.

#include <gtest/gtest.h>

#include <tuple>

#include "direct_code_runner.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "sample_programs.h"

namespace pentavore::testing {
namespace {

std::string OptionNames(unsigned Mask) {
  std::string names;
  for (size_t bit = 0; bit < kCodeOptions.size(); ++bit)
    if (Mask >> bit & 1u) names += " " + std::to_string(kCodeOptions[bit]);
  return names.empty() ? " none" : names;
}

// One sample program, pipeline on or off, and a band of option masks.
using RunCase = std::tuple<size_t, bool, unsigned>;

class SampleProgramRuns : public ::testing::TestWithParam<RunCase> {};

// A machine of its own for each run: the program, the console and the CPU start empty.
struct FreshMachine {
  FakePlatform Platform;
  Simulator Sim{Platform};
  SimForm& Cpu0 = *Sim.StartCpu();
  SourceCompiler Compiler{Sim};

  SimError Compile(const std::string& Source, unsigned Mask) {
    CompilerState& S = Sim.Compiler;
    S.FastCompile = true;
    UseCodeOptions(S, Mask);
    Sim.CompilerUserFrm->CurrentSourceBox().SetText(Source);
    try {
      Compiler.CompileProgram(Source, false, 0);
    } catch (const SimError& error) {
      return error;
    }
    return SimError(0, "");
  }
};

// Each case runs its program once for every mask of its band on a fresh CPU 0.
constexpr unsigned kMasksPerBand = 64;

TEST_P(SampleProgramRuns, PrintsTheExpectedOutputUnderEveryOptionCombination) {
  const auto [index, pipeline, band] = GetParam();
  const SampleProgram& program = SamplePrograms().at(index);
  for (unsigned mask = band * kMasksPerBand; mask < (band + 1) * kMasksPerBand; ++mask) {
    SCOPED_TRACE(program.Name + (pipeline ? ", pipeline on" : ", pipeline off") + ", options" + OptionNames(mask));
    FreshMachine machine;
    const SimError error = machine.Compile(SourceOf(program), mask);
    ASSERT_EQ(error.Number, 0) << error.Description;
    const DirectCodeRun run = RunCodeBufferOnCpu(machine.Sim, machine.Platform, machine.Cpu0, pipeline);
    EXPECT_TRUE(run.Halted);
    EXPECT_EQ(run.FirstError, "");
    ASSERT_EQ(run.Output, program.Output) << run.Code;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleProgramRuns,
                         ::testing::Combine(::testing::Range<size_t>(0, 7), ::testing::Bool(),
                                            ::testing::Range(0u, 256u / kMasksPerBand)));

}  // namespace
}  // namespace pentavore::testing
