#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/controls.h"
#include "shell/form.h"

namespace pentavore {

Answer FakePlatform::MessageBox(const std::string& Prompt, int Style, const std::string& Title, bool) {
  Boxes.push_back({Prompt, Style, Title});
  const int buttons = Style & 7;
  if (buttons == MessageStyle::OkOnly) return Answer::Ok;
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
void FakePlatform::BringToForeground(Form& Window) { WindowMoves.push_back("fore:" + Window.Caption()); }

void FakePlatform::TimerChanged(Timer& Which) {
  if (Which.Running())
    Timers_[&Which] = {Now_ + Which.Interval()};
  else
    Timers_.erase(&Which);
}

void FakePlatform::TimerRemoved(Timer& Which) { Timers_.erase(&Which); }

void FakePlatform::DoEvents() {
  if (DoEventsStep == 0 && !TimerDueWithin(0) && TimerDueWithin(1)) {
    Advance(1);
    return;
  }
  Advance(DoEventsStep);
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

std::optional<FileDialogChoice> FakePlatform::ShowSaveDialog(const FileDialogRequest& Request) {
  SaveDialogs.push_back(Request);
  if (SaveChoices_.empty()) {
    ADD_FAILURE() << "Unexpected save dialog: " << Request.Title;
    return std::nullopt;
  }
  std::optional<FileDialogChoice> choice = std::move(SaveChoices_.front());
  SaveChoices_.pop_front();
  return choice;
}

bool FakePlatform::SaveWindowBitmap(Form&, const std::string& Path) {
  if (BitmapSavesFail) return false;
  SavedBitmaps.push_back(Path);
  return true;
}

void FakePlatform::Advance(int64_t Milliseconds) { FireDue(Now_ + Milliseconds); }

void FakePlatform::FireDue(int64_t until) {
  for (;;) {
    Timer* next = nullptr;
    int64_t due = until + 1;
    for (auto& [timer, scheduled] : Timers_) {
      if (scheduled.Due < due) {
        due = scheduled.Due;
        next = timer;
      }
    }
    if (!next) break;
    Now_ = std::max(Now_, due);
    Timers_[next].Due = due + std::max(1, next->Interval());
    if (next->Tick) next->Tick();
  }
  Now_ = until;
}

}  // namespace pentavore
