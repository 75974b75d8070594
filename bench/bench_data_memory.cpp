// Data memory accesses per second: the road every load, store and string move of a
// running program takes. With the window hidden no access formats any text.

#include <benchmark/benchmark.h>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "memory/memory_page_form.h"
#include "support/null_platform.h"

namespace pentavore {
namespace {

// CPU 0 with one program of ten pages, as the CPU window makes it.
struct Machine {
  Machine() {
    Sim.StartCpu();
    Sim.Cpu(0)->CreateNewProgram("P", 0, 0, 0, 10);
  }
  DataMemory& Memory() { return Sim.ProcessTable[0].DataMemoryWindow->Memory; }
  NullPlatform Host;
  Simulator Sim{Host};
};

void CachedBytes(benchmark::State& state) {
  Machine machine;
  DataMemory& memory = machine.Memory();
  int16_t addr = 0;
  for (auto _ : state) {
    const auto page = static_cast<int16_t>(addr >> 8);
    const auto offset = static_cast<int16_t>(addr & 255);
    memory.StoreMemoryByte(page, offset, static_cast<uint8_t>(addr));
    benchmark::DoNotOptimize(memory.FetchMemoryByte(page, offset));
    addr = static_cast<int16_t>((addr + 1) % (10 * 256));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(CachedBytes);

void CachedWords(benchmark::State& state) {
  Machine machine;
  DataMemory& memory = machine.Memory();
  int16_t value = 0;
  for (auto _ : state) {
    memory.WriteMemoryWord(3, 254, value, false);  // across the end of page 3
    benchmark::DoNotOptimize(memory.ReadMemoryWord(3, 254, false));
    ++value;
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(CachedWords);

}  // namespace
}  // namespace pentavore
