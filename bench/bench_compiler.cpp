// Compiling a source at the token limit with fast compilation, as the compile driver runs
// it but without any window on screen: the four passes, every token shown in the source
// box and echoed, every trace line written.

#include <benchmark/benchmark.h>

#include <string>

#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/sim_error.h"
#include "shell/simulator.h"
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

void BM_CompileAtTheTokenLimit(benchmark::State& state) {
  NullPlatform host;
  Simulator sim(host);
  sim.StartCpu();
  CompilerUserForm& window = *sim.CompilerUserFrm;
  sim.Compiler.FastCompile = true;
  const std::string source = SourceAtTheTokenLimit();
  for (auto _ : state) {
    window.CurrentSourceBox().SetText(source);
    window.CurrentProgressBox().Clear();
    SourceCompiler(sim).CompileProgram(source, false, 0);
  }
  if (sim.Compiler.TokenCount != 2048 || sim.Compiler.CompileErrorFlag || sim.Compiler.CodeCount == 0)
    state.SkipWithError("the source did not compile as intended");
  state.counters["tokens"] = sim.Compiler.TokenCount;
}
BENCHMARK(BM_CompileAtTheTokenLimit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pentavore
