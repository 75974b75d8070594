#pragma once
// Writing coloured text into a rich-text box at its caret, as the compiler's progress box,
// the error reporter and the activity logs do. The caret's own format is left as it was,
// so later plain insertions come out as before.

#include <cstdint>
#include <string>

namespace pentavore {

class RichText;

// Colours as the boxes hold them: 0x00BBGGRR.
namespace TextColour {
inline constexpr uint32_t Black = 0x000000;
inline constexpr uint32_t Red = 0x0000FF;
inline constexpr uint32_t Blue = 0xFF0000;
inline constexpr uint32_t Magenta = 0xFF00FF;
inline constexpr uint32_t White = 0xFFFFFF;
}  // namespace TextColour

namespace SupportModule {

void AppendRichText(RichText& Box, const std::string& Text, uint32_t Colour, bool Bold = false, bool Italic = false,
                    bool Underline = false);
void AppendHighlightedText(RichText& Box, const std::string& Text, uint32_t ForeColour, uint32_t BackColour);
void SetSelectionBackColour(RichText& Box, uint32_t Colour);

}  // namespace SupportModule
}  // namespace pentavore
