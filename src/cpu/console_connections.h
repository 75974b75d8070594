#pragma once
// The console's connections to the parts of the machine that serve it: the data memory
// of a process (for typed output), the interrupt window of each CPU (INT1 for a key) and
// the OS of each CPU (waking a process that waits for input). The simulator wires them;
// tests give a fake that records the calls.

#include <cstdint>

#include "cpu/data_cell_reader.h"

namespace pentavore {

class ConsoleConnections {
 public:
  virtual ~ConsoleConnections() = default;
  // The data memory of process ProcessId; with -1, that of the program CPU CPUNo's
  // window works on. nullptr when there is none.
  virtual DataCellReader* DataMemoryOf(int16_t CPUNo, int16_t ProcessId) = 0;
  // Requests the console-input interrupt (INT1) for the process through CPU CPUNo's
  // interrupt window.
  virtual void TriggerInt1(int16_t CPUNo, int16_t ProcessId) = 0;
  // Tells CPU CPUNo's OS that a key has arrived, so that a process waiting for console
  // input can go on.
  virtual void InputDataAvailableNotification(int16_t CPUNo) = 0;
};

}  // namespace pentavore
