// One allocation with the deadlock detection that follows it in the default mode, with 30
// processes and every resource contended: R0 to R5 held by processes 0 to 5, each of
// which waits for the next resource (a chain the reduction must unwind), and the other 24
// processes queued behind them. The request measured is queued and then taken back.

#include <benchmark/benchmark.h>

#include "app/simulator.h"
#include "os/monitor/resources_form.h"
#include "programs/process_table.h"
#include "support/null_platform.h"

namespace pentavore {
namespace {

constexpr int kProcesses = 30;

struct ContendedTable {
  ContendedTable() {
    sim.StartCpu();
    ResourcesForm& window = sim.ResourcesWindow();
    table = &window.Table;
    const auto count = static_cast<size_t>(window.GetResourceCount());
    for (int i = 0; i <= kProcesses; ++i) {
      const int16_t pid = TakeLowestFreeSlot(sim.ProcessTable, sim.Identities);
      ProcessRecord& record = sim.ProcessTable[static_cast<size_t>(pid)];
      record.InUse = true;
      record.RecordKind = RecordKinds::SharedInstance;
      for (auto* flags : {&record.ResourcesAllocated, &record.ResourcesAllocatedWork, &record.ResourcesRequested,
                          &record.RequestNoBlock, &record.DeadlockMarks})
        flags->assign(count, false);
      pids.push_back(pid);
    }
    const int resources = window.GetResourceCount();
    for (int r = 0; r < resources; ++r)
      table->AllocateResource(pids[static_cast<size_t>(r)], static_cast<int16_t>(r), false, false);
    for (int r = 0; r + 1 < resources; ++r)
      table->AllocateResource(pids[static_cast<size_t>(r)], static_cast<int16_t>(r + 1), false, false);
    for (int i = resources; i < kProcesses; ++i)
      table->AllocateResource(pids[static_cast<size_t>(i)], static_cast<int16_t>(i % resources), false, false);
  }

  NullPlatform platform;
  Simulator sim{platform};
  ResourceTable* table = nullptr;
  std::vector<int16_t> pids;
};

void BM_AllocationWithDetection(benchmark::State& State) {
  ContendedTable machine;
  ResourceTable& table = *machine.table;
  const int16_t asker = machine.pids.back();  // holds nothing, waits for nothing
  ProcessRecord& record = machine.sim.ProcessTable[static_cast<size_t>(asker)];
  for (auto _ : State) {
    if (table.AllocateResource(asker, 0, false, false) != ResourceCodes::Queued) State.SkipWithError("not queued");
    table.RemoveFromRequestedComboList(asker);
    record.ResourcesRequested[0] = false;
  }
}

BENCHMARK(BM_AllocationWithDetection)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pentavore
