// A lesson-long session, shortened: the application under the offscreen platform, a compiled
// program that ends after a short loop loaded into CPU 0, its OS running round robin with
// "Auto Random Run" (resource allocation allowed) at the fastest speed, the log at "High",
// the OS window, the process list and the process-states view shown. After a warm-up the
// resident memory is sampled every second while the generator keeps making processes and
// ending them. Reports the growth of the resident memory in MiB a minute (the slope of the
// samples), the growth of the log's own text over the same time, the processes ended, the
// share of a core the process used (its processor seconds over the wall seconds of the
// measure) and, once the OS is suspended, what the log's CLEAR gives back. BM_Soak runs the
// session with the process-states view still; BM_SoakAnimated with its "Animate" ticked, so
// that every move walks its path while the OS waits for it.
//
// The warm-up and the measure default to one and two minutes; PENTAVORE_SOAK_WARMUP and
// PENTAVORE_SOAK_MEASURE (seconds) shorten them for a quick look, PENTAVORE_SOAK_SHOW_LOG=1
// shows the log window as well, and PENTAVORE_SOAK_EXIT=1 ends the program right after the
// measure, with everything still in place (for a heap profile that lists what is held),
// PENTAVORE_SOAK_LOG names a file the log is written to then, and PENTAVORE_SOAK_TRACE=1
// prints the resident memory and the allocator's figures every second.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/window/compiler_user_form.h"
#include "loader/program_loader.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/ready_queue_form.h"
#include "view_bench.h"

namespace pentavore {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// A process of this program ends by itself after a few thousand instructions.
constexpr const char* kSource =
    "PROGRAM SOAK\r\nVAR N INTEGER\r\nVAR S INTEGER\r\nFOR N = 1 TO 100\r\nS = S + N\r\nNEXT\r\nEND\r\n";

int SecondsFrom(const char* Variable, int Default) {
  const char* text = std::getenv(Variable);
  const int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : Default;
}

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

// What the program's allocations hold (in use), and what the allocator holds for them.
double HeapInUseMiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / kMiB;
}
double HeapHeldMiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.arena + info.hblkhd) / kMiB;
}

// The least-squares slope of the samples over the wall seconds they were taken at, in MiB
// a minute. A second of the event loop lasts longer while a wait nested in it (an
// animation) has still to end, so the samples are not a second apart.
double SlopePerMinute(const std::vector<double>& Seconds, const std::vector<double>& Samples) {
  const auto n = static_cast<double>(Samples.size());
  if (Samples.size() < 2) return 0.0;
  double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
  for (size_t i = 0; i < Samples.size(); ++i) {
    const double x = Seconds[i];
    sumX += x, sumY += Samples[i], sumXY += x * Samples[i], sumXX += x * x;
  }
  return (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX) * 60.0;
}

// The processes whose exit statistics the log shows from a position on.
double EndedSince(const OSLogForm& Log, size_t From) {
  const std::string& text = Log.LogTextBox.Text();
  int ended = 0;
  for (size_t at = text.find("*** STATS FOR PROCESS", From); at != std::string::npos;
       at = text.find("*** STATS FOR PROCESS", at + 1))
    ++ended;
  return ended;
}

bool CompileAndLoad(Simulator& Sim) {
  CompilerUserForm& compiler = *Sim.CompilerUserFrm;
  compiler.CurrentSourceBox().SetText(kSource);
  if (!compiler.CompileCurrentSource()) return false;
  int16_t base = -1;
  return UploadProgram(Sim, UploadRequest{.ProgBaseAddress = &base, .NoNotUploadedMsg = true, .CPUNumber = int16_t{0}}) ==
         UploadOutcome::Loaded;
}

void RunSoak(benchmark::State& State, bool Animate) {
  const int warmUp = SecondsFrom("PENTAVORE_SOAK_WARMUP", 60);
  const int measure = SecondsFrom("PENTAVORE_SOAK_MEASURE", 120);
  OffscreenApplication offscreen("bench_soak");
  Simulator& sim = offscreen.App.Sim();
  SimForm& cpu0 = *sim.Cpu(0);
  OSUserForm& os = *sim.CPUTable[0].OSWindow;
  OSLogForm& log = *sim.OSLogFrm;
  if (!CompileAndLoad(sim)) {
    State.SkipWithError("the program did not compile and load");
    return;
  }

  cpu0.SpeedSlider.SetValue(cpu0.SpeedSlider.Min);
  os.Show();
  os.RROptionButton.SetValue(true);
  os.RROptionButton.RaiseClick();
  os.SpeedSlider.SetValue(os.SpeedSlider.Min);
  // Two pages at most: main memory holds every process, so they run rather than swap.
  os.MaxAutoPagesComboBox.SetListIndex(1);
  os.AutoRunCheckBox.SetValue(1);
  os.AllowResourceAllocCheck.SetValue(1);
  os.ResourceReqSlider.SetValue(25);
  log.LogDetailCombo.SetListIndex(3);
  if (SecondsFrom("PENTAVORE_SOAK_SHOW_LOG", 0) == 1) log.Show();
  sim.ProcessListWindow().Show();
  os.ReadyQueueFrm->Show();
  os.ReadyQueueFrm->AnimateCheck.SetValue(Animate ? 1 : 0);
  // START returns once the generator has made its first process.
  os.StartCommandButton.RaiseClick();

  for (auto _ : State) {
    for (int second = 0; second < warmUp && !os.StopOS; ++second) RunEventLoopForASecond();
    const double logBefore = log.LogTextBox.TextLength();
    std::vector<double> samples{ResidentMiB()}, sampledAt{0.0};
    const double processorBefore = ProcessSeconds();
    double wallSeconds = 0;
    const double inUseBefore = HeapInUseMiB(), heldBefore = HeapHeldMiB();
    for (int second = 0; second < measure && !os.StopOS; ++second) {
      wallSeconds += RunEventLoopForASecond();
      samples.push_back(ResidentMiB());
      sampledAt.push_back(wallSeconds);
      if (std::getenv("PENTAVORE_SOAK_TRACE"))
        std::fprintf(stderr, "%3d s: resident %.2f, in use %.2f, held %.2f, mapped %.2f MiB, log %d\n", second,
                     samples.back(), HeapInUseMiB(), HeapHeldMiB(), static_cast<double>(mallinfo2().hblkhd) / kMiB,
                     log.LogTextBox.TextLength());
    }
    if (os.StopOS) {
      State.SkipWithError("the OS session ended");
      return;
    }
    const double processorSeconds = ProcessSeconds() - processorBefore;
    const double minutes = wallSeconds / 60.0;
    State.counters["cpu_share"] = wallSeconds > 0 ? processorSeconds / wallSeconds : 0.0;
    State.counters["growth_MiB_per_min"] = SlopePerMinute(sampledAt, samples);
    State.counters["log_text_MiB_per_min"] = (log.LogTextBox.TextLength() - logBefore) / kMiB / minutes;
    State.counters["resident_MiB"] = samples.back();
    State.counters["heap_in_use_MiB_per_min"] = (HeapInUseMiB() - inUseBefore) / minutes;
    State.counters["heap_held_MiB_per_min"] = (HeapHeldMiB() - heldBefore) / minutes;
    State.counters["processes_ended_per_min"] = EndedSince(log, static_cast<size_t>(logBefore)) / minutes;
    if (SecondsFrom("PENTAVORE_SOAK_EXIT", 0) == 1) {
      std::fprintf(stderr,
                   "growth %.2f MiB/min, log text %.3f, heap in use %.3f, held %.3f MiB/min, %.0f ended/min, "
                   "%.2f of a core\n",
                   State.counters["growth_MiB_per_min"].value, State.counters["log_text_MiB_per_min"].value,
                   State.counters["heap_in_use_MiB_per_min"].value, State.counters["heap_held_MiB_per_min"].value,
                   State.counters["processes_ended_per_min"].value, State.counters["cpu_share"].value);
      if (const char* path = std::getenv("PENTAVORE_SOAK_LOG")) std::ofstream(path) << log.LogTextBox.Text();
      std::_Exit(0);
    }
  }

  // Suspended, the log stands still; CLEAR then gives its memory back.
  os.SuspendCommand.RaiseClick();
  RunEventLoopForASecond();
  const double logText = log.LogTextBox.TextLength() / kMiB;
  const double beforeClear = ResidentMiB();
  log.ClearCommand.RaiseClick();
  RunEventLoopForASecond();
  State.counters["log_text_MiB"] = logText;
  State.counters["clear_returned_MiB"] = beforeClear - ResidentMiB();
  os.AutoRunCheckBox.SetValue(0);
}

void BM_Soak(benchmark::State& State) { RunSoak(State, false); }
void BM_SoakAnimated(benchmark::State& State) { RunSoak(State, true); }

BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SoakAnimated)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pentavore
