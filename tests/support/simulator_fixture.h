#pragma once
// A started simulator with CPU 0 and its window shown, driven through a fake platform. Its recovery files go to
// a folder of the test's own, so that tests running side by side never load each other's.

#include <gtest/gtest.h>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "support/fake_platform.h"
#include "support/scratch_folder.h"

namespace pentavore {

class SimulatorFixture : public ::testing::Test {
 protected:
  SimulatorFixture() : Cpu0(StartCpu0()) {}

  FakePlatform Platform;
  ScratchFolder RecoveryScratch;
  Simulator Sim{Platform};
  SimForm& Cpu0;

 private:
  // CPU 0's window is on the screen, as the application shows it.
  SimForm& StartCpu0() {
    Sim.RecoveryFolder = RecoveryScratch.Path().string();
    SimForm& cpu = *Sim.StartCpu();
    cpu.Show();
    return cpu;
  }
};

}  // namespace pentavore
