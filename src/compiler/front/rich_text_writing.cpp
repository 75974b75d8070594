/*
 * Builds runs of text that carry their own colours and style and inserts them at a rich-text box's
 * caret, and sets the background colour of a box's selection.
 */
#include "compiler/front/rich_text_writing.h"

#include "shell/controls.h"

namespace pentavore::SupportModule {

// The inserted text takes its own format directly; the caret keeps its format.
void AppendRichText(RichText& Box, const std::string& Text, uint32_t Colour, bool Bold, bool Italic, bool Underline) {
  Box.InsertRunAtCaret({Text, Colour, Bold, Italic, Underline});
}

void AppendHighlightedText(RichText& Box, const std::string& Text, uint32_t ForeColour, uint32_t BackColour) {
  TextRun run{Text, ForeColour, Box.SelBold, Box.SelItalic, Box.SelUnderline};
  // Keeps the low 24 bits, so the signed field never turns negative: 0xFF00FFFF is stored as
  // 0x0000FFFF.
  run.BackColour = static_cast<int32_t>(BackColour & 0xFFFFFF);
  Box.InsertRunAtCaret(std::move(run));
}

void SetSelectionBackColour(RichText& Box, uint32_t Colour) {
  Box.SetSelectionBackColour(static_cast<int32_t>(Colour & 0xFFFFFF));
}

}  // namespace pentavore::SupportModule
