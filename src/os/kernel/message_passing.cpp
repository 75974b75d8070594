// Messages between processes through numbered ports: OPEN, CLOSE, SEND and RECEIVE.

#include "app/sim_form.h"
#include "os/kernel/os_user_form.h"

namespace pentavore {

namespace {
// The arguments of each sub-command (OPEN, CLOSE, SEND, RECEIVE).
constexpr int16_t kMessageArguments[] = {2, 1, 6, 4};
}  // namespace

void OSUserForm::MessageServiceCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  (void)CPUNo;
  (void)Pid;
  const int16_t command = Cpu.PopFromStack();
  if (command < 0 || command > 3) return;
  for (int16_t i = 0; i < kMessageArguments[command]; ++i) Cpu.PopFromStack();
}

}  // namespace pentavore
