// What the programs compute, checked against what each leaves run alone on a plain CPU
// (class_oracle.h): a program of the class that halts on a CPU of its own, a process that
// ends normally, and a breakpoint stop, own or under an OS, where the CPU window must show
// the PC and registers the CPU holds. And the take-over of CPUs during sessions.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/sim_form.h"
#include "cache/data_cache_form.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "os/random_class/random_class.h"
#include "pipeline/inst_pipeline_form.h"
#include "programs/process_table.h"
#include "shell/cooperative_tasks.h"

namespace pentavore::random_class {
namespace {

std::string NameOfCpu(int Number) { return "CPU " + std::to_string(Number); }

std::string RegisterValuesText(const std::vector<int16_t>& Registers, const std::vector<int16_t>& Values) {
  std::string text;
  for (size_t i = 0; i < Registers.size() && i < Values.size(); ++i)
    text += (text.empty() ? "R" : " R") + std::string(Registers[i] < 10 ? "0" : "") + std::to_string(Registers[i]) +
            "=" + std::to_string(Values[i]);
  return text;
}

// The address a breakpoint notice names: "(Addr=0018)" or "(Addr = 0018)".
int16_t NoticeAddress(const std::string& Text) {
  const size_t at = Text.find("(Addr");
  if (at == std::string::npos) return -1;
  size_t digits = at + 5;
  while (digits < Text.size() && (Text[digits] == ' ' || Text[digits] == '=')) ++digits;
  return static_cast<int16_t>(std::atoi(Text.c_str() + digits));
}

// The byte a program at Pid reads at Addr of its data page 0 on Cpu: its data cache's copy
// while the cache is on and holds it (a write-back cache holds bytes newer than memory),
// else the data memory's.
std::optional<uint8_t> ByteSeenBy(const SimForm& Cpu, int16_t Pid, const MemoryPageForm& Data, int16_t Addr) {
  if (Cpu.DataCacheFrm && Cpu.DataCacheFrm->CacheEnabled())
    if (const DataCacheByte* cached = Cpu.DataCacheFrm->Cache.PeekByte(Pid, 0, Addr)) return cached->Data;
  if (Data.Memory.PageCount() < 1) return std::nullopt;
  return Data.Memory.PeekByte(0, Addr);
}

}  // namespace

// The first byte of the data of Pid, read on Cpu, that differs from what the program leaves
// run alone; empty when they agree.
std::string RandomClass::DataDiffer(const SimForm& Cpu, int16_t Pid,
                                    const std::vector<std::pair<int16_t, uint8_t>>& Expected) const {
  const MemoryPageForm* data = Sim->ProcessTable[Pid].DataMemoryWindow;
  if (!data) return {};
  for (const auto& [address, value] : Expected) {
    const std::optional<uint8_t> seen = ByteSeenBy(Cpu, Pid, *data, address);
    if (seen && *seen != value)
      return "byte " + std::to_string(address) + " of its data " + std::to_string(*seen) + " where it leaves " +
             std::to_string(value);
  }
  return {};
}

const ProgramResult* RandomClass::UneditedResult(int16_t Pid, std::string& Name, bool Ending) const {
  if (!IsValidPidSlot(Pid)) return nullptr;
  const ProcessRecord& record = Sim->ProcessTable[Pid];
  if ((!record.InUse && !Ending) || record.IsThread || record.IsLibrary != 0 || Edited_.contains(record.Use)) return nullptr;
  Name = record.ProgramName;
  if (IsValidPidSlot(record.RootIndex)) {
    const ProcessRecord& root = Sim->ProcessTable[record.RootIndex];
    if (!root.InUse || Edited_.contains(root.Use)) return nullptr;
    Name = root.ProgramName;
  }
  return Expected(Name);
}

// An edit may land on any program the CPUs show (the selected one, or one its question
// waits for): from now on none of them is the class's program as it stands.
void RandomClass::NoteEdits() {
  for (int16_t pid = 0; pid < ProcessTableSize(Sim->ProcessTable); ++pid)
    if (Sim->ProcessTable[pid].InUse) Edited_.insert(Sim->ProcessTable[pid].Use);
}

std::string RandomClass::RegistersDiffer(const SimForm& Cpu, const std::vector<int16_t>& Compared,
                                         const std::vector<int16_t>& Expected) const {
  std::vector<int16_t> values;
  for (const int16_t reg : Compared)
    values.push_back(reg < Cpu.Registers.RegisterCount() ? Cpu.Registers.PeekRegisterValue(reg) : int16_t{0});
  if (values == Expected) return {};
  return RegisterValuesText(Compared, values) + " where it leaves " + RegisterValuesText(Compared, Expected);
}

bool RandomClass::RegistersAmong(const SimForm& Cpu, const ProgramResult& Result, int16_t Address) const {
  const auto arrivals = Result.Arrivals.find(Address);
  if (arrivals == Result.Arrivals.end()) return true;  // a row the program alone never reaches
  for (const std::vector<int16_t>& state : arrivals->second)
    if (RegistersDiffer(Cpu, Result.Compared, state).empty()) return true;
  return false;
}

std::string RandomClass::WindowShowsState(const SimForm& Cpu) const {
  const std::string name = NameOfCpu(Cpu.MyProcessorNo) + "'s window";
  const std::string pc = std::to_string(Cpu.PCShown());
  if (Cpu.PCRegTextBox.Text() != pc) return name + " shows PC " + Cpu.PCRegTextBox.Text() + ", the CPU's PC is " + pc;
  const ListView& rows = Cpu.RegSetListView;
  for (int16_t reg = 0; reg < Cpu.Registers.RegisterCount() && reg < rows.Count(); ++reg) {
    const std::string shown = rows.Cell(reg, "REGVALUE");
    const std::string held = std::to_string(Cpu.Registers.PeekRegisterValue(reg));
    if (shown != held) return name + " shows R" + std::to_string(reg) + " " + shown + ", the CPU holds " + held;
  }
  return {};
}

// A program of the class whose RUN on CPU Number has just ended at its HLT left the
// registers, and the data no other CPU works on meanwhile, that it leaves run alone.
std::string RandomClass::ResultsAtHalt(int Number) const {
  if (Skipped("results")) return {};
  const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(Number)];
  if (!entry.InUse || !entry.CPUWindow || entry.TakenOver || entry.CPUWindow->CurrentOSNo != -1) return {};
  const SimForm& cpu = *entry.CPUWindow;
  const int16_t pid = entry.CurrentProcess;
  std::string name;
  const ProgramResult* result = UneditedResult(pid, name);
  if (!cpu.HaltInstruction || !result || !result->Halts || !OnItsRoad(Number, pid) ||
      Sim->ProcessTable[pid].RecordKind != RecordKinds::RootProgram)
    return {};
  if (std::string differ = RegistersDiffer(cpu, result->Compared, result->AtHalt); !differ.empty())
    return "program " + name + " halted on " + NameOfCpu(Number) + " with " + differ + " run alone";
  for (int other = 0; other < kMaxCPUs; ++other)
    if (other != Number && Sim->CPUTable[static_cast<size_t>(other)].InUse &&
        Sim->CPUTable[static_cast<size_t>(other)].CurrentProcess == pid)
      return {};
  if (std::string differ = DataDiffer(cpu, pid, result->Data); !differ.empty())
    return "program " + name + " halted on " + NameOfCpu(Number) + " with " + differ + " run alone";
  return {};
}

// Each process of the class's programs whose next instruction to complete is its HLT: every
// instruction before it is done, so its data are those it leaves, as it reads them there.
// Under a running OS the HLT ends the process at once and its data memory goes before its
// end is logged; the moment to read them is that end's giving back of the process's frames
// (WatchTheMemory), or a stop that holds the process there (a breakpoint on the HLT's row).
void RandomClass::NoteDataAtHalt() {
  if (!Whole_) return;
  for (int number = 0; number < kMaxCPUs; ++number) {
    const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(number)];
    const int16_t pid = entry.CurrentProcess;
    if (!entry.InUse || !entry.CPUWindow || !IsValidPidSlot(pid)) continue;
    const ProcessRecord& record = Sim->ProcessTable[pid];
    std::string name;
    const ProgramResult* result = UneditedResult(pid, name);
    if (record.OSNo < 0 || record.IsThread || !result || !record.DataMemoryWindow || result->Written.empty() ||
        entry.CPUWindow->PCRegister != result->HaltAddress)
      continue;
    WithPlants(Moment::AtHalt, 0, name, [&] {
      std::map<int16_t, uint8_t>& bytes = DataAtHalt_[record.Use];
      for (const auto& [address, value] : result->Written)
        if (const std::optional<uint8_t> seen = ByteSeenBy(*entry.CPUWindow, pid, *record.DataMemoryWindow, address))
          bytes[address] = *seen;
      return std::string();
    });
  }
}

// A process's end gives its frames back to the memory before its data memory goes, and the
// memory window's count of free bytes changes as it does.
void RandomClass::WatchTheMemory() {
  if (!Whole_ || !Sim->MemoryFrm) return;
  MemoryWatch_ = Sim->MemoryFrm->MemFreeTextBox.Subscribe([this](Control&, Change) { NoteDataAtHalt(); });
}

// A STEP that reaches the HLT leaves what a RUN leaves: each halt of a CPU's own run is
// judged once, when the CPU stands idle with nothing in flight.
std::string RandomClass::HaltsAfterSteps() {
  if (!Whole_) return {};
  for (int number = 0; number < kMaxCPUs; ++number) {
    const SimForm* cpu = Sim->Cpu(number);
    const auto at = static_cast<size_t>(number);
    if (!cpu || !cpu->HaltInstruction) {
      HaltJudged_[at] = false;
      continue;
    }
    if (HaltJudged_[at] || !IdleAndFree(*cpu) || !cpu->PipelineCtl.NothingInFlight()) continue;
    HaltJudged_[at] = true;
    if (std::string fault = ResultsAtHalt(number); !fault.empty()) return fault;
  }
  return {};
}

// A stop's notice as it comes up: at a breakpoint the registers are those of an arrival at
// the row when the program runs alone; at a stop of an OS every CPU that holds one of its
// processes shows that process's PC and registers.
void RandomClass::CheckStopShown(const Notice& Box) {
  if (!Widened_ || !Fault_.empty() || !Sim) return;
  const std::string& text = Box.Text;
  const bool breakpoint = text.find("Stopped at instruction breakpoint") != std::string::npos;
  const bool osStop = text.rfind("Stopped at", 0) == 0 || text.rfind("Stopped due to", 0) == 0 ||
                      (text.rfind("OS ", 0) == 0 && text.find(" scheduler is suspended on process ") != std::string::npos);
  const int16_t address = breakpoint ? NoticeAddress(text) : int16_t{-1};
  // The end of a RUN of the CPU's own: "CPU n: Run time = 00:00:01.234", nothing after.
  if (text.rfind("CPU ", 0) == 0 && text.find(": Run time = ") != std::string::npos &&
      text.find(" - ") == std::string::npos) {
    const int number = std::atoi(text.c_str() + 4);
    if (number >= 0 && number < kMaxCPUs) Fault_ = ResultsAtHalt(number);
    return;
  }
  if (breakpoint && text.rfind("CPU ", 0) == 0) {
    const int number = std::atoi(text.c_str() + 4);
    if (number < 0 || number >= kMaxCPUs) return;
    const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(number)];
    if (!entry.InUse || !entry.CPUWindow || entry.TakenOver || entry.CPUWindow->CurrentOSNo != -1) return;
    const SimForm& cpu = *entry.CPUWindow;
    std::string name;
    const ProgramResult* result = UneditedResult(entry.CurrentProcess, name);
    const bool onRoad = result && OnItsRoad(number, entry.CurrentProcess) && !Skipped("results");
    if (onRoad && Whole_ && !result->Arrivals.contains(address))
      Fault_ = "program " + name + " stopped at its breakpoint at " + std::to_string(address) + " on " +
               NameOfCpu(number) + ", a row it never reaches run alone";
    else if (onRoad && !RegistersAmong(cpu, *result, address))
      Fault_ = "program " + name + " stopped at its breakpoint at " + std::to_string(address) + " on " +
               NameOfCpu(number) + " with registers it never holds there run alone";
    else if (std::string shown = WindowShowsState(cpu); !shown.empty() && !Skipped("window"))
      Fault_ = "at the breakpoint stop of " + NameOfCpu(number) + "'s own run " + shown;
    return;
  }
  if (!osStop) return;
  Fault_ = ShownAtOSStop("\"" + text + "\"", address);
}

// Each CPU that holds a process in RUNNING of a stopped (suspended) OS shows its PC and
// registers; at a breakpoint (Address, -1 none) the process standing there holds the
// registers of an arrival. An OS that runs on shows its CPUs as they run, now and then.
std::string RandomClass::ShownAtOSStop(const std::string& Stop, int16_t Address) const {
  for (const CPUTableEntry& entry : Sim->CPUTable) {
    if (!entry.InUse || !entry.OSWindow || !entry.OSWindow->SuspendRun) continue;
    for (const QueueEntry& running : entry.OSWindow->Running.Entries()) {
      const int number = std::atoi(running[kCPUColumn].c_str());
      if (number < 0 || number >= kMaxCPUs) continue;
      const CPUTableEntry& holder = Sim->CPUTable[static_cast<size_t>(number)];
      if (!holder.InUse || !holder.CPUWindow || holder.CurrentProcess != running.Pid) continue;
      const SimForm& cpu = *holder.CPUWindow;
      if (std::string shown = WindowShowsState(cpu); !shown.empty() && !Skipped("window"))
        return "at the OS stop " + Stop + " " + shown;
      std::string name;
      const ProgramResult* result = UneditedResult(running.Pid, name);
      if (Address >= 0 && result && !Skipped("results") && cpu.Registers.PCRegisterVirtual == Address && Whole_ &&
          !result->Arrivals.contains(Address) && !DisturbedByThePerson(running.Pid))
        return "process " + std::to_string(running.Pid) + " of " + name + " stopped at its breakpoint at " +
               std::to_string(Address) + " on " + NameOfCpu(number) + ", a row it never reaches run alone";
      if (Address >= 0 && result && !Skipped("results") && cpu.Registers.PCRegisterVirtual == Address &&
          !RegistersAmong(cpu, *result, Address))
        return "process " + std::to_string(running.Pid) + " of " + name + " stopped at its breakpoint at " +
               std::to_string(Address) + " on " + NameOfCpu(number) + " with registers it never holds there run alone";
    }
  }
  return {};
}

// Seen after each action: a CPU that stands idle with nothing in flight starts its next RUN
// or STEP from where its program stands now. A program is on its road from its start (its
// PC and registers those it starts with), and stays on it while it stands where its own run
// passes; its data then are those of that run too. It starts on the data its own run starts
// on, and two CPUs that run one record at once change each other's variables: each leaves
// its road.
void RandomClass::NoteWhereProgramsStand() {
  for (int number = 0; number < kMaxCPUs; ++number) {
    const SimForm* cpu = Sim->Cpu(number);
    const int16_t pid = Sim->CPUTable[static_cast<size_t>(number)].CurrentProcess;
    if (!cpu || !cpu->MachineBusy() || !IsValidPidSlot(pid)) continue;
    for (int other = 0; other < kMaxCPUs; ++other) {
      const SimForm* beside = Sim->Cpu(other);
      if (other != number && beside && beside->MachineBusy() &&
          Sim->CPUTable[static_cast<size_t>(other)].CurrentProcess == pid)
        StandsOnItsRoad_[static_cast<size_t>(number)] = StandsOnItsRoad_[static_cast<size_t>(other)] = false;
    }
  }
  for (int number = 0; number < kMaxCPUs; ++number) {
    const SimForm* cpu = Sim->Cpu(number);
    if (!cpu || !IdleAndFree(*cpu) || !cpu->PipelineCtl.NothingInFlight()) continue;
    const auto at = static_cast<size_t>(number);
    const int16_t pid = Sim->CPUTable[at].CurrentProcess;
    std::string name;
    const ProgramResult* result = UneditedResult(pid, name);
    const int16_t pc = cpu->PCShown();
    // A CPU whose data cache drops stores runs no program on its road.
    const bool passes =
        result && !LosesStores(*cpu) && result->Arrivals.contains(pc) && RegistersAmong(*cpu, *result, pc);
    const bool atStart = passes && pc == Sim->ProcessTable[pid].StartAddress && FindsItsStartData(pid, *result);
    const RunIdentity program = result ? Sim->ProcessTable[pid].Use : kNoIdentity;
    StandsOnItsRoad_[at] = atStart || (passes && StandsOnItsRoad_[at] && RoadProgram_[at] == program);
    RoadProgram_[at] = program;
  }
}

// Whether the data of record Pid are those its program first starts on. A run before, on
// this CPU or on another that shares the record, leaves its variables behind, and a program
// that adds to a variable it never clears computes from them.
bool RandomClass::FindsItsStartData(int16_t Pid, const ProgramResult& Result) const {
  const MemoryPageForm* data = Sim->ProcessTable[Pid].DataMemoryWindow;
  if (!data || data->Memory.PageCount() < 1) return Result.StartData.empty();
  if (Result.StartData.size() != static_cast<size_t>(kDataPageSize)) return false;
  for (int16_t addr = 0; addr < kDataPageSize; ++addr)
    if (data->Memory.PeekByte(0, addr) != Result.StartData[static_cast<size_t>(addr)]) return false;
  return true;
}

// Whether the program Pid that CPU Number runs was last seen there on its road.
bool RandomClass::OnItsRoad(int Number, int16_t Pid) const {
  const auto at = static_cast<size_t>(Number);
  return IsValidPidSlot(Pid) && StandsOnItsRoad_[at] && RoadProgram_[at] == Sim->ProcessTable[Pid].Use;
}

bool RandomClass::Skipped(const char* Rule) {
  const char* skipped = std::getenv("RANDOM_CLASS_SKIP");
  return skipped && std::string(skipped).find(Rule) != std::string::npos;
}

// A process of a class program that ends normally leaves on its CPU what the program
// leaves run alone.
void RandomClass::CheckProcessEnd(int16_t Pid) {
  if (!Widened_ || !Fault_.empty() || !IsValidPidSlot(Pid) || Skipped("results")) return;
  std::string name;
  const ProgramResult* result = UneditedResult(Pid, name, true);
  if (!result || !result->Halts) return;
  // The CPU it ended on. Another CPU may still name it as its current process: one it left
  // for a wait, or one it was only made on, holds other registers.
  const int number = Sim->ProcessTable[Pid].RunningCPU;
  if (number < 0 || number >= kMaxCPUs) return;
  const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(number)];
  // The OS has taken the HLT in hand by the time the end is logged; the CPU still holds
  // the process's registers.
  if (!entry.InUse || !entry.CPUWindow || entry.CurrentProcess != Pid ||
      (!Whole_ && !entry.CPUWindow->HaltInstruction))
    return;
  // The whole class judges a pipelined end too, and the data the process wrote.
  if (!Whole_ && (!entry.CPUWindow->InstPipelineFrm || entry.CPUWindow->InstPipelineFrm->Pipelined())) return;
  // Under an OS the console service answers a program's OUT otherwise than a plain CPU's
  // device: the registers of a program that writes are not compared.
  std::string differ =
      result->Writes ? std::string() : RegistersDiffer(*entry.CPUWindow, result->Compared, result->AtHalt);
  // The data memory has gone by the time the end is logged: the data as it stood at the HLT.
  if (const auto atHalt = DataAtHalt_.find(Sim->ProcessTable[Pid].Use);
      differ.empty() && Whole_ && !DisturbedByThePerson(Pid) && !DisturbedByTheGenerator(Pid) &&
          atHalt != DataAtHalt_.end())
    for (const auto& [address, value] : result->Written)
      if (const auto seen = atHalt->second.find(address); seen != atHalt->second.end() && seen->second != value) {
        differ = "byte " + std::to_string(address) + " of its data " + std::to_string(seen->second) +
                 " where it leaves " + std::to_string(value);
        break;
      }
  if (!differ.empty())
    Fault_ = "process " + Sim->ProcessTable[Pid].ProcessName + "(" + std::to_string(Pid) + ") of " + name +
             " ended normally on " + NameOfCpu(number) + " with " + differ + " run alone";
}

// While no task waits: a CPU taken over is driven by a session or holds a process; a
// process in RUNNING stands on a CPU taken over; a CPU running on its own is nobody's.
std::string RandomClass::TakeOverHolds() {
  if (Platform.Tasks().WaitingCount() != 0 || Skipped("takeover")) return {};
  for (int number = 0; number < kMaxCPUs; ++number) {
    const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(number)];
    if (!entry.InUse || !entry.CPUWindow || entry.CPUWindow->Closed()) continue;
    const SimForm& cpu = *entry.CPUWindow;
    bool driven = false, holds = false;
    for (const CPUTableEntry& other : Sim->CPUTable) {
      if (!other.InUse || !other.OSWindow) continue;
      driven = driven || other.OSWindow->SessionDrives(static_cast<int16_t>(number));
      for (const QueueEntry& running : other.OSWindow->Running.Entries())
        if (std::atoi(running[kCPUColumn].c_str()) == number && entry.CurrentProcess == running.Pid) holds = true;
    }
    if (entry.TakenOver && !driven && !holds)
      return NameOfCpu(number) + " is taken over, though no session drives it and it holds no process";
    if (holds && !entry.TakenOver) return NameOfCpu(number) + " runs a process of RUNNING without being taken over";
    if (entry.TakenOver && cpu.CPUCycleTimer.Enabled())
      return NameOfCpu(number) + " runs on its own while taken over by OS " + std::to_string(cpu.CurrentOSNo);
  }
  return {};
}

}  // namespace pentavore::random_class
