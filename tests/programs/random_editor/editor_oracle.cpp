// What a program the student runs must compute: its plain run, the same program run alone
// from its start on a fresh machine of its own (one CPU, no pipeline), on the same data.

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "app/sim_form.h"
#include "memory/memory_page_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "programs/process_table.h"
#include "programs/program_files.h"
#include "programs/random_editor/random_editor.h"
#include "shell/sim_error.h"

namespace pentavore::random_editor {
namespace {

// A plain run that has not halted after this much virtual time never will: its program
// loops, or waits for what never comes.
constexpr int64_t kPlainRunLimit = 20 * 1000;
// Plain runs already made, by their program's file and data: a program the student did not
// change since is not run again. Each seed keeps its own, so that it plays alike alone and
// in a chunk.
constexpr size_t kRememberedRuns = 512;

std::vector<int16_t> RegistersOf(const SimForm& Cpu) {
  std::vector<int16_t> values;
  for (int16_t reg = 0; reg < Cpu.Registers.RegisterCount(); ++reg) values.push_back(Cpu.Registers.PeekRegisterValue(reg));
  return values;
}

std::vector<uint8_t> FirstDataPage(const ProcessRecord& Record) {
  std::vector<uint8_t> bytes;
  const MemoryPageForm* window = Record.DataMemoryWindow;
  if (!window || window->Memory.PageCount() < 1) return bytes;
  for (int16_t addr = 0; addr < kDataPageSize; ++addr) bytes.push_back(window->Memory.PeekByte(0, addr));
  return bytes;
}

// The program File holds, loaded at Base on a machine of its own, run from its start on
// Data until it stops.
std::optional<ProgramOutcome> RunAlone(const std::string& File, int16_t Base, const std::vector<uint8_t>& Data,
                                       const std::filesystem::path& Folder) {
  FakePlatform platform;
  platform.Answerer = [](const Notice&) { return Answer::Ok; };
  const OwnFolder folder(Folder);
  auto sim = std::make_unique<Simulator>(platform);
  sim->RecoveryFolder = Folder.string();
  SimForm& cpu = *sim->StartCpu();
  cpu.Show();
  cpu.SpeedSlider.SetValue(1);
  cpu.Pipelines[0].Window->NoInstPipelineCheck.SetValue(1);
  int16_t base = Base;
  int16_t start = kNoProgramLoaded;
  if (!LoadSimContent(cpu, File, base, start) || start == kNoProgramLoaded || base != Base) return std::nullopt;
  ListView& list = cpu.ProgramInfoListView;
  if (list.Count() != 1) return std::nullopt;
  const auto pid = static_cast<int16_t>(std::atoi(list.Item(0).Tag.c_str()));
  MemoryPageForm* window = sim->ProcessTable[pid].DataMemoryWindow;
  if (!window || window->Memory.PageCount() < 1 || Data.size() != static_cast<size_t>(kDataPageSize))
    return std::nullopt;
  for (int16_t addr = 0; addr < kDataPageSize; ++addr)
    window->Memory.WriteMemoryByte(0, addr, Data[static_cast<size_t>(addr)]);
  list.SetSelectedIndex(0);
  list.RaiseClick();
  cpu.ResetCommandButton.RaiseClick();
  cpu.RunCommand.RaiseClick();
  for (int64_t ms = 0; ms < kPlainRunLimit && cpu.MachineBusy(); ms += 10) platform.Advance(10);
  ProgramOutcome outcome;
  outcome.Halts = !cpu.MachineBusy() && cpu.HaltInstruction;
  if (cpu.MachineBusy()) {
    cpu.StopCommandButton.RaiseClick();
    for (int64_t ms = 0; ms < kPlainRunLimit && cpu.MachineBusy(); ms += 10) platform.Advance(10);
  }
  outcome.Registers = RegistersOf(cpu);
  outcome.Data = FirstDataPage(sim->ProcessTable[pid]);
  outcome.LastBox = platform.LastNotice().Text;
  sim.reset();
  return outcome;
}

std::string RegisterName(size_t Reg) { return (Reg < 10 ? "R0" : "R") + std::to_string(Reg); }

}  // namespace

OwnFolder::OwnFolder(std::filesystem::path Path) : Path_(std::move(Path)) {
  std::filesystem::remove_all(Path_);
  std::filesystem::create_directories(Path_);
}

OwnFolder::~OwnFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(Path_, ignored);
}

std::vector<uint8_t> RandomEditor::DataPageOf(int16_t Pid) const { return FirstDataPage(Sim->ProcessTable[Pid]); }

std::optional<ProgramOutcome> RandomEditor::PlainRunOf(int16_t Pid, const std::vector<uint8_t>& Data) {
  std::ostringstream file;
  try {
    SaveProgramToFile(*Cpus().front(), Pid, file);
  } catch (const SimError&) {
    return std::nullopt;  // a text no file can hold
  }
  const int16_t base = Sim->ProcessTable[Pid].BaseAddress;
  const std::string key = std::to_string(base) + "\n" + file.str() + std::string(Data.begin(), Data.end());
  auto found = PlainRuns_.find(key);
  if (found == PlainRuns_.end()) {
    if (PlainRuns_.size() >= kRememberedRuns) PlainRuns_.clear();
    found = PlainRuns_.emplace(key, RunAlone(file.str(), base, Data, RecoveryScratch / "alone")).first;
  }
  std::optional<ProgramOutcome> outcome = found->second;
  if (outcome && OutcomePlant_) OutcomePlant_(*outcome);
  return outcome;
}

// The chosen program, run alone from its start on the CPU the student is at, left what its
// plain run leaves: it halted, with the same registers and the same data page 0.
std::string RandomEditor::RunComputesItsPlainRun(int16_t Pid, const ProgramOutcome& Plain) {
  const SimForm& cpu = Cpu();
  const ProcessRecord& record = Sim->ProcessTable[Pid];
  const std::string run = "program " + record.ProgramName + " run alone on CPU " + std::to_string(cpu.MyProcessorNo);
  if (!cpu.HaltInstruction)
    return run + " stopped before its HLT (\"" + Platform.LastNotice().Text + "\") where its plain run halts (\"" +
           Plain.LastBox + "\")";
  const std::vector<int16_t> registers = RegistersOf(cpu);
  for (size_t reg = 0; reg < registers.size() && reg < Plain.Registers.size(); ++reg)
    if (registers[reg] != Plain.Registers[reg])
      return run + " left " + RegisterName(reg) + "=" + std::to_string(registers[reg]) + " where its plain run leaves " +
             RegisterName(reg) + "=" + std::to_string(Plain.Registers[reg]);
  const std::vector<uint8_t> data = FirstDataPage(record);
  for (size_t addr = 0; addr < data.size() && addr < Plain.Data.size(); ++addr)
    if (data[addr] != Plain.Data[addr])
      return run + " left byte " + std::to_string(addr) + " of its data " + std::to_string(data[addr]) +
             " where its plain run leaves " + std::to_string(Plain.Data[addr]);
  return {};
}

}  // namespace pentavore::random_editor
