// ALLOCMEM: blocks of a process's data memory, the memory growing by pages as needed.

#include "app/sim_form.h"
#include "os/kernel/os_user_form.h"

namespace pentavore {

void OSUserForm::AllocMemCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  (void)CPUNo;
  (void)Pid;
  Cpu.PopFromStack();
  Cpu.PopFromStack();
}

}  // namespace pentavore
