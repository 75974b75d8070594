// The source boxes as an editor: keys with automatic indentation and the clipboard keys, the
// per-tab undo buffer, the right-click menu, the caret's line and column, the selection of
// the code row of the caret's line, and sample code from the program helper.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/program_tool_form.h"
#include "shell/text_files.h"

namespace pentavore {

namespace {

constexpr int16_t kUndoDepth = 32;
constexpr int16_t kEditPasted = 2;
constexpr int16_t kEditDeleted = 3;
constexpr int16_t kEditTyped = 4;
constexpr int16_t kEditDeletedOther = 5;
constexpr int16_t kEditBackspace = 6;
constexpr int kKeyC = 67, kKeyV = 86, kKeyX = 88, kKeyZ = 90;
constexpr int kRightButton = 2;

int16_t Short(int32_t Value) { return static_cast<int16_t>(Value); }

// A text in short, to tell whether an undo gives back the very text an edit began from.
// The line breaks at its end do not count: a compilation ends the last line with one, which
// moves nothing the buffer holds.
size_t Fingerprint(std::string_view Text) {
  const size_t end = Text.find_last_not_of("\r\n");
  return std::hash<std::string_view>{}(Text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// One change of the text that taking an entry back makes: Removed characters at At go,
// Inserted comes in their place.
struct UndoChange {
  int32_t At = 0;
  int32_t Removed = 0;
  std::string Inserted;
};

// Makes Change in Text when the characters it removes are Expected; false otherwise.
bool Apply(std::string& Text, const UndoChange& Change, std::string_view Expected) {
  const auto length = static_cast<int32_t>(Text.size());
  if (Change.At < 0 || Change.Removed < 0 || Change.At + Change.Removed > length) return false;
  const auto at = static_cast<size_t>(Change.At), removed = static_cast<size_t>(Change.Removed);
  if (removed > 0 && Text.compare(at, removed, Expected) != 0) return false;
  Text.replace(at, removed, Change.Inserted);
  return true;
}

// The changes that take Entry back from Text, in order, when they give back the text the
// edit began from: first what the colouring added after the edit, then the edit's own
// characters. Each must still stand where the entry says, and nothing the buffer did not
// record may have changed the text since.
std::optional<std::vector<UndoChange>> ChangesTakingBack(std::string Text, const SourceUndoEntry& Entry) {
  std::vector<UndoChange> changes;
  for (auto rebuilt = Entry.Rebuilt.rbegin(); rebuilt != Entry.Rebuilt.rend(); ++rebuilt) {
    UndoChange change{rebuilt->At, static_cast<int32_t>(rebuilt->Now.size()), rebuilt->Was};
    if (!Apply(Text, change, rebuilt->Now)) return std::nullopt;
    changes.push_back(std::move(change));
  }
  UndoChange own;
  switch (Entry.EditOp) {
    case kEditPasted:
    case kEditTyped:
      own = {Entry.SelStart, Entry.SelLength, {}};
      break;
    case kEditDeleted:
    case kEditDeletedOther:
      own = {Entry.SelStart, 0, Entry.Text};
      break;
    case kEditBackspace:
      own = {Entry.SelStart - 1, 0, Entry.Text};
      break;
    default:
      return std::nullopt;
  }
  if (!Apply(Text, own, Entry.Text) || Fingerprint(Text) != Entry.TextBefore) return std::nullopt;
  changes.push_back(std::move(own));
  return changes;
}

// What a colouring changed to make After of Before: the characters between the longest
// common start and the longest common end. Nothing when the two are the same.
std::optional<SourceUndoEntry::Rebuild> Difference(const std::string& Before, const std::string& After) {
  if (Before == After) return std::nullopt;
  const size_t shorter = std::min(Before.size(), After.size());
  size_t start = 0;
  while (start < shorter && Before[start] == After[start]) ++start;
  size_t end = 0;
  while (end < shorter - start && Before[Before.size() - 1 - end] == After[After.size() - 1 - end]) ++end;
  return SourceUndoEntry::Rebuild{static_cast<int32_t>(start), Before.substr(start, Before.size() - end - start),
                                  After.substr(start, After.size() - end - start)};
}

// The line closes a literal as soon as its opening quote is typed; the closing quote typed
// later at that place is the same one, so the caret passes it instead of adding another.
bool StepsOverClosingQuote(const RichText& Box, char Typed) {
  if (Typed != '"' && Typed != '\'') return false;
  const int32_t caret = Box.SelStart();
  const std::string& text = Box.Text();
  if (Box.SelLength() > 0 || caret >= Box.TextLength() || text[static_cast<size_t>(caret)] != Typed) return false;
  char open = 0;
  for (auto at = static_cast<size_t>(std::max(Box.LineIndex(Box.LineFromChar(caret)), 0));
       at < static_cast<size_t>(caret); ++at) {
    const char c = text[at];
    if (open == 0 && (c == '"' || c == '\'')) {
      open = c;
    } else if (c == open) {
      open = 0;
    }
  }
  return open == Typed;
}

// Puts an edit on top of Tab's buffer, with what the whole text was before it; a full
// buffer lets its oldest edit go.
void PushUndoEntry(SourceTab& Tab, SourceUndoEntry Entry, std::string_view Before) {
  Entry.TextBefore = Fingerprint(Before);
  if (Tab.UndoBuffer.size() >= static_cast<size_t>(kUndoDepth)) Tab.UndoBuffer.erase(Tab.UndoBuffer.begin());
  Tab.UndoBuffer.push_back(std::move(Entry));
  Tab.UndoCount = Short(static_cast<int32_t>(Tab.UndoBuffer.size()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Binding

void CompilerUserForm::BindEditorHandlers() {
  Scanner_.IsKeyword = [this](std::string_view Token) {
    return Sim.ProgramToolFrm && Sim.ProgramToolFrm->IsTokenAKeyword(Token);
  };
  Scanner_.Yield = [this] { YieldWhileColouring(); };
  mnuEditPopUp.Item("mnuUndo").Click = [this] { PopOffUndoBuffer(); };
  mnuEditPopUp.Item("mnuCut").Click = [this] {
    PushSelectedOnUndoBuffer(kEditDeleted);
    CutSelectedEditText();
    RebuildLineKeepingSelection(true);
  };
  mnuEditPopUp.Item("mnuCopy").Click = [this] {
    CopySelectedEditText();
    RebuildLineKeepingSelection(false);
  };
  mnuEditPopUp.Item("mnuPaste").Click = [this] { PasteClipboardText(); };
  mnuEditPopUp.Item("mnuDelete").Click = [this] {
    PushSelectedOnUndoBuffer(kEditDeleted);
    DeleteSelectedEditText();
  };
}

void CompilerUserForm::BindSourceBox(RichText& Box, int16_t Slot) {
  Box.ChangeEvent = [this, Slot] { SourceTextBoxChange(Slot); };
  Box.Click = [this, Slot] { Editing.RunWhenIdle([this, Slot] { SourceTextBoxClick(Slot); }); };
  Box.KeyDownEvent = [this, Slot](int& KeyCode, int Shift) {
    const int code = KeyCode;
    if (HoldKey(Slot, [code, Shift](RichText& Box) { Box.KeyDown(code, Shift); }))
      KeyCode = 0;
    else
      SourceTextBoxKeyDown(Slot, KeyCode, Shift);
  };
  Box.KeyPressEvent = [this, Slot](int& KeyAscii) {
    const int ascii = KeyAscii;
    if (HoldKey(Slot, [ascii](RichText& Box) { Box.TypeCharacter(ascii); }))
      KeyAscii = 0;
    else
      SourceTextBoxKeyPress(Slot, KeyAscii);
  };
  Box.KeyUpEvent = [this, Slot](int KeyCode, int Shift) {
    if (!HoldKey(Slot, [KeyCode, Shift](RichText& Box) { Box.KeyUp(KeyCode, Shift); }))
      SourceTextBoxKeyUp(Slot, KeyCode, Shift);
  };
  Box.KeyDoneEvent = [this] { KeyDone(); };
  Box.MouseDownEvent = [this, Slot](int Button, int Shift, int X, int Y) {
    Editing.RunWhenIdle([=, this] { SourceTextBoxMouseDown(Slot, Button, Shift, X, Y); });
  };
  HoldMouseSelections(Box, SourceTextBox, Slot);
}

// The caret a person puts with the mouse waits, as a key does, for the editing step under
// way: a compilation selects in the source box each token it reads and writes into the
// progress box at its caret, and a colouring puts its text in at the caret. So a click
// made meanwhile is set afterwards, in its place among the keys and clicks around it.
void CompilerUserForm::HoldMouseSelections(RichText& Box, std::vector<std::unique_ptr<RichText>>& Boxes, int16_t Slot) {
  Box.MouseSelectEvent = [this, &Boxes, Slot](int32_t Anchor, int32_t Active, bool& Held) {
    if (!Editing.Busy()) return;
    Held = true;
    Editing.Defer([&Boxes, Slot, Anchor, Active] {
      if (static_cast<size_t>(Slot) < Boxes.size()) Boxes[static_cast<size_t>(Slot)]->SetMouseSelection(Anchor, Active);
    });
  };
}

bool CompilerUserForm::HoldKey(int16_t Slot, std::function<void(RichText&)> Replay) {
  if (!Editing.Busy()) {
    Editing.Enter();
    return false;
  }
  ++HeldKeys_;
  Editing.Defer([this, Slot, Replay = std::move(Replay)] {
    if (RichText* box = SourceBox(Slot)) Replay(*box);
  });
  return true;
}

// A held key's own end comes at once, before the end of the step it waits for.
void CompilerUserForm::KeyDone() {
  if (HeldKeys_ > 0) {
    --HeldKeys_;
    return;
  }
  Editing.Leave();
}

RichText* CompilerUserForm::SourceBox(int16_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= SourceTextBox.size()) return nullptr;
  return SourceTextBox[static_cast<size_t>(Index)].get();
}

SourceTab* CompilerUserForm::CurrentTab() {
  if (CurrentSourceIndex < 0 || static_cast<size_t>(CurrentSourceIndex) >= SourceTabs.size()) return nullptr;
  return &SourceTabs[static_cast<size_t>(CurrentSourceIndex)];
}

void CompilerUserForm::YieldWhileColouring() {
  if (Created_) Sim.Host().DoEvents();
}

// ---------------------------------------------------------------------------
// Keys

void CompilerUserForm::SourceTextBoxKeyDown(int16_t Index, int& KeyCode, int Shift) {
  const SourceTab* tab = CurrentTab();
  if (tab && tab->InUse && tab->NoSource) {
    KeyCode = 0;
    return;
  }
  RichText* box = SourceBox(Index);
  if (!box) return;
  if (box->Locked()) {
    // The empty window: the first key opens a new tab, in which it then lands.
    NewSourceTab();
    return;
  }
  RichText& current = CurrentSourceBox();
  RedrawPause pause(current);
  const bool ctrl = (Shift & KeyCode::CtrlMask) != 0;
  switch (KeyCode) {
    case KeyCode::PageUp:
    case KeyCode::PageDown:
    case KeyCode::Up:
    case KeyCode::Down: {
      // The line the caret leaves is coloured where it stands.
      const int32_t anchor = current.SelAnchor(), active = current.SelActive();
      RecolourSourceLine(false);
      current.SetSelection(anchor, active - anchor);
      SourceTextBoxClick(Index);
      break;
    }
    case KeyCode::End:
    case KeyCode::Home:
    case KeyCode::Left:
    case KeyCode::Right:
      SourceTextBoxClick(Index);
      break;
    case KeyCode::Delete:
      // The box then deletes the character after the caret too: the entry holds both.
      PushCharOnUndoBuffer(kEditDeleted, CharacterAfter(current, current.SelStart() + current.SelLength()));
      DeleteSelectedEditText();
      break;
    case KeyCode::Back:
      if (current.SelLength() > 0)
        PushSelectedOnUndoBuffer(kEditDeleted);
      else if (current.SelStart() > 0)
        PushCharOnUndoBuffer(kEditBackspace, {});
      break;
    case kKeyV:
      if (!ctrl) break;
      PasteClipboardText();
      KeyCode = 0;
      break;
    case kKeyZ:
      if (!ctrl) break;
      PopOffUndoBuffer();
      KeyCode = 0;
      break;
    case kKeyC:
      if (!ctrl) break;
      CopySelectedEditText();
      KeyCode = 0;
      break;
    case kKeyX:
      if (!ctrl) break;
      PushSelectedOnUndoBuffer(kEditDeleted);
      CutSelectedEditText();
      RebuildLineKeepingSelection(true);
      KeyCode = 0;
      break;
    default:
      break;
  }
}

void CompilerUserForm::SourceTextBoxKeyPress(int16_t, int& KeyAscii) {
  const SourceTab* tab = CurrentTab();
  if (tab && tab->InUse && tab->NoSource) {
    KeyAscii = 0;
    return;
  }
  RichText& box = CurrentSourceBox();
  if (box.Locked()) return;
  if (KeyAscii == KeyCode::Return) {
    // The new line starts with the blanks and tabs that start the caret's line.
    RedrawPause pause(box);
    const int32_t line = box.LineFromChar(box.SelStart());
    const std::string& text = box.Text();
    size_t end = static_cast<size_t>(std::max(box.LineIndex(line), 0));
    const size_t start = end;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
    const std::string typed = "\r\n" + text.substr(start, end - start);
    KeyAscii = 0;
    if (!FitsInBox(box, typed.size(), {})) return;
    RecordAndDeleteSelection();
    PushCharOnUndoBuffer(kEditTyped, typed);
    box.InsertAtCaret(typed);
    const int32_t caret = box.SelStart();
    RecolourSourceLine(false, line);
    RecolourSourceLine(false, line + 1);
    box.SetSelection(caret);
    return;
  }
  // Backspace is the box's own, and the other control codes put nothing in. A Tab goes in
  // as a typed character, so that undo, which finds its edits by position, knows of it.
  if (KeyAscii != KeyCode::Tab && !TextModel::Printable(KeyAscii)) return;
  const std::string typed(1, static_cast<char>(KeyAscii));
  KeyAscii = 0;
  if (StepsOverClosingQuote(box, typed[0])) {
    box.SetSelection(box.SelStart() + 1);
    return;
  }
  if (!FitsInBox(box, typed.size(), {})) return;
  RedrawPause pause(box);
  RecordAndDeleteSelection();
  PushCharOnUndoBuffer(kEditTyped, typed);
  box.InsertAtCaret(typed);
  RebuildLineKeepingSelection(true);
}

void CompilerUserForm::SourceTextBoxKeyUp(int16_t Index, int KeyCode, int) {
  const SourceTab* tab = CurrentTab();
  RichText* box = SourceBox(Index);
  if (!box || box->Locked() || (tab && tab->NoSource)) return;
  RichText& current = CurrentSourceBox();
  RedrawPause pause(current);
  if (KeyCode >= KeyCode::PageUp && KeyCode <= KeyCode::Down) {
    SourceTextBoxClick(Index);
  } else if (KeyCode == KeyCode::Delete) {
    RebuildLineKeepingSelection(true);
  } else if (KeyCode == KeyCode::Back) {
    if (current.SelLength() > 0) {
      PushSelectedOnUndoBuffer(kEditDeleted);
      DeleteSelectedEditText();
    } else if (current.SelStart() > 0) {
      RebuildLineKeepingSelection(true);
    }
  }
}

void CompilerUserForm::RebuildLineKeepingSelection(bool JoinsNewest) {
  RichText& box = CurrentSourceBox();
  const int16_t slot = CurrentSourceIndex;
  const int32_t anchor = box.SelAnchor(), active = box.SelActive();
  const std::string before = box.Text();
  RecolourSourceLine(true);
  RecordRebuild(slot, before, JoinsNewest);
  box.SetSelection(anchor, active - anchor);
}

std::string CompilerUserForm::CharacterAfter(const RichText& Box, int32_t Position) {
  const std::string& text = Box.Text();
  if (Position < 0 || Position >= Box.TextLength()) return {};
  const auto at = static_cast<size_t>(Position);
  const size_t count = text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  return text.substr(at, count);
}

std::string CompilerUserForm::CharacterBefore(const RichText& Box, int32_t Position) {
  const std::string& text = Box.Text();
  if (Position <= 0 || Position > Box.TextLength()) return {};
  const auto at = static_cast<size_t>(Position);
  const size_t count = at >= 2 && text.compare(at - 2, 2, "\r\n") == 0 ? 2 : 1;
  return text.substr(at - count, count);
}

bool CompilerUserForm::FitsInBox(const RichText& Box, size_t Inserted, const std::string& What) {
  const size_t after = static_cast<size_t>(Box.TextLength() - Box.SelLength()) + Inserted;
  if (Box.MaxLength <= 0 || after <= static_cast<size_t>(Box.MaxLength)) return true;
  // Typing simply stops at the limit; a text put in at once is refused with a notice.
  if (!What.empty())
    Sim.ShowMessage(What + " would make the source longer than " + std::to_string(Box.MaxLength) +
                        " characters, which a source box cannot hold",
                    MessageStyle::Exclamation);
  return false;
}

// ---------------------------------------------------------------------------
// Mouse, caret and code row

void CompilerUserForm::SourceTextBoxMouseDown(int16_t, int Button, int, int, int) {
  if (Button != kRightButton) return;
  const SourceTab* tab = CurrentTab();
  const bool selected = CurrentSourceBox().SelLength() > 0;
  mnuEditPopUp.Item("mnuUndo").Enabled = tab && tab->UndoCount > 0;
  mnuEditPopUp.Item("mnuPaste").Enabled = !Sim.Host().GetClipboardText().empty();
  for (const char* item : {"mnuCopy", "mnuCut", "mnuDelete"}) mnuEditPopUp.Item(item).Enabled = selected;
  mnuEditPopUp.Show(Sim.Host());
}

void CompilerUserForm::SourceTextBoxClick(int16_t Index) {
  DisplayLineColNumbers(Index);
  if (Index < 0 || static_cast<size_t>(Index) >= CodeListView.size() ||
      static_cast<size_t>(Index) >= SourceTabs.size())
    return;
  ListView& code = *CodeListView[static_cast<size_t>(Index)];
  if (code.Count() == 0 || SourceTabs[static_cast<size_t>(Index)].SourceChanged) return;
  char line[16];
  std::snprintf(line, sizeof line, "%05d", std::atoi(LineNoTextBox.Text().c_str()));
  for (int row = 2; row < code.Count(); ++row) {
    const std::vector<std::string>& cells = code.Item(row).SubItems;
    for (size_t cell = 1; cell < cells.size(); ++cell)
      if (cells[cell] == line) {
        code.SetSelectedIndex(row);
        return;
      }
  }
}

// ---------------------------------------------------------------------------
// Clipboard

void CompilerUserForm::CopySelectedEditText() { Sim.Host().SetClipboardText(CurrentSourceBox().SelText()); }

void CompilerUserForm::CutSelectedEditText() {
  CopySelectedEditText();
  DeleteSelectedEditText();
}

void CompilerUserForm::DeleteSelectedEditText() {
  RichText& box = CurrentSourceBox();
  if (box.SelLength() > 0 && !box.Locked()) box.InsertAtCaret({});
}

// Pasted line breaks become CR LF, as every line break of a source is.
void CompilerUserForm::PasteClipboardText() {
  RichText& box = CurrentSourceBox();
  const std::string text = TextFiles::WithCrLfEnds(Sim.Host().GetClipboardText());
  if (text.empty() || box.Locked() || !FitsInBox(box, text.size(), "The pasted text")) return;
  InsertRecorded(kEditPasted, text);
}

void CompilerUserForm::SampleSourceTransferNotification(const std::string& SampleText) {
  Editing.RunWhenIdle([this, SampleText] {
    const std::string text = TextFiles::WithCrLfEnds(SampleText);
    RichText& box = CurrentSourceBox();
    if (box.Locked() || !FitsInBox(box, text.size(), "The sample code")) return;
    InsertRecorded(kEditTyped, text);
  });
}

// The edit holds the text as the box shows it once coloured: with the quote that closes a
// literal the text leaves open.
void CompilerUserForm::InsertRecorded(int16_t EditOp, const std::string& Text) {
  RichText& box = CurrentSourceBox();
  const int16_t slot = CurrentSourceIndex;
  if (!CurrentTab()) return;
  RecordAndDeleteSelection();
  const int32_t at = box.SelStart(), length = box.TextLength();
  PushCharOnUndoBuffer(EditOp, Text);
  // The colouring yields: the tab is looked up again after it.
  const bool put = RecolourSourceText(Text);
  SourceTab& tab = SourceTabs[static_cast<size_t>(slot)];
  if (tab.UndoBuffer.empty()) return;
  const int32_t inserted = box.TextLength() - length;
  if (!put || inserted <= 0) {
    tab.UndoBuffer.pop_back();
    tab.UndoCount = Short(static_cast<int32_t>(tab.UndoBuffer.size()));
    return;
  }
  SourceUndoEntry& entry = tab.UndoBuffer.back();
  entry.Text = box.Text().substr(static_cast<size_t>(at), static_cast<size_t>(inserted));
  entry.SelLength = Short(inserted);
}

// ---------------------------------------------------------------------------
// Undo

// The buffer keeps the newest edits: undo always takes back the newest, so an edit that
// went unrecorded would leave the older entries pointing at moved text.
void CompilerUserForm::RecordUndoEntry(SourceUndoEntry Entry) {
  if (SourceTab* tab = CurrentTab()) PushUndoEntry(*tab, std::move(Entry), CurrentSourceBox().Text());
}

// A colouring that puts a text in token by token may add what no key typed: the quote that
// closes a literal left open. That is recorded too, so that every Ctrl+Z gives back a text
// the box held and the older edits still find their characters: with the newest edit when
// the colouring followed it (a typed quote and the quote that closes it are one edit), as
// an edit of its own otherwise.
void CompilerUserForm::RecordRebuild(int16_t Slot, const std::string& Before, bool JoinsNewest) {
  const RichText* box = SourceBox(Slot);
  if (!box || static_cast<size_t>(Slot) >= SourceTabs.size()) return;
  std::optional<SourceUndoEntry::Rebuild> change = Difference(Before, box->Text());
  if (!change) return;
  SourceTab& tab = SourceTabs[static_cast<size_t>(Slot)];
  if (JoinsNewest && !tab.UndoBuffer.empty() && ChangesTakingBack(Before, tab.UndoBuffer.back())) {
    tab.UndoBuffer.back().Rebuilt.push_back(std::move(*change));
    return;
  }
  SourceUndoEntry own{kEditTyped, Short(change->At), 0, {}};
  own.Rebuilt.push_back(std::move(*change));
  PushUndoEntry(tab, std::move(own), Before);
}

void CompilerUserForm::RecordAndDeleteSelection() {
  RichText& box = CurrentSourceBox();
  if (box.SelLength() == 0) return;
  PushSelectedOnUndoBuffer(kEditDeleted);
  box.InsertAtCaret({});
}

void CompilerUserForm::PushSelectedOnUndoBuffer(int16_t EditOp) {
  const RichText& box = CurrentSourceBox();
  RecordUndoEntry({EditOp, Short(box.SelStart()), Short(box.SelLength()), box.SelText()});
}

void CompilerUserForm::PushCharOnUndoBuffer(int16_t EditOp, const std::string& Text) {
  const RichText& box = CurrentSourceBox();
  const int32_t caret = box.SelStart();
  SourceUndoEntry entry{EditOp, Short(caret), Short(static_cast<int32_t>(Text.size())), Text};
  if ((EditOp == kEditDeleted || EditOp == kEditDeletedOther) && box.SelLength() > 0) {
    entry.SelLength = Short(box.SelLength() + static_cast<int32_t>(Text.size()));
    entry.Text = box.SelText() + Text;
  } else if (EditOp == kEditBackspace) {
    // Undo puts the text back one place before SelStart: a line break removed by one
    // Backspace is both its characters.
    entry.Text = CharacterBefore(box, caret);
    entry.SelLength = Short(static_cast<int32_t>(entry.Text.size()));
    entry.SelStart = Short(caret - entry.SelLength + 1);
  }
  RecordUndoEntry(std::move(entry));
}

// An undo that would not give back the text its edit began from does nothing, and the
// entries below it go too: they stand on that text.
void CompilerUserForm::PopOffUndoBuffer() {
  SourceTab* tab = CurrentTab();
  if (!tab || tab->UndoBuffer.empty()) return;
  const SourceUndoEntry entry = std::move(tab->UndoBuffer.back());
  tab->UndoBuffer.pop_back();
  tab->UndoCount = Short(static_cast<int32_t>(tab->UndoBuffer.size()));
  RichText& box = CurrentSourceBox();
  const std::optional<std::vector<UndoChange>> changes = ChangesTakingBack(box.Text(), entry);
  if (!changes) {
    ClearUndoBuffer();
    return;
  }
  RedrawPause pause(box);
  for (const UndoChange& change : *changes) {
    box.SetSelection(change.At, change.Removed);
    box.InsertAtCaret(change.Inserted);
  }
  const int32_t caret = box.SelStart();
  RecolourSourceLine(false, std::nullopt, entry.SelStart);
  box.SetSelection(caret);
}

}  // namespace pentavore
