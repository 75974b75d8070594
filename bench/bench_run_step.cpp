// The run step, headless: a loop of arithmetic, a store and a load, a call and a taken
// conditional jump, run through RunOneCycle with the five-stage pipeline and operand
// forwarding on, no window shown and virtual time, with the caches on and off. Reports
// pipeline clocks and instructions per second.

#include <benchmark/benchmark.h>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "loop_program.h"
#include "pipeline/inst_pipeline_form.h"
#include "support/null_platform.h"

namespace pentavore {
namespace {

// CPU 0 with the loop as its one program, ready to run.
struct LoopMachine {
  explicit LoopMachine(bool Caches) {
    LoadLoopProgram(sim, cpu);
    cpu.InstCacheFrm->Cache.CacheEnabled = Caches;
    cpu.DataCacheFrm->Cache.CacheEnabled = Caches;
    InstPipelineForm& pipeline = *cpu.InstPipelineFrm;
    pipeline.NoInstPipelineCheck.SetValue(0);
    pipeline.OpndFwdCheck.SetValue(1);
    cpu.RunCommandClick();
  }

  NullPlatform platform;
  Simulator sim{platform};
  SimForm& cpu = *sim.StartCpu();
};

void RunSteps(benchmark::State& State, bool Caches) {
  LoopMachine machine(Caches);
  InstPipelineForm& pipeline = *machine.cpu.InstPipelineFrm;
  const int32_t clocksBefore = pipeline.TotalClocks;
  const int32_t instructionsBefore = pipeline.TotalInstructions;
  for (auto _ : State) {
    machine.cpu.RunOneCycle();
    if (machine.cpu.StopRun) State.SkipWithError("the run stopped");
  }
  State.counters["clocks/s"] = benchmark::Counter(static_cast<double>(pipeline.TotalClocks - clocksBefore),
                                                  benchmark::Counter::kIsRate);
  State.counters["instructions/s"] = benchmark::Counter(
      static_cast<double>(pipeline.TotalInstructions - instructionsBefore), benchmark::Counter::kIsRate);
}

void BM_RunStepCachesOn(benchmark::State& State) { RunSteps(State, true); }
void BM_RunStepCachesOff(benchmark::State& State) { RunSteps(State, false); }

BENCHMARK(BM_RunStepCachesOn);
BENCHMARK(BM_RunStepCachesOff);

}  // namespace
}  // namespace pentavore
