// Starting and closing CPUs: "START NEW CPU..." opens another CPU window (up to four), the
// CPU list brings any CPU's window forward, and the window's close asks its questions and
// gives the CPU's slot back. Closing CPU 0 ends the application.

#include <cstdlib>

#include "compiler/window/compiler_user_form.h"
#include "os/kernel/os_user_form.h"
#include "shell/force_fore.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"

namespace pentavore {

void SimForm::NewCPUCommandClick() {
  if (Sim.CountActiveCPUs() >= kMaxCPUs) {
    Sim.ShowMessage("Number of CPUs cannot exceed " + std::to_string(kMaxCPUs), MessageStyle::Exclamation);
    return;
  }
  Sim.Host().SetMousePointer(MousePointer::Hourglass);
  Sim.CreatingCPU = MyProcessorNo;
  SimForm* created = nullptr;
  try {
    created = Sim.StartCpu();
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description, error.Source);
  }
  Sim.Host().SetMousePointer(MousePointer::Default);
  if (created) created->Show();
}

// The entry's text up to its ":" is the CPU's number. The list also selects this window's
// own entry whenever the lists are rebuilt: that is no request to bring a window forward.
void SimForm::CPUListComboClick() {
  const std::string text = CPUListCombo.Text();
  const auto colon = text.find(':');
  if (colon == std::string::npos) return;
  const int number = std::atoi(text.substr(0, colon).c_str());
  if (number == MyProcessorNo) return;
  if (SimForm* window = Sim.Cpu(number)) ShowToolWindow(window);
}

// Busy: running, or, while its OS neither cycles nor steps, holding a process of the OS.
bool SimForm::CPUIsBusy() const {
  if (!StopRun) return true;
  if (OSUserFrm->OSCycleTimer.Enabled() || OSUserFrm->StepRun) return false;
  for (const ProcessRecord& record : Sim.ProcessTable)
    if (record.InUse && record.RunningCPU == MyProcessorNo) return true;
  return false;
}

bool SimForm::CloseCPUWindow() {
  const auto ask = [this](const std::string& question, int buttons) {
    return Sim.Host().MessageBox(question, buttons + MessageStyle::Exclamation, Simulator::kProductName, false);
  };
  if (CPUIsBusy() && ask("CPU is busy. Do you really wish to stop simulation?", MessageStyle::OkCancel) != Answer::Ok)
    return false;

  if (MyProcessorNo != 0) {
    if (ask("Stopping CPU " + std::to_string(MyProcessorNo) + ". Do you wish to continue?", MessageStyle::YesNo) !=
        Answer::Yes)
      return false;
    if (!StopRun) StopSimRun();
    auto& entry = Sim.CPUTable[MyProcessorNo];
    entry.InUse = false;
    entry.Busy = false;
    // The tool windows go with this window (it owns them); the other CPUs' OS views and
    // lists stop naming it.
    for (const auto& cpu : Sim.CPUTable)
      if (cpu.InUse && cpu.OSWindow) cpu.OSWindow->ReadyQueueFrm->DeActivateCPUShape(MyProcessorNo);
    RebuildCPULists(Sim);
  } else {
    auto& compiler = *Sim.CompilerUserFrm;
    // Recovery files are the user's safety net: they go only once every question is answered Yes.
    if (compiler.UnsavedSourceFiles() &&
        ask("There are unsaved source files. Do you wish to continue?", MessageStyle::YesNo) != Answer::Yes)
      return false;
    int unsaved = 0;
    for (int row = 0; row < ProgramInfoListView.Count(); ++row)
      if (ProgramInfoListView.Cell(row, "SAVESTATUS") == "1") ++unsaved;
    const std::string question = unsaved == 0 ? "Stopping the simulator. Do you wish to continue?"
                                              : "There are unsaved programs. Do you still wish to stop the simulator?";
    if (ask(question, MessageStyle::YesNo) != Answer::Yes) return false;
    compiler.TempRecoverySourceFileRemoveAll();
    TempRecoveryCodeFileRemoveAll();
    compiler.Hide();
  }
  Sim.Host().EndTimerResolution(1);
  return true;
}

// The user's close of the window. CPU 0's window ends the application by going; another
// CPU's window is destroyed with its tool windows, once any run step it is in has ended.
void SimForm::QueryClose() {
  if (!CloseCPUWindow()) return;
  if (MyProcessorNo == 0) {
    Hide();
    return;
  }
  if (TickInProgress) {
    ReleaseWhenTickEnds_ = true;
    Hide();
    return;
  }
  Sim.ReleaseCpu(MyProcessorNo);  // destroys this window: nothing may follow
}

}  // namespace pentavore
