/*
 * Forwards the loader's questions to the OS window, the process table helpers and the simulator,
 * keeping no state of its own.
 */
#include "loader/os_services.h"

#include "app/simulator.h"
#include "os/kernel/os_user_form.h"

namespace pentavore::LoaderOS {

bool IsRunning(const OSUserForm* OS) { return OS && !OS->StopOS; }

// The button's tag holds the state; a null window must be ruled out beforehand.
bool IsSuspended(const OSUserForm& OS) { return OS.SuspendCommand.Tag() == "1"; }

void ToggleSuspendResumeStates(OSUserForm& OS) { OS.ToggleSuspendResumeStates(); }

int16_t GetAncestorId(const ProcessTableType& Table, int16_t Pid) { return AncestorId(Table, Pid); }

int16_t GetRootThreadParentId(const ProcessTableType& Table, int16_t Pid) { return RootThreadParentId(Table, Pid); }

int16_t GetResourceCount(Simulator& Sim) { return Sim.GetResourceCount(); }

}  // namespace pentavore::LoaderOS
