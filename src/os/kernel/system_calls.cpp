// The system calls a program makes with SWI (and HLT, call 1) under a running OS.

#include "os/kernel/os_user_form.h"

namespace pentavore {

int16_t OSUserForm::InvokeSystemCall(int16_t CPUNo) {
  (void)CPUNo;
  return -1;
}
bool OSUserForm::ProgramIsValid(int16_t Pid) const { (void)Pid; return false; }

}  // namespace pentavore
