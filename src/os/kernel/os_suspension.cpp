// Suspending and resuming an OS, stepping it one cycle, and the stops that debug events
// and marked processes cause; and the release of a closed CPU once the OS is out of them.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/interrupt_vectors_form.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/stop_reasons.h"
#include "programs/process_table.h"
#include "shell/number_text.h"
#include "shell/scoped_value.h"

namespace pentavore {

// The CPU window of each running process marks (or unmarks) the instruction it stands at.
void OSUserForm::MarkRunningInstructions(bool Marked) {
  for (const QueueEntry& entry : Running.Entries()) {
    if (!IsValidPid(Sim.ProcessTable, entry.Pid)) continue;
    const int16_t cpuNo = Sim.ProcessTable[entry.Pid].RunningCPU;
    if (cpuNo < 0 || cpuNo >= kMaxCPUs || !Sim.CPUTable[static_cast<size_t>(cpuNo)].CPUWindow) continue;
    SimForm& cpu = *Sim.CPUTable[static_cast<size_t>(cpuNo)].CPUWindow;
    ListView& code = cpu.MemoryListView;
    const int row = code.SelectedIndex();
    if (row < 0) continue;
    code.SetRedraw(false);
    if (Marked)
      cpu.Code.MarkPCRow(row);
    else
      code.SetItemIcon(row, {}, {});
    code.SetRedraw(true);
  }
}

void OSUserForm::ShowWhereProcessesStand() {
  for (const CPUTableEntry& entry : Sim.CPUTable) {
    if (!entry.InUse || !entry.CPUWindow || !entry.Busy || !IsValidPid(Sim.ProcessTable, entry.CurrentProcess)) continue;
    if (Sim.ProcessTable[entry.CurrentProcess].OSNo != OSNo()) continue;
    SimForm& cpu = *entry.CPUWindow;
    cpu.ShowPCBox(cpu.PCShown());
    cpu.RefreshMachineDisplay();
  }
}

// WAIT, QUEUE and KILL act on a running process at its next instruction: a suspended OS
// runs none, so they are offered only while it is not suspended.
void OSUserForm::EnableRunningCommands(bool Enable) {
  for (Button* command : {&WaitCommandButton, &QueueCommandButton, &KillCommandButton}) command->SetEnabled(Enable);
}

void OSUserForm::SuspendRunningProcess() {
  SuspendRun = true;
  SuspendCommand.SetTag("1");
  SuspendCommand.SetCaption("RESUME");
  EnableRunningCommands(false);
  if (SimFrm) SimFrm->EnableSimControls(true);
  OSCycleTimer.SetEnabled(false);
  ShowWhereProcessesStand();
  MarkRunningInstructions(true);
  StepCommand.SetEnabled(true);
  AutoRunTimer.SetEnabled(false);
  WaitingQTimeoutTimer.SetEnabled(false);
}

void OSUserForm::ResumeRunningProcess() {
  SuspendRun = false;
  SuspendCommand.SetTag("0");
  SuspendCommand.SetCaption("SUSPEND");
  EnableRunningCommands(true);
  if (SimFrm) SimFrm->EnableSimControls(false);
  StepCommand.SetEnabled(false);
  MarkRunningInstructions(false);
  OSCycleTimer.SetEnabled(true);
  AutoRunTimer.SetEnabled(AutoRunCheckBox.Ticked());
  WaitingQTimeoutTimer.SetEnabled(!Waiting.Empty());
}

void OSUserForm::ToggleSuspendResumeStates() {
  if (SuspendCommand.Tag() == "0")
    SuspendRunningProcess();
  else
    ResumeRunningProcess();
}

// Sleeps in the event loop until RESUME (or the end of the session or of the CPU), so that
// the resume takes effect at once and the suspended OS costs no processor time.
void OSUserForm::WaitWhileSuspended() {
  ++NestedWaits;
  Sim.Host().WaitUntil([this] { return !SuspendRun || StopOS || CPUClosing; });
  --NestedWaits;
}

void OSUserForm::StopOnStateChange(int16_t Pid, const std::string& ClosingText, bool Requested) {
  // A stopped OS stops on nothing (it cannot be suspended, and no RESUME would come), nor
  // does the OS of a closing CPU, whose session has ended with the CPU.
  if (!Requested || StopOS || CPUClosing || SuspendCommand.Tag() != "0") return;
  SuspendRunningProcess();
  Sim.ShowMessage("OS " + std::to_string(OSNo()) + " scheduler is suspended on process " + std::to_string(Pid) +
                      ClosingText,
                  MessageStyle::Information);
  WaitWhileSuspended();
}

void OSUserForm::RunDebugSuspendedNotification(int16_t CPUNo, int16_t SuspendReason, int16_t DataInfo) {
  (void)CPUNo;
  if ((!OSCycleTimer.Enabled() && !StepRun) || Running.Empty()) return;
  // A stop met while stepping keeps the OS suspended: the step ends where the stop is.
  if (!(StepRun && SuspendCommand.Tag() == "1")) ToggleSuspendResumeStates();
  std::string text;
  switch (SuspendReason) {
    case 0:
      text = "Stopped at instruction breakpoint (Addr = " + SupportModule::PaddedNumber(DataInfo, 4) + ")";
      break;
    case 1:
    case 2:
      text = "Stopped due to change in the value of register R" + SupportModule::PaddedNumber(DataInfo, 2);
      break;
    case 3:
      text = "Stopped due to poping of value " + std::to_string(DataInfo) + " off the program stack";
      break;
    case 4:
      text = "Stopped due to update of data in data memory location " + std::to_string(DataInfo);
      break;
    default:
      return;
  }
  // A stop met while stepping has not gone through the suspension, which shows the CPUs.
  ShowWhereProcessesStand();
  Sim.ShowMessage(text, MessageStyle::Information);
}

void OSUserForm::StepCommandClick() {
  // One STEP at a time: its button stays disabled until its cycle, waits included, is done.
  if (StepUnderway_) return;
  {
    const ScopedValue stepping(StepUnderway_, true);
    if (Running.Empty()) return Sim.ShowMessage("There are no running processes!", MessageStyle::Exclamation);
    StepOneCycle();
  }
  ReleaseCPUIfClosed();  // may destroy this window: nothing may follow
}

void OSUserForm::StepOneCycle() {
  // A step runs a cycle inside the suspended one: that cycle goes on only after the step.
  const CooperativeTasks::HoldOthers heldTasks(Sim.Host().Tasks());
  const bool sessionRan = !StopOS;
  const bool startWasEnabled = StartCommandButton.Enabled(), suspendWasEnabled = SuspendCommand.Enabled();
  for (Button* button : {&StepCommand, &StartCommandButton, &SuspendCommand, &LoadProgCommand, &RemoveProgCommand})
    button->SetEnabled(false);
  StepRun = true;
  {
    const ScopedCount cycle(CycleInProgress);
    RunOSCycle();
  }
  StepRun = false;
  // A cycle that ended the session has handed the CPUs back and set the buttons as a stopped
  // OS has them: nothing remembered from before goes back over that. A stopped OS's step
  // opened no session, and the OS stands as before it.
  if (!StopOS || !sessionRan) {
    StartCommandButton.SetEnabled(startWasEnabled);
    SuspendCommand.SetEnabled(suspendWasEnabled);
    LoadProgCommand.SetEnabled(startWasEnabled);
    RemoveProgCommand.SetEnabled(startWasEnabled);
  }
  if (!StopOS && !CPUClosing) RetakeSteppedCPUs();
  // The step ends where each process now stands, shown with its arrow.
  if (SuspendRun && !CPUClosing) {
    ShowWhereProcessesStand();
    MarkRunningInstructions(true);
  }
  StepCommand.SetEnabled(SuspendRun || StopOS);
}

// The step's instructions stopped each CPU they ran on as the CPU window's own STEP does
// (its RUN and STEP back, its run stopped): the session takes its CPUs back, and a CPU that
// runs a process of this OS runs on, so that the process's end is heard.
void OSUserForm::RetakeSteppedCPUs() {
  OnCPUsOfScanRange([this](SimForm& Cpu) {
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(Cpu.MyProcessorNo)];
    // A CPU that runs a program of its own is no session's.
    if (!entry.TakenOver || (&Cpu != SimFrm && Cpu.CurrentOSNo != ProcessorNo)) return;
    Cpu.EnableSimControls(false);
    for (Button* button : {&Cpu.StepCommand, &Cpu.RunCommand, &Cpu.StopCommandButton}) button->SetEnabled(false);
    if (entry.Busy && IsValidPid(Sim.ProcessTable, entry.CurrentProcess) &&
        Sim.ProcessTable[entry.CurrentProcess].OSNo == OSNo())
      Cpu.StopRun = false;
  });
}

void OSUserForm::GenerateException(int16_t ExceptionNo, int16_t CPUNo) {
  if (CPUNo < 0 || CPUNo >= kMaxCPUs) return;
  InterruptVectorsForm* interrupts = Sim.CPUTable[static_cast<size_t>(CPUNo)].InterruptsWindow;
  if (!interrupts) return;
  // Without a handler the exception ends the process even where the CPU is stopped (a
  // dispatch): the end of run that comes back is the OS's own.
  const ScopedCount raising(RaisingException_);
  interrupts->TriggerInt3(ExceptionNo);
}

bool OSUserForm::InCycleOrWait() const { return CycleInProgress || NestedWaits > 0; }

void OSUserForm::CloseWhenIdle() {
  CPUClosing = true;
  if (!InCycleOrWait()) ReleaseCPUIfClosed();
}

// What waits elsewhere (another OS's stop, a decode) holds this CPU only if it stands on it.
bool OSUserForm::ReleaseMustWait() {
  return InCycleOrWait() || (SimFrm && SimFrm->TickInProgress) || Sim.Host().Tasks().OthersStandOn(ProcessorNo);
}

void OSUserForm::ReleaseCPUIfClosed() {
  if (Sim.Ending()) return Sim.ReleaseWindowsWhenIdle();
  if (!CPUClosing || ProcessorNo <= 0 || ReleaseMustWait()) return;
  Sim.ReleaseCpu(ProcessorNo);
}

}  // namespace pentavore
