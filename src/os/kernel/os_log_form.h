#pragma once
// The OS activity log window (one for the system) and its clock.

#include <cstdint>
#include <string>

#include "shell/tool_form.h"

namespace pentavore {

class Simulator;

class OSLogForm : public ToolForm {
 public:
  explicit OSLogForm(Simulator& sim);
  RichText LogTextBox{"LogTextBox"};

  // Milliseconds of the log clock.
  int32_t GetSystemUpTime() const;
  // The difference as hh:mm:ss.mmm.
  static std::string WriteTimeElapsed(int32_t StartTime, int32_t EndTime);
};

}  // namespace pentavore
