#pragma once
// The console service of IN and OUT, as a CPU's OS gives it: key bytes from the console's
// ring and items written to its screen. Until the OS exists, each CPU window reaches the
// console through this, and the OS's notifications go nowhere.

#include <cstdint>

#include "cpu/os_calls.h"

namespace pentavore {

class Simulator;

class ConsoleService : public OperatingSystemCalls, public ConsoleInput {
 public:
  explicit ConsoleService(Simulator& Sim) : Sim_(Sim) {}

  // Device 0, the console: IODirection 0 and 1 take a key byte (echoed), 2 writes one item
  // and answers 0; anything else answers -1.
  int16_t IOServiceRequest(int16_t CPUNo, int16_t PageNo, int16_t DeviceType, int16_t IODirection,
                           int16_t DeviceFlag = 0, int16_t SrcVal = 0, bool StreamOutput = false,
                           bool LiteralVal = false) override;
  bool InputDataValid() const override;
  void SetBlockingIO(bool Blocking) override;
  void Initialise() override;

 private:
  int16_t CurrentProcess(int16_t CPUNo) const;
  Simulator& Sim_;
};

}  // namespace pentavore
