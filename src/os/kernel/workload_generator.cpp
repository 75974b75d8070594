// "Auto Random Run": the OS makes its own workload of arriving processes.

#include "app/sim_form.h"
#include "os/kernel/os_user_form.h"

namespace pentavore {

void OSUserForm::AutoRunTimerTick() {}

}  // namespace pentavore
