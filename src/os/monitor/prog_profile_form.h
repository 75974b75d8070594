#pragma once
// "Profile data for Pid n": the routines of one profiled process with their calls,
// instructions and time.

#include <cstdint>

#include "shell/tool_form.h"

namespace pentavore {

class ProgProfileForm : public ToolForm {
 public:
  ProgProfileForm(Simulator& sim, int16_t Pid);

  // Fills the window from the process record; the last profile is the one at the end.
  void DisplayProfileInfo(bool LastProfile = false);

  int16_t ProfilePid = 0;
};

}  // namespace pentavore
