#include "loader/load_commands.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/number_text.h"
#include "shell/scoped_value.h"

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

int16_t PidOfRow(const ListView& List, int Row) { return static_cast<int16_t>(std::atoi(List.Item(Row).Tag.c_str())); }

// A running CPU paused for the load: its window, the program its list showed and the
// process it ran.
struct PausedCpu {
  int16_t Number = -1;
  const SimForm* Window = nullptr;
  int16_t SelectedPid = -1;
  int16_t Process = -1;
};

// The paused CPU runs its program again, if it is still there and still running: a STOP or
// a close during the load stands, and the row selected again is its program's own, wherever
// the rows have moved meanwhile.
void GoOnRunning(Simulator& Sim, const PausedCpu& Paused) {
  if (Paused.Number < 0 || Paused.Process == -1) return;
  SimForm* cpu = Sim.Cpu(Paused.Number);
  if (!cpu || cpu != Paused.Window || cpu->StopRun) return;
  ListView& list = cpu->ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row)
    if (Paused.SelectedPid != -1 && PidOfRow(list, row) == Paused.SelectedPid) list.SetSelectedIndex(row);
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

  // A running CPU that shares the memory stops executing while the code goes in.
  const std::optional<int16_t> running = FindRunningCPU(Sim, CPUNo);
  PausedCpu paused;
  if (running) {
    SimForm& cpu = *Sim.CPUTable[static_cast<size_t>(*running)].CPUWindow;
    const int row = cpu.ProgramInfoListView.SelectedIndex();
    paused = PausedCpu{.Number = *running,
                       .Window = &cpu,
                       .SelectedPid = row >= 0 ? PidOfRow(cpu.ProgramInfoListView, row) : int16_t{-1},
                       .Process = Sim.CPUTable[static_cast<size_t>(*running)].CurrentProcess};
    cpu.CPUCycleTimer.SetEnabled(false);
  }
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
