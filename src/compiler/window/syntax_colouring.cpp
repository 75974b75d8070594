// The source boxes' colours while the text is edited: one line coloured where it stands or
// rebuilt token by token, and texts put in coloured. The scan itself is SyntaxScanner's.

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"

namespace pentavore {

void CompilerUserForm::RecolourSourceLine(bool Rebuild, std::optional<int32_t> LineNo,
                                          std::optional<int32_t> Position) {
  RichText& box = CurrentSourceBox();
  RedrawPause pause(box);
  // While the flag is up, the changes made here are not taken as the user's edits.
  const bool wasColouring = ColouringSource;
  ColouringSource = true;
  const int32_t line = Position ? box.LineFromChar(*Position) : LineNo ? *LineNo : box.LineFromChar(box.SelStart());
  const int32_t first = line >= 0 ? box.LineIndex(line) : -1;
  if (first >= 0) {
    const int32_t next = box.LineIndex(line + 1);
    const int32_t end = next >= 0 ? next - 2 : box.TextLength();
    if (end > first) {
      const std::string text = box.Text().substr(static_cast<size_t>(first), static_cast<size_t>(end - first));
      if (Rebuild) {
        box.SetSelection(first, end - first);
        RecolourSourceText(text);
      } else {
        box.SetSelection(first);
        ColourSourceText(text);
      }
    }
  }
  ColouringSource = wasColouring;
}

void CompilerUserForm::ColourSourceText(const std::string& Text) {
  RichText& box = CurrentSourceBox();
  int32_t at = box.SelStart();
  for (const ColouredPiece& piece : Scanner_.Scan(Text, false)) {
    const auto length = static_cast<int32_t>(piece.Text.size());
    if (piece.Colour) box.SetRangeFormat(at, length, TextFormat{*piece.Colour});
    at += length;
  }
  box.SetSelection(at);
  box.SelColor = SyntaxColour::Plain;
}

bool CompilerUserForm::RecolourSourceText(const std::string& Text, int16_t SourceIndex) {
  RichText* box = SourceIndex < 0 ? &CurrentSourceBox() : SourceBox(SourceIndex);
  if (!box) return false;
  std::vector<TextRun> runs;
  size_t length = 0;
  for (ColouredPiece& piece : Scanner_.Scan(Text, true)) {
    length += piece.Text.size();
    runs.push_back({std::move(piece.Text), piece.Colour.value_or(SyntaxColour::Plain)});
  }
  if (!FitsInBox(*box, length, "The text")) return false;
  box->InsertRunsAtCaret(runs);
  box->SelColor = SyntaxColour::Plain;
  return true;
}

}  // namespace pentavore
