// What the OS does after each instruction its processes complete, and the ticks of its
// round-robin, waiting-timeout and lifetime timers.

#include "os/kernel/os_user_form.h"

namespace pentavore {

void OSUserForm::EndOfInstructionCycleNotification(int16_t ProcNo, int16_t ProcessId) {
  (void)ProcNo, (void)ProcessId;
}
void OSUserForm::RoundRobinTimerTick() {}
void OSUserForm::WaitingQTimeoutTimerTick() {}
void OSUserForm::LifeTimeTimerTick() {}

}  // namespace pentavore
