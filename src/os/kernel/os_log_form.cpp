/*
 * Keeps one running text log for the whole system and shows it in a locked text box. A stamped
 * line is filtered by level, put together in the shared buffer Line_ and handed to AppendText,
 * which puts it in the box; WriteSimpleToLog takes the same way with neither stamp nor filter.
 * LogRSTimer moves Clock on, and the stamp reads its value. Saving and printing read the box
 * itself, so clearing it leaves them nothing of the earlier lines.
 */
#include "os/kernel/os_log_form.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "shell/print_module.h"

namespace pentavore {
namespace {

constexpr int kButtonHeight = 420;
constexpr uint32_t kLightCyan = 0xFFFFC0;  // 0x00BBGGRR
// The log is kept whole until CLEAR; a busy session writes a few megabytes of it. Once it
// passes the first threshold it gets room for that much at once.
constexpr int32_t kRoomFrom = 256 << 10;
constexpr size_t kLogRoom = size_t{32} << 20;
// 32 MiB over 524288 lines comes to 64 bytes a line; with longer lines the text room is used up
// first.
constexpr size_t kLogLines = size_t{512} << 10;

}  // namespace

OSLogForm::OSLogForm(Simulator& sim) : ToolForm(sim, "OSLogForm") {
  SetCaption("OS Activity Log");
  ScaleWidth = 9000;
  ScaleHeight = 6000;
  Add(LogTextBox).Move(120, 120, 8760, 5100);
  LogTextBox.SetLocked(true);
  LogTextBox.SetFontFace("Courier New", false, false);
  LogTextBox.SetFontSize(9.75);
  LogTextBox.SetBackColour(kLightCyan);
  LogDetailCombo.Caption = "Log detail level";
  Add(LogDetailCombo).Move(120, 5400, 2400, 315);
  Add(ClearCommand).Move(2700, 5340, 1200, kButtonHeight);
  Add(SaveCommand).Move(4020, 5340, 1200, kButtonHeight);
  Add(PrintCommand).Move(5340, 5340, 1200, kButtonHeight);
  AddWindowControls(false);
  Add(StayOnTopCheck).Move(6660, 5400, 1500, 315);
  StayOnTopCheck.Click = [this] { StayOnTopCheckClick(); };
  Add(LogRSTimer);

  ClearCommand.Click = [this] { ClearLog(); };
  SaveCommand.Click = [this] { SaveCommandClick(); };
  PrintCommand.Click = [this] { PrintCommandClick(); };
  LogDetailCombo.Click = [this] { LogDetailLevel = static_cast<int16_t>(LogDetailCombo.ListIndex()); };
  LogRSTimer.Tick = [this] { Clock.Tick(); };
  LogRSTimer.Attach(sim.Host());
  LogRSTimer.SetEnabled(true);

  SupportModule::RecordControlLayout(*this, Layout, true);
  LogDetailCombo.SetListIndex(1);
}

void OSLogForm::WriteToLog(int16_t CPUNo, std::string_view LogText, int DetailLevel) {
  WriteToLog(CPUNo, std::span<const std::string_view>(&LogText, 1), DetailLevel);
}

// The CPU number is tested before the level, so a wrong number throws even for a line that would
// be left out.
void OSLogForm::WriteToLog(int16_t CPUNo, std::span<const std::string_view> LogText, int DetailLevel) {
  if (CPUNo < 0 || CPUNo >= kMaxCPUs) throw std::out_of_range("WriteToLog: no CPU " + std::to_string(CPUNo));
  if (DetailLevel > LogDetailLevel) return;
  const OSUserForm* os = Sim.CPUTable[static_cast<size_t>(CPUNo)].OSWindow;
  char ticks[16];
  // At least eight digits: 1234 becomes 00001234. A CPU without an OS window is stamped with 0
  // ticks.
  const int tickDigits = std::snprintf(ticks, sizeof ticks, "%08d", os ? os->TotalTickCount() : 0);
  Line_.clear();
  AppendClockText(Line_, Clock.Value());
  Line_.append(" [OS").append(1, static_cast<char>('0' + CPUNo)).append(": ");
  Line_.append(ticks, static_cast<size_t>(tickDigits)).append("]: ");
  for (const std::string_view piece : LogText) Line_.append(piece);
  Line_.append("\r\n");
  AppendText(Line_);
}

void OSLogForm::WriteSimpleToLog(const std::string& LogText) {
  Line_.assign(LogText).append("\r\n");
  AppendText(Line_);
}

void OSLogForm::ClearLog() { LogTextBox.Clear(); }

std::string OSLogForm::WriteTimeElapsed(int32_t StartTime, int32_t EndTime) {
  // Subtracting unsigned keeps a wrap of the clock defined: from 2147483647 to -2147483648 gives
  // 1.
  return ClockText(static_cast<int32_t>(static_cast<uint32_t>(EndTime) - static_cast<uint32_t>(StartTime)));
}

void OSLogForm::AppendText(std::string_view Text) {
  if (LogTextBox.TextLength() > kRoomFrom && LogTextBox.Text().capacity() < kLogRoom)
    LogTextBox.Reserve(kLogRoom, kLogLines);
  // Read before the append, while the old length still tells whether the caret stood at the end.
  // Any other selection is put back as start and length: anchor 10 and active 4 give start 4,
  // length 6.
  const int32_t anchor = LogTextBox.SelAnchor(), active = LogTextBox.SelActive();
  const bool atEnd = anchor == active && active == LogTextBox.TextLength();
  LogTextBox.AppendPlain(Text);
  if (!atEnd) LogTextBox.SetSelection(std::min(anchor, active), std::abs(active - anchor));
}

void OSLogForm::SaveCommandClick() { Sim.SaveQuotedText(LogTextBox.Text(), "log"); }

void OSLogForm::PrintCommandClick() { PrintModule::PrintTextBox(Sim, LogTextBox.Text(), "OS Activity Log", false); }

}  // namespace pentavore
