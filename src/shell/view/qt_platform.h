#pragma once
// The application's host: message boxes, the mouse pointer, window order, timers, the
// event loop and the clock, all on Qt. The platform finds a form's window through a
// registry that whoever makes the windows fills.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "shell/platform.h"
#include "shell/tick_schedule.h"

class QPrinter;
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
  void WaitUntil(const std::function<bool()>& Done) override;
  void WaitFor(int Milliseconds) override;
  void Sleep(int Milliseconds) override;
  int32_t TickCount() const override;
  void BeginTimerResolution(int Milliseconds) override;
  void EndTimerResolution(int Milliseconds) override;
  // How many finer-resolution requests are outstanding. Qt's precise timers already
  // give millisecond ticks, so the requests are only counted.
  int TimerResolutionRequests() const { return ResolutionRequests_; }

  bool SaveWindowPicture(Form& Window, const std::string& Path) override;

  void Beep(int Frequency, int Milliseconds) override;

  // ---- Common dialogs, printing, clipboard, window capture and states, keys, modal windows ----
  std::optional<std::string> ShowOpenDialog(const FileDialogRequest& Request) override;
  std::optional<FileDialogChoice> ShowSaveDialog(const FileDialogRequest& Request) override;
  std::optional<uint32_t> ShowColourDialog(uint32_t Initial) override;
  std::optional<FontChoice> ShowFontDialog(const FontChoice& Initial) override;
  bool ShowPrintDialog() override;
  std::string PrintDocument(const PrintedDocument& Document) override;
  void SetClipboardText(const std::string& Text) override;
  std::string GetClipboardText() override;
  CalendarDate Today() const override;
  std::string ProgramFolder() const override;
  int ScreenWidth() const override;
  WindowPicture CaptureWindowImage(Form& Window, bool Client, int Left, int Top, int Width, int Height) override;
  bool IsForegroundWindow(const Form& Window) const override;
  WindowState GetWindowState(const Form& Window) const override;
  void SetWindowState(Form& Window, WindowState State) override;
  void SendKey(int VirtualKey, bool Down) override;
  void SetFocus(Control& Which) override;
  void ShowModal(Form& Window) override;

  // The printer the print dialog chose (created on first use).
  QPrinter& Printer();
  // Asks the user for the printer; the print dialog unless replaced (tests print to PDF).
  std::function<bool(QPrinter&)> AskForPrinter;

  bool SaveWindowBitmap(Form& Window, const std::string& Path) override;

  // ---- Widgets a subsystem's view adds to a form's window (charts) ----
  // Each extra is given every window as it is registered; it adds its widgets to the
  // windows of the forms it knows and leaves the others alone.
  using WindowExtra = std::function<void(QWidget& Window)>;
  void AddWindowExtra(WindowExtra Extra);

  // ---- Pop-up menus and the working folder ----
  // A QMenu at the mouse pointer, run until the user chooses or dismisses it.
  int ShowPopupMenu(const PopupMenu& Menu) override;
  // The current directory when the platform was made.
  std::string WorkingFolder() const override { return WorkingFolder_; }

  // ---- Datagrams ----
  // A QUdpSocket; it hands on what arrives as the event loop delivers it.
  std::unique_ptr<UdpSocket> OpenUdpSocket() override;

 private:
  // The window that keys are sent to: the active window of the application, else the one
  // brought to the foreground last.
  QWidget* KeyTarget() const;
  // Lets the pending events run, or sleeps until the next one comes and lets it run.
  void RunNextEvents();
  std::unique_ptr<QPrinter> Printer_;
  QPointer<QWidget> LastForeground_;
  std::vector<WindowExtra> WindowExtras_;
  std::unordered_map<const Form*, QPointer<QWidget>> Windows_;
  std::unordered_map<const Timer*, std::unique_ptr<QTimer>> Timers_;
  // Each running timer's schedule, which makes up the ticks a late host timer missed.
  std::unordered_map<const Timer*, TickSchedule> Schedules_;
  QElapsedTimer Clock_;
  MousePointer Pointer_ = MousePointer::Default;
  int ResolutionRequests_ = 0;
  std::string WorkingFolder_;

  // Whether the code running now is a timer's tick, and when the events last ran inside
  // one (see DoEvents).
  bool InsideTick();
  qint64 EventsRanInTick_ = 0;
  // Resume the tasks whose waits have ended each time the event loop is about to sleep or
  // has run its events.
  std::array<QMetaObject::Connection, 2> Resumers_;
};

}  // namespace pentavore
