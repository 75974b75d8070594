// The rules that hold whatever the class does, each a check that says what is wrong and is
// empty when nothing is. Between two actions tasks may still wait (a walk, a notice, a slow
// store): each rule asks only what holds at any such moment.

#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/sim_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/random_class/random_class.h"
#include "programs/process_table.h"
#include "shell/cooperative_tasks.h"

namespace pentavore::random_class {
namespace {

bool LiveState(int16_t State) {
  return State == ProcessStates::Ready || State == ProcessStates::Running || State == ProcessStates::Waiting ||
         State == ProcessStates::BlockedWaiting;
}

int16_t PidOfRow(const ListView& List, int Row) {
  return static_cast<int16_t>(std::atoi(List.Item(Row).Tag.c_str()));
}

// A root program a person wrote or loaded: no process, thread or library.
bool IsProgram(const ProcessTableType& Table, int16_t Pid) {
  if (!IsValidPid(Table, Pid)) return false;
  const ProcessRecord& record = Table[Pid];
  return record.InUse && record.RecordKind == RecordKinds::RootProgram && record.IsLibrary == 0 && record.OSNo < 0;
}

std::string CpuName(int Number) { return "CPU " + std::to_string(Number); }

// "NAME(PID) killed": the kind of end, the name and the pid of an end line of the log.
struct EndLine {
  int16_t OS = -1;
  std::string Name;
  int16_t Pid = -1;
  bool Removal = false;
  bool Normal = false;
  // " stopped": a thread's own end (or a member's at its family's end), not a kill.
  bool Stopped = false;
};

// How long an end may take between leaving the queues and writing its line while tasks
// wait (virtual ms): the longest walk and a few notices.
constexpr int64_t kEndLineWhile = 60 * 1000;

std::optional<EndLine> ReadEndLine(std::string_view Line) {
  const size_t os = Line.find(" [OS");
  const size_t text = Line.find("]: ", os);
  if (os == std::string_view::npos || text == std::string_view::npos || os + 4 >= Line.size()) return std::nullopt;
  EndLine end;
  end.OS = static_cast<int16_t>(Line[os + 4] - '0');
  const std::string_view rest = Line.substr(text + 3);
  std::string_view head;
  for (const std::string_view ending : {" killed", " terminated normally", " stopped"})
    if (rest.size() > ending.size() && rest.substr(rest.size() - ending.size()) == ending) {
      head = rest.substr(0, rest.size() - ending.size());
      end.Normal = ending == " terminated normally";
      end.Stopped = ending == " stopped";
    }
  if (head.empty()) {
    const size_t removal = rest.find(" removed from ");
    if (removal == std::string_view::npos) return std::nullopt;
    head = rest.substr(0, removal);
    end.Removal = true;
  }
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  const size_t open = head.rfind('(');
  if (head.empty() || head.back() != ')' || open == std::string_view::npos) return std::nullopt;
  end.Name = std::string(head.substr(0, open));
  end.Pid = static_cast<int16_t>(std::atoi(std::string(head.substr(open + 1)).c_str()));
  return end;
}

}  // namespace

// A session is under way from START (its wait for the generator included) to the end of
// the cycle that ended it; a STEP's cycle counts as well.
bool RandomClass::NoSessionUnderWay() const {
  for (int number = 0; number < kMaxCPUs; ++number) {
    const SimForm* cpu = Sim->Cpu(number);
    if (!cpu || !cpu->OSUserFrm) continue;
    const OSUserForm& os = *cpu->OSUserFrm;
    if (!os.StopOS || os.CycleInProgress > 0 || os.SessionCounted) return false;
  }
  return true;
}

// Idle: no run, step or run step of its own under way, nothing of the demo under way; free:
// no session holds it and its own OS is stopped.
bool RandomClass::IdleAndFree(const SimForm& Cpu) const {
  const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(Cpu.MyProcessorNo)];
  return entry.InUse && !Cpu.Closed() && Cpu.StopRun && !Cpu.StepUnderway() && !Cpu.RunsOnItsOwn() &&
         !entry.TakenOver && Cpu.CurrentOSNo == -1 && Cpu.OSUserFrm->StopOS && !Sim->DemoModeActive;
}

std::string RandomClass::NoHoldWithoutSession() const {
  if (!NoSessionUnderWay()) return {};
  if (Sim->ActiveSchedulerCount != 0)
    return "no OS runs a session, yet the count of running sessions is " + std::to_string(Sim->ActiveSchedulerCount);
  const bool roomForACpu = Sim->CountActiveCPUs() < kMaxCPUs;
  for (int number = 0; number < kMaxCPUs; ++number) {
    const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(number)];
    if (!entry.InUse || !entry.CPUWindow) continue;
    const SimForm& cpu = *entry.CPUWindow;
    if (entry.TakenOver) return CpuName(number) + " stays taken over though no session runs";
    if (cpu.CurrentOSNo != -1)
      return CpuName(number) + " stays marked as driven by OS " + std::to_string(cpu.CurrentOSNo) +
             " though no session runs";
    if (!IdleAndFree(cpu)) continue;
    if (roomForACpu && !Pressable(cpu.NewCPUCommand))
      return "START NEW CPU... of idle " + CpuName(number) + " is disabled with fewer than four CPUs";
    if (cpu.ProgramInfoListView.SelectedIndex() < 0) continue;
    // A library is not run by itself, and a program swapped out that found no room to come
    // back ("Failed to swap program in") is not run until it can.
    const int16_t chosen = PidOfRow(cpu.ProgramInfoListView, cpu.ProgramInfoListView.SelectedIndex());
    if (IsValidPid(Sim->ProcessTable, chosen) &&
        (Sim->ProcessTable[chosen].IsLibrary != 0 || Sim->ProcessTable[chosen].SwappedOut))
      continue;
    for (const Button* button : {&cpu.RunCommand, &cpu.StepCommand, &cpu.ResetCommandButton})
      if (!Pressable(*button))
        return button->Caption() + " of idle " + CpuName(number) + " is disabled though a program is chosen";
  }
  return {};
}

void RandomClass::NoteListedPrograms() {
  std::map<RunIdentity, std::map<RunIdentity, std::string>> listed;
  for (const CPUTableEntry& entry : Sim->CPUTable) {
    if (!entry.InUse || !entry.CPUWindow) continue;
    const ListView& list = entry.CPUWindow->ProgramInfoListView;
    std::map<RunIdentity, std::string>& programs = listed[entry.Start];
    for (int row = 0; row < list.Count(); ++row)
      if (const int16_t pid = PidOfRow(list, row); IsProgram(Sim->ProcessTable, pid))
        programs[Sim->ProcessTable[pid].Use] = list.Item(row).Text();
  }
  Listed_ = std::move(listed);
}

std::string RandomClass::ProgramsStayListed() {
  for (int number = 0; number < kMaxCPUs; ++number) {
    const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(number)];
    const auto before = Listed_.find(entry.Start);
    if (!entry.InUse || !entry.CPUWindow || before == Listed_.end()) continue;
    const ListView& list = entry.CPUWindow->ProgramInfoListView;
    for (const auto& [use, name] : before->second) {
      if (RemovalsAsked_.contains(use)) continue;
      bool still = false;
      for (int row = 0; row < list.Count() && !still; ++row)
        still = IdentityOfRecord(Sim->ProcessTable, PidOfRow(list, row)).Use == use;
      if (!still) return "program " + name + " left the list of " + CpuName(number) + " though nobody removed it";
    }
  }
  return {};
}

// Every process of an OS stands in exactly one queue of its own OS until it ends, and a
// process in RUNNING is the current process of the CPU its entry names.
std::string RandomClass::ProcessesStandOnce() const {
  // The OS windows of the CPUs in the table and of those still closing.
  std::vector<const OSUserForm*> systems;
  for (const CPUTableEntry& entry : Sim->CPUTable)
    if (entry.CPUWindow && entry.OSWindow) systems.push_back(entry.OSWindow);
  for (const OSUserForm* os : systems)
    for (const ProcessQueue* queue : {&os->Running, &os->Ready, &os->Waiting})
      for (const QueueEntry& entry : queue->Entries())
        if (!IsValidPid(Sim->ProcessTable, entry.Pid) || !LiveState(Sim->ProcessTable[entry.Pid].ProcessState))
          return "OS " + std::to_string(os->OSNo()) + " keeps process " + std::to_string(entry.Pid) +
                 " in a queue after its record has ended";
  for (int16_t pid = 0; pid < ProcessTableSize(Sim->ProcessTable); ++pid) {
    const ProcessRecord& record = Sim->ProcessTable[pid];
    if (!record.InUse || record.OSNo < 0 || !LiveState(record.ProcessState)) continue;
    std::string places;
    int count = 0;
    bool elsewhere = false;
    for (const OSUserForm* os : systems) {
      for (const ProcessQueue* queue : {&os->Running, &os->Ready, &os->Waiting}) {
        const int row = queue->Find(pid);
        if (row < 0) continue;
        ++count;
        elsewhere = elsewhere || os->OSNo() != record.OSNo;
        places += " OS " + std::to_string(os->OSNo()) +
                  (queue == &os->Running ? " RUNNING" : queue == &os->Ready ? " READY" : " WAITING");
        if (queue != &os->Running) continue;
        const int cpu = std::atoi(queue->Entry(row)[kCPUColumn].c_str());
        if (cpu >= 0 && cpu < kMaxCPUs && Sim->CPUTable[static_cast<size_t>(cpu)].InUse &&
            Sim->CPUTable[static_cast<size_t>(cpu)].CurrentProcess != pid)
          return "process " + record.ProcessName + "(" + std::to_string(pid) + ") stands in RUNNING on " +
                 CpuName(cpu) + ", whose current process is " +
                 std::to_string(Sim->CPUTable[static_cast<size_t>(cpu)].CurrentProcess);
      }
    }
    if (count != 1 || elsewhere)
      return "process " + record.ProcessName + "(" + std::to_string(pid) + ") of OS " + std::to_string(record.OSNo) +
             " stands in " + std::to_string(count) + " queues" + (places.empty() ? "" : ":" + places);
  }
  return {};
}

void RandomClass::WatchTheLog() {
  RichText& log = Sim->OSLogFrm->LogTextBox;
  LogWatch_ = log.Subscribe([this, &log](Control&, Change) {
    const std::string& text = log.Text();
    if (text.size() < LogRead_) LogRead_ = 0;
    NoteThreadsInterleaved();
    NoteRunsWithoutWritePolicy();
    NoteUnderTheGenerator();
    NoteDataAtHalt();
    for (size_t end = text.find("\r\n", LogRead_); end != std::string::npos; end = text.find("\r\n", LogRead_)) {
      const std::optional<EndLine> line = ReadEndLine(std::string_view(text).substr(LogRead_, end - LogRead_));
      LogRead_ = end + 2;
      if (!line || !IsValidPidSlot(line->Pid)) continue;
      SeenProcess& seen = SightOfEndLine(line->Pid, line->Name, line->OS);
      (line->Removal ? seen.RemovalLines : seen.EndLines) += 1;
      if (line->Normal && Sim->ProcessTable[line->Pid].ProcessName == line->Name) CheckProcessEnd(line->Pid);
      if (!line->Removal || seen.RemovalLines == 1)
        NoteServiceEnd(line->Pid, line->Name, line->OS,
                       (line->Normal || line->Stopped) && Sim->ProcessTable[line->Pid].ProcessName == line->Name);
      if (!Fault_.empty()) continue;
      if (seen.EndLines > 1 || (seen.EndLines > 0 && seen.RemovalLines > 0))
        Fault_ = "the end of process " + line->Name + "(" + std::to_string(line->Pid) + ") was logged again, by OS " +
                 std::to_string(line->OS);
      else if (seen.OSNo >= 0 && seen.OSNo != line->OS)
        Fault_ = "the end of OS " + std::to_string(seen.OSNo) + "'s process " + line->Name + "(" +
                 std::to_string(line->Pid) + ") was logged by OS " + std::to_string(line->OS);
    }
  });
}

bool RandomClass::IsValidPidSlot(int16_t Pid) const { return Pid >= 0 && Pid < ProcessTableSize(Sim->ProcessTable); }

RandomClass::SeenProcess& RandomClass::Sight(int16_t Pid, const std::string& Name) {
  const ProcessRecord& record = Sim->ProcessTable[Pid];
  SeenProcess& seen = Seen_[record.Use];
  if (seen.Pid < 0) {
    seen = {Pid, Name, record.OSNo, IdentityOfRecord(Sim->ProcessTable, record.RootIndex).Use, 0, 0, false};
    seen.SeenSince = Platform.TickCount();
  }
  return seen;
}

int64_t RandomClass::SeenSince(const RecordIdentity& Process) const {
  const auto seen = Seen_.find(Process.Use);
  return seen == Seen_.end() ? -1 : seen->second.SeenSince;
}

// The process an end line names: the record in its slot, unless that record has another name.
// An end may wait (a CPU in the middle of an instruction, say) between dropping its record and
// writing its line, and a new process may have taken the slot meanwhile: the line then
// belongs to the latest process of that name, slot and OS without an end line yet.
RandomClass::SeenProcess& RandomClass::SightOfEndLine(int16_t Pid, const std::string& Name, int16_t OS) {
  if (Sim->ProcessTable[Pid].ProcessName == Name) return Sight(Pid, Name);
  SeenProcess* named = nullptr;
  for (auto& [use, seen] : Seen_)
    if (seen.Pid == Pid && seen.Name == Name && seen.OSNo == OS && seen.EndLines == 0) named = &seen;
  return named ? *named : Sight(Pid, Name);
}

// Each process seen in a queue that has ended since has its end in the log, once nothing
// waits any more: an end (a removal whose data goes through slow memory, say) may wait
// between taking the process out of its queue and writing its line.
std::string RandomClass::EndsLoggedOnce() {
  for (int16_t pid = 0; pid < ProcessTableSize(Sim->ProcessTable); ++pid) {
    const ProcessRecord& record = Sim->ProcessTable[pid];
    if (!record.InUse || record.OSNo < 0 || !LiveState(record.ProcessState)) continue;
    Sight(pid, record.ProcessName);
  }
  const bool waiting = Platform.Tasks().WaitingCount() != 0;
  // While tasks wait (a walk, a notice, a stop) the line may still come: it must come within
  // a while, unless a box is open or an OS is suspended, which may hold an end as long as
  // the person likes.
  bool held = Platform.BoxesOpen() > 0;
  for (const CPUTableEntry& entry : Sim->CPUTable) held = held || (entry.InUse && entry.OSWindow && entry.OSWindow->SuspendRun);
  for (auto& [use, seen] : Seen_) {
    if (seen.Gone) continue;
    const ProcessRecord& record = Sim->ProcessTable[seen.Pid];
    if (record.Use == use && record.InUse && LiveState(record.ProcessState)) continue;
    // A program the person removed takes its processes with it, without a word in the log.
    const bool logged = seen.EndLines + seen.RemovalLines != 0 || RemovalsAsked_.contains(use) ||
                        RemovalsAsked_.contains(seen.ProgramUse);
    if (waiting && !logged && Widened_ && !Skipped("endline")) {
      if (seen.GoneUnloggedSince < 0 || held) seen.GoneUnloggedSince = Platform.TickCount();
      if (Platform.TickCount() - seen.GoneUnloggedSince <= kEndLineWhile) continue;
    } else if (waiting) {
      continue;
    }
    seen.Gone = true;
    if (!logged)
      return "process " + seen.Name + "(" + std::to_string(seen.Pid) + ") of OS " + std::to_string(seen.OSNo) +
             " has gone without an end in the log" + (waiting ? " while tasks still wait" : "");
  }
  return {};
}

std::string RandomClass::EveryWaitEnded() {
  const size_t waiting = Platform.Tasks().WaitingCount();
  if (waiting == 0) return {};
  return std::to_string(waiting) + " tasks still wait after the person stopped";
}

std::string RandomClass::ChosenProgramCameIn(int Number, bool Ran) const {
  const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(Number)];
  if (!entry.InUse || !entry.CPUWindow) return {};
  const SimForm& cpu = *entry.CPUWindow;
  const int row = cpu.ProgramInfoListView.SelectedIndex();
  if (row < 0) return {};
  const int16_t pid = PidOfRow(cpu.ProgramInfoListView, row);
  if (!IsProgram(Sim->ProcessTable, pid)) return {};
  const ProcessRecord& program = Sim->ProcessTable[pid];
  // A click on a program without code (its rows all deleted, say) brings nothing in; RUN does.
  if (!Ran && program.CodeSize < 1) return {};
  const std::string what = (Ran ? "RUN of program " : "program ") + program.ProgramName + " on " + CpuName(Number);
  if (Ran && cpu.StopRun) return what + ": the run did not start";
  if (Ran && entry.CurrentProcess != pid)
    return what + " runs record " + std::to_string(entry.CurrentProcess) + ", not the program chosen";
  if (cpu.BaseAddress != program.BaseAddress)
    return what + ": the base register is " + std::to_string(cpu.BaseAddress) + ", not the program's " +
           std::to_string(program.BaseAddress);
  return {};
}

RandomClass::HeldRecords RandomClass::HeldByOtherCpus(int Number) const {
  HeldRecords held;
  for (int n = 0; n < kMaxCPUs; ++n) {
    const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(n)];
    if (n == Number || !entry.InUse || !entry.CPUWindow || entry.TakenOver ||
        !IsValidPid(Sim->ProcessTable, entry.CurrentProcess))
      continue;
    held.emplace_back(n, IdentityOfRecord(Sim->ProcessTable, entry.CurrentProcess));
  }
  return held;
}

std::string RandomClass::OtherCpusKeptTheirs(int Number, const std::string& What, const HeldRecords& Before) const {
  for (const auto& [n, record] : Before) {
    const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(n)];
    if (!entry.InUse || entry.TakenOver || !RecordStillInUse(Sim->ProcessTable, record)) continue;
    if (entry.CurrentProcess != record.Pid)
      return What + " on " + CpuName(Number) + " changed " + CpuName(n) + "'s record from " +
             std::to_string(record.Pid) + " to " + std::to_string(entry.CurrentProcess);
  }
  return {};
}

void RandomClass::NoteRemoveAllAsked() {
  if (!RemoveAllAsked_) return;
  for (const auto& [cpu, programs] : Listed_)
    for (const auto& [use, name] : programs) RemovalsAsked_.insert(use);
  for (int16_t pid = 0; pid < ProcessTableSize(Sim->ProcessTable); ++pid)
    if (Sim->ProcessTable[pid].InUse) RemovalsAsked_.insert(Sim->ProcessTable[pid].Use);
  if (Platform.Tasks().WaitingCount() == 0) RemoveAllAsked_ = false;
}

std::string RandomClass::CheckRules() {
  if (!Fault_.empty()) return Fault_;
  NoteRemoveAllAsked();
  for (std::string fault : {NoHoldWithoutSession(), ProgramsStayListed(), ProcessesStandOnce(), EndsLoggedOnce()})
    if (!fault.empty()) return fault;
  if (Widened_)
    if (std::string fault = TakeOverHolds(); !fault.empty()) return fault;
  NoteRunsWithoutWritePolicy();
  NoteUnderTheGenerator();
  if (std::string fault = EveryProcessCanGoOn(); !fault.empty()) return fault;
  if (std::string fault = HaltsAfterSteps(); !fault.empty()) return fault;
  NoteDataAtHalt();
  NoteListedPrograms();
  if (Widened_) NoteWhereProgramsStand();
  return {};
}

}  // namespace pentavore::random_class
