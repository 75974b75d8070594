#include "loader/os_services.h"

#include "os/kernel/os_user_form.h"

namespace pentavore::LoaderOS {

bool IsRunning(const OSUserForm* OS) { return OS && !OS->StopOS; }

void ToggleSuspendResumeStates(OSUserForm& OS) { OS.SuspendRun = !OS.SuspendRun; }

namespace {

// Follows the parent links while Keep says so; a broken or circular chain ends where it breaks.
template <class Keep>
int16_t FollowParents(const ProcessTableType& Table, int16_t Pid, Keep KeepGoing) {
  for (size_t steps = 0; steps < Table.size() && IsValidPid(Table, Pid) && KeepGoing(Table[Pid]); ++steps) {
    const int16_t parent = Table[Pid].ParentIndex;
    if (!IsValidPid(Table, parent) || parent == Pid) break;
    Pid = parent;
  }
  return Pid;
}

}  // namespace

int16_t GetAncestorId(const ProcessTableType& Table, int16_t Pid) {
  return FollowParents(Table, Pid, [](const ProcessRecord& r) { return r.RecordKind != RecordKinds::RootProgram; });
}

int16_t GetRootThreadParentId(const ProcessTableType& Table, int16_t Pid) {
  return FollowParents(Table, Pid, [](const ProcessRecord& r) { return r.RecordKind == RecordKinds::Thread; });
}

}  // namespace pentavore::LoaderOS
