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
#include "shell/number_text.h"
#include "shell/platform.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"

namespace pentavore {
namespace {

// A host with nothing to show and a clock that only moves when told.
class HeadlessPlatform : public Platform {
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
  void Sleep(int Milliseconds) override { Now += Milliseconds; }
  int32_t TickCount() const override { return Now; }
  void BeginTimerResolution(int) override {}
  void EndTimerResolution(int) override {}
  bool SaveWindowPicture(Form&, const std::string&) override { return true; }
  void Beep(int, int) override {}
  std::optional<FileDialogChoice> ShowSaveDialog(const FileDialogRequest&) override { return std::nullopt; }
  bool SaveWindowBitmap(Form&, const std::string&) override { return true; }
  int32_t Now = 0;
};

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

  void LoadCode() {
    ListView& view = cpu.MemoryListView;
    int16_t address = 0;
    for (const std::string& line : kLoop) {
      if (line.back() == ':') {
        int16_t slot = 0;
        cpu.Labels.AddProgramLabel(line.substr(0, line.size() - 1), address, 0, slot);
      } else {
        cpu.VerifyInstruction(line, true);
        address = static_cast<int16_t>(address + sim.CurrentInstBytes);
      }
    }
    address = 0;
    for (const std::string& line : kLoop) {
      const bool label = line.back() == ':';
      int16_t bytes = 0;
      if (!label) {
        cpu.VerifyInstruction(line, true);
        bytes = sim.CurrentInstBytes;
      }
      const int row = view.AddItem(SupportModule::PaddedNumber(address, 4), std::to_string(bytes));
      view.SetCell(row, "LOGICALADDR", SupportModule::PaddedNumber(address, 4));
      view.SetCell(row, "INSTRUCTION", line);
      view.SetCell(row, "BASEADDRESS", "0000");
      address = static_cast<int16_t>(address + bytes);
    }
    sim.ProcessTable[0].CodeSize = address;
    view.SetSelectedIndex(0);
    cpu.ResetCommandButtonClick();
  }

  HeadlessPlatform platform;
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
