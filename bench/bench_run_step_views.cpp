// The run step with the windows: the application under the offscreen platform, with the
// CPU window and the pipeline window shown, running the loop at the fastest slider setting
// (1 ms a tick) on the real timers for a second of wall time per iteration. Reports the
// clocks per second the timer achieved and the processor time each tick cost (the run
// step and its share of the repaints); at 1 ms a tick the second must stay under 1 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <ctime>

#include "loop_program.h"
#include "pipeline/inst_pipeline_form.h"
#include "shell/view/application.h"

namespace pentavore {
namespace {

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_RunStepWithViews(benchmark::State& State) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "bench_run_step_views";
  char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);
  Application app;
  app.Start();
  SimForm& cpu = *app.Sim().Cpu(0);
  LoadLoopProgram(app.Sim(), cpu);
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
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    wall += static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    processor += ProcessSeconds() - processorBefore;
    clocks += pipeline.TotalClocks - before;
    if (cpu.StopRun) State.SkipWithError("the run stopped");
  }
  cpu.StopCommandButton.RaiseClick();
  State.counters["clocks/s"] = static_cast<double>(clocks) / wall;
  State.counters["ms/tick"] = clocks > 0 ? processor * 1000.0 / static_cast<double>(clocks) : 0.0;
}

BENCHMARK(BM_RunStepWithViews)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pentavore
