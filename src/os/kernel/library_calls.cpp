// Subroutines of shared libraries, loaded into memory when a program first calls them.

#include "app/sim_form.h"
#include "os/kernel/os_user_form.h"

namespace pentavore {

bool OSUserForm::LibraryCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  (void)CPUNo;
  (void)Pid;
  Cpu.PopFromStack();
  Cpu.PopFromStack();
  return false;
}

void OSUserForm::LibraryReturnCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  (void)CPUNo;
  (void)Cpu;
  (void)Pid;
}

}  // namespace pentavore
