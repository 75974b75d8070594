#pragma once
// The OS activity log (one for the whole system): every OS writes its events into it as
// stamped lines under a chosen detail level; it owns the log clock that other windows read.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "os/kernel/log_clock.h"
#include "shell/tool_form.h"
#include "shell/window_services.h"

namespace pentavore {

class Simulator;

class OSLogForm : public ToolForm {
 public:
  explicit OSLogForm(Simulator& sim);

  RichText LogTextBox{"LogTextBox"};
  ComboBox LogDetailCombo{"LogDetailCombo", {"None", "Low", "Medium", "High"}};
  Button ClearCommand{"ClearCommand", "CLEAR"};
  Button SaveCommand{"SaveCommand", "SAVE..."};
  Button PrintCommand{"PrintCommand", "PRINT..."};
  Timer LogRSTimer{"LogRSTimer", 1};

  // 0 None, 1 Low, 2 Medium, 3 High: a line of a higher level is not written.
  int16_t LogDetailLevel = 1;
  LogClock Clock;

  // One line "hh:mm:ss.mmm [OSn: tttttttt]: text" CR LF, unless its level is above the
  // chosen one; a line without a level is always written.
  void WriteToLog(int16_t CPUNo, std::string_view LogText, int DetailLevel = 0);
  // The same, with the text given in pieces.
  void WriteToLog(int16_t CPUNo, std::span<const std::string_view> LogText, int DetailLevel = 0);
  void WriteSimpleToLog(const std::string& LogText);
  void ClearLog();
  int32_t GetSystemUpTime() const { return Clock.Value(); }
  std::string WriteSystemTime() const { return ClockText(Clock.Value()); }
  static std::string WriteTimeElapsed(int32_t StartTime, int32_t EndTime);

  void SaveCommandClick();
  void PrintCommandClick();
  void FormResize() override { SupportModule::ScaleControls(*this, Layout); }

 private:
  // Adds text at the end of the log; a selection the user made elsewhere stays.
  void AppendText(std::string_view Text);
  ControlLayout Layout;
  std::string Line_;  // the line being put together, kept for its room
};

}  // namespace pentavore
