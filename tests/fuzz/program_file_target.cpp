#include "fuzz/program_file_target.h"

#include <string_view>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/program_files.h"
#include "support/null_platform.h"

namespace pentavore {

namespace {

// One simulator with two CPUs sharing memory serves every input; each read starts with
// no programs.
struct ProgramFuzzMachine {
  NullPlatform Host;
  Simulator Sim{Host};
  SimForm* Cpu = nullptr;
  ProgramFuzzMachine() {
    Cpu = Sim.StartCpu();
    Sim.StartCpu();
  }
};

}  // namespace

bool ProgramFileFuzzInput(const uint8_t* Data, size_t Size) {
  static ProgramFuzzMachine machine;
  if (Size == 0) return false;
  SimForm& cpu = *machine.Cpu;
  for (const CPUTableEntry& entry : machine.Sim.CPUTable)
    if (entry.InUse) entry.CPUWindow->ClearSimState(false, false);
  int16_t base = Data[0] == 0 ? int16_t{-1} : static_cast<int16_t>(Data[0] * 32);
  int16_t start = 0;
  const std::string_view content(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  return LoadSimContent(cpu, content, base, start);
}

}  // namespace pentavore
