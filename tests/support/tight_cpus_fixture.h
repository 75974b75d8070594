#pragma once
// CPU 0 and a tightly coupled CPU 1, each with its OS at full speed, and what a person does
// with them: a process created, a button pressed, a program chosen, CPU 1 closed.

#include <functional>
#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {

class TightCpusFixture : public SimulatorFixture {
 protected:
  TightCpusFixture() {
    Cpu0.CouplingTightOption.SetValue(true);
    Cpu0.NewCPUCommand.RaiseClick();
    Cpu1 = Sim.Cpu(1);
    OS0 = Cpu0.OSUserFrm;
    OS1 = Cpu1->OSUserFrm;
    for (OSUserForm* os : {OS0, OS1}) os->SpeedSlider.SetValue(10);
  }
  // CREATE NEW PROCESS of the program that OS lists by Name; the new pid.
  int16_t MakeProcess(OSUserForm& OS, const std::string& Name) {
    for (int row = 0; row < OS.ProgramsListView.Count(); ++row)
      if (OS.ProgramsListView.Item(row).Text() == Name) OS.ProgramsListView.SetSelectedIndex(row);
    OS.LoadProgramButton.RaiseClick();
    return OS.Ready.Empty() ? int16_t{-1} : OS.Ready.Entry(OS.Ready.Count() - 1).Pid;
  }
  // The person presses a button: the click runs as a task, as the application runs it.
  void Press(Form& Window, Button& Which) {
    Window.Perform(&Platform.Tasks(), [&Which] { Which.RaiseClick(); });
  }
  // The person clicks the program Name in the CPU window's program list.
  void ChooseProgram(SimForm& Cpu, const std::string& Name) {
    for (int row = 0; row < Cpu.ProgramInfoListView.Count(); ++row) {
      if (Cpu.ProgramInfoListView.Item(row).Text() != Name) continue;
      Cpu.Perform(&Platform.Tasks(), [&Cpu, row] {
        Cpu.ProgramInfoListView.SetSelectedIndex(row);
        Cpu.ProgramInfoListView.Click();
      });
      return;
    }
    ADD_FAILURE() << "no program " << Name << " on CPU " << Cpu.MyProcessorNo;
  }
  // Advances the clock by Step until Done, for Limit milliseconds at the most.
  bool AdvanceUntil(const std::function<bool()>& Done, int Limit = 30000, int Step = 10) {
    for (int ms = 0; ms < Limit && !Done(); ms += Step) Platform.Advance(Step);
    return Done();
  }
  // The person closes CPU 1's window and answers every question Yes (or OK).
  void CloseCpu1() {
    if (Cpu1->CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
    Platform.ScriptAnswer(Answer::Yes);
    Cpu1->Perform(&Platform.Tasks(), [this] { Cpu1->QueryClose(); });
  }

  SimForm* Cpu1 = nullptr;
  OSUserForm* OS0 = nullptr;
  OSUserForm* OS1 = nullptr;
};

}  // namespace pentavore
