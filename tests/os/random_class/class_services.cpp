// The programs of the OS's services in the class: compiled and loaded as a person does (the
// library compiled, saved as its file and taken out of memory), the console showing each
// process's name beside what it writes, and the rules on them: a process of a service
// program that ends normally wrote what the program writes, and once every process has
// ended no resource is held or waited for. The person also sets the time slice, the
// priority of a new process and the deadlock handling.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "app/sim_form.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "loader/program_loader.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/resources_form.h"
#include "os/random_class/class_corpus.h"
#include "os/random_class/random_class.h"
#include "programs/process_table.h"
#include "programs/program_files.h"

namespace pentavore::random_class {
namespace {

std::string SourceOf(const std::vector<std::string_view>& Lines) {
  std::string source;
  for (const std::string_view line : Lines) source.append(line).append("\r\n");
  return source;
}

}  // namespace

// The source compiled in the compiler's window and loaded into the memory of CPU Cpu's OS
// as the loader does it; false after a failure.
bool RandomClass::CompileAndLoad(const std::string& Source, int16_t Cpu) {
  CompilerUserForm& compiler = *Sim->CompilerUserFrm;
  compiler.CurrentSourceBox().SetText(Source);
  if (!compiler.CompileCurrentSource()) return false;
  int16_t base = -1;
  return UploadProgram(*Sim, UploadRequest{.ProgBaseAddress = &base, .NoNotUploadedMsg = true, .CPUNumber = Cpu}) !=
         UploadOutcome::Failed;
}

void RandomClass::LoadServicePrograms() {
  Platform.WorkFolder = WorkScratch.Path().string();
  SimForm& cpu0 = *Sim->Cpu(0);
  const auto compileAndLoad = [&](const std::vector<std::string_view>& Lines) {
    if (CompileAndLoad(SourceOf(Lines), 0)) return true;
    ADD_FAILURE() << "the class's service program was not compiled and loaded:\n" << SourceOf(Lines);
    return false;
  };
  // The library is saved as its file and taken out of memory: the first call loads it.
  if (compileAndLoad(ServiceLibrary())) {
    const std::string name = Sim->Compiler.ProgramName;
    for (int16_t pid = 0; pid < ProcessTableSize(Sim->ProcessTable); ++pid) {
      const ProcessRecord& record = Sim->ProcessTable[pid];
      if (!record.InUse || record.ProgramName != name || record.RecordKind != RecordKinds::RootProgram) continue;
      {
        std::ofstream out(WorkScratch.Path() / (name + ".lib"), std::ios::binary);
        SaveProgramToFile(cpu0, pid, out);
      }
      if (!cpu0.RemoveProgram(pid)) ADD_FAILURE() << "the class's library stays in memory";
      break;
    }
  }
  for (const ServiceProgram& program : ServicePrograms()) compileAndLoad(program.Lines);
  if (Whole_)
    for (const ServiceProgram& program : WholeClassPrograms()) compileAndLoad(program.Lines);
  // The person has the console show who wrote each item.
  Sim->IODeviceFrm->DisplayIdTagCheck.SetValue(1);
  WatchTheConsole();
}

// Each item the console shows comes whole, after "CPU/NAME: ": it is added to what that
// process wrote.
void RandomClass::WatchTheConsole() {
  TextBox& console = Sim->IODeviceFrm->OutputTextBox;
  ConsoleWatch_ = console.Subscribe([this, &console](Control&, Change) {
    static const std::regex tag("([0-9])/([A-Za-z0-9_]+): ");
    const std::string& text = console.Text();
    if (text.size() < ConsoleRead_) ConsoleRead_ = 0;
    const std::string added = text.substr(ConsoleRead_);
    ConsoleRead_ = text.size();
    // The echo of a key the person types is nobody's output.
    if (TypingKey_) return;
    if (std::getenv("RANDOM_CLASS_VERBOSE")) std::fprintf(stderr, "console: %s\n", added.c_str());
    std::string* writer = nullptr;
    size_t from = 0;
    for (std::sregex_iterator at(added.begin(), added.end(), tag), end; at != end; ++at) {
      if (writer) *writer += added.substr(from, static_cast<size_t>(at->position()) - from);
      writer = &Written_[WriterOf((*at)[1].str()[0] - '0', (*at)[2].str())];
      from = static_cast<size_t>(at->position() + at->length());
    }
    if (writer) *writer += added.substr(from);
  });
}

// The item comes from the CPU's current process; failing that, from the one OS with a
// process of that name.
std::pair<int16_t, std::string> RandomClass::WriterOf(int Cpu, const std::string& Name) {
  const int16_t current = Sim->CPUTable[static_cast<size_t>(Cpu)].CurrentProcess;
  if (IsValidPidSlot(current) && Sim->ProcessTable[current].InUse && Sim->ProcessTable[current].ProcessName == Name)
    return {Sim->ProcessTable[current].OSNo, Name};
  std::set<int16_t> systems;
  for (const ProcessRecord& record : Sim->ProcessTable)
    if (record.InUse && record.OSNo >= 0 && record.ProcessName == Name) systems.insert(record.OSNo);
  if (systems.size() == 1) return {*systems.begin(), Name};
  for (const int16_t os : systems) Disturbed_.insert({os, Name});
  return {-1, Name};
}

void RandomClass::NoteDisturbed(int16_t Pid) {
  if (!IsValidPidSlot(Pid)) return;
  const ProcessRecord& record = Sim->ProcessTable[Pid];
  if (!record.InUse || record.OSNo < 0) return;
  Disturbed_.insert({record.OSNo, record.ProcessName});
  if (std::getenv("RANDOM_CLASS_VERBOSE"))
    std::fprintf(stderr, "the person disturbed %s(%d) of OS %d\n", record.ProcessName.c_str(), Pid, record.OSNo);
}

void RandomClass::NoteRunByHand(const SimForm& Cpu) {
  const ListView& list = Cpu.ProgramInfoListView;
  if (const int row = list.SelectedIndex(); row >= 0 && row < list.Count())
    NoteDisturbed(static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str())));
}

// Each dispatch is logged: a thread logged RUNNING while another of its family still runs
// has run beside it; one logged RUNNING while another that has begun waits or stands in
// READY has run in the middle of the other's work.
void RandomClass::NoteThreadsInterleaved() {
  if (!Services_) return;
  std::map<std::pair<int16_t, std::string>, int> running;
  for (int16_t pid = 0; pid < ProcessTableSize(Sim->ProcessTable); ++pid) {
    const ProcessRecord& record = Sim->ProcessTable[pid];
    if (record.InUse && record.IsThread && record.OSNo >= 0 && record.ProcessState == ProcessStates::Running)
      if (const size_t mark = record.ProcessName.find('T', 1); mark != std::string::npos) {
        const std::pair<int16_t, std::string> family{record.OSNo, record.ProcessName.substr(0, mark)};
        ++running[family];
        ThreadsBegun_[family].insert({pid, record.ProcessName});
      }
  }
  for (auto& [family, begun] : ThreadsBegun_)
    for (auto it = begun.begin(); it != begun.end();) {
      const ProcessRecord& record = Sim->ProcessTable[it->first];
      if (!record.InUse || !record.IsThread || record.ProcessName != it->second ||
          record.ProcessState == ProcessStates::Ended) {
        it = begun.erase(it);
        continue;
      }
      const bool offPartWay = record.ProcessState != ProcessStates::Running;
      if (const auto count = running.find(family);
          count != running.end() && (count->second >= 2 || (offPartWay && count->second >= 1)))
        Interleaved_.insert(family);
      ++it;
    }
}

// A process's end: what it wrote is checked at a normal end of a service program's
// process whose family nobody disturbed (a member killed or removed, let past its wait or
// run by hand by the person), and forgotten at any end. A thread's own end is logged
// "stopped": it disturbs nothing.
void RandomClass::NoteServiceEnd(int16_t Pid, const std::string& Name, int16_t OS, bool Normal) {
  if (!Services_) return;
  const std::string written = Written_[{OS, Name}];
  Written_.erase({OS, Name});
  const bool interleaved = Interleaved_.erase({OS, Name}) != 0;
  ThreadsBegun_.erase({OS, Name});
  bool disturbed = false;
  for (auto it = Disturbed_.begin(); it != Disturbed_.end();) {
    if (it->first == OS && (it->second == Name || it->second.rfind(Name + "T", 0) == 0)) {
      disturbed = true;
      it = Disturbed_.erase(it);
    } else {
      ++it;
    }
  }
  // The names start again at P1 once an OS's queues are empty, so two of its processes may
  // carry one name: what each wrote cannot be told apart, and neither end is checked.
  for (int16_t slot = 0; slot < ProcessTableSize(Sim->ProcessTable); ++slot)
    if (const ProcessRecord& other = Sim->ProcessTable[slot];
        slot != Pid && other.InUse && !other.IsThread && other.OSNo == OS && other.ProcessName == Name) {
      Disturbed_.insert({OS, Name});
      disturbed = true;
      break;
    }
  if (!Normal) {
    // A thread's end other than normal disturbs its family (its name is its parent's and more).
    if (Name.find('T', 1) != std::string::npos) Disturbed_.insert({OS, Name});
    return;
  }
  if (disturbed || !Fault_.empty() || Skipped("output") || !IsValidPidSlot(Pid)) return;
  // The end is logged once the process has let its record go: the record, not in use any
  // more, still holds its name, its program and its use until a new process takes the slot
  // (the caller has checked the name). Its program stays loaded.
  const ProcessRecord& record = Sim->ProcessTable[Pid];
  if (record.ProcessName != Name || record.IsThread || Edited_.contains(record.Use)) return;
  if (!IsValidPidSlot(record.RootIndex)) return;
  const ProcessRecord& root = Sim->ProcessTable[record.RootIndex];
  if (!root.InUse || root.RecordKind != RecordKinds::RootProgram || Edited_.contains(root.Use)) return;
  const ServiceProgram* program = ServiceProgramNamed(root.ProgramName);
  if (!program) return;
  const auto planted = PlantedOutputs_.find(root.ProgramName);
  const std::string expected(planted != PlantedOutputs_.end() ? planted->second : program->Output);
  const bool racing = program->UnguardedThreads && interleaved;
  if (std::getenv("RANDOM_CLASS_VERBOSE"))
    std::fprintf(stderr, "%s(%d) of %s ended normally having written \"%s\"%s\n", Name.c_str(), Pid,
                 root.ProgramName.c_str(), written.c_str(), racing ? ", its threads having run interleaved" : "");
  if (racing || written == expected) return;
  Fault_ = "process " + Name + "(" + std::to_string(Pid) + ") of " + root.ProgramName + " ended normally having written \"" +
           written + "\" where the program writes \"" + expected + "\"";
}

std::string RandomClass::NothingLeftBehind() const {
  if (!Services_ || Skipped("leftover") || !Sim->ResourcesFrm) return {};
  const ResourceTable& table = Sim->ResourcesFrm->Table;
  const auto who = [this](int16_t Pid) {
    const bool known = IsValidPidSlot(Pid) && Sim->ProcessTable[Pid].InUse;
    return "record " + std::to_string(Pid) + (known ? " (" + Sim->ProcessTable[Pid].ProcessName + ")" : "");
  };
  for (int16_t index = 0; index < table.ResourceCount(); ++index) {
    const ResourceSlot& slot = table.Slot(index);
    if (slot.HolderPid >= 0)
      return "resource " + std::to_string(index) + " is still held by " + who(slot.HolderPid) +
             " after every process ended";
    if (!slot.WaitingList.empty())
      return "resource " + std::to_string(index) + " is still waited for by " + who(slot.WaitingList.front()) +
             " after every process ended";
  }
  // The marks in use are the first DeadlockedPidCount entries; the list keeps old ones past them.
  const auto marked = static_cast<size_t>(std::max<int16_t>(Sim->DeadlockedPidCount, 0));
  for (size_t at = 0; at < marked && at < Sim->DeadlockedPids.size(); ++at)
    if (Sim->DeadlockedPids[at] >= 0)
      return who(Sim->DeadlockedPids[at]) + " is still marked deadlocked after every process ended";
  return {};
}

void RandomClass::SetTimeSlice(OSUserForm& OS, int Arg) {
  const bool seconds = Arg / 24 % 2 != 0;
  OptionButton& unit = seconds ? OS.TimePeriodOption : OS.InstSlotOption;
  ComboBox& list = seconds ? OS.TimePeriodComboBox : OS.TimeSlotComboBox;
  if (Pressable(unit)) Perform(OS, [&unit] { unit.SetValue(true); });
  if (list.ListCount() > 0 && Pressable(list))
    Perform(OS, [&list, Arg] { list.SetListIndex(Arg % 24 % list.ListCount()); });
}

// The resources window opened as a person opens it, then its detection, recovery and
// prevention set.
void RandomClass::SetDeadlockHandling(int Arg) {
  const SimForm* cpu0 = Sim->Cpu(0);
  if (!cpu0 || !cpu0->OSUserFrm) return;
  ResourcesForm& window = Sim->ResourcesWindow();
  if (!window.Visible() && !Press(*cpu0->OSUserFrm, cpu0->OSUserFrm->ViewResourcesCommand)) return;
  const auto tick = [&](CheckBox& Box, bool Ticked) {
    if (Box.Ticked() != Ticked && Pressable(Box)) Perform(window, [&Box] { Box.SetValue(Box.Ticked() ? 0 : 1); });
  };
  const auto choose = [&](OptionButton& Option) {
    if (Pressable(Option)) Perform(window, [&Option] { Option.SetValue(true); });
  };
  const int detection = Arg % 4, recovery = Arg / 4 % 3, prevention = Arg / 12 % 4;
  HandlingSetAt_ = Platform.TickCount();
  tick(window.DetectFlagCheck, detection == 3);
  if (detection == 0) choose(window.EveryAllocDeallocOption);
  if (detection == 1) {
    choose(window.EveryOption);
    if (Pressable(window.EverySecsCombo)) Perform(window, [&window] { window.EverySecsCombo.SetListIndex(0); });
  }
  if (detection == 2) choose(window.RandomOption);
  tick(window.AbortProcessesCheck, recovery == 0);
  tick(window.PreemptResourceCheck, recovery == 1);
  tick(window.DisallowHandWCheck, prevention == 1);
  tick(window.DisallowCWaitCheck, prevention == 2);
  tick(window.TotalOrderingCheck, prevention == 3);
}

}  // namespace pentavore::random_class
