// Data memory accesses per second: the road every load, store and string move of a
// running program takes. With the window hidden no access formats any text.

#include <benchmark/benchmark.h>

#include "memory/memory_page_form.h"
#include "shell/platform.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"

namespace pentavore {
namespace {

// A host that shows nothing and answers every question with OK.
class SilentPlatform : public Platform {
 public:
  Answer MessageBox(const std::string&, int, const std::string&, bool) override { return Answer::Ok; }
  void SetMousePointer(MousePointer) override {}
  MousePointer GetMousePointer() const override { return MousePointer::Default; }
  void SetTopMost(Form&, bool) override {}
  void SendToBack(Form&) override {}
  void BringToFront(Form&) override {}
  void BringToForeground(Form&) override {}
  void TimerChanged(Timer&) override {}
  void TimerRemoved(Timer&) override {}
  void DoEvents() override {}
  void Sleep(int) override {}
  int32_t TickCount() const override { return 0; }
  void BeginTimerResolution(int) override {}
  void EndTimerResolution(int) override {}
  bool SaveWindowPicture(Form&, const std::string&) override { return true; }
  void Beep(int, int) override {}
};

// CPU 0 with one program of ten pages, as the CPU window makes it.
struct Machine {
  Machine() {
    Sim.StartCpu();
    Sim.Cpu(0)->CreateNewProgram("P", 0, 0, 0, 10);
  }
  DataMemory& Memory() { return Sim.ProcessTable[0].DataMemoryWindow->Memory; }
  SilentPlatform Host;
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
