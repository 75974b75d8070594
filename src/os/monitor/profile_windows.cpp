#include "os/monitor/profile_windows.h"

#include <algorithm>

#include "app/simulator.h"
#include "os/monitor/prog_profile_form.h"
#include "programs/process_table.h"

namespace pentavore {

ProfileWindows::ProfileWindows(Simulator& sim) : Sim(sim) {}

ProfileWindows::~ProfileWindows() = default;

ProgProfileForm& ProfileWindows::Create(int16_t Pid) {
  const bool known = Pid >= 0 && Pid < ProcessTableSize(Sim.ProcessTable);
  // The record stops pointing at a window of a process that had it before.
  if (known) Sim.ProcessTable[Pid].ProfileWindow = nullptr;
  std::vector<ProgProfileForm*> orphans;
  for (const auto& window : Windows_)
    if (window->ProfilePid == Pid && !window->ProfileFinished) orphans.push_back(window.get());
  for (ProgProfileForm* orphan : orphans) {
    if (orphan->Visible())
      orphan->DisplayProfileInfo(true);
    else
      Destroy(*orphan);
  }
  auto window = std::make_unique<ProgProfileForm>(Sim, Pid);
  ProgProfileForm& made = *window;
  Windows_.push_back(std::move(window));
  Sim.Announce(made);
  if (known) Sim.ProcessTable[Pid].ProfileWindow = &made;
  return made;
}

// No record names the window any more; a person's action on it or its refresh that is
// still under way keeps it until that has returned.
void ProfileWindows::Destroy(ProgProfileForm& Window) {
  std::unique_ptr<ProgProfileForm> going = TakeWindowOut(Windows_, Window);
  if (!going) return;
  for (ProcessRecord& record : Sim.ProcessTable)
    if (record.ProfileWindow == &Window) record.ProfileWindow = nullptr;
  Sim.LeftBehind.Free(std::move(going));
}

}  // namespace pentavore
