#include <gtest/gtest.h>

#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "direct_code_runner.h"
#include "sample_programs.h"
#include "support/compiled_program_runner.h"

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

// Programs that jump about: a SELECT whose selector is read after the dispatch, loops whose
// bounds live in a register, every way into and out of a GUARD block, CONTINUE before a
// loop's test. Each is compiled with the window's COMPILE after ticking options in its
// list, loaded and run, and must print what it prints without the optimiser; the notice is
// the one the CPU shows when an exception has no handler ("" for none).
struct JumpyProgram {
  std::string Name;
  std::vector<std::string> Lines;
  std::string Output;
  std::string Notice;
};

const std::vector<JumpyProgram>& JumpyPrograms() {
  static const std::string kDivide = "Exception: Integer divide by 0";
  static const std::vector<JumpyProgram> programs = {
      {"SELECT over a register variable that a case changes",
       {"REGVAR X INTEGER", "X = 2", "SELECT X", "CASE 1", "X = 10", "CASE 2", "X = 20", "END SELECT", "WRITE(X)"},
       "20", ""},
      {"SELECT with cases on both sides of each value",
       {"REGVAR K INTEGER", "VAR M INTEGER", "FOR K = -1 TO 4", "M = K", "SELECT K", "CASE 0", "WRITE(0)", "CASE 1",
        "WRITE(1)", "CASE 2 CASE 3", "WRITE(M)", "CASE ELSE", "WRITE(9)", "END SELECT", "NEXT"},
       "901239", ""},
      {"FOR with constant and computed bounds, register and memory variables",
       {"REGVAR I INTEGER", "VAR J INTEGER", "VAR N INTEGER", "N = 8", "FOR I = 1 TO 3", "WRITE(I)", "NEXT",
        "FOR I = N TO 10", "WRITE(I)", "NEXT", "FOR J = N - 6 TO N / 2", "WRITE(J)", "NEXT", "WRITE(I, J)"},
       "1238910234115", ""},
      {"nested FOR and SELECT",
       {"REGVAR I INTEGER", "REGVAR J INTEGER", "FOR I = 1 TO 2", "FOR J = I TO 3", "SELECT J", "CASE 2",
        "WRITE(I * 10)", "CASE ELSE", "WRITE(J)", "END SELECT", "NEXT", "NEXT"},
       "1103203", ""},
      {"GUARD around calls of a SUB and a FUN with parameters",
       {"SUB D(A, B)", "WRITE(A / B)", "END SUB", "FUN Q(A, B)", "END FUN = A / B", "REGVAR R INTEGER", "GUARD",
        "CALL D(10, 2)", "CALL D(10, 0)", "WRITE(7)", "ON EXCEPTION", "WRITE(9)", "END GUARD", "GUARD",
        "R = Q(12, 4)", "WRITE(R)", "R = Q(1, 0)", "WRITE(7)", "ON EXCEPTION (E)", "WRITE(E)", "END GUARD",
        "WRITE(5)"},
       "59315", ""},
      {"GUARD around a recursive FUN and a SUB with a GUARD of its own",
       {"FUN F(N)", "REGVAR R INTEGER", "R = 100 / N", "IF N > 0 THEN", "R = CALL F(N - 1)", "END IF", "END FUN = R",
        "SUB S(A)", "GUARD", "WRITE(10 / A)", "ON EXCEPTION", "WRITE(8)", "END GUARD", "WRITE(A / 2)", "END SUB",
        "REGVAR X INTEGER", "GUARD", "CALL S(0)", "CALL S(5)", "X = F(3)", "WRITE(X)", "ON EXCEPTION", "WRITE(9)",
        "END GUARD", "WRITE(6)"},
       "802296", ""},
      {"BREAK and CONTINUE out of a GUARD in each kind of loop, then an exception",
       {"REGVAR I INTEGER", "REGVAR Z INTEGER", "FOR I = 1 TO 3", "GUARD", "IF I = 2 THEN", "BREAK", "END IF",
        "WRITE(I)", "ON EXCEPTION", "END GUARD", "NEXT", "I = 0", "WHILE I < 3", "I = I + 1", "GUARD",
        "IF I = 2 THEN", "CONTINUE", "END IF", "WRITE(I)", "ON EXCEPTION", "END GUARD", "WEND", "I = 0", "DO",
        "I = I + 1", "GUARD", "IF I = 3 THEN", "BREAK", "END IF", "CONTINUE", "ON EXCEPTION", "END GUARD",
        "LOOP WHILE I < 5", "WRITE(I)", "DO", "GUARD", "BREAK", "ON EXCEPTION", "END GUARD", "LOOP", "WRITE(4)",
        "Z = 1 / Z", "WRITE(7)"},
       "11334", kDivide},
      {"an exception before any GUARD",
       {"REGVAR Z INTEGER", "WRITE(1)", "Z = 1 / Z", "GUARD", "WRITE(2)", "ON EXCEPTION", "END GUARD"}, "1", kDivide},
      {"an exception after a GUARD",
       {"REGVAR Z INTEGER", "GUARD", "Z = 1 / Z", "ON EXCEPTION", "WRITE(2)", "END GUARD", "WRITE(3)", "Z = 1 / Z",
        "WRITE(4)"},
       "23", kDivide},
      {"an INLINE SUB with empty brackets",
       {"INLINE SUB P()", "WRITE(1)", "END SUB", "REGVAR I INTEGER", "FOR I = 1 TO 2", "CALL P()", "CALL P", "NEXT"},
       "1111", ""},
      {"CONTINUE in DO ... LOOP WHILE goes to the test",
       {"REGVAR N INTEGER", "N = 0", "DO", "N = N + 1", "IF N = 2 THEN", "CONTINUE", "END IF", "WRITE(N)",
        "LOOP WHILE N < 2", "WRITE(0)", "DO", "N = N + 1", "CONTINUE", "LOOP WHILE N < 5", "WRITE(N)"},
       "105", ""},
  };
  return programs;
}

class JumpyRuns : public ::testing::TestWithParam<size_t> {
 protected:
  struct Outcome {
    std::string Console;
    std::string Notice;
  };
  // Ticks Rows in the window's option list (after "Enable optimizer"), compiles, loads and
  // runs.
  Outcome Run(const JumpyProgram& Program, const std::vector<int>& Rows, bool Pipeline) {
    FakePlatform platform;
    Simulator sim(platform);
    sim.StartCpu();
    CompilerUserForm& window = *sim.CompilerUserFrm;
    sim.Compiler.FastCompile = true;
    window.OptimizeCheck.SetValue(1);
    for (const int row : Rows) {
      window.OptimiserOptionsListView.SetChecked(row, true);
      window.OptimiserOptionsListView.ItemCheck(row);
    }
    std::string source = "PROGRAM P\n";
    for (const std::string& line : Program.Lines) source += line + "\n";
    source += "END\n";
    const size_t boxes = platform.Boxes.size();
    const CompiledRun run = CompileLoadAndRun(sim, platform, source, {.Pipeline = Pipeline});
    EXPECT_TRUE(run.Compiled && run.Loaded && run.Stopped);
    Outcome outcome;
    for (const char c : run.Console)
      if (c != '\r' && c != '\n') outcome.Console += c;
    for (size_t i = boxes; i < platform.Boxes.size(); ++i) {
      const Notice& box = platform.Boxes[i];
      if (box.Text.starts_with("CPU 0: Run time = ") || box.Text.starts_with("Loop Unroll")) continue;
      outcome.Notice = box.Text + (box.Style == MessageStyle::Critical ? "" : " (not critical)");
      break;
    }
    return outcome;
  }
};

// Each optimiser option alone, option 1 with each loop form, and "Apply all", pipeline off;
// with the pipeline no options, option 1 with the LOOP form, and "Apply all" less the NOPs.
TEST_P(JumpyRuns, DoesWhatItsSourceSaysWithEveryOptimiserOption) {
  const JumpyProgram& program = JumpyPrograms().at(GetParam());
  using Set = std::vector<int>;
  std::vector<std::pair<Set, bool>> runs;
  for (const int option : OptimiserOptions()) runs.push_back({{option}, false});
  runs.push_back({{CompilerOption::ApplyAll}, false});
  runs.push_back({{CompilerOption::RemoveRedundantCode, CompilerOption::LoopUnrolling}, false});
  for (const bool pipeline : {false, true})
    runs.push_back({{CompilerOption::RemoveRedundantCode, CompilerOption::UseLoopInstruction}, pipeline});
  runs.push_back({{}, true});
  Set allButNops;
  for (int option = 1; option < kCompilerOptionCount; ++option)
    if (option != CompilerOption::InsertNops && option != CompilerOption::LoopUnrolling) allButNops.push_back(option);
  runs.push_back({allButNops, true});
  for (const auto& [rows, pipeline] : runs) {
    std::string names;
    for (const int row : rows) names += " " + std::to_string(row);
    SCOPED_TRACE(program.Name + (pipeline ? ", pipeline," : ",") + " rows" + names);
    const Outcome outcome = Run(program, rows, pipeline);
    EXPECT_EQ(outcome.Console, program.Output);
    EXPECT_EQ(outcome.Notice, program.Notice);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, JumpyRuns, ::testing::Range<size_t>(0, JumpyPrograms().size()));

}  // namespace
}  // namespace pentavore::testing
