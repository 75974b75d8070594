#pragma once
// The demo guide's note window: yellow notes ("Please note...") shown beside the control
// they explain, one at a time, and the guide's hands: typing into boxes, choosing list
// entries and pressing buttons in front of the user.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/form.h"

namespace pentavore {

class ShellServices;

// A note shown by DoAMessage: the window and control it points at, its text and the
// summed placement of the containers that hold the control in its window (twips).
struct MessageHistoryEntry {
  Form* Window = nullptr;  // none once that window has gone
  Control* Ctrl = nullptr;
  std::string Text;
  int16_t OffsetX = 0;
  int16_t OffsetY = 0;
};

class MessageForm : public Form {
 public:
  explicit MessageForm(ShellServices& shell);
  ~MessageForm() override;

  static constexpr int16_t kCancelledError = 9000;

  Button ContinueCommand{"ContinueCommand", "Click Here to Continue"};
  Button CancelCommand{"CancelCommand", "Cancel"};
  TextBox MessageText{"MessageText"};
  Timer ToolTipTimer{"ToolTipTimer"};

  // Set by "Cancel"; cleared before every note is shown.
  bool CancelMessage = false;
  // Once a guide has ended: its cancel is reported ("Demo is cancelled") and cleared; true
  // when there was one.
  bool ReportCancel();

  // The application is ending: the note shown goes, and the guide's next step, or the
  // return from the wait it is in, ends the guide (error 9000, with CancelMessage clear).
  void EndWithApplication();
  // Waits while a message box of another action waits for the user's answer (CPU 0's close
  // asking whether to stop, say); false once the application is ending.
  bool BoxesAnswered();
  // The guide itself is pressing a button (ClickAButton): a window opened by that press
  // belongs to the guide, one opened by the user meanwhile does not.
  bool PressingButton() const { return PressingButton_ > 0; }

  // Notes are placed against this window; with an enabler box, they show only while it
  // is ticked.
  void SetActiveForm(Form& Window, CheckBox* EnablerCtrl = nullptr);
  void EnterTextInTextBox(TextBox& TxtBx, const std::string& Txt);
  void SelectFromListBox(ComboBox& List, int16_t Index);
  // Index counts from 1.
  void SelectFromListView(ListView& List, int16_t Index);
  void ClickAButton(Button& Btn);
  // Shows the previous (Back) or next note of the history again.
  void RepeatAMessage(bool Back);
  // Shows the note beside Ctrl, however deep in containers it lies, until the user
  // continues; then the control takes the focus unless Focus is false. Raises error 9000
  // once the user has cancelled.
  void DoAMessage(Control& Ctrl, const std::string& Msg, std::optional<bool> Focus = std::nullopt);
  // A note that shows like a tool tip after half a second, unless one was just shown.
  void DoToolTip(Control& Ctrl, const std::string& Text, float Left, float Top, int Ignored = 0);
  // A note shown at once at (Left, Top) for five seconds, without waiting.
  void DoToolTipX(Control& Ctrl, const std::string& Text, float Left, float Top,
                  std::optional<bool> Focus = std::nullopt);

  void ContinueCommandClick();
  void CancelCommandClick();
  void ToolTipTimerTimer();
  void FormActivate() override;
  void QueryClose() override { ContinueCommandClick(); }

  const std::vector<MessageHistoryEntry>& NoteHistory() const { return NoteHistory_; }
  int16_t HistoryCount() const { return static_cast<int16_t>(NoteHistory_.size()); }
  int16_t HistoryPosition() const { return HistoryPosition_; }

 private:
  bool NotesEnabled() const;
  // Moves the note beside the control of Note, where its window stands now.
  void PlaceNote(const MessageHistoryEntry& Note);
  // Shows the note modally beside its control; while it is shown it follows its window
  // wherever the desktop or the user puts that.
  void ShowNote(MessageHistoryEntry Note, std::optional<bool> Focus);
  void Pause(int Milliseconds);
  // Each step of the guide first waits for the boxes (BoxesAnswered): a note shown meanwhile
  // would cover the box and take the input it waits for. Raises error 9000 once the
  // application is ending.
  void WaitForOpenBoxes();
  void EndIfApplicationEnding() const;
  // Forgets a window that goes, so that no note points at it afterwards.
  void Watch(Form& Window);
  void Forget(Form& Window);
  void WindowPlaced(Form& Window);

  ShellServices& Shell;
  Form* ActiveForm = nullptr;
  CheckBox* EnablerCheck = nullptr;
  Form* EnablerWindow = nullptr;
  std::vector<MessageHistoryEntry> NoteHistory_;
  std::optional<MessageHistoryEntry> Shown_;  // the note on show, while it waits
  int PlacedWithFrame_ = 0;                     // the note's frame height when it was placed
  int16_t HistoryPosition_ = 0;
  bool ToolTipPending = false;
  bool ToolTipSuppressed = false;
  Control* ToolTipControl = nullptr;
  Form* ToolTipWindow = nullptr;
  std::string ToolTipText;
  float ToolTipX = 0, ToolTipY = 0;
  std::vector<std::pair<Form*, int>> Watches_;
  bool ApplicationEnding_ = false;
  int PressingButton_ = 0;
};

}  // namespace pentavore
