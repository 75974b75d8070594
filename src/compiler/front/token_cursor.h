#pragma once
// Pass 1 (the tokenizer) and the token cursor through which every later pass reads the
// program. A word is upper-cased; the parts of character and string literals keep their
// case. Each token is highlighted in the source box as it is found and as it is read.

#include <cstdint>
#include <string>
#include <string_view>

namespace pentavore {

class SourceCompiler;

inline constexpr int16_t kSourceTooLongError = 1297;

namespace SupportModule {
// The characters that end a word; each is a token of its own unless it is a blank, a TAB,
// a line break or a comment marker.
inline constexpr std::string_view kTokenDelimiters = " ()=,+-%*/<>|&~\"'$;.:\t\r\n";
// From 1-based position Start, the first character of Text that is one of Delimiters:
// returns its position (0 when there is none). Word is that delimiter when it stands at
// Start (IsDelimiter true), else the text before it.
int16_t NextDelimiter(int16_t Start, std::string_view Text, std::string_view Delimiters, std::string& Word,
                      bool& IsDelimiter);
}  // namespace SupportModule

class Tokenizer {
 public:
  explicit Tokenizer(SourceCompiler& compiler) : C(compiler) {}
  void Tokenize(const std::string& Source);
  // Shows the token found and stores it; a full table drops it.
  void AddToken(int16_t Offset, const std::string& Text, bool UpperCase);
  // The offset of the first slot (current or left from an earlier compilation) whose text
  // equals Text exactly; 0 when none does.
  int16_t FindTokenOffset(const std::string& Text) const;

 private:
  // One step of the scan from Position; returns false when tokenizing ends.
  bool ScanStep(const std::string& Source, int32_t& Position, bool& InComment, bool& LimitReported);
  // The end of the text right after a token means the last line lacks its line break.
  void CheckNotAtEnd(const std::string& Source, int32_t Position);
  void AddTokenUnlessComment(bool InComment, int32_t Offset, const std::string& Text, bool UpperCase);
  SourceCompiler& C;
};

class TokenCursor {
 public:
  explicit TokenCursor(SourceCompiler& compiler) : C(compiler) {}
  std::string PeekToken(int16_t Ahead) const;
  void NextToken();
  bool PeekTokenIs(std::string_view Text, int16_t Ahead, bool ReportAtEnd);
  bool NextTokenIs(std::string_view Text);
  void AdvanceToken();
  bool ExpectKeyword(std::string_view Keyword, bool Required = false, std::string_view Context = {});
  // Consumes Keyword when it is the next token, saying nothing either way (also at the end).
  bool TakeKeyword(std::string_view Keyword);
  // Moves one token on without showing it.
  void SkipToken();
  bool AtLastToken() const;

 private:
  SourceCompiler& C;
};

}  // namespace pentavore
