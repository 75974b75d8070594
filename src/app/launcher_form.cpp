/*
 * Lays out the start window and routes its buttons to windows that the Simulator owns. The
 * constructor places the controls, then starts a CPU and keeps just its number; a CPU button looks
 * the window up by that number, changes the layout if the other one is showing, and brings the
 * window to the front. Both CPU buttons share one flag for the layout.
 */
#include "app/launcher_form.h"

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/force_fore.h"

namespace pentavore {
namespace {

constexpr uint32_t kBlue = 0x00FF0000;

void UseFace(Control& control, double size, uint32_t colour) {
  control.SetFontFace("Garamond", true, false);
  control.SetFontSize(size);
  control.SetForeColour(colour);
}

}  // namespace

LauncherForm::LauncherForm(Simulator& sim) : Form("LauncherForm"), Sim(sim) {
  SetCaption(Simulator::kProductName);
  Resizable = false;
  ScaleWidth = 9555;
  ScaleHeight = 6015;
  Label1.SetCaption(Simulator::kProductName);
  VersionLabel.SetCaption(std::to_string(PENTAVORE_VERSION_MAJOR) + "." + std::to_string(PENTAVORE_VERSION_MINOR) +
                          "." + std::to_string(PENTAVORE_VERSION_PATCH));
  Add(Label1).Move(360, 240, 5400, 900);
  Add(VersionLabel).Move(5880, 240, 3300, 900);
  for (Label* label : {&Label1, &VersionLabel}) UseFace(*label, 36, kBlue);
  Add(HelpBrowser).Move(360, 1320, 4800, 4440);
  Add(HelpWebBrowser, &HelpBrowser).Move(0, 0, 4800, 4440);
  // The buttons stack 1140 apart: tops 1320, 2460, 3600 and 4740, so the last ends at 5640, inside
  // the height of 6015.
  int top = 1320;
  for (Button* button : {&ShowSimpleCPUCommand, &ShowAdvancedCPUCommand, &ShowOSCommand, &ShowCompCommand}) {
    Add(*button).Move(5400, top, 3795, 900);
    UseFace(*button, 12, 0);
    top += 1140;
  }
  ShowSimpleCPUCommand.Click = [this] { ShowSimpleCPUCommandClick(); };
  ShowAdvancedCPUCommand.Click = [this] { ShowAdvancedCPUCommandClick(); };
  ShowCompCommand.Click = [this] { ShowCompCommandClick(); };

  // If no CPU could be started, the number keeps its initial -1.
  if (SimForm* cpu = Sim.StartCpu()) LauncherCPUNo_ = cpu->MyProcessorNo;
}

SimForm* LauncherForm::LauncherCPU() const { return Sim.Cpu(LauncherCPUNo_); }

void LauncherForm::ShowSimpleCPUCommandClick() {
  SimForm* cpu = LauncherCPU();
  if (!cpu) return;
  // A repeated click skips the conversion and just brings the window forward.
  if (!LauncherShowsSimple) {
    cpu->MakeMeSimpleCPU();
    LauncherShowsSimple = true;
  }
  ForceFore::ForceForegroundWindow(Sim.Host(), *cpu);
}

void LauncherForm::ShowAdvancedCPUCommandClick() {
  SimForm* cpu = LauncherCPU();
  if (!cpu) return;
  if (LauncherShowsSimple) {
    cpu->MakeMeAdvancedCPU();
    LauncherShowsSimple = false;
  }
  ForceFore::ForceForegroundWindow(Sim.Host(), *cpu);
}

void LauncherForm::ShowCompCommandClick() {
  // The compiler window may not exist; then the click does nothing.
  if (Sim.CompilerUserFrm) ForceFore::ForceForegroundWindow(Sim.Host(), *Sim.CompilerUserFrm);
}

}  // namespace pentavore
