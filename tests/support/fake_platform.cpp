#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "shell/controls.h"
#include "shell/form.h"
#include "shell/scoped_value.h"

namespace pentavore {

int FakePlatform::ShowPopupMenu(const PopupMenu& Menu) {
  MenusShown.push_back(Menu.Items);
  if (MenuChoices.empty()) {
    ADD_FAILURE() << "Unexpected pop-up menu: " << Menu.Name;
    return -1;
  }
  const std::string choice = MenuChoices.front();
  MenuChoices.pop_front();
  if (choice.empty()) return -1;
  for (size_t i = 0; i < Menu.Items.size(); ++i) {
    const MenuItem& item = Menu.Items[i];
    if (item.Caption != choice || item.Separator) continue;
    if (!item.Enabled) ADD_FAILURE() << "The menu item \"" << choice << "\" is disabled";
    return item.Enabled ? static_cast<int>(i) : -1;
  }
  ADD_FAILURE() << "The menu has no item \"" << choice << "\"";
  return -1;
}

Answer FakePlatform::MessageBox(const std::string& Prompt, int Style, const std::string& Title, bool) {
  Boxes.push_back({Prompt, Style, Title});
  const ScopedCount open(BoxesOpen_);
  const Notice shown = Boxes.back();
  if (BoxReader) {
    WaitUntil(BoxReader(shown));
    NoticeClosedAt = Now_;
  } else if (NoticeClosesWhen) {
    WaitUntil(NoticeClosesWhen);
    NoticeClosedAt = Now_;
  }
  const int buttons = Style & 7;
  if (buttons == MessageStyle::OkOnly) return Answer::Ok;
  if (Answers_.empty() && Answerer) return Answerer(shown);
  if (Answers_.empty()) {
    ADD_FAILURE() << "Unexpected question: " << Prompt;
    return buttons == MessageStyle::YesNo ? Answer::No : Answer::Cancel;
  }
  const Answer answer = Answers_.front();
  Answers_.pop_front();
  return answer;
}

void FakePlatform::SetTopMost(Form& Window, bool TopMost) {
  WindowMoves.push_back((TopMost ? "topmost:" : "nottopmost:") + Window.Caption());
}
void FakePlatform::SendToBack(Form& Window) { WindowMoves.push_back("back:" + Window.Caption()); }
void FakePlatform::BringToFront(Form& Window) { WindowMoves.push_back("front:" + Window.Caption()); }
void FakePlatform::BringToForeground(Form& Window) {
  WindowMoves.push_back("fore:" + Window.Caption());
  Watch(Window);
  Foreground = &Window;
}

void FakePlatform::TimerChanged(Timer& Which) {
  if (Which.Running()) {
    Timers_[&Which] = {Now_ + Which.Interval()};
    FirstArmed_.emplace(&Which, NextArming_++);
  } else {
    Timers_.erase(&Which);
  }
}

void FakePlatform::TimerRemoved(Timer& Which) {
  Timers_.erase(&Which);
  FirstArmed_.erase(&Which);
}

void FakePlatform::DoEvents() {
  PassTimeLimit();
  const int64_t ticksBefore = TicksFired_;
  const bool keys = !PendingKeys.empty();
  DeliverKeys();
  const int64_t step = DoEventsStep == 0 && !TimerDueWithin(0) && TimerDueWithin(1) ? 1 : DoEventsStep;
  DeliverKeys();
  FireDue(Now_ + step, false);
  CountIdleYield(keys || TicksFired_ != ticksBefore);
}

// As on the screen, a task's wait gives control back to whoever started or resumed the
// task, and the loop resumes it once its condition holds; any other wait runs the loop.
void FakePlatform::WaitUntil(const std::function<bool()>& Done) {
  if (Tasks().InsideTask()) return Tasks().Suspend(Done);
  const int64_t start = Now_;
  for (;;) {
    Tasks().ResumeReady();
    if (Done()) return;
    if (Now_ - start >= WaitLimit)
      FailStalledWait("A wait went on for " + std::to_string(WaitLimit) + " virtual ms without its condition coming true");
    RunNextEvents(std::numeric_limits<int64_t>::max());
  }
}

// A task that waits for a time is woken when it comes, timer or not.
void FakePlatform::WaitFor(int Milliseconds) {
  const int64_t until = Now_ + std::max(0, Milliseconds);
  if (!Tasks().InsideTask()) {
    while (Now_ < until) RunNextEvents(until);
    return;
  }
  const auto wake = Wakes_.insert(until);
  Tasks().Suspend([this, until] { return Now_ >= until; });
  Wakes_.erase(wake);
}

void FakePlatform::RunNextEvents(int64_t Until) {
  PassTimeLimit();
  ++WaitWakes;
  if (!PendingKeys.empty()) {
    DeliverKeys();
    RunLoop(Now_);
    return;
  }
  int64_t next = Until;
  for (const auto& [timer, scheduled] : Timers_) next = std::min(next, scheduled.Due);
  if (const auto wake = Wakes_.upper_bound(Now_); wake != Wakes_.end()) next = std::min(next, *wake);
  if (next == std::numeric_limits<int64_t>::max())
    FailStalledWait("A wait can never end: no timer runs and no key is pending (virtual time " +
                    std::to_string(Now_) + " ms)");
  RunLoop(std::max(next, Now_));
}

void FakePlatform::PassTimeLimit() {
  if (Now_ <= TimeLimit) return;
  TimeLimit = std::numeric_limits<int64_t>::max();
  FailStalledWait("Virtual time passed its limit (" + std::to_string(Now_) + " ms): a loop or a wait never ends");
}

void FakePlatform::FailStalledWait(const std::string& Why) {
  ADD_FAILURE() << Why;
  throw StalledWait{};
}

// A wait that spins on DoEvents ends only through a timer or a key. When nothing of the
// kind has happened for a long run of yields, the wait can never end: the test fails with
// the reason rather than hanging, and the wait is abandoned.
void FakePlatform::CountIdleYield(bool Progressed) {
  IdleYields_ = Progressed ? 0 : IdleYields_ + 1;
  if (IdleYields_ < IdleYieldLimit) return;
  IdleYields_ = 0;
  FailStalledWait("A wait made no progress: DoEvents was called " + std::to_string(IdleYieldLimit) +
                  " times in a row without a timer falling due or a key arriving (virtual time " +
                  std::to_string(Now_) + " ms, " + std::to_string(Timers_.size()) + " timers running)");
}

bool FakePlatform::TimerDueWithin(int64_t Milliseconds) const {
  for (const auto& [timer, scheduled] : Timers_)
    if (scheduled.Due <= Now_ + Milliseconds) return true;
  return false;
}

bool FakePlatform::SaveWindowPicture(Form&, const std::string& Path) {
  SavedPictures.push_back(Path);
  return true;
}

bool FakePlatform::SaveWindowBitmap(Form&, const std::string& Path) {
  if (BitmapSavesFail) return false;
  SavedBitmaps.push_back(Path);
  return true;
}

void FakePlatform::FinishTick(const Timer& Which, int64_t Limit) {
  for (int64_t passed = 0; Which.TickUnderWay(); ++passed) {
    if (passed >= Limit) {
      ADD_FAILURE() << "The tick of " << Which.Name() << " still waits after " << Limit << " virtual ms";
      return;
    }
    Advance(1);
  }
}

void FakePlatform::Advance(int64_t Milliseconds) {
  DeliverKeys();
  RunLoop(Now_ + Milliseconds);
}

// The event loop: before each event (and at the end), as before it would sleep, the tasks
// whose waits have ended are resumed. A yield inside a task lets the timers fire but
// resumes no task, as the event loop does not sleep in it.
void FakePlatform::RunLoop(int64_t until) { FireDue(until, !Tasks().InsideTask()); }

void FakePlatform::FireDue(int64_t until, bool ResumeTasks) {
  for (;;) {
    if (ResumeTasks) Tasks().ResumeReady();
    Timer* next = nullptr;
    int64_t due = until + 1;
    uint64_t armed = 0;
    for (auto& [timer, scheduled] : Timers_) {
      const uint64_t order = FirstArmed_[timer];
      if (scheduled.Due < due || (scheduled.Due == due && next && order < armed)) {
        due = scheduled.Due;
        armed = order;
        next = timer;
      }
    }
    // A task's time to wake is an event of its own: time stops there, and the loop's top
    // resumes the task.
    if (const auto wake = Wakes_.upper_bound(Now_); wake != Wakes_.end() && *wake < due && *wake <= until) {
      Now_ = *wake;
      continue;
    }
    if (!next) break;
    Now_ = std::max(Now_, due);
    Timers_[next].Due = due + std::max(1, next->Interval());
    ++TicksFired_;
    next->Fire(Tasks());
  }
  // A tick may have waited, and its wait moved time past the end of this advance: time
  // never goes back, or the timers it re-armed would fall due later than their period.
  Now_ = std::max(Now_, until);
  if (ResumeTasks) Tasks().ResumeReady();
}

namespace {

template <typename T>
std::optional<T> NextAnswer(std::deque<std::optional<T>>& answers, const char* dialog) {
  if (answers.empty()) {
    ADD_FAILURE() << "Unexpected " << dialog << " dialog";
    return std::nullopt;
  }
  std::optional<T> answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

std::optional<std::string> FakePlatform::ShowOpenDialog(const FileDialogRequest& Request) {
  FileRequests.push_back(Request);
  return NextAnswer(FileAnswers, "open");
}

std::optional<FileDialogChoice> FakePlatform::ShowSaveDialog(const FileDialogRequest& Request) {
  if (SaveChoices_.empty()) {
    FileRequests.push_back(Request);
    const std::optional<std::string> file = NextAnswer(FileAnswers, "save");
    if (!file) return std::nullopt;
    return FileDialogChoice{*file, Request.FilterIndex};
  }
  FileRequests.push_back(Request);
  std::optional<FileDialogChoice> choice = std::move(SaveChoices_.front());
  SaveChoices_.pop_front();
  return choice;
}

std::optional<uint32_t> FakePlatform::ShowColourDialog(uint32_t Initial) {
  ColourRequests.push_back(Initial);
  return NextAnswer(ColourAnswers, "colour");
}

std::optional<FontChoice> FakePlatform::ShowFontDialog(const FontChoice& Initial) {
  FontRequests.push_back(Initial);
  return NextAnswer(FontAnswers, "font");
}

bool FakePlatform::ShowPrintDialog() {
  if (PrintAnswers.empty()) {
    ADD_FAILURE() << "Unexpected print dialog";
    return false;
  }
  const bool answer = PrintAnswers.front();
  PrintAnswers.pop_front();
  return answer;
}

std::string FakePlatform::PrintDocument(const PrintedDocument& Document) {
  if (!PrintFailure.empty()) return std::exchange(PrintFailure, {});
  Printed.push_back(Document);
  return {};
}

// A picture of the requested size in the window's ground colour, grey when it has none.
WindowPicture FakePlatform::CaptureWindowImage(Form& Window, bool, int, int, int Width, int Height) {
  WindowPicture picture;
  if (Width <= 0 || Height <= 0) return picture;
  const uint32_t bgr = Window.BackColour.value_or(0xC0C0C0);
  const uint32_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  picture.Width = Width;
  picture.Height = Height;
  picture.Pixels.assign(static_cast<size_t>(Width) * Height, rgb);
  return picture;
}

bool FakePlatform::IsForegroundWindow(const Form& Window) const {
  return Foreground == &Window && Window.Visible() && GetWindowState(Window) != WindowState::Minimised;
}

WindowState FakePlatform::GetWindowState(const Form& Window) const {
  const auto found = States_.find(&Window);
  return found == States_.end() ? WindowState::Normal : found->second;
}

// As on the screen, a window given a state is shown in it.
void FakePlatform::SetWindowState(Form& Window, WindowState State) {
  Watch(Window);
  Window.Show();
  States_[&Window] = State;
  WindowMoves.push_back("state" + std::to_string(static_cast<int>(State)) + ":" + Window.Caption());
}

void FakePlatform::SetFocus(Control& Which) {
  Focused.push_back((Which.Owner() ? Which.Owner()->Name() : std::string("?")) + "." + Which.Name());
}

void FakePlatform::ShowModal(Form& Window) {
  ModalShows.push_back(Window.Caption());
  Window.Show();
  if (ModalActions.empty() && ModalResponder) {
    ModalResponder(Window);
  } else if (ModalActions.empty()) {
    ADD_FAILURE() << "Unexpected modal window: " << Window.Caption();
  } else {
    auto action = std::move(ModalActions.front());
    ModalActions.pop_front();
    action(Window);
  }
  if (Window.Visible()) {
    ADD_FAILURE() << "The modal window was left open: " << Window.Caption();
    Window.Hide();
  }
}

void FakePlatform::DeliverKeys() {
  while (!PendingKeys.empty()) {
    const auto [key, down] = PendingKeys.front();
    PendingKeys.pop_front();
    if (!Foreground) continue;
    if (down)
      Foreground->FormKeyDown(key);
    else
      Foreground->FormKeyUp(key);
  }
}

// Forgets a window's state when it goes, so that nothing points at it afterwards.
void FakePlatform::Watch(Form& Window) {
  if (!Watched_.insert(&Window).second) return;
  Window.Subscribe([this, &Window](Form::Event event) {
    if (event != Form::Event::Destroyed) return;
    if (Foreground == &Window) Foreground = nullptr;
    States_.erase(&Window);
    Watched_.erase(&Window);
  });
}

}  // namespace pentavore
