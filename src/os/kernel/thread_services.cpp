// Threads, critical regions and semaphores: the calls a thread family makes.

#include "app/sim_form.h"
#include "os/kernel/os_user_form.h"

namespace pentavore {

void OSUserForm::ThreadServiceCall(int16_t Call, int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  (void)CPUNo;
  (void)Pid;
  const int16_t arguments = Call == 5 ? 2 : (Call == 18 || Call == 19) ? 0 : 1;
  for (int16_t i = 0; i < arguments; ++i) Cpu.PopFromStack();
}

void OSUserForm::ReleaseFamilyLock(int16_t Pid) { (void)Pid; }

}  // namespace pentavore
