// The run step, headless: a loop of arithmetic, a store and a load, a call and a taken
// conditional jump, run through RunOneCycle with the five-stage pipeline and operand
// forwarding on, no window shown and virtual time, with the caches on and off. Reports
// pipeline clocks and instructions per second.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"
#include "support/null_platform.h"

namespace pentavore {
namespace {

// A loop as compiled code tends to be: mostly arithmetic and logic on registers, a byte
// stored and loaded back, a call to a small routine and a conditional jump back.
const std::vector<std::string> kLoop = {
    "L:",           "MOV #10, R01",  "ADD #3, R01", "MOV #5, R04", "SUB #1, R04", "STB R01, 20",
    "ADD R04, R05", "AND #255, R05", "LDB 20, R02", "OR #1, R06",  "MSF",         "CAL $SUB",
    "CMP #13, R02", "JEQ $L",        "HLT",         "SUB:",        "ADD #1, R03", "AND #255, R03",
    "RET"};

// CPU 0 with the loop as its one program, ready to run.
struct LoopMachine {
  explicit LoopMachine(bool Caches) {
    cpu.CreateNewProgram("LOOP", 0, 0, 0, 1);
    LoadCode();
    cpu.InstCacheFrm->Cache.CacheEnabled = Caches;
    cpu.DataCacheFrm->Cache.CacheEnabled = Caches;
    InstPipelineForm& pipeline = *cpu.InstPipelineFrm;
    pipeline.NoInstPipelineCheck.SetValue(0);
    pipeline.OpndFwdCheck.SetValue(1);
    cpu.RunCommandClick();
  }

  // The code as the instruction dialog would add it, labels first so that jumps may name
  // labels further on.
  void LoadCode() {
    for (const std::string& line : kLoop) {
      int16_t slot = 0;
      if (line.back() == ':') cpu.Labels.AddProgramLabel(line.substr(0, line.size() - 1), 0, 0, slot);
    }
    for (const std::string& line : kLoop) {
      if (line.back() == ':') {
        cpu.Code.AddNewInstruction(0, line.substr(0, line.size() - 1), -1, false, 0, 0,
                                   {.DontCheckLabel = true, .NoLongUpdate = true});
        continue;
      }
      cpu.Code.VerifyInstruction(line, true);
      const int16_t opcode = sim.OpcodeTable.FindOpCode(line.substr(0, line.find(' ')));
      cpu.Code.AddNewInstruction(0, line, sim.OpcodeTable[opcode].Group, false, sim.CurrentInstBytes, 0,
                                 {.NoLongUpdate = true});
    }
    cpu.Code.UpdateMemoryInstructions(true);
    cpu.MemoryListView.SetSelectedIndex(0);
    cpu.ResetCommandButtonClick();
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
