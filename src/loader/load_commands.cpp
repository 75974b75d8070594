#include "loader/load_commands.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "loader/os_services.h"
#include "os/kernel/os_user_form.h"
#include "shell/number_text.h"
#include "shell/scoped_value.h"
#include "programs/program_list.h"

namespace pentavore {
namespace {

// The CPUs that share CPUNumber's code memory, in number order: that CPU alone when it has
// memory of its own, else every tightly coupled CPU in use.
template <class Visit>
void ForEachSharingCpu(const Simulator& Sim, int16_t CPUNumber, Visit VisitCpu) {
  const bool ownMemory =
      CPUNumber >= 0 && CPUNumber < kMaxCPUs && Sim.CPUTable[static_cast<size_t>(CPUNumber)].LooselyCoupled == 1;
  for (int16_t cpu = ownMemory ? CPUNumber : int16_t{0}; cpu <= (ownMemory ? CPUNumber : kMaxCPUs - 1); ++cpu) {
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(cpu)];
    if (!entry.InUse || !entry.CPUWindow || (!ownMemory && entry.LooselyCoupled == 1)) continue;
    if (VisitCpu(cpu, *entry.CPUWindow)) return;
  }
}

bool Busy(const CompilerUserForm& Window) { return Window.LoadingProgram || Window.CompilingSourceCode; }

const SourceTab* CurrentTab(const CompilerUserForm& Window) {
  const auto index = static_cast<size_t>(Window.CurrentSourceIndex);
  return Window.CurrentSourceIndex >= 0 && index < Window.SourceTabs.size() ? &Window.SourceTabs[index] : nullptr;
}

void SetLoadButtons(Simulator& Sim, CompilerUserForm& Window, int16_t CPUNo, bool Enabled) {
  Window.TransferCommandButton.SetEnabled(Enabled);
  SetCPUTransferCommandButtonState(Sim, CPUNo, Enabled);
}

// The CPU of "Select CPU": its number, rounded; an empty text is CPU 0.
int16_t SelectedCpu(const CompilerUserForm& Window) {
  const double value = std::atof(Window.CPUXferListCombo.Text().c_str());
  return static_cast<int16_t>(std::nearbyint(value));
}


// What the load paused beside it, and only that comes back afterwards: a CPU running its own
// program (its cycle timer, with the program its list showed and the process it ran), or the
// session that drives a CPU sharing the memory (its OS suspended, the CPU staying the
// session's: a CPU has one driver at a time).
struct PausedCpu {
  CPUIdentity Cpu;
  RunIdentity Run = kNoIdentity;
  int16_t SelectedPid = -1;
  int16_t Process = -1;
  bool Ticking = false;
  int16_t SessionOS = -1;
  RunIdentity Session = kNoIdentity;
};

OSUserForm* OSWindowOf(const Simulator& Sim, int16_t Number) {
  if (Number < 0 || Number >= kMaxCPUs) return nullptr;
  const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(Number)];
  return entry.InUse ? entry.OSWindow : nullptr;
}

PausedCpu PauseWhatRuns(Simulator& Sim, int16_t Number) {
  const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(Number)];
  SimForm& cpu = *entry.CPUWindow;
  PausedCpu paused{.Cpu = Sim.IdentityOfCPU(Number)};
  if (entry.TakenOver) {
    // A session's CPU runs the processes of the OS that drives it: that OS pauses, as a
    // person's SUSPEND pauses it, and no instruction runs on the code while it moves.
    OSUserForm* os = OSWindowOf(Sim, cpu.CurrentOSNo);
    if (os && LoaderOS::IsRunning(os) && !LoaderOS::IsSuspended(*os)) {
      LoaderOS::ToggleSuspendResumeStates(*os);
      paused.SessionOS = cpu.CurrentOSNo;
      paused.Session = os->Session;
    }
    return paused;
  }
  const int row = cpu.ProgramInfoListView.SelectedIndex();
  paused.SelectedPid = row >= 0 ? PidOfProgramRow(cpu.ProgramInfoListView, row) : int16_t{-1};
  paused.Process = entry.CurrentProcess;
  paused.Ticking = cpu.CPUCycleTimer.Enabled();
  paused.Run = cpu.Run.RunUnderWay();
  cpu.CPUCycleTimer.SetEnabled(false);
  return paused;
}

// The paused session goes on, if it still runs and is still suspended: a RESUME, or a stop
// of the OS, pressed during the load stands.
void ResumeSession(Simulator& Sim, const PausedCpu& Paused) {
  OSUserForm* os = OSWindowOf(Sim, Paused.SessionOS);
  if (os && os->SessionRuns(Paused.Session) && LoaderOS::IsSuspended(*os)) LoaderOS::ToggleSuspendResumeStates(*os);
}

// The paused CPU runs its program again, if it is still there and still in the run that was
// paused: a STOP (carried out by its own tick, during the load or after it), a close, a
// session's take-over, or a run or step begun after such a stop, stands. The row selected
// again is its program's own, wherever the rows have moved meanwhile.
void GoOnRunning(Simulator& Sim, const PausedCpu& Paused) {
  if (Paused.Session != kNoIdentity) return ResumeSession(Sim, Paused);
  if (!Paused.Ticking || Paused.Process == -1 || !Sim.CPUStillThere(Paused.Cpu)) return;
  SimForm* cpu = Sim.Cpu(Paused.Cpu.Number);
  if (!cpu || cpu->StopRun || cpu->Run.RunUnderWay() != Paused.Run ||
      Sim.CPUTable[static_cast<size_t>(Paused.Cpu.Number)].TakenOver)
    return;
  ListView& list = cpu->ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row)
    if (Paused.SelectedPid != -1 && PidOfProgramRow(list, row) == Paused.SelectedPid) list.SetSelectedIndex(row);
  cpu->ProgramInfoListViewClickProg();
  cpu->CPUCycleTimer.SetEnabled(true);
}

// RUN starts its program only on a CPU that runs nothing: beside a running program (or a
// step under way) it says so and leaves that CPU, its program and its PC alone.
bool RefusedBesideARun(Simulator& Sim, int16_t CPUNumber) {
  const SimForm* cpu = Sim.Cpu(CPUNumber);
  if (!cpu || !cpu->MachineBusy()) return false;
  Sim.ShowMessage("Stop currently running program first, before selecting another", MessageStyle::Information);
  return true;
}

}  // namespace

void SetCPUTransferCommandButtonState(Simulator& Sim, int16_t CPUNumber, bool Enabled) {
  ForEachSharingCpu(Sim, CPUNumber, [&](int16_t, SimForm& Cpu) {
    Cpu.TransferCommandButton.SetEnabled(Enabled);
    return false;
  });
}

std::optional<int16_t> FindRunningCPU(const Simulator& Sim, int16_t CPUNumber) {
  std::optional<int16_t> found;
  ForEachSharingCpu(Sim, CPUNumber, [&](int16_t Number, SimForm& Cpu) {
    if (!Cpu.StopRun) found = Number;
    return found.has_value();
  });
  return found;
}

std::optional<UploadOutcome> TransferCompiledCode(Simulator& Sim, int16_t* ProgBaseAddress, bool NoNotUploadedMsg,
                                                  int16_t CPUNo) {
  CompilerUserForm* window = Sim.CompilerUserFrm.get();
  if (!window || Busy(*window)) return std::nullopt;
  const ScopedValue loading(window->LoadingProgram, true);
  // A run step already waiting on the stopped CPU goes on once its program is back.
  const CooperativeTasks::HoldOthers heldTasks(Sim.Host().Tasks());
  if (const SourceTab* tab = CurrentTab(*window); tab && tab->SourceChanged) {
    Sim.ShowMessage("Source changed. Please re-compile.", MessageStyle::Exclamation);
    SetLoadButtons(Sim, *window, CPUNo, false);
    return std::nullopt;
  }

  // A running CPU that shares the memory, or the session that drives it, stops executing
  // while the code goes in.
  const std::optional<int16_t> running = FindRunningCPU(Sim, CPUNo);
  const PausedCpu paused = running ? PauseWhatRuns(Sim, *running) : PausedCpu{};
  window->UploadMsgText.SetCaption("Uploading...");
  SetLoadButtons(Sim, *window, CPUNo, false);

  const UploadOutcome outcome = UploadProgram(
      Sim, UploadRequest{.ProgBaseAddress = ProgBaseAddress, .NoNotUploadedMsg = NoNotUploadedMsg, .CPUNumber = CPUNo});
  if (outcome == UploadOutcome::Loaded) {
    if (SimForm* cpu = Sim.Cpu(CPUNo)) cpu->ProgramInfoListViewClickProg();
    window->UploadMsgText.SetCaption("Upload ok...");
    if (!NoNotUploadedMsg) Sim.ShowMessage("Code successfully loaded in memory", MessageStyle::Information);
  } else {
    window->UploadMsgText.SetCaption("Upload failed...");
    Sim.ShowMessage("Code failed to load in memory", MessageStyle::Critical);
  }
  // What the tab shown now allows: the user may have changed tab, or the CPUs' registers,
  // while the load waited.
  SetLoadButtons(Sim, *window, CPUNo, window->CurrentCodeLoadable());
  GoOnRunning(Sim, paused);
  return outcome;
}

void RunCompiledCode(Simulator& Sim) {
  CompilerUserForm* window = Sim.CompilerUserFrm.get();
  if (!window || Busy(*window) || window->RunUnderWay) return;
  const ScopedValue underWay(window->RunUnderWay, true);
  if (RefusedBesideARun(Sim, SelectedCpu(*window))) return;
  const SourceTab* tab = CurrentTab(*window);
  if (!tab || tab->SavedCodeCount < 1 || tab->SourceChanged) {
    Sim.Host().SetMousePointer(MousePointer::Hourglass);
    const bool compiled = window->CompileCurrentSource();
    Sim.Host().SetMousePointer(MousePointer::Default);
    if (!compiled) return;
  }
  const int16_t cpuNumber = SelectedCpu(*window);
  // The compilation waited, and so does the load below: the CPU may have been started.
  if (RefusedBesideARun(Sim, cpuNumber)) return;
  // The program run is the one loaded: the load waits, and meanwhile another tab may give
  // the compiler's tables another program.
  const std::string name = Sim.Compiler.ProgramName;
  const int16_t startAddress = Sim.Compiler.ProgramStartAddress;
  int16_t base = 0;
  const std::optional<UploadOutcome> outcome = TransferCompiledCode(Sim, &base, true, cpuNumber);
  if (!outcome || *outcome == UploadOutcome::Failed) return;
  SimForm* cpu = Sim.Cpu(cpuNumber);
  if (!cpu || RefusedBesideARun(Sim, cpuNumber)) return;

  // The program's own row: its base and its name, exactly.
  ListView& list = cpu->ProgramInfoListView;
  const std::string baseText = SupportModule::PaddedNumber(base, 4);
  int row = -1;
  for (int r = 0; r < list.Count() && row < 0; ++r)
    if (list.Cell(r, "BASEADDRESS") == baseText && list.Item(r).Text() == name) row = r;
  if (row < 0) return;
  list.SetSelectedIndex(row);
  cpu->ProgramInfoListViewClickProg();
  cpu->Registers.PCRegisterVirtual = startAddress;
  cpu->ShowInstAtPCAddress(true);
  Sim.Host().BringToForeground(*cpu);
  cpu->ResetCommandButtonClick();
  cpu->RunCommandClick();
}

}  // namespace pentavore
