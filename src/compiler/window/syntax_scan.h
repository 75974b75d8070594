#pragma once
// The token scan behind the source boxes' colours: comments green, string literals magenta,
// keywords blue (in any letter case), the rest black. The scan is the same whether the
// characters already in a box are coloured where they stand or a text is put in token by
// token; only in the second way is a literal left open closed with its quote.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pentavore {

// Colours as 0x00BBGGRR.
namespace SyntaxColour {
inline constexpr uint32_t Comment = 0x00FF00;
inline constexpr uint32_t Literal = 0xFF00FF;
inline constexpr uint32_t Keyword = 0xFF0000;
inline constexpr uint32_t Plain = 0x000000;
}  // namespace SyntaxColour

// A piece of the scanned text: a token with its colour, or characters passed over (line
// ends, blanks, ";"), which keep their colour in place and are written black when put in.
struct ColouredPiece {
  std::string Text;
  std::optional<uint32_t> Colour;
};

struct SyntaxScanner {
  // Asked with a token in upper case.
  std::function<bool(std::string_view)> IsKeyword;
  // Lets the event loop run: after each token and for each character looked at while
  // finding a closing quote or passing the blanks after a word.
  std::function<void()> Yield;
  // The pieces of Text in order. With ClosesLiterals, a literal without its closing quote
  // gets one at the end, so the pieces then spell Text with that quote added.
  std::vector<ColouredPiece> Scan(std::string_view Text, bool ClosesLiterals) const;
};

}  // namespace pentavore
