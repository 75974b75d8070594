#pragma once
// A started simulator with CPU 0, driven through a fake platform. Its recovery files go to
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
  SimForm& StartCpu0() {
    Sim.RecoveryFolder = RecoveryScratch.Path().string();
    return *Sim.StartCpu();
  }
};

}  // namespace pentavore
