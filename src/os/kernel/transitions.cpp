// Moves out of RUNNING into WAITING or READY, waking a waiting process, pre-emption on
// wake-up, and the WAIT, QUEUE and RESUME commands of the queue frames.

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/scheduler_session.h"
#include "os/kernel/stop_reasons.h"
#include "pipeline/inst_pipeline_form.h"
#include "programs/process_table.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

// A move asked for a process that has no RUNNING entry: the caller's fault.
constexpr int16_t kNotRunningFault = 5;
constexpr int16_t kCountLimit = 32767;

int NumberIn(const std::string& Text) { return std::atoi(Text.c_str()); }

std::string BurstKey(const std::string& Burst) {
  char key[16];
  std::snprintf(key, sizeof key, "%06d", NumberIn(Burst));
  return key;
}

// The small icon and tool tip of a WAITING entry, by why the process waits.
std::pair<std::string, std::string> WaitIcon(const ProcessRecord& Process) {
  switch (Process.WaitReason) {
    case 0:
      return {QueueIcons::kInput, "Waiting for input"};
    case 1:
      return Process.ResourceStarved
                 ? std::pair<std::string, std::string>{QueueIcons::kDeadlocked, "Deadlocked"}
                 : std::pair<std::string, std::string>{QueueIcons::kResource, "Waiting for resource"};
    case 2:
      if (Process.StopReason == StopReasons::WaitsForThreads) return {QueueIcons::kWaiting, "Waiting for child thread"};
      break;
    default:
      break;
  }
  return {QueueIcons::kNothing, {}};
}

}  // namespace

int16_t OSUserForm::CountedUp(int16_t Count) { return Count < kCountLimit ? static_cast<int16_t>(Count + 1) : Count; }

SimForm* OSUserForm::CPUWindowOf(int16_t CPUNo) const {
  return CPUNo >= 0 && CPUNo < kMaxCPUs ? Sim.CPUTable[static_cast<size_t>(CPUNo)].CPUWindow : nullptr;
}

SimForm* OSUserForm::LiveCPUWindowOf(int16_t CPUNo) const {
  SimForm* cpu = CPUWindowOf(CPUNo);
  return cpu && Sim.CPUTable[static_cast<size_t>(CPUNo)].InUse ? cpu : nullptr;
}

int OSUserForm::RunningRowOf(int16_t Pid) const {
  const int row = Running.Find(GlobalToLocalPid(Pid));
  if (row < 0 || !IsValidPid(Sim.ProcessTable, Pid))
    throw SimError(kNotRunningFault, "Process " + std::to_string(Pid) + " has no entry in the RUNNING queue");
  return row;
}

QueueEntry OSUserForm::MovedEntry(const QueueEntry& From, const std::string& Burst) const {
  const ProcessRecord& process = Sim.ProcessTable[From.Pid];
  QueueEntry entry;
  entry.Pid = From.Pid;
  for (QueueColumn copied : {kNameColumn, kMemoryColumn, kPriorityColumn, kProcessNameColumn, kParentColumn})
    entry[copied] = From[copied];
  entry[kBurstColumn] = Burst;
  entry[kSwapColumn] = process.SwappedPageCount == process.AllocatedPages ? "Yes" : "No";
  if (CPUAffinityCheck.Ticked()) entry[kCPUColumn] = From[kCPUColumn];
  entry[kBurstKeyColumn] = BurstKey(Burst);
  entry.Checked = process.SuspendOnStateChange;
  return entry;
}

std::string OSUserForm::CountBurst(int16_t Pid) {
  ProcessRecord& process = Sim.ProcessTable[Pid];
  process.BurstCount = CountedUp(process.BurstCount);
  return std::to_string(process.BurstTicks / process.BurstCount);
}

void OSUserForm::LeaveCPU(int16_t Pid, int16_t CPUNo) {
  ProcessRecord& process = Sim.ProcessTable[Pid];
  if (SimForm* cpu = CPUWindowOf(process.RunningCPU)) {
    if (const int row = cpu->MemoryListView.SelectedIndex(); row >= 0)
      cpu->Code.MarkPCRow(row);
  }
  // A process that leaves before it started (during the stop on its dispatch) ran no time.
  const bool started = !process.StartPending;
  process.StartPending = false;
  if (started && process.ProfilingOn && process.RoutineDepth >= 0 && process.RoutineDepth < kRoutineStackDepth) {
    const auto routine = static_cast<size_t>(process.RoutineStack[static_cast<size_t>(process.RoutineDepth)]);
    if (routine < process.Subroutines.size()) {
      RoutineProfile& profile = process.Subroutines[routine];
      profile.TimeInRoutine += SupportModule::TicksSince(profile.EnterTime, Sim.UpTimeTicks);
    }
  }
  if (CPUNo >= 0 && CPUNo < kMaxCPUs) Sim.CPUTable[static_cast<size_t>(CPUNo)].Busy = false;
}

void OSUserForm::EnterReady(int16_t Pid) {
  ProcessRecord& process = Sim.ProcessTable[Pid];
  process.ReadySince = Sim.UpTimeTicks;
  process.ReadyCount = CountedUp(process.ReadyCount);
  process.SliceTicks = 0;
}

void OSUserForm::RunningToWaitingState(int16_t PidIndex, int16_t WaitTimeout, int16_t EventType,
                                       bool ExpOnWaitTimeout) {
  const int row = RunningRowOf(PidIndex);
  const QueueEntry running = Running.Entry(row);
  const int16_t pid = running.Pid;
  RProcessListView.SetEnabled(false);
  ProcessRecord& process = Sim.ProcessTable[pid];
  QueueEntry waiting = MovedEntry(running, CountBurst(pid));
  waiting.Tag = std::to_string(WaitTimeout);
  LeaveCPU(pid, static_cast<int16_t>(NumberIn(running[kCPUColumn])));
  Running.Remove(row);
  WriteProcessLog(pid, " moved from RUNNING to WAITING state", 1);
  process.ProcessState = ProcessStates::Waiting;
  process.WaitReason = EventType;
  process.ForceWaitPending = false;
  process.ForceWaitTime = 0;
  process.PreemptPending = false;
  std::tie(waiting.IconKey, waiting.ToolTipText) = WaitIcon(process);
  // Waiting for input raises a process's priority under the dynamic scheme.
  if (EventType == 0 && DynPriorityOptionButton.Value() && process.Priority > 0) {
    --process.Priority;
    waiting[kPriorityColumn] = std::to_string(process.Priority);
  }
  Waiting.Append(std::move(waiting));
  process.WaitTimeoutState = ExpOnWaitTimeout ? 1 : 0;
  if (WaitTimeout > 0 && !WaitingQTimeoutTimer.Enabled()) WaitingQTimeoutTimer.SetEnabled(true);
  // The move is shown once it is whole: the animation lets events run, and they must find
  // the process in one queue and in the state that queue stands for.
  ReadyQueueFrm->QueueProcessWaiting(pid);
  DisplayProcessList();
  RProcessListView.SetEnabled(true);
  StopOnStateChange(pid, " changing state to WAITING", SuspendOnWaitCheckBox.Ticked());
}

void OSUserForm::RunningToReadyState(int16_t PidIndex) {
  const int row = RunningRowOf(PidIndex);
  const QueueEntry running = Running.Entry(row);
  const int16_t pid = running.Pid;
  RProcessListView.SetEnabled(false);
  ReadyQueueFrm->DestroyAliasProcessShapes(pid, false);
  Ready.Append(MovedEntry(running, CountBurst(pid)));
  ProcessRecord& process = Sim.ProcessTable[pid];
  process.PreemptPending = false;
  EnterReady(pid);
  LeaveCPU(pid, static_cast<int16_t>(NumberIn(running[kCPUColumn])));
  WriteProcessLog(pid, " moved from RUNNING to READY state", 1);
  process.ProcessState = ProcessStates::Ready;
  Running.Remove(row);
  // Shown once the move is whole: while the animation lets events run, another CPU may
  // take the process from READY, and nothing below may undo that.
  ReadyQueueFrm->QueueProcess(pid, false);
  ReadyQRSTimer.SetEnabled(true);
  DisplayProcessList();
  RProcessListView.SetEnabled(true);
  StopOnStateChange(pid, " changing state to READY", SuspendOnReadyCheckBox.Ticked());
}

void OSUserForm::WaitingToReadyState(int16_t PIndex) {
  const int row = Waiting.Find(GlobalToLocalPid(PIndex));
  if (row < 0 || !IsValidPid(Sim.ProcessTable, PIndex)) return;
  const RecordIdentity woken = IdentityOfRecord(Sim.ProcessTable, PIndex);
  const QueueEntry waiting = Waiting.Entry(row);
  const int16_t pid = waiting.Pid;
  WProcessListView.SetEnabled(false);
  Ready.Append(MovedEntry(waiting, waiting[kBurstColumn]));
  ProcessRecord& process = Sim.ProcessTable[pid];
  EnterReady(pid);
  WriteProcessLog(pid, " moved from WAITING to READY state", 1);
  process.ProcessState = ProcessStates::Ready;
  Waiting.Remove(row);
  const int burst = NumberIn(waiting[kBurstColumn]), priority = process.Priority;
  // Shown once the move is whole: the animation lets events run, and a CPU may take the
  // process from READY meanwhile.
  ReadyQueueFrm->QueueProcess(pid, true);
  // A process taken from READY during its walk (removed, or dispatched by a STEP) pre-empts
  // nobody, nor does a record that took its slot since.
  if (PPEOptionButton.Value() && RecordStillInUse(Sim.ProcessTable, woken) && Ready.Find(pid) >= 0) {
    const bool byBurst = SJFOptionButton.Value();
    PreemptFirstRunning([=](const QueueEntry& running) {
      return byBurst ? burst < NumberIn(running[kBurstColumn]) : NumberIn(running[kPriorityColumn]) > priority;
    });
  }
  ReadyQRSTimer.SetEnabled(true);
  DisplayProcessList();
  WProcessListView.SetEnabled(true);
  StopOnStateChange(pid, " changing state to READY", SuspendOnReadyCheckBox.Ticked());
}

void OSUserForm::ResumeNextWaitingProcess(int16_t PIndex) {
  if (Waiting.Empty()) return;
  const RecordIdentity woken = IdentityOfRecord(Sim.ProcessTable, PIndex);
  WaitingToReadyState(PIndex);
  // A second check, by priority whatever the policy: a wake-up can pre-empt two processes.
  if (!PPEOptionButton.Value() || !RecordStillInUse(Sim.ProcessTable, woken) || Ready.Find(PIndex) < 0) return;
  const int16_t priority = Sim.ProcessTable[PIndex].Priority;
  PreemptFirstRunning([priority](const QueueEntry& running) { return NumberIn(running[kPriorityColumn]) > priority; });
}

void OSUserForm::PreemptFirstRunning(const std::function<bool(const QueueEntry&)>& Yields) {
  for (int row = 0; row < Running.Count(); ++row) {
    const QueueEntry& running = Running.Entry(row);
    if (!IsValidPid(Sim.ProcessTable, running.Pid) || Sim.ProcessTable[running.Pid].PreemptPending) continue;
    if (!Yields(running)) continue;
    const auto cpuNo = static_cast<int16_t>(NumberIn(running[kCPUColumn]));
    if (InsideInstruction(cpuNo)) {
      // The end-of-instruction accounting carries it out.
      Sim.ProcessTable[running.Pid].PreemptPending = true;
      return;
    }
    RequeueRunning(cpuNo, running.Pid, "STOP_PEPRIORITY", StopReasons::Preempted);
    return;
  }
}

bool OSUserForm::InsideInstruction(int16_t CPUNo) const {
  const SimForm* cpu = CPUWindowOf(CPUNo);
  if (!cpu) return false;
  if (cpu->InMiddleOfInstruction()) return true;
  // With the pipeline on, the instructions that have executed complete before the process
  // leaves, and the rest run again. Without it an instruction that has executed (a system
  // call served, an OUT printed) and not yet written its result would run again.
  const bool pipelined = cpu->InstPipelineFrm && !cpu->InstPipelineFrm->NoInstPipelineCheck.Ticked();
  if (pipelined) return false;
  for (const PipelineUnit& unit : cpu->Pipelines) {
    if (!unit.Enabled || !unit.Window) continue;
    for (const PipelineStageRecord& reg : unit.Window->Registers.Stages)
      if (!reg.Empty && reg.NextStatus != StageStatus::Fetch && reg.InstDataFields.Executed &&
          !reg.InstDataFields.ResultWritten)
        return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The operator's commands and the forced moves

void OSUserForm::ForceToWaitingState(int16_t WaitingTime, int16_t EventType) {
  const int row = Running.Selected();
  if (row < 0 || row >= Running.Count()) return;
  const QueueEntry& running = Running.Entry(row);
  PutRunningProcessToWait(static_cast<int16_t>(NumberIn(running[kCPUColumn])), running.Pid, WaitingTime, EventType);
}

void OSUserForm::PutRunningProcessToWait(int16_t CPUNo, int16_t Pid, int16_t WaitTimeout, int16_t EventType,
                                         std::optional<int16_t> PCAddress) {
  const CPUIdentity from = Sim.IdentityOfCPU(CPUNo);
  const RecordIdentity mover = IdentityOfRecord(Sim.ProcessTable, Pid);
  if (!SaveContextOfLeaver(CPUNo, mover, ProcessStates::Waiting, PCAddress)) return EndRunStepAfterMove(from, mover);
  WriteProcessLog(Pid, "STOP_WAITCMD: " + std::to_string(WaitTimeout), 2);
  Sim.ProcessTable[Pid].StopReason = StopReasons::WaitCommand;
  RunningToWaitingState(Pid, WaitTimeout, EventType);
  EndRunStepAfterMove(from, mover);
}

bool OSUserForm::SaveContextOfLeaver(int16_t CPUNo, const RecordIdentity& Mover, int16_t State,
                                     std::optional<int16_t> PCAddress) {
  SimForm* cpu = CPUWindowOf(CPUNo);
  if (!cpu) return true;
  const int16_t resumeAt = PCAddress ? *PCAddress : cpu->FinishExecuted();
  // The instructions completed may have taken the process out of RUNNING by their own road:
  // its HLT ended it, or a call put it to wait. Nothing is left to move then, and its record
  // (freed, perhaps another's by now) is not written.
  if (!RecordStillInUse(Sim.ProcessTable, Mover) || Running.Find(GlobalToLocalPid(Mover.Pid)) < 0 ||
      Sim.ProcessTable[Mover.Pid].ProcessState == ProcessStates::Ended)
    return false;
  cpu->SaveProgramContext(Mover.Pid, State, resumeAt);
  return true;
}

// The move may have waited (its animation, a stop on the change of state): the CPU may have
// gone meanwhile, a new CPU perhaps taking its number, whose own run goes on; or another
// process been put on it (a new record in the mover's slot among them), which runs on.
void OSUserForm::EndRunStepAfterMove(const CPUIdentity& From, const RecordIdentity& Mover) {
  SimForm* cpu = Sim.CPUStillThere(From) ? CPUWindowOf(From.Number) : nullptr;
  if (!cpu) return;
  const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(From.Number)];
  if (entry.Busy && (entry.CurrentProcess != Mover.Pid || !SlotStillHolds(Sim.ProcessTable, Mover))) return;
  cpu->StopRun = true;
  // The session may have ended while the move walked: it could not give back the CPU the
  // move still stood on, and no cycle of its will come to do it.
  if (StopOS) SchedulerSession::HandBackUndrivenCPUs(Sim);
}

void OSUserForm::ForceToQueueState() {
  const int row = Running.Selected();
  if (row < 0 || row >= Running.Count()) return;
  const QueueEntry& running = Running.Entry(row);
  RequeueRunning(static_cast<int16_t>(NumberIn(running[kCPUColumn])), running.Pid, "STOP_QUEUECMD",
                 StopReasons::QueueCommand);
}

void OSUserForm::RequeueRunning(int16_t CPUNo, int16_t Pid, const std::string& StopText, int16_t Reason,
                                std::optional<int16_t> PCAddress) {
  const CPUIdentity from = Sim.IdentityOfCPU(CPUNo);
  const RecordIdentity mover = IdentityOfRecord(Sim.ProcessTable, Pid);
  if (!SaveContextOfLeaver(CPUNo, mover, ProcessStates::Ready, PCAddress)) return EndRunStepAfterMove(from, mover);
  WriteProcessLog(Pid, StopText, 2);
  RunningToReadyState(Pid);
  // A process killed during a stop on its move keeps the reason of its end.
  if (RecordStillInUse(Sim.ProcessTable, mover) && Sim.ProcessTable[Pid].ProcessState != ProcessStates::Ended)
    Sim.ProcessTable[Pid].StopReason = Reason;
  EndRunStepAfterMove(from, mover);
}

void OSUserForm::RequeueFromClosingCPU(int16_t CPUNo) {
  if (CPUNo < 0 || CPUNo >= kMaxCPUs) return;
  // Every pin of a queued process on the CPU is given up, a drop's and affinity's alike: tied
  // to a CPU that is gone, the process would never run again, and at the head of READY would
  // hold up the rest. It runs on the first CPU of its OS that takes it, and affinity then
  // ties it there.
  for (const ProcessQueue* queue : {&Ready, &Waiting})
    for (const QueueEntry& queued : queue->Entries())
      if (IsValidPid(Sim.ProcessTable, queued.Pid) && Sim.ProcessTable[queued.Pid].RunningCPU == CPUNo) {
        Sim.ProcessTable[queued.Pid].CPUPinned = false;
        Sim.ProcessTable[queued.Pid].RunningCPU = -1;
      }
  RequeueProcessOn(CPUNo, true);
}

void OSUserForm::RequeueProcessOn(int16_t CPUNo, bool Unpinned) {
  const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(CPUNo)];
  const int16_t pid = entry.CurrentProcess;
  if (!entry.Busy || !IsValidPid(Sim.ProcessTable, pid) || Running.Find(pid) < 0) return;
  const CPUIdentity leaving = Sim.IdentityOfCPU(CPUNo);
  const RecordIdentity moved = IdentityOfRecord(Sim.ProcessTable, pid);
  RequeueRunning(CPUNo, pid, "STOP_QUEUECMD", StopReasons::QueueCommand);
  // The move may have waited: what changed meanwhile stands.
  if (Unpinned && RecordStillInUse(Sim.ProcessTable, moved) && Sim.ProcessTable[pid].RunningCPU == CPUNo) {
    Sim.ProcessTable[pid].RunningCPU = -1;
    Sim.ProcessTable[pid].CPUPinned = false;
  }
  // Under a new start (the CPU closed meanwhile) its number is another's.
  CPUTableEntry& after = Sim.CPUTable[static_cast<size_t>(CPUNo)];
  if (after.Start == leaving.Start && after.CurrentProcess == pid) after.CurrentProcess = -1;
}

void OSUserForm::RequeueRunningProcesses() {
  // Each move may walk: the table is read afresh for every CPU.
  for (int16_t cpuNo = 0; cpuNo < kMaxCPUs; ++cpuNo) {
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(cpuNo)];
    if (entry.InUse && entry.CPUWindow && !entry.CPUWindow->InMiddleOfInstruction()) RequeueProcessOn(cpuNo, false);
  }
}

int16_t OSUserForm::SelectedPid(const ProcessQueue& Queue, const ListView& View) const {
  const int row = Queue.Selected();
  if (!View.Enabled() || row < 0 || row >= Queue.Count() || !IsValidPid(Sim.ProcessTable, Queue.Entry(row).Pid))
    return -1;
  return Queue.Entry(row).Pid;
}

void OSUserForm::WaitCommandButtonClick() {
  const int16_t pid = SelectedPid(Running, RProcessListView);
  if (pid < 0) return;
  ProcessRecord& process = Sim.ProcessTable[pid];
  process.ForceWaitTime = static_cast<int16_t>(NumberIn(WaitingTimeComboBox.Text()));
  process.ForceWaitEvent = 0;
  process.ForceWaitPending = true;
}

void OSUserForm::QueueCommandButtonClick() {
  if (const int16_t pid = SelectedPid(Running, RProcessListView); pid >= 0) Sim.ProcessTable[pid].QueuePending = true;
}

void OSUserForm::ResumeCommandButtonClick() {
  if (const int16_t pid = SelectedPid(Waiting, WProcessListView); pid >= 0) ResumeNextWaitingProcess(pid);
}

}  // namespace pentavore
