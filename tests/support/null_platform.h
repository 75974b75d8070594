#pragma once
// A host that shows nothing, answers every question with Cancel and lets no time pass:
// enough for work that never asks and never waits, such as a fast compilation. The fuzz
// targets and the benchmarks use it; tests that look at boxes or time use FakePlatform.

#include <functional>
#include <optional>
#include <string>

#include "shell/platform.h"

namespace pentavore {

class NullPlatform : public Platform {
 public:
  Answer MessageBox(const std::string&, int, const std::string&, bool) override { return Answer::Cancel; }
  void SetMousePointer(MousePointer) override {}
  MousePointer GetMousePointer() const override { return MousePointer::Default; }
  void SetTopMost(Form&, bool) override {}
  void SendToBack(Form&) override {}
  void BringToFront(Form&) override {}
  void BringToForeground(Form&) override {}
  void TimerChanged(Timer&) override {}
  void TimerRemoved(Timer&) override {}
  void DoEvents() override {}
  // No event ever comes, so a wait that is not over at once never ends: it is given up.
  void WaitUntil(const std::function<bool()>&) override {}
  void WaitFor(int) override {}
  void Sleep(int) override {}
  int32_t TickCount() const override { return 0; }
  void BeginTimerResolution(int) override {}
  void EndTimerResolution(int) override {}
  bool SaveWindowPicture(Form&, const std::string&) override { return true; }
  void Beep(int, int) override {}
  std::optional<FileDialogChoice> ShowSaveDialog(const FileDialogRequest&) override { return std::nullopt; }
  bool SaveWindowBitmap(Form&, const std::string&) override { return true; }
  std::optional<std::string> ShowOpenDialog(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<uint32_t> ShowColourDialog(uint32_t) override { return std::nullopt; }
  std::optional<FontChoice> ShowFontDialog(const FontChoice&) override { return std::nullopt; }
  bool ShowPrintDialog() override { return false; }
  std::string PrintDocument(const PrintedDocument&) override { return {}; }
  void SetClipboardText(const std::string&) override {}
  std::string GetClipboardText() override { return {}; }
  CalendarDate Today() const override { return {}; }
  std::string ProgramFolder() const override { return "."; }
  int ScreenWidth() const override { return 1920 * 15; }
  WindowPicture CaptureWindowImage(Form&, bool, int, int, int, int) override { return {}; }
  bool IsForegroundWindow(const Form&) const override { return false; }
  WindowState GetWindowState(const Form&) const override { return WindowState::Normal; }
  void SetWindowState(Form&, WindowState) override {}
  void SendKey(int, bool) override {}
  void SetFocus(Control&) override {}
  void ShowModal(Form&) override {}
  int ShowPopupMenu(const PopupMenu&) override { return -1; }
  // No folder: nothing is kept on disk.
  std::string WorkingFolder() const override { return {}; }
};

}  // namespace pentavore
