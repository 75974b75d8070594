// Compiling a source at the token limit with fast compilation, as the compile driver runs
// it but without any window on screen: the four passes, every token shown in the source
// box and echoed, every trace line written.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/sim_error.h"
#include "support/null_platform.h"

namespace pentavore {
namespace {

// 2048 tokens: declarations of every kind the compiler takes, pragmas, and the closing END.
std::string SourceAtTheTokenLimit() {
  std::string source = "PROGRAM BENCH\r\n";
  int tokens = 2;
  auto add = [&](const std::string& line, int count) {
    source += line + "\r\n";
    tokens += count;
  };
  for (int i = 0; i < 150; ++i) add("VAR V" + std::to_string(i) + " INTEGER", 3);
  for (int i = 0; i < 20; ++i) add("REGVAR R" + std::to_string(i) + " BOOLEAN", 3);
  for (int i = 0; i < 10; ++i) add("VAR A" + std::to_string(i) + " ARRAY(8) BYTE % a table", 7);
  for (int i = 0; i < 10; ++i) add("VAR S" + std::to_string(i) + " STRING(8)", 6);
  for (int i = 0; (2047 - tokens) % 4 != 0; ++i) add("VAR W" + std::to_string(i) + " INTEGER", 3);
  while (tokens < 2047) add("#PRAGMA UNROLLCNT = " + std::to_string(tokens % 9), 4);
  add("END", 1);
  return source;
}

// Compiles Source once per iteration as the compile driver does, with fast compilation.
void CompileEachIteration(benchmark::State& state, Simulator& sim, const std::string& source) {
  CompilerUserForm& window = *sim.CompilerUserFrm;
  sim.Compiler.FastCompile = true;
  for (auto _ : state) {
    window.CurrentSourceBox().SetText(source);
    window.CurrentProgressBox().Clear();
    try {
      SourceCompiler(sim).CompileProgram(source, false, 0);
    } catch (const SimError&) {
      // Reported by the compiler window to the user; here the check after the loop fails.
      sim.Compiler.CompileErrorFlag = true;
    }
  }
}

void BM_CompileAtTheTokenLimit(benchmark::State& state) {
  NullPlatform host;
  Simulator sim(host);
  sim.StartCpu();
  CompileEachIteration(state, sim, SourceAtTheTokenLimit());
  if (sim.Compiler.TokenCount != 2048 || sim.Compiler.CompileErrorFlag || sim.Compiler.CodeCount == 0)
    state.SkipWithError(("the source did not compile as intended (" +
                         std::to_string(sim.Compiler.CodeCount) + " instructions, errors " +
                         (sim.Compiler.CompileErrorFlag ? "listed" : "none") + ")")
                            .c_str());
  state.counters["tokens"] = sim.Compiler.TokenCount;
}
BENCHMARK(BM_CompileAtTheTokenLimit)->Unit(benchmark::kMillisecond);

// Statements rather than declarations: expressions, conditions, loops and SELECTs, up to
// about 2000 tokens, compiled with every option that changes their code.
std::string StatementsNearTheTokenLimit() {
  std::string source = "PROGRAM STATEMENTS\r\nVAR A INTEGER\r\nVAR B INTEGER\r\nVAR S STRING(8)\r\n";
  const std::string block =
      "A = (A + B * 3) / 2 - 1\r\n"
      "IF A < B AND B < 10 OR A = 7 THEN\r\n  S = \"text\"\r\nELSE\r\n  WRITELN(A, $S)\r\nEND IF\r\n"
      "FOR B = 1 TO 4\r\n  A = A + B\r\nNEXT\r\n"
      "WHILE A > 0\r\n  A = A - 3\r\nWEND\r\n"
      "SELECT A\r\nCASE 1\r\n  B = 2\r\nCASE 2 CASE 3\r\n  B = 3\r\nCASE ELSE\r\n  B = 0\r\nEND SELECT\r\n";
  for (int i = 0; i < 23; ++i) source += block;  // 84 tokens each
  return source + "END\r\n";
}

void BM_CompileStatements(benchmark::State& state) {
  NullPlatform host;
  Simulator sim(host);
  sim.StartCpu();
  for (const int option : {CompilerOption::ConstantFolding, CompilerOption::LogicalShortCircuits,
                           CompilerOption::LoopUnrolling, CompilerOption::StringCompareInstructions,
                           CompilerOption::AutoIncrementLoadStore, CompilerOption::IndexedCaseCode})
    sim.Compiler.CompilerOptions[static_cast<size_t>(option)] = true;
  CompileEachIteration(state, sim, StatementsNearTheTokenLimit());
  if (sim.Compiler.CompileErrorFlag || sim.Compiler.CodeCount < 100)
    state.SkipWithError(("the source did not compile as intended (" +
                         std::to_string(sim.Compiler.CodeCount) + " instructions, errors " +
                         (sim.Compiler.CompileErrorFlag ? "listed" : "none") + ")")
                            .c_str());
  state.counters["tokens"] = sim.Compiler.TokenCount;
  state.counters["instructions"] = sim.Compiler.CodeCount;
}
BENCHMARK(BM_CompileStatements)->Unit(benchmark::kMillisecond);

// Unrolled loops, 32 trips each and the rest in a last loop: Trips trips in all.
std::string UnrolledLoops(int Trips) {
  std::string source = "PROGRAM UNROLLED\r\nVAR A INTEGER\r\nVAR B INTEGER\r\nVAR C INTEGER\r\nVAR I INTEGER\r\n";
  for (int done = 0; done < Trips; done += 32)
    source += "FOR I = 1 TO " + std::to_string(std::min(32, Trips - done)) +
              "\r\n  A = A + I * 4\r\n  B = B - A / 2\r\n  IF A > B THEN\r\n    C = C + 1\r\n  END IF\r\nNEXT\r\n";
  return source + "WRITELN(A, $' ', B, $' ', C)\r\nEND\r\n";
}

// The most trips whose code, as emitted before the optimiser shortens it, still fits below
// code address 32768 (32726 bytes, 5982 instructions): the fullest buffer a program
// compiles to. The optimiser's passes, padding, re-scheduling and relative jumps then work
// through all of it.
constexpr int kTripsFillingTheBuffer = 186;

void BM_CompileWithEveryOptimiserOption(benchmark::State& state) {
  NullPlatform host;
  Simulator sim(host);
  sim.StartCpu();
  sim.Compiler.CompilerOptions.fill(true);
  CompileEachIteration(state, sim, UnrolledLoops(kTripsFillingTheBuffer));
  if (sim.Compiler.CompileErrorFlag || sim.Compiler.CodeCount < 6000)
    state.SkipWithError(("the source did not compile as intended (" +
                         std::to_string(sim.Compiler.CodeCount) + " instructions, errors " +
                         (sim.Compiler.CompileErrorFlag ? "listed" : "none") + ")")
                            .c_str());
  state.counters["instructions"] = sim.Compiler.CodeCount;
  state.counters["code bytes"] = sim.Compiler.NextCodeAddress;
}
BENCHMARK(BM_CompileWithEveryOptimiserOption)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pentavore
