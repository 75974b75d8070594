/*
 * Creates, owns and retires the PCB windows, and clears the pointers that process records hold to
 * them. Unload takes a window off the list, clears those pointers and only then hands it to
 * Sim.LeftBehind.
 */
#include "os/monitor/pcb_windows.h"

#include <algorithm>

#include "app/simulator.h"
#include "os/monitor/pcb_form.h"

namespace pentavore {

PCBWindows::PCBWindows(Simulator& sim) : Sim(sim) {}

PCBWindows::~PCBWindows() {
  // Runs before the list itself is destroyed, so Sim's process table must still exist here.
  for (const auto& window : Windows_) ForgetInRecords(*window);
}

PCBForm& PCBWindows::Create() {
  PCBForm& window = *Windows_.emplace_back(std::make_unique<PCBForm>(Sim));
  Sim.Announce(window);
  return window;
}

// An action on the window that is still under way keeps it until that has returned.
void PCBWindows::Unload(PCBForm& Window) {
  std::unique_ptr<PCBForm> going = TakeWindowOut(Windows_, Window);
  // Null means the window was not on the list, and nothing is left to do.
  if (!going) return;
  ForgetInRecords(Window);
  Sim.LeftBehind.Free(std::move(going));
}

bool PCBWindows::IsOpen(const PCBForm* Window) const {
  return Window && std::any_of(Windows_.begin(), Windows_.end(),
                               [Window](const std::unique_ptr<PCBForm>& open) { return open.get() == Window; });
}

void PCBWindows::ForgetInRecords(const PCBForm& Window) {
  for (ProcessRecord& record : Sim.ProcessTable)
    if (record.PCBWindow == &Window) record.PCBWindow = nullptr;
}

}  // namespace pentavore
