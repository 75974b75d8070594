#pragma once
// A lesson's set-up: CPU 0 and a loosely coupled CPU 1, each with its own OS running round
// robin with "Auto Random Run" on an endless program, the process list and the
// process-states views open. Every window the simulator announces is watched until it goes.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/ready_queue_form.h"
#include "support/fake_platform.h"
#include "support/program_code.h"
#include "support/scratch_folder.h"
#include "support/steady_variates.h"

namespace pentavore {

class TwoSessions : public ::testing::Test {
 protected:
  TwoSessions() {
    Sim.RecoveryFolder = RecoveryScratch.Path().string();
    Sim.FormCreated = [this](Form& Window) {
      LiveWindows.insert(&Window);
      Window.Subscribe([this, &Window](Form::Event What) {
        if (What == Form::Event::Destroyed) LiveWindows.erase(&Window);
      });
    };
    Cpu0 = Sim.StartCpu();
    Cpu0->Show();
    Cpu0->CouplingLooseOption.SetValue(true);
    Cpu0->NewCPUCommand.RaiseClick();
    Cpu1 = Sim.Cpu(1);
    OS0 = Cpu0->OSUserFrm;
    OS1 = Cpu1->OSUserFrm;
    // Every program has a base address of its own, in whichever memory it lies.
    for (SimForm* cpu : {Cpu0, Cpu1}) {
      CreateProgram(*cpu, "LOOP" + std::to_string(cpu->MyProcessorNo), cpu->MyProcessorNo * 200);
      AppendCode(*cpu, {"L:", "NOP", "JMP $L"});
    }
    for (OSUserForm* os : {OS0, OS1}) {
      os->RROptionButton.SetValue(true);
      os->RROptionButton.RaiseClick();
      // An arrival of one page on every other workload tick, and no disturbance.
      os->UniformVariates = std::make_unique<SteadyVariates>(0.99);
      os->ExponentialVariates = std::make_unique<SteadyVariates>(0.1);
      os->MaxAutoPagesComboBox.SetListIndex(0);
      os->MaxProcsCombo.SetListIndex(0);
      os->AutoRunCheckBox.SetValue(1);
    }
    Sim.ProcessListWindow().Show();
  }

  // START on the OS's window with its process-states view shown and animated.
  static void StartShown(OSUserForm& OS) {
    OS.ReadyQueueFrm->Show();
    OS.ReadyQueueFrm->AnimateCheck.SetValue(1);
    OS.StartCommandButton.RaiseClick();
  }

  FakePlatform Platform;
  ScratchFolder RecoveryScratch;
  std::set<Form*> LiveWindows;  // outlives the simulator, which announces and destroys them
  Simulator Sim{Platform};
  SimForm* Cpu0 = nullptr;
  SimForm* Cpu1 = nullptr;
  OSUserForm* OS0 = nullptr;
  OSUserForm* OS1 = nullptr;
};

}  // namespace pentavore
