/*
 * Builds a private simulator, loads the hand-written and compiled programs into it, and measures
 * each one on the same CPU. Each program is first stepped one instruction at a time with the
 * registers recorded before every step; one that halts is then run again at full run to see which
 * data bytes repeat. A program must be selected and reset before it is measured, since measuring
 * starts from the CPU as it stands. The results go into one map, built at the first lookup and
 * only read after that.
 */
#include "os/random_class/class_oracle.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "loader/program_loader.h"
#include "memory/memory_page_form.h"
#include "os/random_class/class_corpus.h"
#include "pipeline/inst_pipeline_form.h"
#include "programs/process_table.h"
#include "support/fake_platform.h"
#include "support/program_code.h"
#include "support/scratch_folder.h"

namespace pentavore::random_class {
namespace {

// A program that has not halted after this many steps is recorded as not halting.
constexpr int kPlainStepLimit = 600;

// A plain machine with every program of the class in it, run one program at a time by its
// STEP and RUN buttons.
class PlainMachine {
 public:
  PlainMachine() : Sim(std::make_unique<Simulator>(Platform)) {
    Sim->RecoveryFolder = Scratch.Path().string();
    Cpu = Sim->StartCpu();
    Cpu->Show();
    Cpu->SpeedSlider.SetValue(1);
    Cpu->Pipelines[0].Window->NoInstPipelineCheck.SetValue(1);
    for (const HandProgram& program : HandPrograms()) {
      CreateProgram(*Cpu, std::string(program.Name), program.Base);
      for (const std::string& line : program.Code) AppendCode(*Cpu, {line});
    }
    CompilerUserForm& compiler = *Sim->CompilerUserFrm;
    for (const std::string_view source : CompiledSources()) {
      compiler.CurrentSourceBox().SetText(std::string(source));
      // A source that fails to compile is passed over, and nothing is uploaded for it.
      if (!compiler.CompileCurrentSource()) continue;
      int16_t base = -1;
      UploadProgram(*Sim, UploadRequest{.ProgBaseAddress = &base, .NoNotUploadedMsg = true, .CPUNumber = int16_t{0}});
    }
  }
  ~PlainMachine() { Sim.reset(); }

  std::map<std::string, ProgramResult> RunEach() {
    std::map<std::string, ProgramResult> results;
    ListView& list = Cpu->ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row) {
      const std::string name = list.Item(row).Text();
      const int16_t pid = static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str()));
      Choose(row);
      // Results are keyed by name, so of two rows with the same name the later one stands.
      results[name] = Run(pid);
    }
    return results;
  }

 private:
  // The reset comes after the selection so that it meets the chosen program; if the halt flag of
  // the program before still stood, Run would take no step.
  void Choose(int Row) {
    ListView& list = Cpu->ProgramInfoListView;
    list.SetSelectedIndex(Row);
    if (list.ItemClick) list.ItemClick(Row);
    list.RaiseClick();
    Cpu->ResetCommandButton.RaiseClick();
  }
  std::vector<int16_t> Registers() const {
    std::vector<int16_t> values;
    for (int16_t reg = 0; reg < Cpu->Registers.RegisterCount(); ++reg)
      values.push_back(Cpu->Registers.PeekRegisterValue(reg));
    return values;
  }
  // Empty when the process has no data window or no page; Data and Written then stay empty too.
  std::vector<uint8_t> DataPage(int16_t Pid) const {
    std::vector<uint8_t> bytes;
    const MemoryPageForm* window = Sim->ProcessTable[Pid].DataMemoryWindow;
    if (!window || window->Memory.PageCount() < 1) return bytes;
    for (int16_t addr = 0; addr < kDataPageSize; ++addr) bytes.push_back(window->Memory.PeekByte(0, addr));
    return bytes;
  }

  ProgramResult Run(int16_t Pid) {
    std::vector<std::pair<int16_t, std::vector<int16_t>>> arrivals;
    ProgramResult result;
    result.StartData = DataPage(Pid);
    // The console text is shared by all the programs, so only a change in its length during this
    // run counts as writing.
    const size_t written = Sim->IODeviceFrm->OutputTextBox.Text().size();
    for (int step = 0; step < kPlainStepLimit && !Cpu->HaltInstruction; ++step) {
      // Taken before the step, so the last entry belongs to the instruction that halted, which
      // gives HaltAddress.
      arrivals.emplace_back(Cpu->PCRegister, Registers());
      Cpu->StepCommand.RaiseClick();
      for (int tick = 0; tick < 20000 && Cpu->MachineBusy(); ++tick) Platform.Advance(1);
      if (Cpu->MachineBusy()) break;
    }
    result.Halts = Cpu->HaltInstruction;
    result.Writes = Sim->IODeviceFrm->OutputTextBox.Text().size() != written;
    if (result.Halts && !arrivals.empty()) result.HaltAddress = arrivals.back().first;
    const std::vector<int16_t> last = Registers();
    for (int16_t reg = 0; reg < static_cast<int16_t>(last.size()); ++reg) {
      // A register counts as set once it is seen nonzero: one going 0, 5, 0 is compared, one that
      // shows 0 throughout is not.
      bool set = last[static_cast<size_t>(reg)] != 0;
      for (const auto& [pc, values] : arrivals) set = set || values[static_cast<size_t>(reg)] != 0;
      if (set) result.Compared.push_back(reg);
    }
    const auto compared = [&result](const std::vector<int16_t>& Values) {
      std::vector<int16_t> kept;
      for (const int16_t reg : result.Compared) kept.push_back(Values[static_cast<size_t>(reg)]);
      return kept;
    };
    for (const auto& [pc, values] : arrivals) {
      std::vector<std::vector<int16_t>>& states = result.Arrivals[pc];
      const std::vector<int16_t> kept = compared(values);
      // Equal states are kept once per address: a loop counting 3, 2, 1 leaves three states, one
      // that changes no compared register leaves one.
      if (std::find(states.begin(), states.end(), kept) == states.end()) states.push_back(kept);
    }
    // Without a halt only the start data, the console flag, the compared registers and the
    // arrivals are filled in.
    if (!result.Halts) return result;
    result.AtHalt = compared(last);
    // A second run from the start: the bytes it leaves otherwise depend on the runs before.
    const std::vector<uint8_t> first = DataPage(Pid);
    Cpu->ResetCommandButton.RaiseClick();
    Cpu->RunCommand.RaiseClick();
    for (int tick = 0; tick < 200000 && Cpu->MachineBusy(); ++tick) Platform.Advance(1);
    const std::vector<uint8_t> second = DataPage(Pid);
    // If the second run does not halt in its time, Data and Written stay empty although Halts is
    // true.
    if (Cpu->HaltInstruction && first.size() == second.size())
      for (size_t addr = 0; addr < first.size(); ++addr)
        if (first[addr] == second[addr]) result.Data.emplace_back(static_cast<int16_t>(addr), first[addr]);
    // A byte that starts at 0 and is 7 after both runs goes into Data and Written; one that stays
    // 4 goes into Data only; one that ends 1 and then 2 goes into neither.
    for (const auto& [addr, value] : result.Data)
      if (static_cast<size_t>(addr) < result.StartData.size() && result.StartData[static_cast<size_t>(addr)] != value)
        result.Written.emplace_back(addr, value);
    return result;
  }

  // Members are built in this order and destroyed in reverse: Sim is constructed with Platform and
  // keeps its recovery folder in Scratch, so both must come before it.
  FakePlatform Platform;
  ScratchFolder Scratch;
  std::unique_ptr<Simulator> Sim;
  SimForm* Cpu = nullptr;
};

}  // namespace

// The returned pointer stays valid between calls, since the map is static and const; the machine
// itself is gone once the map is built.
const ProgramResult* ResultOf(const std::string& ProgramName) {
  static const std::map<std::string, ProgramResult> results = [] { return PlainMachine().RunEach(); }();
  const auto found = results.find(ProgramName);
  return found == results.end() ? nullptr : &found->second;
}

}  // namespace pentavore::random_class
