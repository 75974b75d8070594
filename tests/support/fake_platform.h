#pragma once
// A platform for tests: scripted answers to questions, every box recorded, and virtual
// time that Advance moves forward, firing the timers that fall due in order.

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "shell/controls.h"
#include "shell/platform.h"

namespace pentavore {

struct Notice {
  std::string Text;
  int Style = 0;
  std::string Title = "Pentavore";
  bool operator==(const Notice&) const = default;
};

// How a failing test shows a notice.
inline void PrintTo(const Notice& notice, std::ostream* out) {
  *out << '"' << notice.Text << "\" (" << notice.Style << ", \"" << notice.Title << "\")";
}

class FakeUdpSocket;

class FakePlatform : public Platform {
 public:
  Answer MessageBox(const std::string& Prompt, int Style, const std::string& Title, bool Foreground) override;
  void SetMousePointer(MousePointer Pointer) override { Pointer_ = Pointer; }
  MousePointer GetMousePointer() const override { return Pointer_; }
  void SetTopMost(Form& Window, bool TopMost) override;
  void SendToBack(Form& Window) override;
  void BringToFront(Form& Window) override;
  void BringToForeground(Form& Window) override;
  void TimerChanged(Timer& Which) override;
  void TimerRemoved(Timer& Which) override;
  void DoEvents() override;
  // Virtual time moves on to each next timer that falls due (or key that is pending) and
  // fires it, until Done holds: see WaitLimit.
  void WaitUntil(const std::function<bool()>& Done) override;
  void WaitFor(int Milliseconds) override;
  // Time passes, but no timer fires until events are let run again.
  void Sleep(int Milliseconds) override { Now_ += Milliseconds; }
  int32_t TickCount() const override { return static_cast<int32_t>(Now_); }
  void BeginTimerResolution(int) override { ++TimerResolutionRequests; }
  void EndTimerResolution(int) override { --TimerResolutionRequests; }
  bool SaveWindowPicture(Form&, const std::string& Path) override;
  void Beep(int Frequency, int Milliseconds) override { Beeps.push_back({Frequency, Milliseconds}); }

  // ---- Dialogs, printing, clipboard, window capture and states, keys, modal windows ----
  std::optional<std::string> ShowOpenDialog(const FileDialogRequest& Request) override;
  std::optional<FileDialogChoice> ShowSaveDialog(const FileDialogRequest& Request) override;
  std::optional<uint32_t> ShowColourDialog(uint32_t Initial) override;
  std::optional<FontChoice> ShowFontDialog(const FontChoice& Initial) override;
  bool ShowPrintDialog() override;
  std::string PrintDocument(const PrintedDocument& Document) override;
  void SetClipboardText(const std::string& Text) override { Clipboard = Text; }
  std::string GetClipboardText() override { return Clipboard; }
  CalendarDate Today() const override { return Date; }
  std::string ProgramFolder() const override { return Folder; }
  int ScreenWidth() const override { return Screen; }
  WindowPicture CaptureWindowImage(Form& Window, bool Client, int Left, int Top, int Width, int Height) override;
  // A hidden or minimised window is not in front of the user, even while it keeps the input.
  bool IsForegroundWindow(const Form& Window) const override;
  WindowState GetWindowState(const Form& Window) const override;
  void SetWindowState(Form& Window, WindowState State) override;
  void SendKey(int VirtualKey, bool Down) override { PendingKeys.push_back({VirtualKey, Down}); }
  void SetFocus(Control& Which) override;
  void ShowModal(Form& Window) override;

  // The answers the next dialogs get, a value or nothing for Cancel. A dialog without a
  // scripted answer fails the test and counts as cancelled.
  std::deque<std::optional<std::string>> FileAnswers;
  std::deque<std::optional<uint32_t>> ColourAnswers;
  std::deque<std::optional<FontChoice>> FontAnswers;
  std::deque<bool> PrintAnswers;
  // What the dialogs were opened with, in order.
  std::vector<FileDialogRequest> FileRequests;
  std::vector<uint32_t> ColourRequests;
  std::vector<FontChoice> FontRequests;
  // Documents printed, and what the next print reports as its failure (empty: it works).
  std::vector<PrintedDocument> Printed;
  std::string PrintFailure;
  std::string Clipboard;
  CalendarDate Date{2024, 3, 7};
  std::string Folder = ".";
  int Screen = 1920 * 15;
  // The window that has the input: set by BringToForeground, cleared when it goes.
  Form* Foreground = nullptr;
  // Keys sent and not yet delivered; DoEvents and Advance deliver them to the foreground window.
  std::deque<std::pair<int, bool>> PendingKeys;
  // "<window name>.<control name>" of each control given the focus, in order.
  std::vector<std::string> Focused;
  // What happens while a window is shown modally (it must hide the window). A modal window
  // without a scripted action goes to ModalResponder, or without one fails the test and is
  // hidden.
  std::deque<std::function<void(Form&)>> ModalActions;
  std::function<void(Form&)> ModalResponder;
  std::vector<std::string> ModalShows;  // captions of the windows shown modally

  // ---- Save dialogs and bitmaps ----
  // A save dialog takes the next scripted choice (nothing: cancelled) before any
  // FileAnswers entry; its request joins FileRequests.
  void ScriptSaveDialog(std::optional<FileDialogChoice> Choice) { SaveChoices_.push_back(std::move(Choice)); }
  bool SaveWindowBitmap(Form& Window, const std::string& Path) override;
  std::vector<std::string> SavedBitmaps;
  bool BitmapSavesFail = false;

  // ---- Pop-up menus and the working folder ----
  // A menu takes the next scripted choice, an item's caption (empty: dismissed). A menu
  // without a scripted choice, or a choice of a disabled or missing item, fails the test.
  int ShowPopupMenu(const PopupMenu& Menu) override;
  std::deque<std::string> MenuChoices;
  // The items of each menu shown, with their states as they were shown.
  std::vector<std::vector<MenuItem>> MenusShown;
  // The folder recovery files are kept in: none unless a test gives one (a ScratchFolder).
  std::string WorkingFolder() const override { return WorkFolder; }
  std::string WorkFolder;

  // Moves virtual time forward, firing due timers in order of their due time.
  void Advance(int64_t Milliseconds);
  // Lets time pass, a millisecond at a time, until the timer's tick that is under way (its
  // waits included) has ended; fails the test after Limit milliseconds.
  void FinishTick(const Timer& Which, int64_t Limit = 60 * 1000);
  // The answer the next question gets; a question without a scripted answer fails the test.
  void ScriptAnswer(Answer answer) { Answers_.push_back(answer); }

  // A box stays open, as a person reads it, until this holds: it waits as any wait does.
  // None: every box is answered at once.
  std::function<bool()> NoticeClosesWhen;
  // A reader of its own for each box, before NoticeClosesWhen: it is given the box as it
  // opens and says when the person has read it.
  std::function<std::function<bool()>(const Notice&)> BoxReader;
  // Answers a question that no scripted answer waits for, as a person who decides on the
  // spot; none: such a question fails the test.
  std::function<Answer(const Notice&)> Answerer;
  int64_t NoticeClosedAt = -1;
  // Boxes shown, in order: notices (OK only) and questions alike.
  std::vector<Notice> Boxes;
  Notice LastNotice() const { return Boxes.empty() ? Notice{} : Boxes.back(); }
  // What happened to windows, in order: "topmost:<caption>", "nottopmost:", "back:", "front:", "fore:".
  std::vector<std::string> WindowMoves;
  std::vector<std::pair<int, int>> Beeps;
  std::vector<std::string> SavedPictures;
  int TimerResolutionRequests = 0;
  int64_t DoEventsStep = 0;  // virtual milliseconds that each DoEvents lets pass

  // ---- Waits that spin through DoEvents ----
  // With DoEventsStep 0, a DoEvents that finds no timer due lets the next millisecond pass
  // when a timer falls due in it: the compiler window's 1 ms clock then ticks once per
  // yield, so a wait that spins until the clock has counted it down ends, without sleeping.
  // Virtual time never goes back, so that clock is always due within the next millisecond.
  bool TimerDueWithin(int64_t Milliseconds) const;
  // A wait that can never end: IdleYieldLimit yields in a row without a timer falling due
  // or a key arriving fail the test and throw StalledWait out of the wait, so that the
  // test stops instead of hanging. It derives from no standard exception, so the core's
  // error handlers let it pass.
  struct StalledWait {};
  int64_t IdleYieldLimit = 1'000'000;
  // A WaitUntil fails the test in the same way when no timer runs and no key is pending
  // (nothing can ever wake it), or when it has gone on for WaitLimit virtual milliseconds
  // with its condition still false.
  int64_t WaitLimit = 10 * 60 * 1000;
  // A loop that never ends yields for ever while timers fire: once virtual time passes
  // this, the next yield or wait fails the test in the same way (once).
  int64_t TimeLimit = std::numeric_limits<int64_t>::max();
  // How many times a wait went to sleep until the next event.
  int64_t WaitWakes = 0;

  // ---- Datagrams ----
  // Sockets that record what they send; a test feeds datagrams to a bound one.
  std::unique_ptr<UdpSocket> OpenUdpSocket() override;
  struct SentDatagram {
    std::string FromAddress;
    uint16_t FromPort = 0;
    std::string ToAddress;
    uint16_t ToPort = 0;
    std::vector<uint8_t> Bytes;
  };
  std::vector<SentDatagram> SentDatagrams;
  // Hands Bytes to the socket bound at Address and Port as sent from FromAddress and
  // FromPort; false when no socket is bound there.
  bool FeedDatagram(const std::string& Address, uint16_t Port, const std::vector<uint8_t>& Bytes,
                    const std::string& FromAddress, uint16_t FromPort);
  // "address:port" of every socket bound now.
  std::vector<std::string> BoundSockets() const;
  // The port a bind to port 0 takes next.
  uint16_t NextFreePort = 49152;

 private:
  friend class FakeUdpSocket;
  std::vector<FakeUdpSocket*> Sockets_;

  // Timers due at the same time fire in the order they were first armed: never in an order
  // that depends on where the timers lie in memory, so that a run is the same whatever ran
  // before it in the process.
  struct Scheduled {
    int64_t Due = 0;
  };
  std::map<const Timer*, uint64_t> FirstArmed_;
  uint64_t NextArming_ = 0;
  void FireDue(int64_t until, bool ResumeTasks);
  void RunLoop(int64_t until);
  // The times that tasks waiting for a time are woken at.
  std::multiset<int64_t> Wakes_;
  void CountIdleYield(bool Progressed);
  // Sleeps until the next timer due (not beyond Until) or a pending key, and lets it run.
  void RunNextEvents(int64_t Until);
  [[noreturn]] void FailStalledWait(const std::string& Why);
  void PassTimeLimit();
  int64_t TicksFired_ = 0;
  int64_t IdleYields_ = 0;
  void DeliverKeys();
  void Watch(Form& Window);
  std::map<const Form*, WindowState> States_;
  std::set<const Form*> Watched_;
  MousePointer Pointer_ = MousePointer::Default;
  std::deque<Answer> Answers_;
  std::deque<std::optional<FileDialogChoice>> SaveChoices_;
  std::map<Timer*, Scheduled> Timers_;
  int64_t Now_ = 0;
};

}  // namespace pentavore
