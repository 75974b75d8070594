#pragma once
// Everything the system needs of its host: message boxes and questions, the mouse
// pointer, window placement, timers, yielding to the event loop, the clock and
// window pictures. QtPlatform serves the application; FakePlatform serves the tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/cooperative_tasks.h"
#include "shell/printed_document.h"
#include "shell/window_picture.h"

namespace pentavore {

class Control;
class Form;
class PopupMenu;
class Timer;

// Message box styles: buttons in the low digits, icon in the tens.
namespace MessageStyle {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
}  // namespace MessageStyle

enum class Answer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Hand marks what can be clicked, as a link in a text.
enum class MousePointer : int { Default = 0, Hourglass = 11, Hand = 99 };

// ---- What the dialogs, the window states and the calendar hand over ----
// A file dialog's request. Filter lists "description|pattern" pairs joined by "|",
// as in "Program files (*.sas)|*.sas|All files (*.*)|*.*"; FilterIndex, from 1, picks
// the one shown first.
struct FileDialogRequest {
  std::string Title;
  std::string Filter;
  std::string FileName;  // proposed name, or the folder to start in
  int FilterIndex = 1;
  std::string DefaultExt;  // added to a name typed without one (".bmp")
  bool AskBeforeOverwrite = true;
};

// The file the user chose in a save dialog, and the filter that was chosen with it.
struct FileDialogChoice {
  std::string FileName;
  int FilterIndex = 1;
};

struct FontChoice {
  std::string Name;
  double Size = 8;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;
  bool operator==(const FontChoice&) const = default;
};

enum class WindowState : int { Normal = 0, Minimised = 1, Maximised = 2 };

struct CalendarDate {
  int Year = 2000;
  int Month = 1;  // 1 to 12
  int Day = 1;    // 1 to 31
};

// One UDP socket of the host. Each datagram that arrives is handed to Arrival with the
// address and port of its sender; destroying the socket closes it.
class UdpSocket {
 public:
  virtual ~UdpSocket() = default;
  // Binds to a numeric local address and a port (0 takes a free one); the port bound, or
  // nothing when the address or port cannot be had.
  virtual std::optional<uint16_t> Bind(const std::string& Address, uint16_t Port) = 0;
  // Sends Bytes as one datagram to a numeric address and port; whether it went.
  virtual bool Send(const std::vector<uint8_t>& Bytes, const std::string& Address, uint16_t Port) = 0;
  std::function<void(const std::vector<uint8_t>& Bytes, const std::string& FromAddress, uint16_t FromPort)> Arrival;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // A modal message box; Foreground asks the host to bring it in front of other programs.
  // The answer tells which button closed it (Ok for a box with an OK button only).
  virtual Answer MessageBox(const std::string& Prompt, int Style, const std::string& Title, bool Foreground) = 0;

  virtual void SetMousePointer(MousePointer Pointer) = 0;
  virtual MousePointer GetMousePointer() const = 0;

  // Window order. TopMost keeps a window above all others; the rest move it in the order
  // without moving or resizing it. BringToForeground also shows and activates it.
  virtual void SetTopMost(Form& Window, bool TopMost) = 0;
  virtual void SendToBack(Form& Window) = 0;
  virtual void BringToFront(Form& Window) = 0;
  virtual void BringToForeground(Form& Window) = 0;

  // A timer control changed its interval or enabled state, or is going away.
  virtual void TimerChanged(Timer& Which) = 0;
  virtual void TimerRemoved(Timer& Which) = 0;

  // Lets pending events (clicks, timer ticks) run once.
  virtual void DoEvents() = 0;
  // Waits until Done holds, letting the events of every window run meanwhile. Inside a task
  // the task is suspended and the event loop resumes it once Done holds, so waits end in
  // whatever order their conditions come true; elsewhere the wait sleeps in the event loop
  // until the next event (a timer falling due, a click, a key, a datagram) instead of
  // polling. Done is tested first and after every event; since only an event can change
  // what it tests, it must be a condition that some event can make true.
  virtual void WaitUntil(const std::function<bool()>& Done) = 0;
  // Lets the events run, sleeping between them, until Milliseconds have passed.
  virtual void WaitFor(int Milliseconds) = 0;
  // Waits without letting any event run.
  virtual void Sleep(int Milliseconds) = 0;
  // Milliseconds since some fixed moment; wraps like a 32-bit counter.
  virtual int32_t TickCount() const = 0;
  // Asks for (and gives back) a finer timer resolution while a CPU window exists.
  virtual void BeginTimerResolution(int Milliseconds) = 0;
  virtual void EndTimerResolution(int Milliseconds) = 0;

  // Saves a picture of the window; false when it could not be written.
  virtual bool SaveWindowPicture(Form& Window, const std::string& Path) = 0;

  virtual void Beep(int Frequency, int Milliseconds) = 0;

  // ---- Common dialogs, printing, clipboard, window capture, keys and the screen ----
  // Each dialog returns nothing when the user cancels it.
  virtual std::optional<std::string> ShowOpenDialog(const FileDialogRequest& Request) = 0;
  virtual std::optional<FileDialogChoice> ShowSaveDialog(const FileDialogRequest& Request) = 0;
  // Colours are 0x00BBGGRR.
  virtual std::optional<uint32_t> ShowColourDialog(uint32_t Initial) = 0;
  virtual std::optional<FontChoice> ShowFontDialog(const FontChoice& Initial) = 0;
  // The print dialog: false when cancelled. PrintDocument then prints on the printer
  // chosen there and returns an empty text, or the description of what went wrong.
  virtual bool ShowPrintDialog() = 0;
  virtual std::string PrintDocument(const PrintedDocument& Document) = 0;

  virtual void SetClipboardText(const std::string& Text) = 0;
  virtual std::string GetClipboardText() = 0;

  // Today's date on the host's calendar.
  virtual CalendarDate Today() const = 0;
  // The folder that holds the program (help pages are read from beside it).
  virtual std::string ProgramFolder() const = 0;
  // The screen's width in twips.
  virtual int ScreenWidth() const = 0;

  // A copy of a rectangle of the window in pixels: of its inner area when Client is true,
  // else of the whole window with its frame. Empty when the window cannot be copied.
  virtual WindowPicture CaptureWindowImage(Form& Window, bool Client, int Left, int Top, int Width, int Height) = 0;

  // Whether the window is the one that has the user's input now.
  virtual bool IsForegroundWindow(const Form& Window) const = 0;
  virtual WindowState GetWindowState(const Form& Window) const = 0;
  virtual void SetWindowState(Form& Window, WindowState State) = 0;

  // A key pressed (Down) or released, by its virtual key code, delivered to the window of
  // this application that has the input, as if the user had pressed it; never to others.
  virtual void SendKey(int VirtualKey, bool Down) = 0;
  // Gives the control the input focus.
  virtual void SetFocus(Control& Which) = 0;
  // Shows the window and returns once it is hidden again; nothing else can be used meanwhile.
  virtual void ShowModal(Form& Window) = 0;

  // Saves a picture of the window's inside as a bitmap, whatever the file name's
  // extension; false when it could not be written.
  virtual bool SaveWindowBitmap(Form& Window, const std::string& Path) = 0;

  // ---- Pop-up menus and the working folder ----
  // Shows the menu at the mouse with its items' states; returns the index of the item
  // chosen, or -1 when the menu was dismissed.
  virtual int ShowPopupMenu(const PopupMenu& Menu) = 0;
  // The folder that was current when the program started, where recovery files are kept;
  // empty when there is none to use. Nothing the program does changes it.
  virtual std::string WorkingFolder() const = 0;

  // ---- Datagrams ----
  // A new, unbound UDP socket; nothing where the host offers none.
  virtual std::unique_ptr<UdpSocket> OpenUdpSocket() { return nullptr; }

  // ---- Tasks ----
  // What timers and the user start runs as a task of these (see cooperative_tasks.h).
  CooperativeTasks& Tasks() { return Tasks_; }
  // How many message boxes wait for the user's answer now: what would cover one (a demo's
  // next note, say) waits until it is answered.
  int BoxesOpen() const { return BoxesOpen_; }

 protected:
  // Counted by each MessageBox for as long as its box is shown.
  int BoxesOpen_ = 0;

 private:
  CooperativeTasks Tasks_;
};

}  // namespace pentavore
