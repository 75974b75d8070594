#pragma once
// The application's host: message boxes, the mouse pointer, window order, timers, the
// event loop and the clock, all on Qt. The platform finds a form's window through a
// registry that whoever makes the windows fills.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "shell/platform.h"

class QTimer;

namespace pentavore {

class QtPlatform : public Platform {
 public:
  QtPlatform();
  ~QtPlatform() override;

  // The window that shows a form. A later registration for the same form replaces the
  // earlier one; a window that is deleted drops out by itself.
  void RegisterWindow(const Form& form, QWidget& window);
  QWidget* WindowOf(const Form& form) const;

  Answer MessageBox(const std::string& Prompt, int Style, const std::string& Title, bool Foreground) override;

  void SetMousePointer(MousePointer Pointer) override;
  MousePointer GetMousePointer() const override { return Pointer_; }

  void SetTopMost(Form& Window, bool TopMost) override;
  void SendToBack(Form& Window) override;
  void BringToFront(Form& Window) override;
  void BringToForeground(Form& Window) override;

  void TimerChanged(Timer& Which) override;
  void TimerRemoved(Timer& Which) override;
  // Whether a timer control is scheduled now (for tests).
  bool TimerActive(const Timer& Which) const;

  void DoEvents() override;
  void Sleep(int Milliseconds) override;
  int32_t TickCount() const override;
  void BeginTimerResolution(int Milliseconds) override;
  void EndTimerResolution(int Milliseconds) override;
  // How many finer-resolution requests are outstanding. Qt's precise timers already
  // give millisecond ticks, so the requests are only counted.
  int TimerResolutionRequests() const { return ResolutionRequests_; }

  bool SaveWindowPicture(Form& Window, const std::string& Path) override;

  void Beep(int Frequency, int Milliseconds) override;

  // ---- Save dialogs and bitmaps ----
  std::optional<FileDialogChoice> ShowSaveDialog(const FileDialogRequest& Request) override;
  bool SaveWindowBitmap(Form& Window, const std::string& Path) override;

  // ---- Widgets a subsystem's view adds to a form's window (charts) ----
  // Each extra is given every window as it is registered; it adds its widgets to the
  // windows of the forms it knows and leaves the others alone.
  using WindowExtra = std::function<void(QWidget& Window)>;
  void AddWindowExtra(WindowExtra Extra);

 private:
  std::vector<WindowExtra> WindowExtras_;
  std::unordered_map<const Form*, QPointer<QWidget>> Windows_;
  std::unordered_map<const Timer*, std::unique_ptr<QTimer>> Timers_;
  QElapsedTimer Clock_;
  MousePointer Pointer_ = MousePointer::Default;
  int ResolutionRequests_ = 0;
};

}  // namespace pentavore
