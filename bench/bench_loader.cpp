// Loading a compiled program of about 3,000 instructions into two tightly coupled CPUs
// without any window on screen: the base search, the identity checks, the data memory, and
// the transfer with its verification, sorting and assembly on each CPU.

#include <benchmark/benchmark.h>

#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "loader/program_loader.h"
#include "support/null_platform.h"

namespace pentavore {
namespace {

constexpr int kInstructions = 3000;

// The current tab holds a compiled program whose code buffer is then refilled with
// kInstructions instructions (a third of them INC R01, the rest NOP, then HLT).
bool PrepareProgram(Simulator& Sim) {
  CompilerUserForm& window = *Sim.CompilerUserFrm;
  Sim.Compiler.FastCompile = true;
  window.CurrentSourceBox().SetText("PROGRAM BIG\r\nVAR A INTEGER\r\nA = 5\r\nEND\r\n");
  if (!window.CompileCurrentSource()) return false;
  CompilerState& s = Sim.Compiler;
  s.CodeCount = 0;
  s.NextCodeAddress = 0;
  s.EmissionSuppressed = false;
  s.TokenCursor = -1;
  SourceCompiler compiler(Sim);
  for (int i = 0; i < kInstructions - 1; ++i) {
    if (i % 3 == 0)
      compiler.Emitter.EmitInstruction("INC", "R01");
    else
      compiler.Emitter.EmitInstruction("NOP");
  }
  compiler.Emitter.EmitInstruction("HLT");
  window.CodeSizeTextBox.SetText(std::to_string(s.NextCodeAddress));
  window.StartAddressTextBox.SetText("0");
  s.ProgramStartAddress = 0;
  return s.CodeCount == kInstructions;
}

void BM_LoadIntoTwoTightlyCoupledCpus(benchmark::State& state) {
  NullPlatform host;
  Simulator sim(host);
  SimForm& cpu0 = *sim.StartCpu();
  SimForm& cpu1 = *sim.StartCpu();
  if (!PrepareProgram(sim)) {
    state.SkipWithError("the program was not prepared");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    while (cpu0.ProgramInfoListView.Count() > 0)
      cpu0.RemoveSelectedProgram(static_cast<int16_t>(std::stoi(cpu0.ProgramInfoListView.Item(0).Tag)));
    state.ResumeTiming();
    if (!UploadProgramCode(sim, UploadRequest{.CPUNumber = int16_t{0}})) {
      state.SkipWithError("the load failed");
      return;
    }
  }
  if (cpu0.Code.InstListPtr() != kInstructions || cpu1.Code.InstListPtr() != kInstructions)
    state.SkipWithError("the code is not in both CPUs");
  state.counters["instructions"] = kInstructions;
}
BENCHMARK(BM_LoadIntoTwoTightlyCoupledCpus)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pentavore
