// What the person of the whole class does beside the rest: types a key for a READ, makes a
// sender for a receiver with the receiver's pid, compiles and loads or runs a program from
// the compiler's window during play, runs service programs on a loose CPU's own OS, forms
// deadlock cycles on purpose and changes the data cache between runs.

#include <cstdio>
#include <cstdlib>

#include "app/sim_form.h"
#include "cache/data_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "os/kernel/os_user_form.h"
#include "os/random_class/class_corpus.h"
#include "os/random_class/random_class.h"
#include "programs/process_table.h"
#include "shell/cooperative_tasks.h"

namespace pentavore::random_class {
namespace {

std::string SourceText(const std::vector<std::string>& Lines) {
  std::string source;
  for (const std::string& line : Lines) source.append(line).append("\r\n");
  return source;
}

std::string SourceText(const std::vector<std::string_view>& Lines) {
  return SourceText(std::vector<std::string>(Lines.begin(), Lines.end()));
}

// The compiler is free for the person's next source: nothing compiles, loads or runs.
bool CompilerFree(const CompilerUserForm& Compiler) {
  return !Compiler.CompilingSourceCode && !Compiler.LoadingProgram && !Compiler.RunUnderWay;
}

}  // namespace

bool LosesStores(const SimForm& Cpu) {
  return Cpu.DataCacheFrm && Cpu.DataCacheFrm->CacheEnabled() &&
         Cpu.DataCacheFrm->CacheWritePolicy() == WritePolicy::None;
}

void RandomClass::TakeForTheWholeClass(const Action& What, SimForm& Cpu, OSUserForm& OS) {
  switch (What.Kind) {
    case ActionKind::TypeKey: {
      IODeviceForm& device = *Sim->IODeviceFrm;
      if (!Pressable(device.InputTextBox)) Perform(device, [&device] { device.Show(); });
      if (!Pressable(device.InputTextBox)) return;
      Perform(device, [this, &device] {
        TypingKey_ = true;
        device.InputTextBox.KeyPress(static_cast<unsigned char>(kKeyTyped));
        TypingKey_ = false;
      });
      return;
    }
    case ActionKind::MakeSender:
      return MakeSender(What.Arg);
    case ActionKind::CompilerLoad:
      return PressInCompiler(Cpu, What.Arg);
    case ActionKind::LooseProgram:
      return RunOnLooseCpu(Cpu, OS, What.Arg);
    case ActionKind::Cycle:
      return FormCycles(OS, What.Arg);
    case ActionKind::DataCache:
      return SetDataCache(Cpu, What.Arg);
    default:
      return;
  }
}

// A click on the program's row of the OS's list, then CREATE NEW PROCESS.
void RandomClass::CreateProcessOf(OSUserForm& OS, const std::string& ProgramName) {
  ListView& programs = OS.ProgramsListView;
  for (int row = 0; row < programs.Count(); ++row) {
    if (programs.Item(row).Text() != ProgramName) continue;
    ClickRow(OS, programs, row);
    Press(OS, OS.LoadProgramButton);
    return;
  }
}

// Each receiver gets one sender, made with its pid while it lives; the sender runs under the
// receiver's OS, from that OS's memory.
void RandomClass::MakeSender(int Arg) {
  std::vector<int16_t> receivers;
  for (int16_t pid = 0; pid < ProcessTableSize(Sim->ProcessTable); ++pid) {
    const ProcessRecord& record = Sim->ProcessTable[pid];
    if (!record.InUse || record.IsThread || record.OSNo < 0 || record.ProcessState == ProcessStates::Ended ||
        record.ProcessState == ProcessStates::Loaded || SenderMadeFor_.contains(record.Use))
      continue;
    if (IsValidPidSlot(record.RootIndex) && Sim->ProcessTable[record.RootIndex].ProgramName == "RECV")
      receivers.push_back(pid);
  }
  if (receivers.empty() || !CompilerFree(*Sim->CompilerUserFrm)) return;
  const int16_t receiver = receivers[static_cast<size_t>(Arg) % receivers.size()];
  const int16_t os = Sim->ProcessTable[receiver].OSNo;
  const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(os)];
  if (!entry.InUse || !entry.OSWindow) return;
  const int number = ++SendersMade_;
  if (!CompileAndLoad(SourceText(SenderSource(number, receiver)), os)) return;
  const std::string name = std::string(kSenderName) + std::to_string(number);
  const RecordIdentity receiverRecord = IdentityOfRecord(Sim->ProcessTable, receiver);
  const size_t waiting = Platform.Tasks().WaitingCount();
  CreateProcessOf(*entry.OSWindow, name);
  // The OS makes one process at a time: CREATE pressed while another walks to its queue
  // makes nothing, and the receiver still has no sender. The create was taken when its
  // process stands in the table, or while it is still under way (its task waits).
  if (Platform.Tasks().WaitingCount() == waiting && !ProcessOfProgramStands(name)) return;
  SenderMadeFor_.insert(receiverRecord.Use);
  ReceiverOf_[name] = receiverRecord;
}

bool RandomClass::ProcessOfProgramStands(const std::string& ProgramName) const {
  const ProcessTableType& table = Sim->ProcessTable;
  for (const ProcessRecord& record : table)
    if (record.InUse && record.OSNo >= 0 && record.RecordKind != RecordKinds::RootProgram &&
        IsValidPidSlot(record.RootIndex) && table[record.RootIndex].ProgramName == ProgramName)
      return true;
  return false;
}

// The compiler's window: a program typed and compiled, then LOAD IN MEMORY for the CPU
// chosen in its list, or RUN.
void RandomClass::PressInCompiler(SimForm& Cpu, int Arg) {
  CompilerUserForm& compiler = *Sim->CompilerUserFrm;
  if (!CompilerFree(compiler)) return;
  const ServiceProgram& program = CompilerPrograms()[static_cast<size_t>(Arg) % CompilerPrograms().size()];
  Perform(compiler, [&compiler] { compiler.Show(); });
  Perform(compiler, [&compiler, &program] {
    compiler.CurrentSourceBox().SetText(SourceText(program.Lines));
    compiler.CompileCurrentSource();
  });
  if (Arg / 2 % 2 != 0) {
    Press(compiler, compiler.RunCommandButton);
    return;
  }
  ComboBox& cpus = compiler.CPUXferListCombo;
  for (int row = 0; row < cpus.ListCount(); ++row)
    if (std::atoi(cpus.List()[static_cast<size_t>(row)].c_str()) == Cpu.MyProcessorNo && Pressable(cpus))
      Perform(compiler, [&cpus, row] { cpus.SetListIndex(row); });
  Press(compiler, compiler.TransferCommandButton);
}

// A service program for a loose CPU's own OS: loaded into that CPU's memory, a process of it
// created there and the OS started, beside OS 0's.
void RandomClass::RunOnLooseCpu(SimForm& Cpu, OSUserForm& OS, int Arg) {
  const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(Cpu.MyProcessorNo)];
  if (entry.LooselyCoupled != 1 || !CompilerFree(*Sim->CompilerUserFrm)) return;
  std::vector<const ServiceProgram*> programs;
  for (const std::span<const ServiceProgram> list : {ServicePrograms(), WholeClassPrograms()})
    for (const ServiceProgram& program : list) programs.push_back(&program);
  const ServiceProgram& program = *programs[static_cast<size_t>(Arg) % programs.size()];
  const std::string name(program.Name);
  bool listed = false;
  for (int row = 0; row < OS.ProgramsListView.Count() && !listed; ++row)
    listed = OS.ProgramsListView.Item(row).Text() == name;
  if (!listed && !CompileAndLoad(SourceText(program.Lines), static_cast<int16_t>(Cpu.MyProcessorNo))) return;
  CreateProcessOf(OS, name);
  if (OS.StopOS) Press(OS, OS.StartCommandButton);
}

// One pair of processes that each take a resource and then wait for the other's, or two such
// pairs at once, then START: the deadlock handling the person set meets them.
void RandomClass::FormCycles(OSUserForm& OS, int Arg) {
  const size_t pairs = Arg % 2 == 0 ? 1 : 2;
  for (size_t pair = 0; pair < pairs; ++pair)
    for (const std::string_view name : kCyclePairs[pair]) CreateProcessOf(OS, std::string(name));
  if (OS.StopOS) Press(OS, OS.StartCommandButton);
}

// The data cache window of the CPU, shown as the person shows it, then its write policy
// chosen or the cache switched off or on: between runs, while the CPU is idle and holds
// nothing in flight. With no write policy the machine keeps a store in the cache alone, or
// drops it on a miss: a process that runs there computes otherwise than run alone
// (NoteRunsWithoutWritePolicy), and so does a CPU's own run (NoteWhereProgramsStand).
void RandomClass::SetDataCache(SimForm& Cpu, int Arg) {
  if (!IdleAndFree(Cpu) || !Cpu.PipelineCtl.NothingInFlight() || !Cpu.DataCacheFrm) return;
  DataCacheForm& cache = *Cpu.DataCacheFrm;
  if (!cache.Visible()) {
    ComboBox& which = Cpu.CPUCachesCombo;
    for (int row = 0; row < which.ListCount(); ++row)
      if (which.List()[static_cast<size_t>(row)] == "Data" && Pressable(which))
        Perform(Cpu, [&which, row] { which.SetListIndex(row); });
    if (!Press(Cpu, Cpu.InstCacheCommand)) return;
  }
  if (!IdleAndFree(Cpu)) return;
  switch (Arg % 4) {
    case 0:
    case 1:
    case 2: {
      OptionButton& policy = Arg % 4 == 0   ? cache.NoneOption
                             : Arg % 4 == 1 ? cache.WriteThroughOption
                                            : cache.WriteBackOption;
      if (Pressable(policy)) Perform(cache, [&policy] { policy.SetValue(true); });
      return;
    }
    default:
      if (Pressable(cache.NoCacheCheck))
        Perform(cache, [&cache] { cache.NoCacheCheck.SetValue(cache.NoCacheCheck.Ticked() ? 0 : 1); });
      return;
  }
}

// Each dispatch is logged with the process in RUNNING on its CPU, and the check after each
// action sees those still there: every process that runs on a CPU without a write policy is
// seen there at least once. A program a CPU holds there (chosen by an action, so seen by its
// check) may leave its data short of a store, which another CPU's run of the record then
// starts from: the record is no longer the class's program as it stands.
void RandomClass::NoteRunsWithoutWritePolicy() {
  for (int number = 0; number < kMaxCPUs; ++number)
    if (const SimForm* cpu = Sim->Cpu(number); cpu && LosesStores(*cpu))
      if (const int16_t held = Sim->CPUTable[static_cast<size_t>(number)].CurrentProcess;
          IsValidPidSlot(held) && Sim->ProcessTable[held].InUse)
        Edited_.insert(Sim->ProcessTable[held].Use);
  for (int16_t pid = 0; pid < ProcessTableSize(Sim->ProcessTable); ++pid) {
    const ProcessRecord& record = Sim->ProcessTable[pid];
    if (!record.InUse || record.OSNo < 0 || record.ProcessState != ProcessStates::Running) continue;
    if (const SimForm* cpu = Sim->Cpu(record.RunningCPU); cpu && LosesStores(*cpu)) NoteDisturbed(pid);
  }
}

}  // namespace pentavore::random_class
