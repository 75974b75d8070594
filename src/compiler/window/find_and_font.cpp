// "FIND -->", "GO TO LINE -->" and "FONT..." on the current tab's source box.

#include <cmath>
#include <cstdlib>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/number_text.h"

namespace pentavore {

namespace {

// A number as a person types it: blanks around, a sign, decimals.
std::optional<double> NumberOf(std::string_view Text) {
  const std::string trimmed(SupportModule::TrimBlanks(Text));
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

int16_t CompilerUserForm::SearchForText(const std::string& SText) const {
  const RichText& box = CurrentSourceBox();
  const size_t found = box.Text().find(SText, static_cast<size_t>(box.SelStart()));
  return found == std::string::npos ? int16_t{0} : static_cast<int16_t>(found + 1);
}

// Forward only, never from the top again: a selected match (or anything as long) is passed.
void CompilerUserForm::FindCommandClick() {
  RichText& box = CurrentSourceBox();
  const std::string wanted = FindText.Text();
  const auto length = static_cast<int32_t>(wanted.size());
  if (box.SelLength() == length) box.SetSelection(box.SelStart() + length);
  const int16_t found = SearchForText(wanted);
  if (found == 0) {
    Sim.ShowMessage("Cannot find the search text: " + wanted, MessageStyle::Information);
    return;
  }
  box.SetSelection(found - 1, length);
  FocusSourceBox(CurrentSourceIndex);
}

// Line 0 is the caret's own line.
void CompilerUserForm::GoToLineCommandClick() {
  const std::optional<double> number = NumberOf(GoToLineNoTextBox.Text());
  if (!number) {
    Sim.ShowMessage("Numeric value is required", MessageStyle::Exclamation);
    return;
  }
  const double line = std::nearbyint(*number) - 1;
  RichText& box = CurrentSourceBox();
  const int32_t start = line >= -1 && line < 32767 ? box.LineIndex(static_cast<int32_t>(line)) : -1;
  if (start < 0) {
    Sim.ShowMessage("Requested line is not available", MessageStyle::Information);
    return;
  }
  box.SetSelection(start);
  FocusSourceBox(CurrentSourceIndex);
  SourceTextBoxClick(CurrentSourceIndex);
}

// The box is filled again coloured, so that every character shows in the new font; that
// counts as a change of the source. A cancelled dialog changes nothing.
void CompilerUserForm::FontCommandClick() {
  if (!SlotInUse(CurrentSourceIndex)) return;
  RichText& box = CurrentSourceBox();
  const FontChoice initial{box.FontName,  box.FontSize,      box.FontBold,
                           box.FontItalic, box.FontUnderline, box.FontStrikethrough};
  Sim.ToggleStayOnTopWindows();
  const std::optional<FontChoice> chosen = Sim.Host().ShowFontDialog(initial);
  Sim.ToggleStayOnTopWindows();
  if (!chosen) return;
  box.SetFontFace(chosen->Name, chosen->Bold, chosen->Italic);
  box.SetFontSize(chosen->Size);
  box.SetFontEffects(chosen->Underline, chosen->Strikethrough);
  const std::string text = box.Text();
  const int16_t slot = CurrentSourceIndex;
  RedrawPause pause(box);
  box.Clear();
  // The refill is no edit, but a quote it adds to close a literal left open is one; a
  // refill that would not fit gives the text back as it was.
  if (!RecolourSourceText(text)) {
    box.SetText(text);
    return;
  }
  RecordRebuild(slot, text, false);
}

}  // namespace pentavore
