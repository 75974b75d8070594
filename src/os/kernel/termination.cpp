// How processes and threads end: the end of a run, kills, a family's fate and the exit
// statistics.

#include "os/kernel/os_user_form.h"

namespace pentavore {

void OSUserForm::EndOfRunNotification(int16_t ProcNo, bool ForceKill) { (void)ProcNo, (void)ForceKill; }
void OSUserForm::ForceToKillState() {}
void OSUserForm::HandleChildrenOnExit(int16_t Pid, bool ForceKill) { (void)Pid, (void)ForceKill; }
void OSUserForm::KillCommandButtonClick() {}

}  // namespace pentavore
