// The run step with the windows: the application under the offscreen platform, with the
// CPU window and the pipeline window shown, running the loop at the fastest slider setting
// (1 ms a tick) on the real timers for a second of wall time per iteration. Reports the
// clocks per second the timer achieved and the processor time each tick cost (the run
// step and its share of the repaints); at 1 ms a tick the second must stay under 1 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include "app/view/application.h"
#include "loop_program.h"
#include "pipeline/inst_pipeline_form.h"
#include "view_bench.h"

namespace pentavore {
namespace {

void BM_RunStepWithViews(benchmark::State& State) {
  OffscreenApplication offscreen("bench_run_step_views");
  SimForm& cpu = *offscreen.App.Sim().Cpu(0);
  LoadLoopProgram(offscreen.App.Sim(), cpu);
  InstPipelineForm& pipeline = *cpu.InstPipelineFrm;
  pipeline.NoInstPipelineCheck.SetValue(0);
  pipeline.OpndFwdCheck.SetValue(1);
  pipeline.Show();
  cpu.SpeedSlider.SetValue(cpu.SpeedSlider.Min);
  cpu.RunCommandClick();

  int64_t clocks = 0;
  double wall = 0, processor = 0;
  for (auto _ : State) {
    const int32_t before = pipeline.TotalClocks;
    const double processorBefore = ProcessSeconds();
    wall += RunEventLoopForASecond();
    processor += ProcessSeconds() - processorBefore;
    clocks += pipeline.TotalClocks - before;
    if (cpu.StopRun) State.SkipWithError("the run stopped");
  }
  cpu.StopCommandButton.RaiseClick();
  State.counters["clocks/s"] = static_cast<double>(clocks) / wall;
  State.counters["ms/tick"] = clocks > 0 ? processor * 1000.0 / static_cast<double>(clocks) : 0.0;
}

BENCHMARK(BM_RunStepWithViews)->Iterations(3)->Unit(benchmark::kMillisecond);

// The ceiling the machine sets: a precise 1 ms Qt timer whose tick does nothing. A run at
// 1 ms a tick cannot clock faster than this timer ticks.
void BM_EmptyPreciseTimer(benchmark::State& State) {
  Arguments arguments("bench_run_step_views");
  QCoreApplication qt(arguments.argc, arguments.argv);
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  int64_t ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(1);
  double wall = 0;
  for (auto _ : State) wall += RunEventLoopForASecond();
  State.counters["ticks/s"] = static_cast<double>(ticks) / wall;
}

BENCHMARK(BM_EmptyPreciseTimer)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pentavore
