// The OS cycle, headless: processes of the benchmark loop under a scheduler session,
// RunOSCycle called directly with no timers or views. FCFS with the log at "Low" once on one
// CPU with four processes and once on four tightly coupled CPUs with eight; then round robin
// on the four CPUs, by 100 slots with the log at "Low" and by 1 slot with the log at "High";
// then round robin by 100 slots again with the process list and tree windows open, which
// are brought up to date at every change of state.
// The first two also run each cycle as the cycle timer's tick, in a task as in the application.
// Reports pipeline clocks per second over all CPUs, to set against BM_RunStepCachesOn (the
// run step alone), and context switches (dispatches) per second. Last, one process on one CPU
// does a semaphore WAIT and SIGNAL on a count of 1 over and over: system calls per second.
// Between them, two processes that main memory holds only one of at a time, on one CPU and
// on two, where the second CPU waits for memory beside the running process.

#include <benchmark/benchmark.h>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "os/kernel/os_log_form.h"
#include "loop_program.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/process_tree_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "support/null_platform.h"

namespace pentavore {
namespace {

// NullPlatform lets no time pass, yet creating a process pauses on the system's 1 ms clock
// for each page it swaps in. While the machine is set up, each DoEvents here lets one tick
// of that clock pass, so those pauses end; the cycles measured run with no clock at all.
class SetUpPlatform : public NullPlatform {
 public:
  Timer* Clock = nullptr;
  void DoEvents() override {
    if (Clock && Clock->Running() && Clock->Tick) Clock->Tick();
  }
};

// The scheduling scheme: FCFS, or round robin by Slots instructions; the log's detail index.
struct Scheme {
  int Slots = 0;
  int LogDetail = 1;
  const std::vector<std::string>* Code = &kLoop;
  bool Pipeline = true;
  bool ProcessLists = false;  // the process list and tree windows shown
  int Pages = 1;               // the data pages of each process
};

// The semaphore's count is 1 at address 20; each turn of the loop is five instructions, two
// of them system calls, run one at a time. The caller is no thread, so it never waits.
// The HLT after the jump is never reached: it ends the code the pipeline fetches ahead.
const std::vector<std::string> kSemaphoreLoop = {"MOV #1, R01", "STW R01, 20", "L:",     "PSH #20", "SWI 21",
                                                 "PSH #20",     "SWI 22",      "JMP $L", "HLT"};
constexpr double kCallsPerLoopInstruction = 2.0 / 5.0;

struct OSMachine {
  OSMachine(int Cpus, int Processes, const Scheme& Chosen) {
    platform.Clock = &sim.CompilerUserFrm->SystemUpRSTimer;
    LoadLoopProgram(sim, cpu, *Chosen.Code);
    // Tightly coupled CPUs started now share the code memory, so they hold the loop too.
    for (int more = 1; more < Cpus; ++more) sim.StartCpu();
    for (int number = 0; number < Cpus; ++number) {
      SimForm& each = *sim.Cpu(number);
      each.InstCacheFrm->Cache.CacheEnabled = true;
      each.DataCacheFrm->Cache.CacheEnabled = true;
      each.InstPipelineFrm->NoInstPipelineCheck.SetValue(Chosen.Pipeline ? 0 : 1);
      each.InstPipelineFrm->OpndFwdCheck.SetValue(1);
    }
    sim.OSLogFrm->LogDetailCombo.SetListIndex(Chosen.LogDetail);
    if (Chosen.Slots > 0) {
      os.RROptionButton.SetValue(true);
      os.RROptionButton.RaiseClick();
      os.InstSlotOption.SetValue(true);
      for (int row = 0; row < os.TimeSlotComboBox.ListCount(); ++row)
        if (os.TimeSlotComboBox.List()[static_cast<size_t>(row)] == std::to_string(Chosen.Slots)) os.TimeSlotComboBox.SetListIndex(row);
    }
    os.MemoryPagesComboBox.SetListIndex(Chosen.Pages - 1);
    for (int process = 0; process < Processes; ++process) os.LoadProgramButton.RaiseClick();
    if (Chosen.ProcessLists) {
      sim.ProcessListWindow().Show();
      sim.ProcessTreeWindow().Show();
    }
    os.StartScheduler();
    os.OSCycleTimer.SetEnabled(false);  // the benchmark runs the cycles itself
    platform.Clock = nullptr;
  }
  int64_t Clocks() const {
    int64_t clocks = 0;
    for (int number = 0; number < kMaxCPUs; ++number)
      if (SimForm* each = sim.Cpu(number)) clocks += each->InstPipelineFrm->TotalClocks;
    return clocks;
  }

  SetUpPlatform platform;
  Simulator sim{platform};
  SimForm& cpu = *sim.StartCpu();
  OSUserForm& os = *cpu.OSUserFrm;
};

// AsTick runs each cycle as the application does, as the cycle timer's tick in a task of
// its own; otherwise RunOSCycle is called directly.
void OSCycles(benchmark::State& State, int Cpus, int Processes, const Scheme& Chosen = {}, bool AsTick = false) {
  OSMachine machine(Cpus, Processes, Chosen);
  for (int warm = 0; warm < 4; ++warm) machine.os.RunOSCycle();  // every CPU gets its process
  const int64_t clocksBefore = machine.Clocks();
  const int32_t dispatchesBefore = machine.os.DispatchCount;
  for (auto _ : State) {
    if (AsTick)
      machine.os.OSCycleTimer.Fire(machine.platform.Tasks());
    else
      machine.os.RunOSCycle();
    if (machine.os.StopOS) State.SkipWithError("the session ended");
  }
  const auto clocks = static_cast<double>(machine.Clocks() - clocksBefore);
  State.counters["clocks/s"] = benchmark::Counter(clocks, benchmark::Counter::kIsRate);
  State.counters["s/clock"] =
      benchmark::Counter(clocks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  State.counters["switches/s"] =
      benchmark::Counter(static_cast<double>(machine.os.DispatchCount - dispatchesBefore), benchmark::Counter::kIsRate);
}

void BM_OSCycleOneCPU(benchmark::State& State) { OSCycles(State, 1, 4); }
void BM_OSCycleOneCPUAsTick(benchmark::State& State) { OSCycles(State, 1, 4, {}, true); }
void BM_OSCycleFourCPUs(benchmark::State& State) { OSCycles(State, 4, 8); }
void BM_OSCycleFourCPUsAsTick(benchmark::State& State) { OSCycles(State, 4, 8, {}, true); }
void BM_OSCycleFourCPUsRR100(benchmark::State& State) { OSCycles(State, 4, 8, {.Slots = 100, .LogDetail = 1}); }
void BM_OSCycleFourCPUsRR1High(benchmark::State& State) { OSCycles(State, 4, 8, {.Slots = 1, .LogDetail = 3}); }
void BM_OSCycleFourCPUsRR100Lists(benchmark::State& State) {
  OSCycles(State, 4, 8, {.Slots = 100, .LogDetail = 1, .ProcessLists = true});
}

// Two processes of ten pages each, and main memory holds ten: one runs, the other waits in
// READY until the first leaves memory. On two CPUs the second CPU stays idle meanwhile; its
// visits must cost the running process next to nothing against the same on one CPU.
void BM_OSCycleMemoryForOneOneCPU(benchmark::State& State) { OSCycles(State, 1, 2, {.Pages = 10}); }
void BM_OSCycleMemoryForOneTwoCPUs(benchmark::State& State) { OSCycles(State, 2, 2, {.Pages = 10}); }

void BM_OSSemaphoreCalls(benchmark::State& State) {
  OSMachine machine(1, 1, {.Code = &kSemaphoreLoop, .Pipeline = false});
  // A system call reaches the OS only while its cycle timer is on; no time passes here, so
  // the timer never fires and the cycles are still the benchmark's own.
  machine.os.OSCycleTimer.SetEnabled(true);
  for (int warm = 0; warm < 20; ++warm) machine.os.RunOSCycle();  // dispatched and past the set-up
  const int32_t instructionsBefore = machine.os.TickCount;
  for (auto _ : State) {
    machine.os.RunOSCycle();
    if (machine.os.StopOS) State.SkipWithError("the session ended");
  }
  const double calls = (machine.os.TickCount - instructionsBefore) * kCallsPerLoopInstruction;
  State.counters["calls/s"] = benchmark::Counter(calls, benchmark::Counter::kIsRate);
}

// What running a tick as a task adds: a tick that does nothing, called, or run as a task.
void BM_EmptyTick(benchmark::State& State) {
  NullPlatform platform;
  Timer timer("Empty", 1);
  int ticks = 0;
  timer.Tick = [&ticks] { ++ticks; };
  for (auto _ : State) {
    if (State.range(0) != 0)
      timer.Fire(platform.Tasks());
    else
      timer.Tick();
  }
  benchmark::DoNotOptimize(ticks);
}

BENCHMARK(BM_EmptyTick)->ArgName("AsTask")->Arg(0)->Arg(1);
BENCHMARK(BM_OSCycleOneCPU);
BENCHMARK(BM_OSCycleOneCPUAsTick);
BENCHMARK(BM_OSCycleFourCPUs);
BENCHMARK(BM_OSCycleFourCPUsAsTick);
BENCHMARK(BM_OSCycleFourCPUsRR100);
BENCHMARK(BM_OSCycleFourCPUsRR1High);
BENCHMARK(BM_OSCycleFourCPUsRR100Lists);
BENCHMARK(BM_OSCycleMemoryForOneOneCPU);
BENCHMARK(BM_OSCycleMemoryForOneTwoCPUs);
BENCHMARK(BM_OSSemaphoreCalls);

}  // namespace
}  // namespace pentavore
