// Listing a compiled program of several thousand instructions in the code list with fast
// compilation, as the compile driver does after a compilation, without any window on
// screen: every row with its bytes and source line, the literals and the routine headers.

#include <benchmark/benchmark.h>

#include <string>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "support/null_platform.h"

namespace pentavore {
namespace {

constexpr int kInstructions = 6000;
constexpr int kRoutines = 32;

// One source line per instruction, an instruction of three bytes, a routine every so often.
void FillTables(Simulator& sim) {
  CompilerState& s = sim.Compiler;
  std::string source;
  for (int i = 0; i < kInstructions; ++i) {
    const auto offset = static_cast<int16_t>(source.size());
    source += "X=" + std::to_string(i % 10) + "\r\n";  // 16-bit source positions: short lines
    CodeEntry& e = s.CodeBuffer[static_cast<size_t>(i)];
    e = CodeEntry{};
    e.Address = std::to_string(i * 3);
    e.Size = "3";
    e.Mnemonic = "ADD";
    e.Op1 = "R01";
    e.Op2 = "#" + std::to_string(i % 10);
    e.SourceOffset = offset;
    e.SourceLength = 5;
    e.Code.Count = 3;
    e.Comment = "Add";
  }
  s.CodeCount = kInstructions;
  s.SubroutineCount = kRoutines;
  for (int r = 0; r < kRoutines; ++r) {
    SubroutineEntry& routine = s.SubroutineTable[static_cast<size_t>(r)];
    routine = SubroutineEntry{};
    routine.Name = "R" + std::to_string(r);
    routine.StartAddress = static_cast<int16_t>(r * 150 * 3);
    routine.SourceLine = static_cast<int16_t>(r * 150 + 1);
  }
  s.ProgramStartAddress = kRoutines * 150 * 3;
  s.StringLiteralPool.assign(50, StringLiteral{});
  for (int l = 0; l < 50; ++l) {
    StringLiteral& literal = s.StringLiteralPool[static_cast<size_t>(l)];
    literal.Text = "literal " + std::to_string(l) + '\0';
    literal.Length = static_cast<int16_t>(literal.Text.size());
    literal.Address = static_cast<int16_t>(6 + l * 16);
  }
  s.StringLiteralCount = 50;
  sim.CompilerUserFrm->CurrentSourceBox().SetText(source);
}

void BM_ListSeveralThousandInstructions(benchmark::State& state) {
  NullPlatform host;
  Simulator sim(host);
  sim.StartCpu();
  CompilerUserForm& window = *sim.CompilerUserFrm;
  sim.Compiler.FastCompile = true;
  FillTables(sim);
  ListView& list = *window.CodeListView[0];
  for (auto _ : state) {
    list.Clear();
    if (!window.ListCompiledCode()) state.SkipWithError("the listing stopped");
  }
  state.counters["rows"] = list.Count();
}
BENCHMARK(BM_ListSeveralThousandInstructions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pentavore
