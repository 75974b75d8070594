#pragma once
// The text of a rich-text box as the core keeps it: single-byte characters (the views show
// them as Windows-1252), a line break being the two characters CR and LF, every character
// with its own colour, weight, slant, underline and background; a caret with a selection;
// the line queries of an edit control; and the ordinary effect of the keys a person
// presses, so that a test types into a box as a person does. The views map positions and
// paint the formats; they decide nothing.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pentavore {

// How a character looks.
struct TextFormat {
  uint32_t Colour = 0;  // 0x00BBGGRR
  bool Bold = false, Italic = false, Underline = false;
  int32_t BackColour = -1;  // 0x00BBGGRR, or -1: the box's own background
  bool operator==(const TextFormat&) const = default;
};

// A run of text in one format, for the rich-text boxes.
struct TextRun {
  std::string Text;
  uint32_t Colour = 0;  // 0x00BBGGRR
  bool Bold = false, Italic = false, Underline = false;
  int32_t BackColour = kBoxBackground;  // 0x00BBGGRR, or the box's own background
  static constexpr int32_t kBoxBackground = -1;
};

// Virtual key codes of the keys whose ordinary effect a box knows, and the bits of Shift.
namespace KeyCode {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Delete = 46;
inline constexpr int A = 65;  // with Ctrl: selects the whole text
inline constexpr int ShiftMask = 1;
inline constexpr int CtrlMask = 2;
inline constexpr int AltMask = 4;
}  // namespace KeyCode

// Which scroll bars a box shows of its own.
enum class BoxScrollBars { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

class TextModel {
 public:
  TextModel() = default;
  TextModel(const TextModel&) = delete;
  TextModel& operator=(const TextModel&) = delete;
  virtual ~TextModel();

  // ---- The text ----
  const std::string& Text() const { return Text_; }
  int32_t TextLength() const { return static_cast<int32_t>(Text_.size()); }
  // Empties the text and gives back the room it took.
  void Clear();
  // Replaces the whole text by plain text in the caret's format; the caret goes to the start.
  void SetText(const std::string& Text);
  // Inserts at the end; the caret stands behind the inserted text.
  void Append(TextRun Run);
  // The same for text in the box's plain format, taken from where it stands.
  void AppendPlain(std::string_view Text);
  // Room for a text that only grows (a log) of up to about Characters in Lines: taken from
  // the system page by page as the text fills it, so that appending does not copy the
  // whole text each time it outgrows its room.
  void Reserve(size_t Characters, size_t Lines);
  // Takes another box's text with its formats; the caret goes to the start.
  void SetContent(const TextModel& From);
  // The text in runs of one format each, in order (made again after each change).
  const std::vector<TextRun>& Runs() const;
  TextFormat CharFormat(int32_t Position) const;
  // Gives Length characters from Start one format (syntax colouring).
  void SetRangeFormat(int32_t Start, int32_t Length, const TextFormat& Format);
  // Typing stops at this many characters; 0 sets no limit. Text put in by the program is
  // not cut.
  int32_t MaxLength = 0;
  // Counts every change of the text or of its formats, so that a view can tell whether it
  // must look again.
  uint64_t Revision() const { return Revision_; }
  // The revision of the last change that did more than append at the end: a view showing
  // this revision or a later one has only to add what was appended since.
  uint64_t RewrittenAt() const { return RewrittenAt_; }
  // The format number of a character and the format of a number, for views that compare
  // what they show with the text character by character.
  uint16_t FormatNumber(int32_t Position) const {
    return Uniform_ ? UniformNumber_ : Formats_[static_cast<size_t>(Position)];
  }
  const TextFormat& FormatOfNumber(uint16_t Number) const { return Palette_[Number]; }

  // ---- Caret, selection and writing at the caret ----
  // Positions count characters of the text, a line break (CR LF) being two.
  int32_t SelStart() const { return std::min(Anchor_, Active_); }
  int32_t SelLength() const { return Anchor_ > Active_ ? Anchor_ - Active_ : Active_ - Anchor_; }
  // Where the selection was started and where its moving end is (the caret when nothing is
  // selected); keys with Shift move the moving end.
  int32_t SelAnchor() const { return Anchor_; }
  int32_t SelActive() const { return Active_; }
  std::string SelText() const {
    return Text_.substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength()));
  }
  // Selects Length characters from Start (a negative length selects backwards); both ends
  // are kept inside the text.
  void SetSelection(int32_t Start, int32_t Length = 0);
  // The format of the caret: what plain insertions are written in.
  uint32_t SelColor = 0;
  bool SelBold = false, SelItalic = false, SelUnderline = false;
  // The box's own background colour.
  uint32_t BackColor = 0xFFFFFF;
  // Replaces the selection (usually empty) by Text in the caret's format, or in Run's own
  // format; the caret then stands after the inserted text.
  void InsertAtCaret(const std::string& Text);
  void InsertRunAtCaret(TextRun Run);
  // Gives the selected characters a background colour.
  void SetSelectionBackColour(int32_t Colour);
  // Replaces the selection by several runs at once, each in its own format, as one change;
  // the caret then stands after them.
  void InsertRunsAtCaret(const std::vector<TextRun>& Runs);

  // ---- Pausing the display ----
  // While a box is paused (pauses nest), a view keeps showing it as it was; the last resume
  // lets the view show the text, its formats and the caret as they are then, in one repaint.
  bool RedrawPaused() const { return RedrawPauses_ > 0; }
  void PauseRedraw() { ++RedrawPauses_; }
  void ResumeRedraw();

  // ---- Lines ----
  // The 0-based line that holds character Index (the last line for an index past the end).
  int32_t LineFromChar(int32_t Index) const;
  // The position of the first character of a 0-based line (-1: the caret's line); -1 when
  // there is no such line.
  int32_t LineIndex(int32_t Line) const;
  int32_t LineCount() const;
  // The characters of a line without its line break.
  int32_t LineLength(int32_t Line) const;
  // The first line shown, and how many lines the box shows; the caret is kept in view.
  int32_t FirstVisibleLine() const { return FirstVisibleLine_; }
  void SetFirstVisibleLine(int32_t Line);
  // The view reports how many lines it shows; until it does, the box's own guess counts.
  int32_t VisibleLineCount() const { return VisibleLines_ > 0 ? VisibleLines_ : DefaultVisibleLines(); }
  void SetVisibleLineCount(int32_t Lines);
  void ScrollToCaret();
  // Set before the window is built: the scroll bars the box shows of its own. A box without
  // a vertical bar still scrolls with the wheel and with its caret.
  BoxScrollBars ScrollBars = BoxScrollBars::Both;
  // Two boxes whose lines belong side by side (addresses beside their bytes) always show the
  // same first line, whichever of them scrolls and why. They must be given up together.
  static void ScrollTogether(TextModel& One, TextModel& Other);

  // ---- What a person does with the mouse ----
  // A person scrolls the box (the wheel, its bar, a selection dragged past its edge): the
  // view reports the first line it then shows. ScrollEvent tells the form when it moved.
  void Scroll(int32_t FirstLine);
  std::function<void()> ScrollEvent;
  // A person puts the caret or selects with the mouse: the view reports the selection. The
  // handler sees it first and may hold it (setting Held), say while the form is in the
  // middle of a step that moves the caret itself; the form sets it later with SetSelection.
  void MouseSelect(int32_t Anchor, int32_t Active);
  std::function<void(int32_t Anchor, int32_t Active, bool& Held)> MouseSelectEvent;
  // Sets a selection the mouse made, also one held while the text changed: an end that
  // falls between the CR and the LF of a line break goes to the end of its line, as the
  // mouse never puts the caret there (a key typed there would split the line break).
  void SetMouseSelection(int32_t Anchor, int32_t Active);

  // ---- Read-only ----
  // A locked box takes no typed text; the caret and the selection still move.
  bool Locked() const { return Locked_; }
  void SetLocked(bool Locked);

  // ---- Keys ----
  // What a handler sees of a key before the box gives it its ordinary effect; setting
  // KeyCode or KeyAscii to 0 swallows the key.
  std::function<void(int& KeyCode, int Shift)> KeyDownEvent;
  std::function<void(int& KeyAscii)> KeyPressEvent;
  std::function<void(int KeyCode, int Shift)> KeyUpEvent;
  // Told once a key event has had its ordinary effect (after each KeyDown, TypeCharacter
  // and KeyUp), so that a form can tell where the handling of one key ends.
  std::function<void()> KeyDoneEvent;
  // A key goes down (moves the caret, deletes with Delete, selects everything with
  // Ctrl+A), types a character (KeyAscii 0 to 255: Backspace, Tab, Enter and the printable
  // characters; the other control codes, such as the 1 that Ctrl+A types, put nothing in),
  // goes up. KeyDown tells whether the key kept its ordinary effect (no handler swallowed
  // it).
  bool KeyDown(int KeyCode, int Shift = 0);
  void TypeCharacter(int KeyAscii);
  void KeyUp(int KeyCode, int Shift = 0);
  // A key that types nothing of its own (arrows, Delete), or Backspace, Tab or Enter,
  // pressed and released.
  void PressKey(int KeyCode, int Shift = 0);
  // Types each character as a person does on a US keyboard: "\r\n", "\r" and "\n" are
  // Enter, "\b" Backspace, "\t" Tab.
  void Type(std::string_view Keys);
  // A typed character that goes into the text as it is: 32 to 255, but not 127 (the DEL
  // that Ctrl+Backspace or Delete may type).
  static bool Printable(int KeyAscii) { return KeyAscii >= 32 && KeyAscii <= 255 && KeyAscii != 127; }

 protected:
  enum class TextChange { Text, Format, Caret, Look };
  // Told after every change: of the text (and its formats), of formats only, of the caret,
  // the selection or the first line shown, of the read-only state.
  virtual void TextModelChanged(TextChange What) { (void)What; }
  virtual int32_t DefaultVisibleLines() const { return 1; }

 private:
  uint16_t NumberOf(const TextFormat& Format);
  void CompactFormats();
  void Replace(int32_t Start, int32_t Length, std::string_view Text, const TextFormat& Format);
  void AppendFormatted(std::string_view Text, const TextFormat& Format);
  void ReplaceSelection(std::string_view Text, const TextFormat& Format);
  bool RoomFor(int32_t Inserted) const;
  void MoveCaret(int32_t Position, bool Extend);
  bool KeepCaretInView();
  // The box that scrolls together with this one takes its first line.
  void PartnerFollows();
  void CaretMoved();
  void TextAltered(bool AppendedOnly = false);
  int32_t NextPosition(int32_t Position) const;
  int32_t PreviousPosition(int32_t Position) const;
  int32_t WordLeft(int32_t Position) const;
  int32_t WordRight(int32_t Position) const;
  int32_t LineMove(int32_t Position, int32_t Lines) const;
  void MoveByKey(int Code, int Shift);
  void KeyDownEffect(int Code, int Shift);
  void TypeEffect(int KeyAscii);
  TextFormat CaretFormat() const { return {SelColor, SelBold, SelItalic, SelUnderline, -1}; }

  std::string Text_;
  // Per character, a number in Palette_. While every character has the same format (a log,
  // a listing) only that number is kept, and Formats_ stays empty.
  std::vector<uint16_t> Formats_;
  bool Uniform_ = true;
  uint16_t UniformNumber_ = 0;
  void SplitFormats();
  std::vector<TextFormat> Palette_{TextFormat{}};
  uint16_t LastNumber_ = 0;
  int32_t Anchor_ = 0, Active_ = 0;
  int32_t FirstVisibleLine_ = 0;
  int32_t VisibleLines_ = 0;
  TextModel* ScrollPartner_ = nullptr;
  bool Locked_ = false;
  int RedrawPauses_ = 0;
  uint64_t Revision_ = 0;
  uint64_t RewrittenAt_ = 0;
  // The positions at which lines start, built when first asked for after a change.
  mutable std::vector<int32_t> LineStarts_;
  mutable bool LineStartsValid_ = false;
  mutable std::vector<TextRun> Runs_;
  mutable uint64_t RunsRevision_ = ~uint64_t{0};
};

// Keeps a box from redrawing for as long as it lives (pauses nest).
class RedrawPause {
 public:
  explicit RedrawPause(TextModel& Box) : Box_(Box) { Box_.PauseRedraw(); }
  ~RedrawPause() { Box_.ResumeRedraw(); }
  RedrawPause(const RedrawPause&) = delete;
  RedrawPause& operator=(const RedrawPause&) = delete;

 private:
  TextModel& Box_;
};

}  // namespace pentavore
