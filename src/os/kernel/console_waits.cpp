// Keyboard input under the OS: a process that reads with no key waits until one comes.

#include "app/sim_form.h"
#include "os/kernel/os_user_form.h"

namespace pentavore {

void OSUserForm::InputDataRequestNotification(int16_t ProcNo) { (void)ProcNo; }

void OSUserForm::InputDataAvailableNotification() {}

}  // namespace pentavore
