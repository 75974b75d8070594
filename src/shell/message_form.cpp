#include "shell/message_form.h"

#include <cmath>

#include "shell/platform.h"
#include "shell/shell_services.h"
#include "shell/sim_error.h"
#include "shell/timed_waits.h"

namespace pentavore {
namespace {

constexpr uint32_t kNoteYellow = 0x0080FFFF;
constexpr int kTypingPause = 500;
constexpr int kClickPause = 300;
constexpr int kToolTipDelay = 500;
constexpr int kToolTipShown = 5000;
constexpr int kToolTipQuiet = 1000;

// Where a control lies in its window's inner area, beyond its own place: the summed places
// of every container that holds it.
std::pair<int16_t, int16_t> ContainersOffset(const Control& Ctrl) {
  int x = 0, y = 0;
  for (const Container* box = Ctrl.Parent(); box; box = box->Parent()) {
    x += box->Left;
    y += box->Top;
  }
  return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

}  // namespace

MessageForm::MessageForm(ShellServices& shell) : Form("MessageForm"), Shell(shell) {
  SetCaption("Please note...");
  ToolWindow = true;
  Resizable = false;
  BackColour = kNoteYellow;
  ScaleWidth = 3720;
  ScaleHeight = 1935;
  Add(ContinueCommand).Move(60, 60, 2280, 375);
  Add(CancelCommand).Move(2400, 60, 1260, 375);
  CancelCommand.SetFontFace({}, true, false);
  Add(MessageText).Move(60, 495, 3600, 1380);
  MessageText.MultiLine = true;
  MessageText.Locked = true;
  MessageText.ShowsWholeText = true;
  MessageText.SetBackColour(kNoteYellow);
  MessageText.SetFontFace("Calibri", false, true);
  MessageText.SetFontSize(12);
  ToolTipTimer.Attach(Shell.Host());
  Add(ToolTipTimer);
  ContinueCommand.Click = [this] { ContinueCommandClick(); };
  CancelCommand.Click = [this] { CancelCommandClick(); };
  ToolTipTimer.Tick = [this] { ToolTipTimerTimer(); };
  // The note's own frame is known only once the desktop has shown it: the first note is
  // placed again then, so that its bottom edge still lies on its control.
  Subscribe([this](Event event) {
    if (event == Event::Placed && Shown_ && Visible() && FrameHeight != PlacedWithFrame_) PlaceNote(*Shown_);
  });
}

MessageForm::~MessageForm() {
  for (auto& [window, id] : Watches_) window->Unsubscribe(id);
}

void MessageForm::SetActiveForm(Form& Window, CheckBox* EnablerCtrl) {
  Watch(Window);
  ActiveForm = &Window;
  if (!EnablerCtrl) return;
  EnablerWindow = EnablerCtrl->Owner();
  if (EnablerWindow) Watch(*EnablerWindow);
  EnablerCheck = EnablerCtrl;
}

bool MessageForm::NotesEnabled() const { return !EnablerCheck || EnablerCheck->Value() == 1; }

// A pause is half a second at most: the guide ends at its end when the application is ending.
void MessageForm::Pause(int Milliseconds) {
  SupportModule::PauseWithHourglass(Shell.Host(), Milliseconds);
  EndIfApplicationEnding();
}

void MessageForm::EndIfApplicationEnding() const {
  if (ApplicationEnding_) throw SimError(kCancelledError, "");
}

bool MessageForm::BoxesAnswered() {
  Platform& host = Shell.Host();
  if (host.BoxesOpen() > 0) host.WaitUntil([this, &host] { return host.BoxesOpen() == 0 || ApplicationEnding_; });
  return !ApplicationEnding_;
}

void MessageForm::WaitForOpenBoxes() {
  BoxesAnswered();
  EndIfApplicationEnding();
}

void MessageForm::EndWithApplication() {
  ApplicationEnding_ = true;
  ToolTipTimer.SetEnabled(false);
  Hide();
}

void MessageForm::EnterTextInTextBox(TextBox& TxtBx, const std::string& Txt) {
  WaitForOpenBoxes();
  TxtBx.SetText(Txt);
  Pause(kTypingPause);
}

void MessageForm::SelectFromListBox(ComboBox& List, int16_t Index) {
  WaitForOpenBoxes();
  List.SetListIndex(Index);
  Pause(kTypingPause);
}

void MessageForm::SelectFromListView(ListView& List, int16_t Index) {
  WaitForOpenBoxes();
  List.SetSelectedIndex(Index - 1);
  Pause(kTypingPause);
}

// A question asked while the button is shown pressed (CPU 0's close) is answered before the
// guide clicks: No lets the click come, and the application's end leaves the button unclicked.
void MessageForm::ClickAButton(Button& Btn) {
  WaitForOpenBoxes();
  SupportModule::PressButtonVisibly(Shell.Host(), Btn, &PressingButton_, [this] { WaitForOpenBoxes(); });
  Pause(kClickPause);
}

// The note's bottom edge lies on the control's top edge. A note that would leave the screen
// at the top lies under the control instead, and one that would leave it at the right
// opens to the control's left.
void MessageForm::PlaceNote(const MessageHistoryEntry& Note) {
  const Form& window = *Note.Window;
  const Control& control = *Note.Ctrl;
  const int captionHeight = window.Height() - window.ScaleHeight;
  const int x = window.Left + Note.OffsetX + control.Left;
  const int left = x + Width() > Shell.Host().ScreenWidth() ? x - Width() : x;
  const int controlTop = window.Top + captionHeight + Note.OffsetY + control.Top;
  const int top = controlTop - Height() < 0 ? controlTop + control.Height : controlTop - Height();
  PlacedWithFrame_ = FrameHeight;
  MoveTo(left, top);
}

// The note is a copy: its window, and the history entry with it, may go while it is shown.
void MessageForm::ShowNote(MessageHistoryEntry Note, std::optional<bool> Focus) {
  Shown_ = Note;
  PlaceNote(Note);
  MessageText.SetText(Note.Text);
  Shell.Host().ShowModal(*this);
  const bool windowStayed = Shown_.has_value();
  Shown_.reset();
  // The application's end hid the note: its control may be going too.
  if (ApplicationEnding_ || !windowStayed) return;
  if (Focus.value_or(true)) Shell.Host().SetFocus(*Note.Ctrl);
}

// A note stands beside its control in the control's own window, whichever window was made
// active last.
void MessageForm::DoAMessage(Control& Ctrl, const std::string& Msg, std::optional<bool> Focus) {
  WaitForOpenBoxes();
  Form* window = Ctrl.Owner() ? Ctrl.Owner() : ActiveForm;
  if (!Visible() && !Msg.empty() && NotesEnabled() && window) {
    const auto [offsetX, offsetY] = ContainersOffset(Ctrl);
    Watch(*window);
    NoteHistory_.push_back({window, &Ctrl, Msg, offsetX, offsetY});
    HistoryPosition_ = HistoryCount();
    CancelMessage = false;
    ShowNote(NoteHistory_.back(), Focus);
  }
  EndIfApplicationEnding();
  if (CancelMessage) throw SimError(kCancelledError, "");
}

// Before any note there is nothing to show again, and nothing happens.
void MessageForm::RepeatAMessage(bool Back) {
  if (Back) {
    if (HistoryPosition_ > 0) --HistoryPosition_;
  } else if (HistoryPosition_ < HistoryCount() - 1) {
    ++HistoryPosition_;
  }
  if (Visible() || HistoryPosition_ >= HistoryCount()) return;
  const MessageHistoryEntry& entry = NoteHistory_[HistoryPosition_];
  if (entry.Text.empty() || !NotesEnabled() || !entry.Window || !entry.Window->Visible()) return;
  ShowNote(entry, std::nullopt);
}

void MessageForm::DoToolTip(Control& Ctrl, const std::string& Text, float Left, float Top, int) {
  if (ToolTipSuppressed) return;
  if (Visible()) {
    Hide();
    return;
  }
  ToolTipWindow = Ctrl.Owner();
  if (ToolTipWindow) Watch(*ToolTipWindow);
  ToolTipControl = &Ctrl;
  ToolTipText = Text;
  ToolTipX = Left;
  ToolTipY = Top;
  ToolTipPending = true;
  ToolTipTimer.SetInterval(kToolTipDelay);
  ToolTipTimer.SetEnabled(true);
}

void MessageForm::DoToolTipX(Control& Ctrl, const std::string& Text, float Left, float Top, std::optional<bool> Focus) {
  if (Visible() || Text.empty() || !NotesEnabled()) return;
  MoveTo(static_cast<int>(std::lround(Left)), static_cast<int>(std::lround(Top)));
  MessageText.SetText(Text);
  CancelMessage = false;
  Show();
  ToolTipTimer.SetInterval(kToolTipShown);
  ToolTipTimer.SetEnabled(true);
  if (Focus.value_or(true)) Shell.Host().SetFocus(Ctrl);
}

// A delayed note shows when its wait is over, goes after its time, and for a second after
// that no delayed note is taken.
void MessageForm::ToolTipTimerTimer() {
  if (ToolTipSuppressed) {
    ToolTipSuppressed = false;
  } else if (ToolTipPending) {
    ToolTipPending = false;
    ToolTipTimer.SetEnabled(false);
    if (!ToolTipText.empty() && ToolTipControl) DoToolTipX(*ToolTipControl, ToolTipText, ToolTipX, ToolTipY);
  } else {
    ToolTipSuppressed = true;
    Hide();
    ToolTipTimer.SetInterval(kToolTipQuiet);
  }
}

bool MessageForm::ReportCancel() {
  if (!CancelMessage) return false;
  Shell.ShowMessage("Demo is cancelled", MessageStyle::Information);
  CancelMessage = false;
  return true;
}

void MessageForm::ContinueCommandClick() {
  Hide();
  ToolTipTimer.SetEnabled(false);
}

void MessageForm::CancelCommandClick() {
  CancelMessage = true;
  Hide();
}

void MessageForm::FormActivate() { Shell.Host().SetTopMost(*this, true); }

void MessageForm::Watch(Form& Window) {
  for (const auto& [watched, id] : Watches_)
    if (watched == &Window) return;
  const int id = Window.Subscribe([this, &Window](Form::Event event) {
    if (event == Form::Event::Destroyed) Forget(Window);
    if (event == Form::Event::Placed) WindowPlaced(Window);
  });
  Watches_.emplace_back(&Window, id);
}

// The window's controls are gone by now: only the windows themselves are compared.
void MessageForm::Forget(Form& Window) {
  for (auto& entry : NoteHistory_)
    if (entry.Window == &Window) entry = {nullptr, nullptr, entry.Text, entry.OffsetX, entry.OffsetY};
  if (Shown_ && Shown_->Window == &Window) Shown_.reset();
  if (ActiveForm == &Window) ActiveForm = nullptr;
  if (EnablerWindow == &Window) EnablerCheck = nullptr, EnablerWindow = nullptr;
  if (ToolTipWindow == &Window) ToolTipControl = nullptr, ToolTipWindow = nullptr;
  std::erase_if(Watches_, [&Window](const auto& watch) { return watch.first == &Window; });
}

// The desktop places a window only once it is on the screen, and a person may move it: the
// note on show stays beside its control.
void MessageForm::WindowPlaced(Form& Window) {
  if (Shown_ && Shown_->Window == &Window && Visible()) PlaceNote(*Shown_);
}

}  // namespace pentavore
