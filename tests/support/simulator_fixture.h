#pragma once
// A started simulator with CPU 0, driven through a fake platform.

#include <gtest/gtest.h>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "support/fake_platform.h"

namespace pentavore {

class SimulatorFixture : public ::testing::Test {
 protected:
  SimulatorFixture() : Cpu0(*Sim.StartCpu()) {}

  FakePlatform Platform;
  Simulator Sim{Platform};
  SimForm& Cpu0;
};

}  // namespace pentavore
