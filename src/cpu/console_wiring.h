#pragma once
// What the console reaches of the machine: a process's data memory for typed output, the
// interrupt window of each CPU for the key interrupt INT1, and each CPU's OS for a process
// that waits for a key.

#include <cstdint>
#include <string>

#include "cpu/console_connections.h"
#include "cpu/data_cell_reader.h"

namespace pentavore {

class Simulator;
class DataMemory;

class ConsoleWiring : public ConsoleConnections {
 public:
  explicit ConsoleWiring(Simulator& Sim) : Sim_(Sim) {}

  DataCellReader* DataMemoryOf(int16_t CPUNo, int16_t ProcessId) override;
  void TriggerInt1(int16_t CPUNo, int16_t ProcessId) override;
  void InputDataAvailableNotification(int16_t CPUNo) override;

 private:
  // A data memory read as typed cells.
  class Cells : public DataCellReader {
   public:
    uint8_t FetchMemoryByte(int16_t PageNo, int16_t Addr) override;
    std::string ReadMemoryString(int16_t PageNo, int16_t Addr, bool Direct) override;
    DataMemory* Memory = nullptr;
  };
  Simulator& Sim_;
  Cells Cells_;
};

}  // namespace pentavore
