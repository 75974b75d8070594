/*
 * Keeps a box's characters, format numbers, caret, first visible line and line starts in step
 * while edits, scrolling and keys act on them. Partial edits go through Replace; SetText and
 * SetContent take a whole new text and drop the line index, which LineFromChar builds again when
 * needed. After an edit the caret is set, then TextAltered counts a revision and tells the view
 * through TextModelChanged. Formats are numbers into Palette_, and NumberOf may renumber them all,
 * so a number from an earlier call must not be held across it. A key passes its handler first,
 * then takes effect through these same methods.
 */
#include "shell/text_model.h"

#include <sys/mman.h>

#include <array>
#include <cctype>

namespace pentavore {
namespace {

void AdviseLargePages(void* Start, size_t Bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  // The range is rounded inwards to whole 2 MB pages, so that the advice touches no neighbouring
  // memory: 5 MB starting at 3 MB gives 4 MB to 8 MB. A range without one whole large page gives
  // end <= first and is left alone.
  const auto first = (reinterpret_cast<uintptr_t>(Start) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(Start) + Bytes) & ~(kLargePage - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)Start, (void)Bytes;
#endif
}

// More formats than this in one box are never wanted; the unused ones are dropped first.
constexpr size_t kMaxFormats = 0xFFFF;

// The cast matters: isspace takes no negative value but EOF, and a char above 127 may be negative.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The key that types a character on a US keyboard, and whether Shift is held for it.
struct CharacterKey {
  int Code = 0;
  int Shift = 0;
};

// Key codes and character codes overlap, so a character must not be passed on as a key: '%' is
// character 37, which as a key is Left. Here it becomes the 5 key with Shift.
CharacterKey KeyOf(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return {u - 'a' + 'A', 0};
  if (u >= 'A' && u <= 'Z') return {u, KeyCode::ShiftMask};
  if (u >= '0' && u <= '9') return {u, 0};
  switch (u) {
    case ' ':
      return {32, 0};
    case '\r':
    case '\n':
      return {KeyCode::Return, 0};
    case '\b':
      return {KeyCode::Back, 0};
    case '\t':
      return {KeyCode::Tab, 0};
    default:
      break;
  }
  // The place in the string is the digit: '%' stands at index 5.
  constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  if (const size_t digit = kShiftedDigits.find(c); digit != std::string_view::npos)
    return {static_cast<int>('0' + digit), KeyCode::ShiftMask};
  // The punctuation keys, unshifted and shifted, and their codes.
  constexpr std::string_view kPlain = ";=,-./`[\\]'";
  constexpr std::string_view kShifted = ":+<_>?~{|}\"";
  // The three lists share one order, so an entry added to one needs its partner in the others. '='
  // and '+' both stand at index 1 and give 187, the latter with Shift.
  constexpr std::array kPunctuationCodes{186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222};
  if (const size_t key = kPlain.find(c); key != std::string_view::npos) return {kPunctuationCodes[key], 0};
  if (const size_t key = kShifted.find(c); key != std::string_view::npos)
    return {kPunctuationCodes[key], KeyCode::ShiftMask};
  return {};  // no key of its own (characters above 127)
}

}  // namespace

// ---------------------------------------------------------------------------
// Formats

uint16_t TextModel::NumberOf(const TextFormat& Format) {
  // Writing usually goes on in the format it last used.
  if (LastNumber_ < Palette_.size() && Palette_[LastNumber_] == Format) return LastNumber_;
  for (size_t i = 0; i < Palette_.size(); ++i)
    if (Palette_[i] == Format) return LastNumber_ = static_cast<uint16_t>(i);
  // Compacting happens only when the palette is full. If every format is still in use, the text
  // falls back to number 0, the plain format.
  if (Palette_.size() >= kMaxFormats) CompactFormats();
  if (Palette_.size() >= kMaxFormats) return 0;
  Palette_.push_back(Format);
  return LastNumber_ = static_cast<uint16_t>(Palette_.size() - 1);
}

// Keeps the formats that characters still use, renumbered.
void TextModel::CompactFormats() {
  // -1 marks a format not met yet. New numbers are given in order of first use, after the plain
  // format, which keeps number 0: characters numbered 5, 9, 5 become 1, 2, 1.
  std::vector<int32_t> renumbered(Palette_.size(), -1);
  std::vector<TextFormat> kept{TextFormat{}};
  renumbered[0] = 0;
  // A uniform box has an empty Formats_, so the loop below finds nothing and its single number is
  // carried over here. An empty text needs no format kept and goes back to 0.
  if (Uniform_) {
    if (!Text_.empty() && UniformNumber_ != 0) kept.push_back(Palette_[UniformNumber_]);
    UniformNumber_ = static_cast<uint16_t>(kept.size() - 1);
  }
  for (uint16_t& number : Formats_) {
    if (renumbered[number] < 0) {
      renumbered[number] = static_cast<int32_t>(kept.size());
      kept.push_back(Palette_[number]);
    }
    number = static_cast<uint16_t>(renumbered[number]);
  }
  Palette_ = std::move(kept);
  // The characters shown so far have new numbers: the change under way rewrites them.
  RewrittenAt_ = Revision_ + 1;
}

// Goes from one number for the whole text to one per character, which must be done before any
// write into Formats_. Only SetText and SetContent can make the box uniform again.
void TextModel::SplitFormats() {
  if (!Uniform_) return;
  Formats_.assign(Text_.size(), UniformNumber_);
  Uniform_ = false;
}

// A position outside the text gives the plain format.
TextFormat TextModel::CharFormat(int32_t Position) const {
  if (Position < 0 || Position >= TextLength()) return {};
  return Palette_[FormatNumber(Position)];
}

// The runs are cached under the revision they were made for. The returned reference stays the same
// vector, so its contents are replaced by the first call after a change.
const std::vector<TextRun>& TextModel::Runs() const {
  if (RunsRevision_ == Revision_) return Runs_;
  RunsRevision_ = Revision_;
  std::vector<TextRun>& runs = Runs_;
  runs.clear();
  for (size_t at = 0; at < Text_.size();) {
    const uint16_t number = FormatNumber(static_cast<int32_t>(at));
    // In a uniform box the run reaches the end at once, which also keeps the next loop from
    // indexing the empty Formats_.
    size_t end = Uniform_ ? Text_.size() : at + 1;
    while (end < Text_.size() && Formats_[end] == number) ++end;
    const TextFormat& f = Palette_[number];
    runs.push_back({Text_.substr(at, end - at), f.Colour, f.Bold, f.Italic, f.Underline, f.BackColour});
    at = end;
  }
  return Runs_;
}

void TextModel::SetRangeFormat(int32_t Start, int32_t Length, const TextFormat& Format) {
  Start = std::clamp(Start, 0, TextLength());
  Length = std::clamp(Length, 0, TextLength() - Start);
  if (Length == 0) return;
  const uint16_t number = NumberOf(Format);
  // Colouring the whole of a uniform box only changes its one number. A part given the number the
  // box already has needs no split either, though the revision still counts up.
  if (Uniform_ && Length == TextLength()) {
    UniformNumber_ = number;
  } else if (!Uniform_ || number != UniformNumber_) {
    SplitFormats();
    std::fill_n(Formats_.begin() + Start, Length, number);
  }
  RewrittenAt_ = ++Revision_;
  TextModelChanged(TextChange::Format);
}

// Only the background changes; each character keeps its own colour and style, so the selection may
// span several formats.
void TextModel::SetSelectionBackColour(int32_t Colour) {
  if (SelLength() <= 0) return;
  SplitFormats();
  for (int32_t at = SelStart(); at < SelStart() + SelLength(); ++at) {
    // Taken as a copy, and read anew for each character, because NumberOf may grow or renumber the
    // palette.
    TextFormat format = Palette_[Formats_[static_cast<size_t>(at)]];
    format.BackColour = Colour;
    Formats_[static_cast<size_t>(at)] = NumberOf(format);
  }
  RewrittenAt_ = ++Revision_;
  TextModelChanged(TextChange::Format);
}

// ---------------------------------------------------------------------------
// Writing

// The index of line starts follows the edit, so that a box written a piece at a time (a
// progress box) never counts its lines again from the start.
void TextModel::Replace(int32_t Start, int32_t Length, std::string_view Text, const TextFormat& Format) {
  // Start and Length must lie inside the text. The number is fetched before the text changes,
  // because compacting reads Text_ and Formats_ and needs them to agree.
  const uint16_t number = Text.empty() ? 0 : NumberOf(Format);
  const bool nothingLeft = Start == 0 && Length == TextLength();
  Text_.replace(static_cast<size_t>(Start), static_cast<size_t>(Length), Text);
  // The box stays uniform when characters are only removed, when the new ones have its format, or
  // when no old character is left beside them.
  if (Uniform_ && (Text.empty() || number == UniformNumber_ || nothingLeft)) {
    if (!Text.empty()) UniformNumber_ = number;
  } else {
    if (Uniform_) {
      // The formats as they were around the replaced characters, before the new ones go in.
      Formats_.assign(Text_.size() - Text.size() + static_cast<size_t>(Length), UniformNumber_);
      Uniform_ = false;
    }
    Formats_.erase(Formats_.begin() + Start, Formats_.begin() + Start + Length);
    Formats_.insert(Formats_.begin() + Start, Text.size(), number);
  }
  if (!LineStartsValid_) return;
  // Lines that began inside the replaced characters are gone; those after them move. Text
  // written at the end (a log) has no line after it, and the search is not needed.
  const auto first = Start >= LineStarts_.back() ? LineStarts_.end()
                                                 : std::upper_bound(LineStarts_.begin(), LineStarts_.end(), Start);
  // A line starting exactly at Start stays, but one starting at Start + Length has lost its line
  // feed and goes. With starts 0, 3, 6, removing the 2 characters at 1 drops 3 and moves 6 to 4.
  const auto gone = std::upper_bound(first, LineStarts_.end(), Start + Length);
  const auto at = LineStarts_.erase(first, gone);
  const auto shift = static_cast<int32_t>(Text.size()) - Length;
  for (auto later = at; later != LineStarts_.end(); ++later) *later += shift;
  auto next = at;
  // A line starts just behind each inserted line feed: for "x\r\ny" put in at 4, the feed is at
  // index 2 and the line starts at 7. Inserting at next keeps the index sorted.
  for (size_t i = Text.find('\n'); i != std::string_view::npos; i = Text.find('\n', i + 1))
    next = LineStarts_.insert(next, Start + static_cast<int32_t>(i) + 1) + 1;
}

// Runs after the text and caret are in their final state, since the view is told from here. An
// append leaves RewrittenAt_ alone, unless CompactFormats has already set it to the revision
// counted here.
void TextModel::TextAltered(bool AppendedOnly) {
  ++Revision_;
  if (!AppendedOnly) RewrittenAt_ = Revision_;
  // A shorter text may have fewer lines than the one scrolled to. LineCount is at least 1, so the
  // result is never negative.
  if (FirstVisibleLine_ > LineCount() - 1) {
    FirstVisibleLine_ = LineCount() - 1;
    PartnerFollows();
  }
  TextModelChanged(TextChange::Text);
}

// The start is saved first because Replace leaves the old caret positions in place, and
// KeepCaretInView needs a caret that fits the new text.
void TextModel::ReplaceSelection(std::string_view Text, const TextFormat& Format) {
  const int32_t start = SelStart();
  Replace(start, SelLength(), Text, Format);
  Anchor_ = Active_ = start + static_cast<int32_t>(Text.size());
  KeepCaretInView();
  TextAltered();
}

// An emptied box gives its room back: a log cleared after a long session would otherwise
// keep megabytes it may never fill again.
void TextModel::Clear() {
  std::string().swap(Text_);
  std::vector<uint16_t>().swap(Formats_);
  std::vector<int32_t>().swap(LineStarts_);
  std::vector<TextRun>().swap(Runs_);
  // No box reaches this revision by counting, so the emptied cache cannot pass for a current one.
  RunsRevision_ = ~uint64_t{0};
  // SetText marks the line index invalid, which is needed here: the emptied LineStarts_ must be
  // rebuilt before anything reads its last element.
  SetText({});
}

void TextModel::SetText(const std::string& Text) {
  // Looked up while the old Text_ and Formats_ still match, as NumberOf may compact.
  const uint16_t number = NumberOf(CaretFormat());
  Text_ = Text;
  Formats_.clear();
  Uniform_ = true;
  UniformNumber_ = number;
  Anchor_ = Active_ = 0;
  FirstVisibleLine_ = 0;
  LineStartsValid_ = false;
  TextAltered();
}

// The numbers mean something only with their palette, so both are copied. LastNumber_ may be stale
// afterwards, which does no harm: NumberOf compares the format before using it.
void TextModel::SetContent(const TextModel& From) {
  Text_ = From.Text_;
  Formats_ = From.Formats_;
  Uniform_ = From.Uniform_;
  UniformNumber_ = From.UniformNumber_;
  Palette_ = From.Palette_;
  Anchor_ = Active_ = 0;
  FirstVisibleLine_ = 0;
  LineStartsValid_ = false;
  TextAltered();
}

// Clear gives this room back, so it has to be reserved again after one.
void TextModel::Reserve(size_t Characters, size_t Lines) {
  Text_.reserve(Characters);
  LineStarts_.reserve(Lines);
  // A large room is filled a page at a time as the text grows: large pages take far fewer
  // faults for it.
  AdviseLargePages(Text_.data(), Text_.capacity());
  AdviseLargePages(LineStarts_.data(), LineStarts_.capacity() * sizeof(int32_t));
}

void TextModel::Append(TextRun Run) {
  AppendFormatted(Run.Text, {Run.Colour, Run.Bold, Run.Italic, Run.Underline, Run.BackColour});
}

void TextModel::AppendPlain(std::string_view Text) { AppendFormatted(Text, TextFormat{}); }

void TextModel::AppendFormatted(std::string_view Text, const TextFormat& Format) {
  Replace(TextLength(), 0, Text, Format);
  Anchor_ = Active_ = TextLength();
  KeepCaretInView();
  // Marks the change as append-only, so that a view may keep what it shows and add the rest.
  TextAltered(true);
}

void TextModel::InsertAtCaret(const std::string& Text) { ReplaceSelection(Text, CaretFormat()); }

void TextModel::InsertRunAtCaret(TextRun Run) {
  ReplaceSelection(Run.Text, {Run.Colour, Run.Bold, Run.Italic, Run.Underline, Run.BackColour});
}

// The joined text goes in plain, then each run's stretch is given its own number, and the view is
// told once. Runs "ab" and "c" at 5 fill 5 to 6 and 7, and the caret ends at 8.
void TextModel::InsertRunsAtCaret(const std::vector<TextRun>& Runs) {
  std::string text;
  for (const TextRun& run : Runs) text += run.Text;
  const int32_t start = SelStart();
  Replace(start, SelLength(), text, {});
  // Replace may have left the box uniform, with no Formats_ to fill.
  SplitFormats();
  int32_t at = start;
  for (const TextRun& run : Runs) {
    if (run.Text.empty()) continue;
    const uint16_t number = NumberOf({run.Colour, run.Bold, run.Italic, run.Underline, run.BackColour});
    std::fill_n(Formats_.begin() + at, run.Text.size(), number);
    at += static_cast<int32_t>(run.Text.size());
  }
  Anchor_ = Active_ = at;
  KeepCaretInView();
  TextAltered();
}

void TextModel::ResumeRedraw() {
  // A resume without a pause is ignored, so the count cannot fall below zero.
  if (RedrawPauses_ > 0 && --RedrawPauses_ == 0) TextModelChanged(TextChange::Look);
}

// ---------------------------------------------------------------------------
// Caret, selection and lines

void TextModel::SetSelection(int32_t Start, int32_t Length) {
  Start = std::clamp(Start, 0, TextLength());
  // The length counts from the clamped start. In a text of 10, start 8 with length 5 selects 8 to
  // 10; start 5 with length -2 puts the anchor at 5 and the moving end at 3.
  const int32_t end = std::clamp(Start + Length, 0, TextLength());
  if (Start == Anchor_ && end == Active_) return;
  Anchor_ = Start;
  Active_ = end;
  CaretMoved();
}

void TextModel::MoveCaret(int32_t Position, bool Extend) {
  Active_ = std::clamp(Position, 0, TextLength());
  if (!Extend) Anchor_ = Active_;
  CaretMoved();
}

void TextModel::CaretMoved() {
  KeepCaretInView();
  TextModelChanged(TextChange::Caret);
}

bool TextModel::KeepCaretInView() {
  const int32_t line = LineFromChar(Active_);
  const int32_t shown = VisibleLineCount();
  const int32_t first = FirstVisibleLine_;
  if (line < FirstVisibleLine_)
    FirstVisibleLine_ = line;
  else if (line >= FirstVisibleLine_ + shown)
    FirstVisibleLine_ = line - shown + 1;
  if (FirstVisibleLine_ == first) return false;
  PartnerFollows();
  return true;
}

void TextModel::ScrollTogether(TextModel& One, TextModel& Other) {
  One.ScrollPartner_ = &Other;
  Other.ScrollPartner_ = &One;
  One.PartnerFollows();
}

// Sets the partner's field directly instead of calling SetFirstVisibleLine, which would call back
// here. A partner with fewer lines stops at its last one.
void TextModel::PartnerFollows() {
  if (!ScrollPartner_) return;
  TextModel& other = *ScrollPartner_;
  const int32_t line = std::clamp(FirstVisibleLine_, 0, std::max(0, other.LineCount() - 1));
  if (other.FirstVisibleLine_ == line) return;
  other.FirstVisibleLine_ = line;
  other.TextModelChanged(TextChange::Caret);
}

TextModel::~TextModel() {
  // Keeps a partner that outlives this box from following a dangling pointer.
  if (ScrollPartner_) ScrollPartner_->ScrollPartner_ = nullptr;
}

void TextModel::ScrollToCaret() {
  if (KeepCaretInView()) TextModelChanged(TextChange::Caret);
}

void TextModel::SetFirstVisibleLine(int32_t Line) {
  Line = std::clamp(Line, 0, LineCount() - 1);
  if (Line == FirstVisibleLine_) return;
  FirstVisibleLine_ = Line;
  PartnerFollows();
  TextModelChanged(TextChange::Caret);
}

void TextModel::Scroll(int32_t FirstLine) {
  const int32_t before = FirstVisibleLine_;
  SetFirstVisibleLine(FirstLine);
  // Compared after clamping, so a scroll past either end that moves nothing raises no event.
  if (FirstVisibleLine_ != before && ScrollEvent) ScrollEvent();
}

void TextModel::MouseSelect(int32_t Anchor, int32_t Active) {
  bool held = false;
  if (MouseSelectEvent) MouseSelectEvent(Anchor, Active, held);
  if (!held) SetMouseSelection(Anchor, Active);
}

void TextModel::SetMouseSelection(int32_t Anchor, int32_t Active) {
  const auto outsideLineBreak = [this](int32_t Position) {
    Position = std::clamp(Position, 0, TextLength());
    // In "ab\r\ncd", position 3 lies between the CR and the LF and becomes 2, the end of the line.
    const bool inside = Position > 0 && Position < TextLength() && Text_[static_cast<size_t>(Position) - 1] == '\r' &&
                        Text_[static_cast<size_t>(Position)] == '\n';
    return inside ? Position - 1 : Position;
  };
  Anchor = outsideLineBreak(Anchor);
  // The length is measured from the corrected anchor, so that both ends land where they were put.
  SetSelection(Anchor, outsideLineBreak(Active) - Anchor);
}

void TextModel::SetVisibleLineCount(int32_t Lines) { VisibleLines_ = std::max(0, Lines); }

void TextModel::SetLocked(bool Locked) {
  if (Locked_ == Locked) return;
  Locked_ = Locked;
  TextModelChanged(TextChange::Look);
}

// Lines start after a line feed; a CR alone starts none. The index holds at least the 0 of the
// first line, so back() is valid once it is built.
int32_t TextModel::LineFromChar(int32_t Index) const {
  if (!LineStartsValid_) {
    LineStarts_.assign(1, 0);
    for (size_t at = Text_.find('\n'); at != std::string::npos; at = Text_.find('\n', at + 1))
      LineStarts_.push_back(static_cast<int32_t>(at + 1));
    LineStartsValid_ = true;
  }
  // Writing goes on at the end, on the last line.
  if (Index >= LineStarts_.back()) return static_cast<int32_t>(LineStarts_.size()) - 1;
  const auto after = std::upper_bound(LineStarts_.begin(), LineStarts_.end(), Index);
  return static_cast<int32_t>(std::max<std::ptrdiff_t>(0, after - LineStarts_.begin() - 1));
}

int32_t TextModel::LineCount() const {
  // Called only to have the line index built.
  LineFromChar(0);
  return static_cast<int32_t>(LineStarts_.size());
}

int32_t TextModel::LineIndex(int32_t Line) const {
  if (Line == -1) Line = LineFromChar(SelStart());
  if (Line < 0 || Line >= LineCount()) return -1;
  return LineStarts_[static_cast<size_t>(Line)];
}

int32_t TextModel::LineLength(int32_t Line) const {
  const int32_t start = LineIndex(Line);
  // Unlike LineIndex, -1 does not stand for the caret's line here; it gives 0.
  if (start < 0 || Line < 0) return 0;
  if (Line + 1 >= LineCount()) return TextLength() - start;
  int32_t end = LineStarts_[static_cast<size_t>(Line) + 1] - 1;  // the line feed
  // The test against start keeps an empty line from looking at the character before it.
  if (end > start && Text_[static_cast<size_t>(end) - 1] == '\r') --end;
  return end - start;
}

// A line break is one step for the caret.
int32_t TextModel::NextPosition(int32_t Position) const {
  if (Position >= TextLength()) return TextLength();
  // At the last character, compare sees only one character and finds no match, so this needs no
  // bounds check of its own.
  if (Text_.compare(static_cast<size_t>(Position), 2, "\r\n") == 0) return Position + 2;
  return Position + 1;
}

int32_t TextModel::PreviousPosition(int32_t Position) const {
  if (Position <= 0) return 0;
  if (Position >= 2 && Text_.compare(static_cast<size_t>(Position) - 2, 2, "\r\n") == 0) return Position - 2;
  return Position - 1;
}

// Skips spaces first, then the word: in "one two", 7 goes to 4 and 4 goes to 0. Line breaks count
// as spaces, so it crosses lines.
int32_t TextModel::WordLeft(int32_t Position) const {
  while (Position > 0 && IsSpace(Text_[static_cast<size_t>(Position) - 1])) --Position;
  while (Position > 0 && !IsSpace(Text_[static_cast<size_t>(Position) - 1])) --Position;
  return Position;
}

// Skips the rest of the word and then the spaces, to stop at the next word's start: in "one two",
// 0 goes to 4.
int32_t TextModel::WordRight(int32_t Position) const {
  while (Position < TextLength() && !IsSpace(Text_[static_cast<size_t>(Position)])) ++Position;
  while (Position < TextLength() && IsSpace(Text_[static_cast<size_t>(Position)])) ++Position;
  return Position;
}

// The same column Lines lines further, or the end of a shorter line.
int32_t TextModel::LineMove(int32_t Position, int32_t Lines) const {
  const int32_t line = LineFromChar(Position);
  // The column is taken from Position each time and not remembered, so passing through a shorter
  // line loses the old one.
  const int32_t column = Position - LineIndex(line);
  const int32_t target = std::clamp(line + Lines, 0, LineCount() - 1);
  return LineIndex(target) + std::min(column, LineLength(target));
}

// ---------------------------------------------------------------------------
// Keys

void TextModel::MoveByKey(int Code, int Shift) {
  const bool extend = (Shift & KeyCode::ShiftMask) != 0;
  const bool ctrl = (Shift & KeyCode::CtrlMask) != 0;
  // Left or Right without Shift only drops a selection, leaving the caret at that side of it.
  const bool collapse = !extend && SelLength() > 0;
  const int32_t line = LineFromChar(Active_);
  int32_t target = Active_;
  switch (Code) {
    case KeyCode::Left:
      target = collapse ? SelStart() : ctrl ? WordLeft(Active_) : PreviousPosition(Active_);
      break;
    case KeyCode::Right:
      target = collapse ? SelStart() + SelLength() : ctrl ? WordRight(Active_) : NextPosition(Active_);
      break;
    case KeyCode::Up:
      target = LineMove(Active_, -1);
      break;
    case KeyCode::Down:
      target = LineMove(Active_, 1);
      break;
    case KeyCode::PageUp:
      target = LineMove(Active_, -VisibleLineCount());
      break;
    case KeyCode::PageDown:
      target = LineMove(Active_, VisibleLineCount());
      break;
    case KeyCode::Home:
      target = ctrl ? 0 : LineIndex(line);
      break;
    case KeyCode::End:
      target = ctrl ? TextLength() : LineIndex(line) + LineLength(line);
      break;
    default:
      return;
  }
  MoveCaret(target, extend);
}

bool TextModel::RoomFor(int32_t Inserted) const {
  // The selection will be replaced, so its characters do not count. With MaxLength 10, a full text
  // with 3 selected has room for Enter, which takes 2: 10 - 3 + 2 = 9.
  return MaxLength <= 0 || TextLength() - SelLength() + Inserted <= MaxLength;
}

// The handler gets Code by reference and may change it to another key or to 0. KeyDoneEvent
// follows even a swallowed key.
bool TextModel::KeyDown(int Code, int Shift) {
  if (KeyDownEvent) KeyDownEvent(Code, Shift);
  if (Code != 0) KeyDownEffect(Code, Shift);
  if (KeyDoneEvent) KeyDoneEvent();
  return Code != 0;
}

void TextModel::KeyDownEffect(int Code, int Shift) {
  // Ctrl with Alt is AltGr on some keyboards, which types a character.
  if (Code == KeyCode::A && (Shift & (KeyCode::CtrlMask | KeyCode::AltMask)) == KeyCode::CtrlMask) {
    SetSelection(0, TextLength());
    return;
  }
  // Caret keys work in a locked box too, so the lock is tested only after them. Keys MoveByKey
  // does not know do nothing.
  if (Code != KeyCode::Delete) {
    MoveByKey(Code, Shift);
    return;
  }
  if (Locked_) return;
  if (SelLength() == 0) {
    if (Active_ >= TextLength()) return;
    // Selects the next step and lets the common replacement remove it, so a CR LF goes as a whole.
    Anchor_ = NextPosition(Active_);
  }
  ReplaceSelection({}, {});
}

void TextModel::TypeCharacter(int KeyAscii) {
  if (KeyPressEvent) KeyPressEvent(KeyAscii);
  TypeEffect(KeyAscii);
  if (KeyDoneEvent) KeyDoneEvent();
}

void TextModel::TypeEffect(int KeyAscii) {
  // A KeyAscii the handler set to 0 ends here.
  if (Locked_ || KeyAscii <= 0 || KeyAscii > 255) return;
  if (KeyAscii == KeyCode::Back) {
    if (SelLength() == 0) {
      if (Active_ == 0) return;
      Anchor_ = PreviousPosition(Active_);
    }
    ReplaceSelection({}, {});
    return;
  }
  std::string typed;
  if (KeyAscii == KeyCode::Return)
    typed = "\r\n";
  else if (KeyAscii == KeyCode::Tab || Printable(KeyAscii))
    typed.assign(1, static_cast<char>(KeyAscii));
  // Other control codes left typed empty. A character without room is dropped whole, so Enter
  // never puts in half a line break.
  if (typed.empty() || !RoomFor(static_cast<int32_t>(typed.size()))) return;
  ReplaceSelection(typed, CaretFormat());
}

void TextModel::KeyUp(int Code, int Shift) {
  if (KeyUpEvent) KeyUpEvent(Code, Shift);
  if (KeyDoneEvent) KeyDoneEvent();
}

void TextModel::PressKey(int Code, int Shift) {
  // Code is passed by value, so a handler that swallows the key going down does not stop the
  // character below.
  KeyDown(Code, Shift);
  const bool types = Code == KeyCode::Back || Code == KeyCode::Tab || Code == KeyCode::Return;
  if (types && (Shift & KeyCode::CtrlMask) == 0) TypeCharacter(Code);
  KeyUp(Code, Shift);
}

void TextModel::Type(std::string_view Keys) {
  for (size_t at = 0; at < Keys.size(); ++at) {
    const char c = Keys[at];
    // A CR LF pair is one Enter; the skipped LF would otherwise type a second one.
    if (c == '\r' && at + 1 < Keys.size() && Keys[at + 1] == '\n') ++at;
    const CharacterKey key = KeyOf(c);
    // A character without a known key is still typed, but with no key going down or up.
    if (key.Code != 0) KeyDown(key.Code, key.Shift);
    TypeCharacter(c == '\n' ? KeyCode::Return : static_cast<unsigned char>(c));
    if (key.Code != 0) KeyUp(key.Code, key.Shift);
  }
}

}  // namespace pentavore
