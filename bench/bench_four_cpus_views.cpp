// Four CPUs with their windows: the application under the offscreen platform, CPU 0 with
// the loop program and three more CPUs started with "START NEW CPU..." (tightly coupled,
// so they take the program over from the shared code memory), each running the loop with
// its CPU window and pipeline window shown, CPU 0's cache windows shown too, all at the
// fastest slider setting (1 ms a tick) on the real timers for a second of wall time per
// iteration, after a second that lets the windows appear. Reports each CPU's clocks per
// second, the processor time per tick over all CPUs and the share of one core the four
// take together.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <string>

#include "app/view/application.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "loop_program.h"
#include "pipeline/inst_pipeline_form.h"
#include "view_bench.h"

namespace pentavore {
namespace {

constexpr int kCpus = 4;

// A CPU as a person sets it going: the program selected in its list, the pipeline with
// operand forwarding, its windows shown, the slider at "Fast", RUN.
void SetGoing(SimForm& Cpu) {
  Cpu.ProgramInfoListView.SetSelectedIndex(0);
  Cpu.ProgramInfoListView.RaiseClick();
  InstPipelineForm& pipeline = *Cpu.InstPipelineFrm;
  pipeline.NoInstPipelineCheck.SetValue(0);
  pipeline.OpndFwdCheck.SetValue(1);
  Cpu.Show();
  pipeline.Show();
  Cpu.SpeedSlider.SetValue(Cpu.SpeedSlider.Min);
  Cpu.RunCommand.RaiseClick();
}

void BM_FourCpusWithViews(benchmark::State& State) {
  OffscreenApplication offscreen("bench_four_cpus_views");
  Simulator& sim = offscreen.App.Sim();
  SimForm& cpu0 = *sim.Cpu(0);
  LoadLoopProgram(sim, cpu0);
  for (int n = 1; n < kCpus; ++n) cpu0.NewCPUCommand.RaiseClick();
  std::array<SimForm*, kCpus> cpus{};
  for (int n = 0; n < kCpus; ++n) {
    cpus[n] = sim.Cpu(n);
    if (!cpus[n] || cpus[n]->ProgramInfoListView.Count() == 0) {
      State.SkipWithError("a CPU did not take the program over");
      return;
    }
  }
  cpu0.InstCacheFrm->Show();
  cpu0.DataCacheFrm->Show();
  for (SimForm* cpu : cpus) SetGoing(*cpu);
  // The windows just shown are laid out and painted whole the first time the events run,
  // which holds the timers up for a moment: the measure starts once they are on the screen.
  RunEventLoopForASecond();

  std::array<int64_t, kCpus> clocks{};
  double wall = 0, processor = 0;
  for (auto _ : State) {
    std::array<int32_t, kCpus> before{};
    for (int n = 0; n < kCpus; ++n) before[n] = cpus[n]->InstPipelineFrm->TotalClocks;
    const double processorBefore = ProcessSeconds();
    wall += RunEventLoopForASecond();
    processor += ProcessSeconds() - processorBefore;
    for (int n = 0; n < kCpus; ++n) {
      clocks[n] += cpus[n]->InstPipelineFrm->TotalClocks - before[n];
      if (cpus[n]->StopRun) State.SkipWithError(("CPU " + std::to_string(n) + " stopped").c_str());
    }
  }
  for (SimForm* cpu : cpus) cpu->StopCommandButton.RaiseClick();
  int64_t all = 0;
  for (int n = 0; n < kCpus; ++n) {
    State.counters["cpu" + std::to_string(n) + " clocks/s"] = static_cast<double>(clocks[n]) / wall;
    all += clocks[n];
  }
  State.counters["ms/tick"] = all > 0 ? processor * 1000.0 / static_cast<double>(all) : 0.0;
  State.counters["core %"] = wall > 0 ? processor * 100.0 / wall : 0.0;
}

BENCHMARK(BM_FourCpusWithViews)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pentavore
