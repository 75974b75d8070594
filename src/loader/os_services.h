#pragma once
// What the loader asks of the operating system and its resources: whether an OS runs, its
// suspension, the family of a process and the number of resources.

#include <cstdint>

#include "programs/process_table.h"

namespace pentavore {

class OSUserForm;
class Simulator;

namespace LoaderOS {

// Whether the OS runs its scheduler (and so must not dispatch while code is placed).
bool IsRunning(const OSUserForm* OS);
// Whether the OS's scheduler is suspended (its SUSPEND shows RESUME).
bool IsSuspended(const OSUserForm& OS);
// Suspends a running OS scheduler, or resumes a suspended one.
void ToggleSuspendResumeStates(OSUserForm& OS);
// The root program of a process: follows the parent links to a record of the root kind.
int16_t GetAncestorId(const ProcessTableType& Table, int16_t Pid);
// The first record, from Pid up the parent links, that is no thread.
int16_t GetRootThreadParentId(const ProcessTableType& Table, int16_t Pid);
// The number of simulated resources: the resources window's count.
int16_t GetResourceCount(Simulator& Sim);

}  // namespace LoaderOS
}  // namespace pentavore
