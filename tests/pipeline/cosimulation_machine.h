#pragma once
// A CPU run under one pipeline setting, and what its run leaves behind that a program can
// see: the registers, the flags, the stack, data memory as a load reads it (through the
// data cache), what the console shows and how the run ended. Every pipeline setting must
// leave the same as the CPU without a pipeline.

#include <string>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cpu/io_device_form.h"
#include "pipeline/pipeline_fixture.h"
#include "programs/new_instruction_form.h"

namespace pentavore {

struct Setting {
  const char* Name;
  bool Pipeline, Forwarding, Prediction;
  int16_t Stages;
  // The position chosen in the memory read and write cycle lists: the clocks a fetch or
  // read that misses, and a store that goes through to memory, wait.
  int16_t MemoryCycles = 0;
  WritePolicy Policy = WritePolicy::WriteThrough;
};

inline const char* PolicyName(WritePolicy Policy) {
  switch (Policy) {
    case WritePolicy::None:
      return "None";
    case WritePolicy::WriteBack:
      return "Write-Back";
    default:
      return "Write-Through";
  }
}

// The pipeline settings of the window (forwarding, prediction, 5, 4 or 7 stages), each
// with the pipeline on.
inline std::vector<Setting> PipelinedSettings(WritePolicy Policy, int16_t MemoryCycles = 0) {
  std::vector<Setting> settings;
  for (const int16_t stages : {int16_t{5}, int16_t{4}, int16_t{7}})
    for (const bool forwarding : {false, true})
      for (const bool prediction : {false, true})
        settings.push_back({"", true, forwarding, prediction, stages, MemoryCycles, Policy});
  return settings;
}

inline std::string Describe(const Setting& S) {
  if (!S.Pipeline) return std::string("pipeline off, ") + PolicyName(S.Policy);
  return std::to_string(S.Stages) + " stages" + (S.Forwarding ? ", forwarding" : "") +
         (S.Prediction ? ", prediction" : "") + ", " + PolicyName(S.Policy) +
         (S.MemoryCycles ? ", memory waits" : "");
}

// A machine that runs one program after another: each run starts from what a fresh
// machine holds (building one takes far longer than a short run).
class Machine : public PipelineFixture {
 public:
  void TestBody() override {}
  using PipelineFixture::Letter;
  using RunningFixture::Memory;
  using RunningFixture::Pipeline;
  using RunningFixture::Reg;
  using SimulatorFixture::Cpu0;
  struct State {
    std::vector<int16_t> Registers;
    int16_t SR = 0;
    std::vector<int16_t> Stack;
    std::vector<uint8_t> Memory;
    std::string Console;
    bool Halted = false;
    std::vector<std::string> Notices;
    bool operator==(const State&) const = default;
  };
  State RunUnder(const Setting& S, const std::vector<std::string>& Code, int Ticks = 20000) {
    if (Runs_++ > 0) StartAfresh();
    Cpu0.NewInstructionFrm->MemReadCyclesCombo.SetListIndex(S.MemoryCycles);
    Cpu0.NewInstructionFrm->MemWriteCyclesCombo.SetListIndex(S.MemoryCycles);
    DataCacheForm& cache = *Cpu0.DataCacheFrm;
    switch (S.Policy) {
      case WritePolicy::None:
        cache.NoneOption.RaiseClick();
        break;
      case WritePolicy::WriteBack:
        cache.WriteBackOption.RaiseClick();
        break;
      default:
        cache.WriteThroughOption.RaiseClick();
        break;
    }
    if (S.Pipeline) {
      UsePipeline(S.Forwarding);
      Pipeline().JumpPredCheck.SetValue(S.Prediction ? 1 : 0);
      Pipeline().CurrentPipelineStages = S.Stages;
    }
    LoadCode(Code);
    if (Runs_ > 1) ClearRegisters();
    Run(Ticks);
    State state;
    for (int16_t r = 0; r < Cpu0.Registers.RegisterCount(); ++r) state.Registers.push_back(Reg(r));
    state.SR = SR();
    state.Stack = StackTopFirst();
    const DataMemory& memory = Memory();
    const int16_t pid = Cpu0.MemoryPageFrm->OwnerPid;
    for (int16_t page = 0; page < memory.PageCount(); ++page)
      for (int16_t addr = 0; addr < kDataPageSize; ++addr) {
        const DataCacheByte* cached = cache.Cache.PeekByte(pid, page, addr);
        state.Memory.push_back(cached ? cached->Data : memory.PeekByte(page, addr));
      }
    for (const char c : Sim.IODeviceFrm->OutputTextBox.Text())
      if (c != '\r') state.Console += c;
    state.Halted = Cpu0.HaltInstruction;
    // The run-time notice tells the clocks taken, which the pipeline is there to change.
    for (const std::string& notice : NoticeTexts())
      if (notice.rfind("CPU 0: Run time = ", 0) != 0) state.Notices.push_back(notice);
    Halted = state.Halted;
    return state;
  }
  bool Halted = false;
  std::string ChartRowPublic(int Row) { return ChartRow(Row, 24); }

 private:
  // Data memory zero, no output, no notices, no state a run leaves in the CPU.
  void StartAfresh() {
    const std::vector<uint8_t> zeros(kDataPageSize, 0);
    DataMemory& memory = Memory();
    for (int16_t page = 0; page < memory.PageCount(); ++page) memory.WriteMemoryBytes(page, 0, zeros, true);
    Sim.IODeviceFrm->OutputTextBox.SetText("");
    Platform.Boxes.clear();
    Cpu0.ForwardedNFlag = Cpu0.ForwardedZFlag = false;
    Cpu0.InterruptInProgress = false;
    Cpu0.StringInputAddress = -1;
    Cpu0.Pipelines[0].Window->NoInstPipelineCheck.SetValue(1);
  }
  // After LoadCode's reset: every register 0, SR 0 and the stack empty.
  void ClearRegisters() {
    for (int16_t r = 0; r < Cpu0.Registers.RegisterCount(); ++r) SetReg(r, 0);
    Cpu0.Registers.Flags.WriteSR(0);
    Cpu0.Stack.Clear();
    Cpu0.Stack.StackFrameReg = -1;
  }
  int Runs_ = 0;
};

// What differs between two end states, for a failure's message.
inline std::string Difference(const Machine::State& Got, const Machine::State& Expected) {
  std::string text;
  for (size_t r = 0; r < Got.Registers.size() && r < Expected.Registers.size(); ++r)
    if (Got.Registers[r] != Expected.Registers[r])
      text += " R" + std::to_string(r) + "=" + std::to_string(Got.Registers[r]) + " (not " +
              std::to_string(Expected.Registers[r]) + ")";
  if (Got.SR != Expected.SR) text += " SR=" + std::to_string(Got.SR) + " (not " + std::to_string(Expected.SR) + ")";
  if (Got.Stack != Expected.Stack) text += " stack differs";
  for (size_t i = 0; i < Got.Memory.size() && i < Expected.Memory.size(); ++i)
    if (Got.Memory[i] != Expected.Memory[i])
      text += " byte " + std::to_string(i) + "=" + std::to_string(Got.Memory[i]) + " (not " +
              std::to_string(Expected.Memory[i]) + ")";
  if (Got.Console != Expected.Console) text += " console \"" + Got.Console + "\" (not \"" + Expected.Console + "\")";
  if (Got.Halted != Expected.Halted) text += Got.Halted ? " halted" : " did not halt";
  if (Got.Notices != Expected.Notices) {
    text += " notices:";
    for (const std::string& notice : Got.Notices) text += " [" + notice + "]";
  }
  return text;
}

}  // namespace pentavore
