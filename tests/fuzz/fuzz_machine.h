#pragma once

#include "app/simulator.h"
#include "support/null_platform.h"

namespace pentavore {

// One simulator serves every input of a fuzz run: each input replaces the tables it uses
// whole, so nothing from an earlier input can mask a fault in a later one.
struct FuzzMachine {
  NullPlatform Host;
  Simulator Sim{Host};
  FuzzMachine() { Sim.StartCpu(); }
};

}  // namespace pentavore
