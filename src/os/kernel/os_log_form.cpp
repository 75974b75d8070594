#include "os/kernel/os_log_form.h"

#include <cstdio>

#include "app/simulator.h"

namespace pentavore {

OSLogForm::OSLogForm(Simulator& sim) : ToolForm(sim, "OSLogForm") {
  SetCaption("OS Activity Log");
  ScaleWidth = 9000;
  ScaleHeight = 6000;
  Add(LogTextBox).Move(120, 120, 8760, 5100);
  AddWindowControls(false);
}

int32_t OSLogForm::GetSystemUpTime() const { return Sim.Host().TickCount(); }

std::string OSLogForm::WriteTimeElapsed(int32_t StartTime, int32_t EndTime) {
  int64_t elapsed = static_cast<int64_t>(EndTime) - StartTime;
  if (elapsed < 0) elapsed = 0;
  const int64_t hours = elapsed / 3600000, minutes = elapsed / 60000 % 60, seconds = elapsed / 1000 % 60,
                millis = elapsed % 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(hours),
                static_cast<long long>(minutes), static_cast<long long>(seconds), static_cast<long long>(millis));
  return text;
}

}  // namespace pentavore
