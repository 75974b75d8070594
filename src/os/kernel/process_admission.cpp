// The program list's commands and the making of processes: LOAD..., REMOVE, CREATE NEW
// PROCESS, the creation itself and the admission into READY with its pre-emption check.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "loader/program_records.h"
#include "memory/memory_form.h"
#include "os/monitor/prog_profile_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/coupled_cpus.h"
#include "programs/process_table.h"
#include "shell/scoped_value.h"

namespace pentavore {
namespace {

// A decimal number with an optional leading "-" and fraction; nothing else.
std::optional<double> DecimalValue(const std::string& Text) {
  static const std::regex decimal(R"(\s*-?(\d+\.?\d*|\.\d+)\s*)");
  if (!std::regex_match(Text, decimal)) return std::nullopt;
  return std::atof(Text.c_str());
}

std::string Trimmed(const std::string& Text) {
  const size_t first = Text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return Text.substr(first, Text.find_last_not_of(' ') - first + 1);
}

int16_t SelectedProgramPid(const ListView& Programs) {
  const int row = Programs.SelectedIndex();
  return row < 0 ? int16_t{-1} : static_cast<int16_t>(std::atoi(Programs.Item(row).Tag.c_str()));
}

std::string SwapText(const ProcessRecord& Record) {
  return Record.SwappedPageCount == Record.AllocatedPages ? "Yes" : "No";
}

}  // namespace

void OSUserForm::UpdateProgramSelection() {
  const int16_t pid = SelectedProgramPid(ProgramsListView);
  if (!IsValidPid(Sim.ProcessTable, pid)) return;
  const ProcessRecord& program = Sim.ProcessTable[pid];
  LoadProgramButton.SetEnabled(program.IsLibrary == 0);
  if (program.IsLibrary == 0) DispProfileOnExitCheck.SetEnabled(program.ProfilingOn);
}

void OSUserForm::LoadProgramProcess() {
  const auto refuse = [this](const std::string& Text) { Sim.ShowMessage(Text, MessageStyle::Exclamation); };
  const auto resetLifetime = [this](void*) { LifeTimeText.SetText("0"); };
  const std::unique_ptr<void, decltype(resetLifetime)> lifetimeBack(this, resetLifetime);

  // A closed CPU's OS makes no processes; one creation from the form at a time, as the
  // second would take the same name while the first's process walks to its queue.
  if (CPUClosing || !Sim.Cpu(ProcessorNo) || CreateUnderway_) return;
  const ScopedValue underway(CreateUnderway_, true);
  if (ProgramsListView.Count() == 0) return refuse("No program(s) loaded");
  if (Trimmed(ProcessNameTextBox.Text()).empty()) return refuse("Process name is required");
  const int16_t programPid = SelectedProgramPid(ProgramsListView);
  if (programPid < 0) return refuse("Select a program first");
  if (!IsValidPid(Sim.ProcessTable, programPid)) return refuse("Select a program first");
  const ProcessRecord& program = Sim.ProcessTable[programPid];
  if (program.CodeSize == 0 && !program.SwappedOut)
    return refuse("Program " + ProgramsListView.Item(ProgramsListView.SelectedIndex()).Text() + " is empty!");
  const std::optional<double> lifetime = DecimalValue(LifeTimeText.Text());
  if (!lifetime || LifeTimeText.Text().size() > 3) return refuse("Numeric lifetime value is required");
  const long roundedLifetime = std::lround(*lifetime);
  if (roundedLifetime < 0) return refuse("Lifetime value must be a positive value");

  // No OS cycle runs during the creation: the cycle timer's ticks pass it by while the count
  // is up, and a cycle already waiting goes on only after it. The timer itself is left
  // alone, so that START or SUSPEND pressed while the new process walks to its queue stands.
  const CooperativeTasks::HoldOthers heldTasks(Sim.Host().Tasks());
  const ScopedCount creating(CreationsUnderway_);

  const CreationGround ground = GroundNow(programPid, false);
  const std::string programName = program.ProgramName;
  const bool swappedIn = SimFrm && SimFrm->SwapProgramIn(programPid, false);
  // Making room may have waited on the swaps.
  if (!CreationMayGoOn(ground)) return;
  if (!swappedIn) return refuse("Failed to swap in program " + programName);
  const int16_t chosenPages = static_cast<int16_t>(std::atoi(MemoryPagesComboBox.Text().c_str()));
  const int16_t pages = std::max(chosenPages, Sim.ProcessTable[programPid].AllocatedPages);
  const bool profile = DispProfileOnExitCheck.Ticked() && DispProfileOnExitCheck.Enabled();
  const auto priority = static_cast<int16_t>(std::atoi(PriorityComboBox.Text().c_str()));
  if (CreateProcess(programPid, priority, pages, static_cast<int32_t>(roundedLifetime), profile, ground) == -1)
    return refuse("Failed to create a new process");
}

OSUserForm::CreationGround OSUserForm::GroundNow(int16_t ProgramPid, bool ForSession) const {
  return {IdentityOfRecord(Sim.ProcessTable, ProgramPid), ReadyClears_, ForSession, Session};
}

// A person may empty READY, remove the program (another may take its slot) or close the CPU
// while a creation waits, and a workload's session may end (another may have begun): then
// it goes no further.
bool OSUserForm::CreationMayGoOn(const CreationGround& Ground) const {
  return !CPUClosing && Sim.Cpu(ProcessorNo) && RecordStillInUse(Sim.ProcessTable, Ground.Program) &&
         ReadyClears_ == Ground.ReadyClears && !(Ground.ForSession && !SessionRuns(Ground.Session));
}

int16_t OSUserForm::CreateProcess(int16_t ProgramPid, int16_t Priority, int16_t NoOfPages, int32_t Lifetime,
                                  bool ProfileOnExit, const CreationGround& Ground) {
  MemoryForm& memory = *Sim.MemoryFrm;
  if (!memory.VMRequiredCheck.Ticked() && memory.GetFreeMemoryPageCount() < NoOfPages) {
    Sim.ShowMessage("No Virtual Memory - Not enough memory space for the new process", MessageStyle::Exclamation);
    return -1;
  }
  // No record is made for a CPU that has left the CPU table.
  const int16_t pid = CreateSharedProgramCode(Sim, ProcessorNo, ProgramPid, NoOfPages, Priority);
  if (!IsValidPid(Sim.ProcessTable, pid)) return -1;
  const RecordIdentity made = IdentityOfRecord(Sim.ProcessTable, pid);
  if (SimFrm) SimFrm->ProgramInfoListViewClickProg();
  ProcessRecord& process = Sim.ProcessTable[pid];
  // The process is this OS's before anything can wait: a STEP's cycle may dispatch it while
  // it walks to its queue.
  process.OSNo = OSNo();
  process.ProcessName = ProcessNameTextBox.Text();
  // The name is taken before the swap-in and the walk to READY can wait, so that a process
  // made meanwhile (by the workload generator) takes the next one.
  NextProcessNo = static_cast<int16_t>(NextProcessNo + 1 >= 1000 ? 1 : NextProcessNo + 1);
  ProcessNameTextBox.SetText("P" + std::to_string(NextProcessNo));
  process.ProfilingOn = ProfileOnExit;
  process.ProfileWindow = nullptr;
  if (ProfileOnExit) process.ProfileWindow = &Sim.ProfileFrms.Create(pid);
  process.Lifetime = Lifetime;
  process.LifetimeInSeconds = LifeTimeSecsOption.Value();
  // While another process is being brought in, the new one waits swapped out in READY
  // rather than take the frames freed for that one.
  if (Sim.MemoryFrm->SwapInsUnderway == 0) SwapProcessIn(pid);
  // The swap-in pauses after each page. A record removed meanwhile (with its program) has
  // gone with all it held, and whatever record took its slot since is someone else's: a
  // creation that gives up discards only its own record.
  const bool stillOurs =
      RecordStillInUse(Sim.ProcessTable, made) && Sim.ProcessTable[pid].ProcessState == ProcessStates::Loaded;
  if (!stillOurs || !CreationMayGoOn(Ground)) {
    if (stillOurs) {
      DiscardProcess(pid);
      // The process list showed the record being made: its row goes at once.
      DisplayProcessList();
    }
    return kCreationGivenUp;
  }
  AdmitToReadyQueue(pid);
  // Removed during its walk to READY (a CLEAR), it has gone with all it held.
  if (!RecordStillInUse(Sim.ProcessTable, made) || !FindProcessInAQueue(pid)) return kCreationGivenUp;
  return pid;
}

void OSUserForm::DiscardProcess(int16_t Pid) {
  if (ProgProfileForm* profile = Sim.ProcessTable[Pid].ProfileWindow) Sim.ProfileFrms.Destroy(*profile);
  DropProcessRecord(Pid, [] {});
  // A closing CPU has left the scan range: its own list still holds the record.
  if (IsValidPid(Sim.ProcessTable, Pid) && SimFrm) SimFrm->RemoveSharedProgram(Pid);
}

void OSUserForm::AdmitToReadyQueue(int16_t Pid) {
  const RecordIdentity admitted = IdentityOfRecord(Sim.ProcessTable, Pid);
  ProcessRecord& process = Sim.ProcessTable[Pid];
  QueueEntry entry;
  entry.Pid = Pid;
  entry[kNameColumn] = process.ProgramName;
  entry[kMemoryColumn] = std::to_string(process.AllocatedPages);
  entry[kPriorityColumn] = std::to_string(process.Priority);
  entry[kBurstColumn] = "0";
  entry[kSwapColumn] = SwapText(process);
  entry[kProcessNameColumn] = process.ProcessName;
  entry[kParentColumn] = std::to_string(process.ParentIndex);
  entry[kBurstKeyColumn] = "000000";
  entry.Checked = process.SuspendOnStateChange;
  QProcessListView.SetRedraw(false);
  Ready.Append(std::move(entry));
  QProcessListView.SetRedraw(true);
  WriteProcessLog(Pid,
                  " loaded into the READY queue [Memory=" + std::to_string(process.AllocatedPages) +
                      " pages, Priority=" + std::to_string(process.Priority) + "]",
                  1);
  process.ProcessState = ProcessStates::Ready;
  process.PreemptPending = false;
  process.AdmitTime = Sim.UpTimeTicks;
  process.ReadyCount = 1;
  process.SavedPC = process.StartAddress;
  const int16_t priority = process.Priority;
  ReadyQueueFrm->CreateProcessShape(Pid, priority);
  ReadyQueueFrm->QueueProcess(Pid, false);

  // The walk to READY lets events run: a process taken from READY meanwhile (removed, or
  // dispatched by a STEP) pre-empts nobody.
  if (PPEOptionButton.Value() && RecordStillInUse(Sim.ProcessTable, admitted) && Ready.Find(Pid) >= 0) {
    PreemptFirstRunning(
        [priority](const QueueEntry& running) { return std::atoi(running[kPriorityColumn].c_str()) > priority; });
  }
  ReadyQRSTimer.SetEnabled(true);
  DisplayProcessList();
}

void OSUserForm::LoadProgCommandClick() {
  if (!SimFrm) return;
  if (AutoBaseAddressCheck.Ticked() || BaseAddressText.Text() == "-1") return SimFrm->LoadProgram(-1);
  const std::optional<double> base = DecimalValue(BaseAddressText.Text());
  const long rounded = base ? std::lround(*base) : 0;
  if (!base || rounded <= 0 || rounded > 32767) {
    Sim.ShowMessage("A positive numeric base address is required", MessageStyle::Exclamation);
    return;
  }
  SimFrm->LoadProgram(static_cast<int16_t>(rounded));
}

void OSUserForm::RemoveProgCommandClick() {
  if (ProgramsListView.Count() == 0) return Sim.ShowMessage("No program(s) loaded", MessageStyle::Exclamation);
  const int16_t programPid = SelectedProgramPid(ProgramsListView);
  if (programPid < 0) return Sim.ShowMessage("Select a program first", MessageStyle::Exclamation);
  // The program's code is taken from every CPU that holds it: never from under one that
  // runs or steps it, a tightly coupled CPU running on its own included.
  if (RefuseCodeChangeWhileRunning(Sim, ProcessorNo)) return;
  const RecordIdentity program = IdentityOfRecord(Sim.ProcessTable, programPid);
  const bool removeWasAvailable = RemoveProgCommand.Enabled();
  if (Sim.Ask("Do you really wish to remove the selected program?", MessageStyle::YesNo + MessageStyle::Exclamation) !=
      Answer::Yes)
    return;
  // While the question was open, timers went on: the program may have gone (and another
  // taken its slot), or the scheduler started (a drop on a CPU), which disables REMOVE as it
  // runs the processes.
  if (!RecordStillInUse(Sim.ProcessTable, program) || CPUClosing ||
      (removeWasAvailable && !RemoveProgCommand.Enabled()) || RefuseCodeChangeWhileRunning(Sim, ProcessorNo))
    return;
  MemoryForm& memory = *Sim.MemoryFrm;
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
    if (!Sim.ProcessTable[pid].InUse || Sim.ProcessTable[pid].ParentIndex != programPid) continue;
    // Its resources go to their next waiters and its requests leave the waiting lists. A
    // waiter's move may let events run: a process gone meanwhile has given its frames back.
    const RecordIdentity instance = IdentityOfRecord(Sim.ProcessTable, pid);
    ReleaseProcessResources(pid);
    if (!RecordStillInUse(Sim.ProcessTable, instance)) continue;
    const ProcessRecord& process = Sim.ProcessTable[pid];
    for (int16_t page = 0; page < process.AllocatedPages && page < kMaxDataPages; ++page) {
      const PageEntry& entry = process.PageEntries[static_cast<size_t>(page)];
      if (!entry.SwappedOut) memory.DeallocateMemoryBlock(entry.FrameNo);
    }
  }
  if (SimFrm && RecordStillInUse(Sim.ProcessTable, program)) SimFrm->RemoveSelectedProgram(programPid);
}

}  // namespace pentavore
