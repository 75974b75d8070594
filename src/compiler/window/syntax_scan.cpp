/*
 * Splits source text into coloured pieces for the source boxes. Each scan makes one walk, whose
 * position moves through the text while tokens are put in with a colour and line ends, blanks and
 * semicolons are passed over without one. The comment and string flags carry over from token to
 * token and settle the colour before any keyword lookup. Since the event loop may run in the
 * middle, the viewed text must stay alive and unchanged until the scan returns.
 */
#include "compiler/window/syntax_scan.h"

#include <cctype>

#include "compiler/front/token_cursor.h"

namespace pentavore {

namespace {

class TokenWalk {
 public:
  TokenWalk(const SyntaxScanner& scanner, std::string_view text) : S(scanner), Text(text) {}

  std::vector<ColouredPiece> Run(bool closesLiterals) {
    while (At < Text.size()) {
      std::string token;
      bool isDelimiter = false;
      // Positions given to and returned by this call count from 1 while At counts from 0, hence
      // the + 1 here and the found - 1 below.
      const int16_t found = SupportModule::NextDelimiter(static_cast<int16_t>(At + 1), Text,
                                                         SupportModule::kTokenDelimiters, token, isDelimiter);
      if (found == 0) break;
      if (isDelimiter)
        Delimiter(token[0], closesLiterals);
      else
        Word(token, static_cast<size_t>(found - 1));
      Yield();
    }
    // What follows the last delimiter holds no blank: it is one word, and like every word
    // no part of a literal before it.
    if (At < Text.size()) {
      String = false;
      Put(Text.substr(At));
    }
    return std::move(Pieces);
  }

 private:
  void Delimiter(char c, bool closesLiterals) {
    switch (c) {
      case '\r':
      case '\n':
      case ';':
        // A semicolon ends a comment as a line end does: in "% a; b" the b is coloured as an
        // ordinary word.
        Comment = false;
        Pass(1);
        break;
      case '%':
        Comment = true;
        String = false;
        Put(Text.substr(At++, 1));
        break;
      case ' ':
      case '\t':
        Pass(1);
        break;
      case '"':
      case '\'':
        String = c == '"';
        Literal(c, closesLiterals);
        break;
      default:
        String = false;
        Put(Text.substr(At++, 1));
        break;
    }
  }

  // The opening quote, what lies up to the next quote of the same kind (across line ends),
  // and the closing quote.
  void Literal(char quote, bool closesLiterals) {
    Put(Text.substr(At++, 1));
    size_t close = At;
    while (close < Text.size() && Text[close] != quote) {
      ++close;
      Yield();
    }
    Put(Text.substr(At, close - At));
    At = close;
    // With "ab as the whole text, closing the literal makes four characters out of three.
    // Colouring in place must not ask for that, as its caller advances through the box by piece
    // lengths.
    if (At < Text.size())
      Put(Text.substr(At++, 1));
    else if (closesLiterals)
      Put(std::string_view(&quote, 1));
  }

  void Word(const std::string& word, size_t end) {
    String = false;
    Put(word);
    At = end;
    size_t blanks = 0;
    while (At + blanks < Text.size() && (Text[At + blanks] == ' ' || Text[At + blanks] == '\t')) {
      ++blanks;
      Yield();
    }
    if (blanks > 0) Pass(blanks);
  }

  uint32_t ColourOf(std::string_view token) const {
    if (Comment) return SyntaxColour::Comment;
    if (String) return SyntaxColour::Literal;
    std::string upper(token);
    // The cast to unsigned char matters: toupper is undefined for the negative values that bytes
    // above 127 may have as plain char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return S.IsKeyword && S.IsKeyword(upper) ? SyntaxColour::Keyword : SyntaxColour::Plain;
  }

  // A token in its colour.
  void Put(std::string_view token) {
    if (token.empty()) return;
    const uint32_t colour = ColourOf(token);
    // A passed-over piece has no colour, which differs from black, so plain words are not merged
    // with the blanks around them.
    if (!Pieces.empty() && Pieces.back().Colour == colour) {
      Pieces.back().Text += token;
      return;
    }
    Pieces.push_back({std::string(token), colour});
  }

  void Pass(size_t count) {
    const std::string_view passed = Text.substr(At, count);
    At += count;
    if (!Pieces.empty() && !Pieces.back().Colour) {
      Pieces.back().Text += passed;
      return;
    }
    Pieces.push_back({std::string(passed), std::nullopt});
  }

  void Yield() const {
    if (S.Yield) S.Yield();
  }

  const SyntaxScanner& S;
  std::string_view Text;
  size_t At = 0;
  bool Comment = false, String = false;
  std::vector<ColouredPiece> Pieces;
};

}  // namespace

std::vector<ColouredPiece> SyntaxScanner::Scan(std::string_view Text, bool ClosesLiterals) const {
  return TokenWalk(*this, Text).Run(ClosesLiterals);
}

}  // namespace pentavore
