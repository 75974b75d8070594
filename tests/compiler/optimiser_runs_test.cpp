#include <gtest/gtest.h>

#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "cpu/running_fixture.h"
#include "sample_programs.h"

namespace pentavore::testing {
namespace {

// A sample program compiled with some options, put into CPU 0's code memory with its
// string literals in its data memory, and run to its HLT without an operating system.
class OptimisedRuns : public RunningFixture {
 protected:
  std::string CompileAndRun(const SampleProgram& Program, const std::vector<int>& Options, bool Pipeline) {
    CompilerState& s = Sim.Compiler;
    s.FastCompile = true;
    s.CompilerOptions.fill(false);
    for (const int option : Options) s.CompilerOptions[static_cast<size_t>(option)] = true;
    const std::string source = SourceOf(Program);
    CompilerUserForm& window = *Sim.CompilerUserFrm;
    window.CurrentSourceBox().SetText(source);
    window.CurrentProgressBox().Clear();
    s.CancelCompile = false;
    SourceCompiler(Sim).CompileProgram(source, false, 0);
    EXPECT_FALSE(s.CompileErrorFlag);
    std::vector<std::string> lines;
    for (int i = 0; i < s.CodeCount; ++i) {
      const CodeEntry& e = s.CodeBuffer[static_cast<size_t>(i)];
      std::string text = e.Mnemonic;
      if (!e.Op1.empty()) text += " " + e.Op1;
      if (!e.Op1.empty() && !e.Op2.empty()) text += ", " + e.Op2;
      lines.push_back(text);
    }
    LoadCode(lines);
    for (const StringLiteral& literal : s.StringLiteralPool) {
      if (literal.Text.empty()) continue;
      const std::vector<uint8_t> bytes(literal.Text.begin(), literal.Text.end());
      Memory().WriteMemoryBytes(static_cast<int16_t>(literal.Address / 256), static_cast<int16_t>(literal.Address % 256),
                                bytes, false);
    }
    if (Pipeline)
      UsePipeline(true);
    else
      this->Pipeline().NoInstPipelineCheck.SetValue(1);
    Sim.IODeviceFrm->OutputTextBox.SetText("");
    Run(200000);
    std::string output;
    for (const char c : Sim.IODeviceFrm->OutputTextBox.Text())
      if (c != '\r') output += c;
    return output;
  }
};

// The same console output as without the optimiser, for every sample program: with each
// option alone, pipeline off and on, and with all of them together, pipeline off.
TEST_F(OptimisedRuns, EverySampleProgramPrintsTheSameWithEveryOptimiserOption) {
  for (const SampleProgram& program : SamplePrograms()) {
    for (const bool pipeline : {false, true}) {
      const std::string plain = CompileAndRun(program, {}, pipeline);
      std::vector<std::vector<int>> sets;
      for (const int option : OptimiserOptions()) sets.push_back({option});
      if (!pipeline) sets.push_back(OptimiserOptions());
      for (const auto& options : sets) {
        SCOPED_TRACE(program.Name + (pipeline ? ", pipeline" : "") + ", options " +
                     std::to_string(options.size() == 1 ? options[0] : static_cast<int>(options.size())));
        EXPECT_EQ(CompileAndRun(program, options, pipeline), plain);
      }
    }
  }
  // Without strings the run path prints what the programs print.
  EXPECT_EQ(CompileAndRun(SamplePrograms()[0], OptimiserOptions(), false), SamplePrograms()[0].Output);
}

}  // namespace
}  // namespace pentavore::testing
