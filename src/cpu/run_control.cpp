#include "cpu/run_control.h"

#include <optional>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "cpu/fetch_stage.h"
#include "cpu/interrupt_vectors_form.h"
#include "cpu/os_calls.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "shell/number_text.h"
#include "shell/scoped_value.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr int16_t kSystemErrorsFrom = 1000;
constexpr int16_t kBreakpointSuspend = 0;
constexpr int16_t kUnexpectedFault = 5;

}  // namespace

std::string RunControl::CpuPrefix() const { return "CPU " + std::to_string(Cpu_.MyProcessorNo) + ": "; }

SimError RunControl::EndOfCodeError() const {
  return SimError(FetchErrors::EndOfCode,
                  "End of code reached at address " + std::to_string(Cpu_.Registers.PCRegisterVirtual));
}

// RUN and STEP need a program chosen in the program list; they say so rather than run the
// code of whatever program the CPU last held, and run the chosen one with its own state.
bool RunControl::ProgramChosen() {
  if (Cpu_.ProgramInfoListView.SelectedIndex() < 0) {
    Cpu_.Simulation().ShowMessage("Select a program first", MessageStyle::Exclamation);
    return false;
  }
  return Cpu_.ProgramListPart.BringInChosenProgram();
}

// ---------------------------------------------------------------------------
// The run step

bool RunControl::DoInstructions(bool SingleShot, bool& SuspendOnIntr) {
  const ScopedCount<int> step(RunSteps_);
  Simulator& sim = Cpu_.Simulation();
  // Whatever runs this CPU's instructions (its own tick, an OS's cycle) stands on it.
  sim.Host().Tasks().StandOn(Cpu_.MyProcessorNo);
  if (PhaseSteps_ == 0 && PhaseInstruction_ != 0) ForgetPhaseInstruction();
  // The OS that drives the CPU now hears of everything this run step's instructions do,
  // whatever another OS does on the CPU while they wait.
  const int16_t driver = Cpu_.CurrentOSNo;
  const OSUserForm* driving = driver >= 0 && driver < kMaxCPUs ? sim.CPUTable[driver].OSWindow : nullptr;
  const bool driverServes = driving && driving->ServesCPUs();
  bool result = false;
  std::optional<SimError> failure;
  try {
    // Under an OS nothing else reports the end of the code: the process ends here, with the
    // reason, rather than being given run steps that fetch nothing for ever.
    if (Cpu_.EndOfInstructions && driver != -1) {
      Cpu_.EndOfInstructions = false;
      throw EndOfCodeError();
    }
    for (int16_t number = 0; number < kPipelineCount; ++number) {
      if (!Cpu_.Pipelines[number].Enabled) continue;
      // Set again at each clock: another run step may have begun on the CPU while this one's
      // OS held it between two instructions.
      InstructionDriver_ = driver;
      DriverServedCalls_ = driverServes;
      Cpu_.WriteStage.ForgetFinished();
      if (!Cpu_.PipelineCtl.StepPipeline(number, SingleShot)) continue;
      const int16_t process = sim.CPUTable[Cpu_.MyProcessorNo].CurrentProcess;
      if (!Cpu_.InterruptInProgress) Cpu_.IntVectorsFrm->ServiceIntRequests(process, SuspendOnIntr);
      if (driver != -1) NotifyOS(driver, process);
      result = true;
      if (SuspendOnIntr) break;
    }
    NoteEndOfCode();
  } catch (const SimError& error) {
    failure = error;
  } catch (const std::exception& fault) {
    failure = SimError(kUnexpectedFault, fault.what());
  }
  // The notices wait, so they come once the handler has ended: a task that waits inside one
  // would leave the error it holds to whatever another task's handler does meanwhile.
  if (failure) {
    sim.ReportProgramError(failure->Number, failure->Description);
    if (failure->Number >= kSystemErrorsFrom) {
      sim.ShowMessage(CpuPrefix() + "14 Runtime error " + std::to_string(failure->Number) + " - " +
                          failure->Description,
                      MessageStyle::Exclamation);
      if (driver != -1) Cpu_.OSNumbered(driver).EndOfRunNotification(Cpu_.MyProcessorNo, true);
    }
    Cpu_.StopRun = true;
  }
  if (Cpu_.StopRun && (driver == -1 || !Cpu_.OSIsRunning(driver))) {
    for (PipelineUnit& unit : Cpu_.Pipelines)
      if (unit.Enabled) unit.Window->StopPipelineHistory();
    StopSimRun();
  }
  return result;
}

void RunControl::NotifyOS(int16_t Driver, int16_t Process) {
  // Counted, not saved and put back: a STEP's run step may begin and end while this one waits.
  struct Notice {
    RunControl& Run;
    const uint32_t Occupant;
    Notice(RunControl& R) : Run(R), Occupant(R.Occupants_) { ++Run.Notices_, ++Run.NoticesOfOccupant_; }
    ~Notice() {
      --Run.Notices_;
      if (Run.Occupants_ == Occupant) --Run.NoticesOfOccupant_;
    }
  } notice(*this);
  Cpu_.OSNumbered(Driver).EndOfInstructionCycleNotification(Cpu_.MyProcessorNo, Process);
}

// The end of the code counts once nothing is left in flight: the instructions before it
// all complete first. It counts only where the fetch address is still past the code: a jump
// or a return among those instructions may have sent it back into the program, to a row
// whose fetch is held (a breakpoint) and so has not yet taken the note back.
void RunControl::NoteEndOfCode() {
  if (!Cpu_.EndOfCodeReached || !Cpu_.PipelineCtl.NothingInFlight()) return;
  Cpu_.EndOfCodeReached = false;
  int row = -1;
  bool pastTheCode = false;
  if (Cpu_.Code.FindInstAtPCAddress(row, pastTheCode) || !pastTheCode) return;
  Cpu_.EndOfInstructions = true;
}

// The run-time notice is shown once the step is over: while it is open the CPU is stopped
// and may be given another program.
bool RunControl::RunOneCycle() {
  std::string notice;
  const bool result = RunStep(notice);
  if (!notice.empty()) Cpu_.Simulation().ShowMessage(notice, MessageStyle::Information);
  return result;
}

bool RunControl::RunStep(std::string& Notice) {
  const ScopedCount<int> step(RunSteps_);
  InstructionDriver_ = Cpu_.CurrentOSNo;
  bool breakpoint = false;
  bool suspend = false;
  bool result = false;
  std::optional<SimError> failure;
  try {
    // Under an OS the end of the code ends the process: the clocks report it.
    if (Cpu_.EndOfInstructions && Cpu_.CurrentOSNo == -1) throw EndOfCodeError();
    // A ticked row stops the run once the program has reached it: every instruction before
    // it has completed, and the fetch has begun nothing beyond it. A run or step started
    // there stops at once.
    if (const int row = BreakpointReached(); row >= 0) {
      ShowBreakpointRow(row);
      if (Cpu_.CurrentOSNo != -1)
        Cpu_.DrivingOS().RunDebugSuspendedNotification(Cpu_.MyProcessorNo, kBreakpointSuspend,
                                                       Cpu_.Registers.PCRegisterVirtual);
      breakpoint = true;
      Cpu_.StopRun = true;
    }
    if (!Cpu_.StopRun) {
      result = DoInstructions(false, suspend);
      if (suspend) {
        breakpoint = true;
        Cpu_.StopRun = true;
      }
      Cpu_.Simulation().Host().DoEvents();
      if (!Cpu_.StopRun) {
        Cpu_.RunStepDone();
        return result;
      }
    }
  } catch (const SimError& error) {
    failure = error;
  }
  if (failure) ReportRunStepError(failure->Number, failure->Description);
  Notice = StopSequence(breakpoint, suspend);
  return result;
}

int RunControl::BreakpointReached() const {
  const int row = Cpu_.Code.BreakPointRowAtPC();
  return row >= 0 && Cpu_.PipelineCtl.NothingInFlight() ? row : -1;
}

void RunControl::ShowBreakpointRow(int Row) {
  Cpu_.MemoryListView.SetSelectedIndex(Row);
  Cpu_.Code.MarkPCRow(Row);
  Cpu_.ShowPCBox(Cpu_.PCShown());
}

void RunControl::ReportRunStepError(int16_t Number, const std::string& Description) {
  Cpu_.Simulation().ReportProgramError(Number, CpuPrefix() + Description);
  Cpu_.StopRun = true;
}

std::string RunControl::StopSequence(bool Breakpoint, bool SuspendOnIntr) {
  Cpu_.CPUCycleTimer.SetEnabled(false);
  if (!Breakpoint && !Cpu_.HaltInstruction)
    for (int16_t number = 0; number < kPipelineCount; ++number) Cpu_.PipelineCtl.EndPipelineCycle(number);
  StopSimRun();
  // A run step that returns to a closed CPU ends quietly: nobody is looking at it any more.
  if (Cpu_.Closed()) return {};
  Simulator& sim = Cpu_.Simulation();
  std::string notice = CpuPrefix() + "Run time = " +
                       OSLogForm::WriteTimeElapsed(Cpu_.RunStartTime, sim.OSLogFrm->GetSystemUpTime());
  if (Breakpoint) {
    notice += SuspendOnIntr ? " - Stopped at interrupt routine entry (Addr="
                            : " - Stopped at instruction breakpoint (Addr=";
    notice += SupportModule::PaddedNumber(Cpu_.Registers.PCRegisterVirtual, 4) + ")";
  }
  return notice;
}

// The OS's commands come back only to an OS that is stopped: a session started meanwhile
// keeps them as it has set them. An OS stopped for a moment by its process's memory error
// still has its session until the cycle ends it, which gives them back then; the cycle may
// instead go on with the processes still queued.
void RunControl::EnableOSCommands(bool Enable) {
  OSUserForm* os = Cpu_.OSUserFrm;
  if (!os || (Enable && (!os->StopOS || os->SessionCounted))) return;
  for (Button* command : {&os->StepCommand, &os->StartCommandButton, &os->LoadProgCommand, &os->RemoveProgCommand})
    command->SetEnabled(Enable);
}

// ---------------------------------------------------------------------------
// RUN, STOP and STEP

void RunControl::ClearPCMarker() {
  const int selected = Cpu_.MemoryListView.SelectedIndex();
  if (selected >= 0) Cpu_.MemoryListView.SetItemIcon(selected, {}, {});
}

void RunControl::RunCommandClick() {
  if (StepUnderway() || !ProgramChosen()) return;
  // The run starts at the PC's row even where the view lost its selection.
  if (Cpu_.MemoryListView.SelectedIndex() < 0) Cpu_.Code.SelectRowAtPC();
  Cpu_.RunCommand.SetEnabled(false);
  Cpu_.StopCommandButton.SetEnabled(true);
  Cpu_.StepCommand.SetEnabled(false);
  EnableOSCommands(false);
  Cpu_.EnableSimControls(false);
  // A halt belongs to the run that reached it: a run stopped after it is not one more.
  Cpu_.HaltInstruction = false;
  Cpu_.StopRun = false;
  Simulator& sim = Cpu_.Simulation();
  Cpu_.InstCacheFrm->CPURunNotification(true);
  Cpu_.DataCacheFrm->CPURunNotification(true);
  Cpu_.InstPipelineFrm->InitPipelineHistory();
  Cpu_.RunStartTime = sim.OSLogFrm->GetSystemUpTime();
  Run_ = sim.Identities.Next();
  Cpu_.CPUCycleTimer.SetEnabled(true);
}

void RunControl::StopSimRun() {
  Cpu_.StopRun = true;
  Run_ = kNoIdentity;
  Cpu_.StepRun = false;
  Cpu_.CPUCycleTimer.SetEnabled(false);
  Cpu_.InstCacheFrm->CPURunNotification(false);
  Cpu_.DataCacheFrm->CPURunNotification(false);
  Cpu_.InstPipelineFrm->StopPipelineHistory();
  // A step holds its CPU until it is over, its notice read: the step's own end lets go.
  if (Steps_ == 0) LetGoOfCPU();
  Cpu_.RefreshMachineDisplay();
}

// The CPU's controls and its OS's commands come back, except what a session that holds
// the CPU, or has started on it meanwhile, keeps.
void RunControl::LetGoOfCPU() {
  if (!Cpu_.Simulation().CPUTable[Cpu_.MyProcessorNo].TakenOver) {
    Cpu_.RunCommand.SetEnabled(true);
    Cpu_.StepCommand.SetEnabled(true);
    Cpu_.StopCommandButton.SetEnabled(false);
  }
  EnableOSCommands(true);
  Cpu_.EnableSimControls(true);
}

// The next tick performs the stop and shows the run time. A run paused while code goes into
// the memory it runs from has no tick to come until the load is over: its timer ticks again
// for the stop alone, since the run step runs no instruction once the run is stopped.
void RunControl::StopCommandButtonClick() {
  const bool paused = !Cpu_.StopRun && !Cpu_.RunsOnItsOwn() &&
                      !Cpu_.Simulation().CPUTable[Cpu_.MyProcessorNo].TakenOver;
  const int selected = Cpu_.MemoryListView.SelectedIndex();
  if (selected >= 0) Cpu_.Code.MarkPCRow(selected);
  Cpu_.StopRun = true;
  if (paused) Cpu_.CPUCycleTimer.SetEnabled(true);
}

void RunControl::StepCommandClick() {
  if (ProgramChosen()) StepRunCPU(Cpu_.ByInstOption.Value());
}

void RunControl::HoldForStep() {
  Cpu_.RunCommand.SetEnabled(false);
  Cpu_.StepCommand.SetEnabled(false);
  EnableOSCommands(false);
  Cpu_.EnableSimControls(false);
}

void RunControl::StepRunCPU(bool ByInstruction) {
  // A step never runs beside another step, or inside a run step, of this CPU: the double
  // click, Enter and STEP would otherwise work on one instruction from two sides.
  if (StepUnderway()) return;
  const ScopedCount<int> step(Steps_);
  // A step starts at the PC's row; where no row holds the PC it says so.
  if (Cpu_.MemoryListView.SelectedIndex() < 0 && !Cpu_.Code.SelectRowAtPC()) {
    ReportRunStepError(FetchErrors::BadInstructionAddress,
                       "Bad instruction address " + std::to_string(Cpu_.Registers.PCRegisterVirtual));
    return;
  }
  Cpu_.HaltInstruction = false;
  Cpu_.StopRun = false;
  ClearPCMarker();
  HoldForStep();
  Cpu_.StepRun = true;
  if (ByInstruction) {
    while (!RunOneCycle() && !Cpu_.StopRun) {
    }
  } else {
    RunOneCycle();
  }
  Cpu_.ShowInstAtPCAddress(true);
  StopSimRun();
  Cpu_.StepRun = false;
  LetGoOfCPU();
}

void RunControl::ResetCommandButtonClick() {
  Simulator& sim = Cpu_.Simulation();
  if (Cpu_.MachineBusy()) {
    sim.ShowMessage("Stop currently running program first, before selecting another", MessageStyle::Information);
    return;
  }
  const int row = Cpu_.ProgramInfoListView.SelectedIndex();
  if (row < 0) return;
  const auto pid = static_cast<int16_t>(std::atoi(Cpu_.ProgramInfoListView.Item(row).Tag.c_str()));
  if (pid < 0 || pid >= static_cast<int16_t>(sim.ProcessTable.size())) return;
  const ProcessRecord& record = sim.ProcessTable[pid];
  if (record.IsLibrary != 0 || record.CodeSize < 1) return;
  if (!Cpu_.SwapProgramIn(pid, false)) return;
  ResetProgramForRun(pid);
  Cpu_.Console().Initialise();
}

void RunControl::ResetProgramForRun(int16_t PIndex) {
  ForgetPhaseInstruction();
  Cpu_.ResetProgram(PIndex);
  Cpu_.InstCacheFrm->FlushInstCache(false);
  Cpu_.DataCacheFrm->FlushDataCache(false);
  Cpu_.InstPipelineFrm->FlushPipeline();
  Cpu_.ResetPredictJumpTableData();
  Cpu_.FetchCommand.SetEnabled(true);
  Cpu_.DecodeCommand.SetEnabled(false);
  Cpu_.ExecuteCommand.SetEnabled(false);
  Cpu_.HaltInstruction = false;
}

// The slider's value is the timer's period: 1 ms at the "Fast" end, 500 ms at the "Slow" end.
void RunControl::SpeedSliderChange() {
  Cpu_.CyclePeriod = Cpu_.SpeedSlider.Value();
  Cpu_.CyclePeriodIsMinimum = Cpu_.SpeedSlider.Value() == Cpu_.SpeedSlider.Min;
  Cpu_.CPUCycleTimer.SetInterval(Cpu_.CyclePeriod);
}

}  // namespace pentavore
