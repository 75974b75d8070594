#include <algorithm>

#include "app/simulator.h"
#include "compiler/front/rich_text_writing.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/token_text.h"
#include "compiler/window/compiler_user_form.h"

namespace pentavore {

namespace {

inline constexpr int32_t kMaxSourceLength = 32767;
inline constexpr int16_t kTokenLimitError = 1295;
inline constexpr int16_t kMissingDelimiterError = 1095;
inline constexpr int16_t kEndOfSourceError = 1096;

// Tokens are echoed into the progress box in magenta bold; the box's caret format is put
// back however tokenizing ends.
class EchoFormat {
 public:
  explicit EchoFormat(RichText& box) : Box(box), Colour(box.SelColor), Bold(box.SelBold) {
    Box.SelColor = TextColour::Magenta;
    Box.SelBold = true;
  }
  ~EchoFormat() {
    Box.SelColor = Colour;
    Box.SelBold = Bold;
  }
  EchoFormat(const EchoFormat&) = delete;
  EchoFormat& operator=(const EchoFormat&) = delete;

 private:
  RichText& Box;
  uint32_t Colour;
  bool Bold;
};

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

namespace SupportModule {

int16_t NextDelimiter(int16_t Start, std::string_view Text, std::string_view Delimiters, std::string& Word,
                      bool& IsDelimiter) {
  Word.clear();
  IsDelimiter = false;
  const size_t from = static_cast<size_t>(std::max<int16_t>(Start, 1) - 1);
  if (from >= Text.size()) return 0;
  const size_t at = Text.find_first_of(Delimiters, from);
  if (at == std::string_view::npos) return 0;
  IsDelimiter = at == from;
  Word = IsDelimiter ? Text.substr(at, 1) : Text.substr(from, at - from);
  return static_cast<int16_t>(at + 1);
}

}  // namespace SupportModule

// Pass 1: splits the source into tokens, one scan step at a time, yielding (and pausing,
// unless fast compilation is on) after each step so that the display keeps up.
void Tokenizer::Tokenize(const std::string& Source) {
  CompilerState& s = C.S;
  s.TokenCount = 0;
  const std::string* text = &Source;
  std::string shortened;
  if (static_cast<int32_t>(Source.size()) > kMaxSourceLength) {
    // Positions in the source are 16-bit: a longer text cannot be compiled.
    C.Reporter.ReportSyntaxError(kSourceTooLongError,
                                 "Compiler limitation: Source text is longer than 32767 characters", false);
    shortened = Source.substr(0, kMaxSourceLength);
    text = &shortened;
  }
  const auto length = static_cast<int32_t>(text->size());
  int32_t position = 1;
  while (position <= length && (*text)[static_cast<size_t>(position - 1)] == ' ') ++position;
  {
    EchoFormat echo(C.Reporter.ProgressBox());
    bool inComment = false, limitReported = false;
    while (position <= length) {
      const bool more = ScanStep(*text, position, inComment, limitReported);
      C.Sim.Host().DoEvents();
      if (!s.FastCompile) C.Window.Wait(300);
      if (!more || s.CancelCompile) break;
    }
  }
  C.Reporter.WritePlain("\r\n");
}

bool Tokenizer::ScanStep(const std::string& Source, int32_t& Position, bool& InComment, bool& LimitReported) {
  CompilerState& s = C.S;
  if (s.TokenCount >= kTokenTableSize && !LimitReported) {
    C.Reporter.ReportSyntaxError(kTokenLimitError, "Compiler limitation: Maximum number of tokens exceeded");
    LimitReported = true;
  }
  const auto length = static_cast<int32_t>(Source.size());
  std::string word;
  bool isDelimiter = false;
  const int32_t d = SupportModule::NextDelimiter(static_cast<int16_t>(Position), Source,
                                                 SupportModule::kTokenDelimiters, word, isDelimiter);
  if (d == 0) {  // the last word, without a line break after it
    AddTokenUnlessComment(InComment, Position - 1, Source.substr(static_cast<size_t>(Position - 1)), true);
    Position = length + 1;
    return false;
  }
  switch (isDelimiter ? word.front() : '\0') {
    case '\r':
    case '\n':
    case ';':  // a comment ends at the end of the line or at a semicolon
      InComment = false;
      Position = d + 1;
      return true;
    case '%':
      InComment = true;
      Position = d + 1;
      return true;
    case ' ':
    case '\t':
      Position = d + 1;
      return true;
    case '\'':  // a character literal: the quote, the one character after it, a closing quote
      AddTokenUnlessComment(InComment, d - 1, "'", true);
      AddTokenUnlessComment(InComment, d, d < length ? Source.substr(static_cast<size_t>(d), 1) : "", false);
      AddTokenUnlessComment(InComment, d + 1, "'", true);
      Position = d + 3;
      return true;
    case '"': {  // a string literal runs to the next double quote, across lines if need be
      const size_t close = Source.find('"', static_cast<size_t>(d));
      if (close == std::string::npos) {
        C.Reporter.ReportSyntaxError(kMissingDelimiterError, "Missing string literal delimiter", false);
        AddTokenUnlessComment(InComment, d - 1, "\"", true);
        AddTokenUnlessComment(InComment, d, Source.substr(static_cast<size_t>(d)), false);
        Position = length + 1;
        return false;
      }
      AddTokenUnlessComment(InComment, d - 1, "\"", true);
      AddTokenUnlessComment(InComment, d, Source.substr(static_cast<size_t>(d), close - static_cast<size_t>(d)),
                            false);
      AddTokenUnlessComment(InComment, static_cast<int32_t>(close), "\"", true);
      Position = static_cast<int32_t>(close) + 2;
      return true;
    }
    default:
      break;
  }
  // A word, or a delimiter that is a token of its own.
  CheckNotAtEnd(Source, d);
  int32_t next = d + (isDelimiter ? 1 : 0);
  if (!isDelimiter) {
    while (next <= length && IsBlankOrTab(Source[static_cast<size_t>(next - 1)])) {
      CheckNotAtEnd(Source, next);
      ++next;
    }
  }
  AddTokenUnlessComment(InComment, Position - 1, word, true);
  Position = next;
  return true;
}

void Tokenizer::CheckNotAtEnd(const std::string& Source, int32_t Position) {
  if (Position == static_cast<int32_t>(Source.size()))
    C.Reporter.ReportSyntaxError(kEndOfSourceError, "Unexpected end of source file is encountered!", false);
}

void Tokenizer::AddTokenUnlessComment(bool InComment, int32_t Offset, const std::string& Text, bool UpperCase) {
  if (!InComment) AddToken(static_cast<int16_t>(Offset), Text, UpperCase);
}

void Tokenizer::AddToken(int16_t Offset, const std::string& Text, bool UpperCase) {
  CompilerState& s = C.S;
  if (s.TokenCount >= kTokenTableSize) return;
  C.Reporter.SourceBox().SetSelection(Offset, static_cast<int32_t>(Text.size()));
  C.Window.DisplayLineColNumbers(C.Window.CurrentSourceIndex);
  C.Reporter.WritePlain(Text + " ");
  Token& token = s.TokenTable[static_cast<size_t>(s.TokenCount++)];
  token.Text = UpperCase ? SupportModule::UpperCase(Text) : Text;
  token.Offset = Offset;
  token.Length = static_cast<int16_t>(Text.size());
}

int16_t Tokenizer::FindTokenOffset(const std::string& Text) const {
  for (const Token& token : C.S.TokenTable)
    if (token.Text == Text) return token.Offset;
  return 0;
}

}  // namespace pentavore
