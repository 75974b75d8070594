// The hex dump of the binary code window: the address box and the data box, one line per
// sixteen bytes, and the scroll bar that keeps both on the same line.

#include <algorithm>
#include <string>

#include "app/simulator.h"
#include "compiler/window/binary_code_form.h"
#include "shell/number_text.h"
#include "shell/platform.h"

namespace pentavore {

namespace {
constexpr int kBytesPerLine = 16;
constexpr int kDigitsPerLine = 2 * kBytesPerLine;
}  // namespace

// "0000: " beside each line of 32 upper-case digits (fewer on the last line); every line,
// the last included, ends with a line break.
void BinaryCodeForm::WriteDump() {
  std::string addresses, data;
  for (size_t at = 0; at < CodeBytes.size(); at += kBytesPerLine) {
    addresses += SupportModule::PaddedNumber(static_cast<int>(at), 4) + ": \r\n";
    data += SupportModule::BytesToHex(CodeBytes.data() + at, std::min<size_t>(kBytesPerLine, CodeBytes.size() - at));
    data += "\r\n";
  }
  Platform& host = Sim.Host();
  const MousePointer pointer = host.GetMousePointer();
  host.SetMousePointer(MousePointer::Hourglass);
  {
    const RedrawPause frozen(BinaryCodeAddrText);
    BinaryCodeAddrText.Clear();
    BinaryCodeAddrText.Append(TextRun{addresses});
  }
  {
    const RedrawPause frozen(BinaryCodeDataText);
    BinaryCodeDataText.Clear();
    BinaryCodeDataText.Append(TextRun{data});
  }
  host.SetMousePointer(pointer);
  // The caret stands at the start of the empty line after the last address line.
  DumpLineCount = static_cast<int16_t>(BinaryCodeAddrText.LineFromChar(BinaryCodeAddrText.SelStart()));
  CodeListVScrollBar.SetRange(0, DumpLineCount);
  BinaryCodeAddrText.SetSelection(0);
  BinaryCodeDataText.SetSelection(0);
}

// Line n of the data box holds bytes 16n to 16n + 15, two digits each; a selection that
// runs past the end of a line takes the line break's two characters too.
void BinaryCodeForm::HighlightCodeBytes(int32_t Address, int32_t Length) {
  RichText& data = BinaryCodeDataText;
  if (data.TextLength() == 0) return;
  const int32_t column = (Address % kBytesPerLine) * 2;
  const int32_t line = Address / kBytesPerLine;
  int32_t characters = Length * 2;
  for (int32_t n = column + characters; n > kDigitsPerLine; n -= kDigitsPerLine) characters += 2;
  const int32_t start = Address < 0 ? -1 : data.LineIndex(line);
  if (start < 0) {
    Sim.ShowMessage("Bad address offset " + std::to_string(Address), MessageStyle::Exclamation);
    return;
  }
  // Only a byte that the line shows can be selected (not its line break).
  if (column >= data.LineLength(line)) {
    Sim.ShowMessage("Bad address range " + std::to_string(characters), MessageStyle::Exclamation);
    return;
  }
  const int32_t oldCaret = data.SelStart();
  data.SetSelection(start + column, characters);
  // The address box follows the end the selection moved to.
  const int32_t followed = data.SelStart() > oldCaret ? data.SelStart() + data.SelLength() : data.SelStart();
  CaretToLineStart(BinaryCodeAddrText, data.LineFromChar(followed));
}

void BinaryCodeForm::CaretToLineStart(RichText& Box, int32_t Line) {
  const int32_t start = Box.LineIndex(Line);
  if (start >= 0) Box.SetSelection(start);
}

void BinaryCodeForm::MoveScrollBarQuietly(int32_t Line) {
  ScrollSyncSuppressed = true;
  CodeListVScrollBar.SetValue(Line);
  // Cleared also when the bar did not move and so its handler did not run.
  ScrollSyncSuppressed = false;
}

void BinaryCodeForm::FocusDataBox() {
  if (Visible()) Sim.Host().SetFocus(BinaryCodeDataText);
}

// ---------------------------------------------------------------------------
// Keeping the two boxes and the scroll bar on one line

void BinaryCodeForm::BinaryCodeAddrTextClick() {
  const int32_t line = BinaryCodeAddrText.LineFromChar(BinaryCodeAddrText.SelStart());
  CaretToLineStart(BinaryCodeDataText, line);
  MoveScrollBarQuietly(line);
  Sim.Host().SetFocus(BinaryCodeAddrText);
}

void BinaryCodeForm::BinaryCodeDataTextClick() {
  const int32_t line = BinaryCodeDataText.LineFromChar(BinaryCodeDataText.SelStart());
  CaretToLineStart(BinaryCodeAddrText, line);
  MoveScrollBarQuietly(line);
  Sim.Host().SetFocus(BinaryCodeDataText);
}

namespace {
// The line Up or Down leads to from Line, within the dump.
int32_t LineAfterKey(int KeyCode, int32_t Line, int32_t LastLine) {
  if (KeyCode == KeyCode::Down && Line < LastLine) return Line + 1;
  if (KeyCode == KeyCode::Up && Line > 0) return Line - 1;
  return Line;
}
}  // namespace

void BinaryCodeForm::BinaryCodeAddrTextKeyDown(int& KeyCode, int) {
  if (KeyCode != KeyCode::Up && KeyCode != KeyCode::Down) {
    KeyCode = 0;
    return;
  }
  RichText& box = BinaryCodeAddrText;
  const int32_t line = LineAfterKey(KeyCode, box.LineFromChar(box.SelStart()), DumpLineCount);
  MoveScrollBarQuietly(line);
  CaretToLineStart(BinaryCodeDataText, line);
}

void BinaryCodeForm::BinaryCodeDataTextKeyDown(int& KeyCode, int) {
  RichText& box = BinaryCodeDataText;
  const int32_t caret = box.SelStart();
  int32_t line = box.LineFromChar(caret);
  switch (KeyCode) {
    case KeyCode::Up:
    case KeyCode::Down:
      line = LineAfterKey(KeyCode, line, DumpLineCount);
      break;
    case KeyCode::Right:
      line = box.LineFromChar(caret == box.LineIndex(line) + kDigitsPerLine ? caret + 2 : caret);
      break;
    case KeyCode::Left:
      line = box.LineFromChar(caret == box.LineIndex(line) ? std::max(0, caret - 2) : caret);
      break;
    default:
      KeyCode = 0;
      return;
  }
  MoveScrollBarQuietly(line);
  CaretToLineStart(BinaryCodeAddrText, line);
}

void BinaryCodeForm::CodeListVScrollBarChange() {
  if (!ScrollSyncSuppressed) {
    const int line = std::clamp(CodeListVScrollBar.Value(), 0, static_cast<int>(std::max<int16_t>(0, DumpLineCount)));
    CaretToLineStart(BinaryCodeAddrText, line);
    CaretToLineStart(BinaryCodeDataText, line);
    FocusDataBox();
  }
  ScrollSyncSuppressed = false;
}

// The wheel over either box scrolls both; the bar's thumb follows to the first line shown,
// and the carets, with the decoded bytes selected, stay where they are.
void BinaryCodeForm::CodeBoxScroll(const RichText& Box) { MoveScrollBarQuietly(Box.FirstVisibleLine()); }

void BinaryCodeForm::CodeListVScrollBarScroll(int Value) {
  CaretToLineStart(BinaryCodeAddrText, Value);
  CaretToLineStart(BinaryCodeDataText, Value);
  FocusDataBox();
}

}  // namespace pentavore
