#pragma once
// Everything the system needs of its host: message boxes and questions, the mouse
// pointer, window placement, timers, yielding to the event loop, the clock and
// window pictures. QtPlatform serves the application; FakePlatform serves the tests.

#include <cstdint>
#include <optional>
#include <string>

namespace pentavore {

class Form;
class Timer;

// Message box styles: buttons in the low digits, icon in the tens.
namespace MessageStyle {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int YesNo = 4;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
}  // namespace MessageStyle

enum class Answer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

enum class MousePointer : int { Default = 0, Hourglass = 11 };

// A save-file dialog. Filter lists "description|pattern" pairs joined by "|"
// ("Bitmap (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg"); FilterIndex, from 1, picks the one shown.
struct FileDialogRequest {
  std::string Title;
  std::string Filter;
  int FilterIndex = 1;
  std::string DefaultExt;  // added to a name typed without one (".bmp")
  std::string FileName;
  bool AskBeforeOverwrite = true;
};

// The file the user chose, and the filter that was chosen with it.
struct FileDialogChoice {
  std::string FileName;
  int FilterIndex = 1;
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

  // ---- Save dialogs and bitmaps ----
  // Asks where to save; nothing when the user cancels.
  virtual std::optional<FileDialogChoice> ShowSaveDialog(const FileDialogRequest& Request) = 0;
  // Saves a picture of the window's inside as a bitmap, whatever the file name's
  // extension; false when it could not be written.
  virtual bool SaveWindowBitmap(Form& Window, const std::string& Path) = 0;
};

}  // namespace pentavore
