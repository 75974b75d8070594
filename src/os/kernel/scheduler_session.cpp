// A scheduler session: START, one OS cycle over the CPUs of the scan range, and the end of
// the session; and the taking over and handing back of the CPUs it drives.

#include "os/kernel/scheduler_session.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/interrupt_vectors_form.h"
#include "memory/memory_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/scheduling_policy.h"
#include "pipeline/inst_pipeline_form.h"
#include "programs/process_table.h"
#include "shell/scoped_value.h"
#include "shell/sim_error.h"

namespace pentavore {

namespace SchedulerSession {

void TakeCPUOver(Simulator& Sim, int16_t CPUNo, int16_t OSNo, bool AtStart) {
  CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(CPUNo)];
  if (entry.TakenOver) return;
  entry.TakenOver = true;
  SimForm& cpu = *entry.CPUWindow;
  cpu.CurrentOSNo = OSNo;
  entry.BusyCycleCount = 0;
  for (Button* button : {&cpu.RunCommand, &cpu.StopCommandButton, &cpu.StepCommand}) button->SetEnabled(false);
  cpu.EnableSimControls(false);
  cpu.ShowMemoryCommand.SetEnabled(true);
  if (entry.InstCacheWindow) entry.InstCacheWindow->FlushInstCache(false);
  if (AtStart) cpu.FlushAllPipelines();
  if (entry.DataCacheWindow) entry.DataCacheWindow->FlushDataCache(false);
  if (entry.InterruptsWindow) entry.InterruptsWindow->ResetInterruptState();
  if (!AtStart) return;
  if (entry.InstCacheWindow) entry.InstCacheWindow->CPURunNotification(true);
  if (entry.DataCacheWindow) entry.DataCacheWindow->CPURunNotification(true);
}

void HandCPUBack(Simulator& Sim, int16_t CPUNo) {
  CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(CPUNo)];
  entry.TakenOver = false;
  SimForm& cpu = *entry.CPUWindow;
  cpu.RunCommand.SetEnabled(true);
  cpu.StopCommandButton.SetEnabled(false);
  cpu.StepCommand.SetEnabled(true);
  cpu.CurrentOSNo = -1;
  cpu.EnableSimControls(true);
  if (entry.InterruptsWindow) entry.InterruptsWindow->ResetInterruptState();
  if (entry.InstCacheWindow) entry.InstCacheWindow->CPURunNotification(false);
  if (entry.DataCacheWindow) entry.DataCacheWindow->CPURunNotification(false);
}

void HandBackUndrivenCPUs(Simulator& Sim) {
  for (int16_t cpuNo = 0; cpuNo < kMaxCPUs; ++cpuNo) {
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(cpuNo)];
    if (!entry.InUse || !entry.TakenOver || !entry.CPUWindow || !entry.CPUWindow->StopRun || entry.Busy) continue;
    bool driven = false;
    for (const CPUTableEntry& other : Sim.CPUTable)
      if (other.InUse && other.OSWindow && other.OSWindow->SessionDrives(cpuNo)) driven = true;
    if (!driven) HandCPUBack(Sim, cpuNo);
  }
}

std::string AverageWaitText(int32_t TotalWait, int32_t Dispatches) {
  const int32_t milliseconds = TotalWait / Dispatches;
  // Hundredths of a second, the half rounded to the even neighbour.
  const int32_t tenthsOfMs = milliseconds % 10, hundredths = milliseconds / 10;
  const int32_t rounded = tenthsOfMs > 5 || (tenthsOfMs == 5 && hundredths % 2 == 1) ? hundredths + 1 : hundredths;
  char text[32];
  if (rounded % 100 == 0)
    std::snprintf(text, sizeof text, "%d", rounded / 100);
  else if (rounded % 10 == 0)
    std::snprintf(text, sizeof text, "%d.%d", rounded / 100, rounded % 100 / 10);
  else
    std::snprintf(text, sizeof text, "%d.%02d", rounded / 100, rounded % 100);
  return text;
}

}  // namespace SchedulerSession

namespace {

// A fault of the run time (not of the simulated program) inside a cycle.
constexpr int16_t kUnexpectedOSFault = 5;

bool QueuesEmpty(const OSUserForm& OS) { return OS.Running.Empty() && OS.Ready.Empty() && OS.Waiting.Empty(); }

// The memory window's options, which a running session holds.
void GiveMemoryOptionsBack(MemoryForm& Memory) {
  Memory.EnableMemoryControls(true);
  Memory.VMRequiredCheck.SetEnabled(true);
}

// A run of the OS's own CPU that ended while the session ran could not give its controls
// back then; once the OS has stopped, an idle CPU no session holds gets them.
void GiveOwnCPUControlsBack(OSUserForm& OS, Simulator& Sim) {
  SimForm* cpu = OS.SimFrm;
  if (!cpu || cpu->Closed() || cpu->MachineBusy() || cpu->RunsOnItsOwn()) return;
  if (Sim.CPUTable[static_cast<size_t>(OS.ProcessorNo)].TakenOver) return;
  cpu->EnableSimControls(true);
}

}  // namespace

void OSUserForm::StartScheduler() {
  // START never runs beside itself, nor beside a run or step of its CPU, which hold its
  // button: a drop on the process-states view asks through here as well.
  if (!StartCommandButton.Enabled()) return;
  if (ProgramsListView.Count() == 0 && AutoRunCheckBox.Ticked())
    return Sim.ShowMessage("There are no programs in the program list!", MessageStyle::Exclamation);
  if (Ready.Empty() && !AutoRunCheckBox.Ticked())
    return Sim.ShowMessage("There are no processes in the ready queue!", MessageStyle::Exclamation);
  if (AutoRunCheckBox.Ticked() && QueuesEmpty(*this) && !AnyProgramCanBecomeProcess())
    return Sim.ShowMessage("No process can be made: the program list holds only libraries and empty programs!",
                           MessageStyle::Exclamation);

  StopOS = SuspendRun = StepRun = false;
  Session = Sim.Identities.Next();
  StepCommand.SetEnabled(false);
  StartCommandButton.SetEnabled(false);
  LoadProgCommand.SetEnabled(false);
  RemoveProgCommand.SetEnabled(false);
  ChartCycleCount = TickCount = TotalDispatchWait = DispatchCount = 0;
  SliceExpired = false;
  SchedulingSchemeText = SchedulingPolicy::SchemeText(*this);
  MemoryForm& memory = *Sim.MemoryFrm;
  if (OSLogForm* log = Sim.OSLogFrm.get()) {
    log->WriteToLog(ProcessorNo, "");
    log->WriteToLog(ProcessorNo, "NEW SCHEDULER SESSION STARTED");
    log->WriteToLog(ProcessorNo, "Scheduling scheme is " + SchedulingSchemeText);
    log->WriteToLog(ProcessorNo, "Memory allocation policy is " + memory.FitStrategyCombo.Text());
  }
  memory.EnableMemoryControls(false);

  if (AutoRunCheckBox.Ticked()) {
    FirstProcessCreated = false;
    Sim.Randomizer.Reseed(Sim.Host().TickCount());
    UniformVariates->Seed(static_cast<uint32_t>(Sim.UpTimeTicks));
    ExponentialVariates->Seed(static_cast<uint32_t>(Sim.UpTimeTicks));
    ArrivalCountdown = 0;
    AutoRunTimer.SetEnabled(true);
    if (!WaitForFirstWorkloadTick()) return;  // the window may be gone: nothing may follow
  }
  // SUSPEND only once START no longer waits: a suspension pressed during the wait would
  // stop the generator START waits for, and the timer START turns on below would undo it.
  SuspendCommand.SetEnabled(true);

  // Each CPU of the scan range that no session holds yet becomes the OS's, whichever OS
  // started first; a CPU that runs or steps on its own is left alone, also one whose STOP
  // its next tick has yet to carry out: a dispatch takes it once that tick has stopped it.
  bool tight = false;
  SetCPUScanRange(ProcessorNo, Sim.ScanStartCPUNo, Sim.ScanEndCPUNo, tight);
  for (int16_t cpu = Sim.ScanStartCPUNo; cpu <= Sim.ScanEndCPUNo; ++cpu) {
    if (!ScanVisits(cpu, tight)) continue;
    const SimForm& visited = *Sim.CPUTable[static_cast<size_t>(cpu)].CPUWindow;
    if (!visited.MachineBusy() && !visited.RunsOnItsOwn()) SchedulerSession::TakeCPUOver(Sim, cpu, ProcessorNo, true);
  }
  RoundRobinTimer.SetEnabled(TimePeriodOption.Value());
  ++Sim.ActiveSchedulerCount;
  SessionCounted = true;
  memory.VMRequiredCheck.SetEnabled(false);
  OSCycleTimer.SetEnabled(true);
  if (SimFrm && SimFrm->InstPipelineFrm) SimFrm->InstPipelineFrm->InitPipelineHistory();
}

// The wait ends at the generator's first tick whatever it does, so that START never waits
// for an arrival that cannot come (the queues full at "Max. Processes", say); the session
// then runs what is queued, and the generator adds to it when there is room. With nothing
// queued that tick tries an arrival at once: when that made no process for a reason that
// will not go away by itself, START goes no further. The wait also ends when the user gives
// up on it. START pressed while a tick of this OS is still under way (waiting on an
// animation of its own) counts that tick: the timer cannot tick again before it returns.
bool OSUserForm::WaitForFirstWorkloadTick() {
  const int32_t ticksBefore = WorkloadTicks;
  ArrivalRefusal.clear();
  ++NestedWaits;
  if (!AutoRunBusy) {
    ScopedValue waiting(StartWaitsForArrival_, true);
    Sim.Host().WaitUntil([this, ticksBefore] {
      return WorkloadTicks != ticksBefore || !AutoRunCheckBox.Ticked() || StopOS || CPUClosing;
    });
  }
  --NestedWaits;
  // A CPU closed meanwhile starts no session: what START took before its wait comes back,
  // a CPU a drop took over meanwhile included, and the CPU goes now that nothing waits on it.
  if (CPUClosing) {
    Sim.MemoryFrm->EnableMemoryControls(true);
    SchedulerSession::HandBackUndrivenCPUs(Sim);
    ReleaseCPUIfClosed();  // may destroy this window
    return false;
  }
  if (!QueuesEmpty(*this) || ArrivalRefusal.empty()) return true;
  CancelStart("No process could be made: " + ArrivalRefusal + "! The scheduler has not started.");
  return false;
}

void OSUserForm::CancelStart(const std::string& Why) {
  AutoRunTimer.SetEnabled(false);
  StopOS = true;
  Sim.MemoryFrm->EnableMemoryControls(true);
  // No session follows: a process that a drop put on a CPU during START's wait goes back
  // to READY, and the CPU the drop took over comes back.
  GiveCPUsBack();
  GiveOwnCPUControlsBack(*this, Sim);
  StartCommandButton.SetEnabled(true);
  SuspendCommand.SetEnabled(false);
  StepCommand.SetEnabled(true);
  LoadProgCommand.SetEnabled(true);
  RemoveProgCommand.SetEnabled(true);
  if (Sim.OSLogFrm) Sim.OSLogFrm->WriteToLog(ProcessorNo, Why);
  Sim.ShowMessage(Why, MessageStyle::Exclamation);
}

void OSUserForm::OSCycleTimerTick() {
  // A creation from the form under way holds the cycles back until it is done.
  if (CycleInProgress > 0 || CreationsUnderway_ > 0) return;
  {
    const ScopedCount cycle(CycleInProgress);
    RunOSCycle();
  }
  ReleaseCPUIfClosed();  // may destroy this window: nothing may follow
}

void OSUserForm::RunOSCycle() {
  try {
    // A STEP of a stopped OS runs what it still has on its CPUs and places nothing: it opens
    // no session, and a READY process waits for START.
    if (StopOS) {
      ServeScanRange(false);
    } else {
      if (!AutoRunCheckBox.Ticked()) StopOS = QueuesEmpty(*this);
      if (!StopOS) ServeScanRange(true);
    }
  } catch (const SimError& error) {
    StopOS = true;
    Sim.ReportProgramError(error.Number, error.Description, error.Source);
  } catch (const std::exception& fault) {
    StopOS = true;
    Sim.ReportProgramError(kUnexpectedOSFault, fault.what());
  }
  bool tight = false;
  SetCPUScanRange(ProcessorNo, Sim.ScanStartCPUNo, Sim.ScanEndCPUNo, tight);
  if (++ChartCycleCount >= 100) {
    UpdateAllCPUChartData();
    ChartCycleCount = 0;
    for (int16_t cpu = Sim.ScanStartCPUNo; cpu <= Sim.ScanEndCPUNo; ++cpu)
      if (ScanVisits(cpu, tight)) Sim.CPUTable[static_cast<size_t>(cpu)].BusyCycleCount = 0;
  }
  // A closing CPU's session has ended with the CPU: nothing is given back twice. Once no
  // session of this OS runs, a CPU held only while this cycle's run step waited (a walk, a
  // notice) comes back now that the step has returned.
  if (StopOS && SessionCounted && !CPUClosing)
    EndSession();
  else if (!SessionCounted)
    GiveCPUsBack();
}

// Step 2 of a cycle: each CPU of the scan range gets a run step, or a process when
// Dispatching.
void OSUserForm::ServeScanRange(bool Dispatching) {
  bool tight = false;
  SetCPUScanRange(ProcessorNo, Sim.ScanStartCPUNo, Sim.ScanEndCPUNo, tight);
  const int16_t first = Sim.ScanStartCPUNo, last = Sim.ScanEndCPUNo;
  // A CPU whose READY processes could not be brought in stays idle this cycle; the system
  // thrashes only when, the scan over, no CPU runs a process of this OS and none of its
  // processes has moved since (one that ended on a CPU served later freed its memory).
  std::optional<uint64_t> swapInFailed;
  for (int16_t cpuNo = first; cpuNo <= last; ++cpuNo) {
    if (!ScanVisits(cpuNo, tight)) continue;
    CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(cpuNo)];
    SimForm& cpu = *entry.CPUWindow;
    const CPUIdentity served = Sim.IdentityOfCPU(cpuNo);
    // A CPU that runs or steps a program of its own is no OS's until it stops. The visit
    // claims nothing: a CPU is driven by the OS that took it over or put a process on it.
    if (!entry.Busy && cpu.RunsOnItsOwn()) continue;
    if (entry.Busy) {
      const int16_t pid = entry.CurrentProcess;
      if (IsValidPid(Sim.ProcessTable, pid) && Sim.ProcessTable[pid].OSNo == OSNo()) {
        if (!RunStepOn(cpuNo, pid)) return;
      }
    } else if (Dispatching && !Ready.Empty()) {
      bool noProcessCPU = false;
      if (!ReadyToRunningState(cpuNo, noProcessCPU)) swapInFailed = QueueChanges();
      // The dispatch may have waited (an animation, a stop): the CPU may have gone since.
      if (CPUClosing || !Sim.CPUStillThere(served)) return;
    }
    if (Dispatching && !AutoRunCheckBox.Ticked()) StopOS = QueuesEmpty(*this);
    Sim.Host().DoEvents();
    if ((Dispatching && StopOS) || CPUClosing) return;
    // A SUSPEND pressed while this CPU's step or dispatch waited (a walk, a notice) ends the
    // scan: the processes of the other CPUs stay where they stand. The step went on after
    // the suspension had shown the CPUs, so they are shown again where it left them.
    if (SuspendRun && !StepRun) {
      ShowWhereProcessesStand();
      MarkRunningInstructions(true);
      return;
    }
  }
  if (swapInFailed && *swapInFailed == QueueChanges() && Running.Empty() && !Ready.Empty()) {
    if (Sim.OSLogFrm)
      Sim.OSLogFrm->WriteToLog(ProcessorNo, "Failed to swap in any ready process - stopping the scheduler!", 1);
    Sim.ShowMessage("System is thrashing: Not enough memory space... Stopping!", MessageStyle::Exclamation);
    StopOS = true;
    StepRun = false;
  }
}

// One run step of process Pid on CPU CPUNo; false when the scan ends here (a breakpoint).
bool OSUserForm::RunStepOn(int16_t CPUNo, int16_t Pid) {
  CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(CPUNo)];
  SimForm& cpu = *entry.CPUWindow;
  if (const int row = cpu.Run.BreakpointReached(); row >= 0) {
    cpu.Run.ShowBreakpointRow(row);
    RunDebugSuspendedNotification(CPUNo, 0, cpu.Registers.PCRegisterVirtual);
    return false;
  }
  ProcessRecord& process = Sim.ProcessTable[Pid];
  if (process.ResourceStarved) {
    if (!InsideInstruction(CPUNo)) {
      Running.Select(Running.Find(Pid));
      ForceToWaitingState(0, 1);
      return true;
    }
    // Its request was made by the instruction still between its stages: it waits for the
    // resource once that instruction has completed, as any resource wait does.
    process.ForceWaitPending = true;
    process.ForceWaitTime = 0;
    process.ForceWaitEvent = 1;
  }
  // A process that a stop still holds on its dispatch starts with its first instruction.
  if (process.StartPending) {
    StartDispatchedProcess(Pid, CPUNo);
    if (!entry.Busy || entry.CurrentProcess != Pid) return true;
  }
  // The step may wait (slow memory, a notice): a kill pending afterwards is this process's only
  // while its record is still the one stepped.
  const RecordIdentity stepped{Pid, process.Use};
  bool intrEntry = false;
  if (StepRun)
    cpu.StepRunCPU(true);
  else
    cpu.DoInstructions(false, intrEntry);
  if (ForceKillCheck.Ticked() && RecordStillInUse(Sim.ProcessTable, stepped) && Sim.ProcessTable[Pid].KillPending) {
    if (Sim.ProcessTable[Pid].IsThread) {
      HandleChildrenOnExit(Pid, true);
    } else if (const int row = Running.Find(Pid); row >= 0) {
      Running.Select(row);
      ForceToKillState();
    }
  }
  ++entry.BusyCycleCount;
  if (intrEntry && !StepRun && !CPUClosing && SuspendCommand.Tag() == "0") {
    SuspendRunningProcess();
    Sim.ShowMessage("OS " + std::to_string(OSNo()) + " scheduler is suspended on process " + std::to_string(Pid) +
                        ": Entry to interrupt routine",
                    MessageStyle::Information);
    WaitWhileSuspended();
  }
  return true;
}

void OSUserForm::EndSession() {
  OSCycleTimer.SetEnabled(false);
  AutoRunTimer.SetEnabled(false);
  ResetCPUChartData(ProcessorNo);
  if (TimePeriodOption.Value()) {
    SliceExpired = false;
    RoundRobinTimer.SetEnabled(false);
  }
  // A session stopped with processes on its CPUs (thrashing, a failure) sends them back to
  // READY, so that their CPUs come back below and the next START runs them from where they
  // stood. The moves may walk: what follows sets the OS as a stopped one, whatever was
  // pressed meanwhile.
  RequeueRunningProcesses();
  // A RESUME pressed during those walks turned the cycles and the workload back on.
  OSCycleTimer.SetEnabled(false);
  AutoRunTimer.SetEnabled(false);
  SuspendRun = false;
  if (DispatchCount > 0 && Sim.OSLogFrm)
    Sim.OSLogFrm->WriteToLog(ProcessorNo,
                             "Avg. Process Waiting Time = " +
                                 SchedulerSession::AverageWaitText(TotalDispatchWait, DispatchCount) + " sec",
                             1);
  GiveMemoryOptionsBack(*Sim.MemoryFrm);
  SuspendCommand.SetTag("0");
  SuspendCommand.SetCaption("SUSPEND");
  EnableRunningCommands(true);
  ChartCycleCount = 0;
  TickCount = 0;
  LowerSessionCount();
  NextProcessNo = 1;
  ProcessNameTextBox.SetText("P1");
  StartCommandButton.SetEnabled(true);
  SuspendCommand.SetEnabled(false);
  StepCommand.SetEnabled(true);
  LoadProgCommand.SetEnabled(true);
  RemoveProgCommand.SetEnabled(true);
  if (SimFrm && SimFrm->InstPipelineFrm) SimFrm->InstPipelineFrm->StopPipelineHistory();
  if (StopOS) GiveOwnCPUControlsBack(*this, Sim);
}

// Only the session whose START raised the count lowers it, and never below 0; each CPU it
// drove that no other session drives comes back.
void OSUserForm::LowerSessionCount() {
  if (SessionCounted) {
    SessionCounted = false;
    if (Sim.ActiveSchedulerCount > 0) --Sim.ActiveSchedulerCount;
  }
  SchedulerSession::HandBackUndrivenCPUs(Sim);
}

// No session of this OS runs: what it still runs goes back to READY (not on a closing CPU's
// OS, whose processes end with it), and every CPU that no session drives comes back.
void OSUserForm::GiveCPUsBack() {
  if (!CPUClosing) RequeueRunningProcesses();
  SchedulerSession::HandBackUndrivenCPUs(Sim);
}

bool OSUserForm::SessionDrives(int16_t CPU) const {
  if (!SessionCounted || CPUClosing) return false;
  int16_t first = 0, last = 0;
  bool tight = false;
  SetCPUScanRange(ProcessorNo, first, last, tight);
  return CPU >= first && CPU <= last && ScanVisits(CPU, tight);
}

// The session ends with its CPU. What it holds outside its own window comes back at once:
// the count, the CPUs it drove and the memory window's options; its window goes with the
// CPU. The OS stops, so that nothing it does on its way out takes anything again. With no
// session running, the CPUs its processes held (the close has sent them back) come back too.
void OSUserForm::EndSessionWithCPU() {
  StopOS = true;
  if (SessionCounted) GiveMemoryOptionsBack(*Sim.MemoryFrm);
  LowerSessionCount();
}

}  // namespace pentavore
