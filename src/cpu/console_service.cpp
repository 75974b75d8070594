/*
 * Passes a CPU's console requests on to the console window, which is looked up on each call:
 * without one, requests answer -1, settings are dropped rather than kept for later, and no input
 * counts as valid.
 */
#include "cpu/console_service.h"

#include "app/simulator.h"
#include "cpu/io_device_form.h"

namespace pentavore {
namespace {

constexpr int16_t kConsole = 0;
constexpr int16_t kWriteItem = 2;

}  // namespace

// A CPU number outside the table gives process -1, which is handed on to the console and not
// refused here.
int16_t ConsoleService::CurrentProcess(int16_t CPUNo) const {
  return CPUNo >= 0 && CPUNo < kMaxCPUs ? Sim_.CPUTable[CPUNo].CurrentProcess : int16_t{-1};
}

int16_t ConsoleService::IOServiceRequest(int16_t CPUNo, int16_t PageNo, int16_t DeviceType, int16_t IODirection,
                                         int16_t DeviceFlag, int16_t SrcVal, bool StreamOutput, bool LiteralVal) {
  IODeviceForm* console = Sim_.IODeviceFrm.get();
  if (!console || DeviceType != kConsole) return -1;
  if (IODirection == 0 || IODirection == 1) return console->GetInputData(CPUNo, CurrentProcess(CPUNo), true);
  if (IODirection != kWriteItem) return -1;
  console->OutputToDisplay(CPUNo, CurrentProcess(CPUNo), PageNo, DeviceFlag, SrcVal, StreamOutput, LiteralVal);
  return 0;
}

bool ConsoleService::InputDataValid() const { return Sim_.IODeviceFrm && Sim_.IODeviceFrm->InputDataValid; }

void ConsoleService::SetBlockingIO(bool Blocking) {
  if (Sim_.IODeviceFrm) Sim_.IODeviceFrm->BlockingIO = Blocking;
}

void ConsoleService::Initialise() {
  if (Sim_.IODeviceFrm) Sim_.IODeviceFrm->Initialise();
}

}  // namespace pentavore
