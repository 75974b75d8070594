/*
 * Moves one shared cursor over the token table and compares tokens relative to it, mostly the one
 * just after it. The peeking methods leave the cursor where it is. NextToken, TakeKeyword and
 * ExpectKeyword also refresh CurrentToken when they move, but AdvanceToken and SkipToken change
 * only the cursor, so CurrentToken still holds the earlier text after them.
 */
#include "compiler/front/token_cursor.h"

#include "compiler/front/source_compiler.h"
#include "compiler/front/token_text.h"

namespace pentavore {

namespace {
inline constexpr int16_t kEndWhileExpectingToken = 1095;
inline constexpr int16_t kSourceEndedError = 1096;
inline constexpr int16_t kKeywordMissingError = 1094;
inline constexpr int16_t kEndWhileExpectingKeyword = 1097;
inline constexpr int16_t kEndNearToken = 1098;
}  // namespace

// With five tokens this holds from cursor 4 onwards, so it also covers a cursor that has run past
// the end, and an empty table.
bool TokenCursor::AtLastToken() const { return C.S.TokenCursor >= C.S.TokenCount - 1; }

std::string TokenCursor::PeekToken(int16_t Ahead) const {
  const int32_t index = C.S.TokenCursor + Ahead;
  // Outside the table the result is an empty string, so callers can look ahead without checking
  // for the end first.
  if (index < 0 || index >= C.S.TokenCount) return {};
  return C.S.TokenTable[static_cast<size_t>(index)].Text;
}

void TokenCursor::NextToken() {
  CompilerState& s = C.S;
  // Reading on past the end never takes the cursor beyond the table, so it cannot wrap round.
  if (s.TokenCursor < kTokenTableSize) ++s.TokenCursor;
  if (s.TokenCursor < s.TokenCount) {
    C.Reporter.ShowCurrentToken();
    s.CurrentToken = s.TokenTable[static_cast<size_t>(s.TokenCursor)].Text;
  } else {
    // Cleared so that the last token is not taken for a current one after the end.
    s.CurrentToken.clear();
  }
}

bool TokenCursor::PeekTokenIs(std::string_view Text, int16_t Ahead, bool ReportAtEnd) {
  const int32_t index = C.S.TokenCursor + Ahead;
  if (index >= 0 && index < C.S.TokenCount)
    return SupportModule::EqualsUpper(C.S.TokenTable[static_cast<size_t>(index)].Text, Text);
  // Only a position outside the table is reported; a token that merely differs gives a silent
  // false.
  if (ReportAtEnd)
    C.Reporter.ReportSyntaxError(kEndWhileExpectingToken,
                                 "Unexpected end of source file while expecting token " + std::string(Text) + "!",
                                 false);
  return false;
}

bool TokenCursor::NextTokenIs(std::string_view Text) {
  // The end is an error here even if the caller is just probing; TakeKeyword is the quiet
  // alternative.
  if (!AtLastToken()) return PeekTokenIs(Text, 1, false);
  C.Reporter.ReportSyntaxError(kSourceEndedError, "Unexpected end of source file is encountered", false);
  return false;
}

void TokenCursor::AdvanceToken() {
  if (!AtLastToken())
    ++C.S.TokenCursor;
  else
    C.Reporter.ReportSyntaxError(kSourceEndedError, "Unexpected end of source file is encountered", false);
}

void TokenCursor::SkipToken() { ++C.S.TokenCursor; }

bool TokenCursor::TakeKeyword(std::string_view Keyword) {
  // The end test comes first, which guarantees that the increment below lands on an existing
  // token. On failure nothing has moved and nothing is reported.
  if (AtLastToken() || !PeekTokenIs(Keyword, 1, false)) return false;
  // Must precede the increment, while the keyword is still the next token.
  C.Reporter.ShowNextToken();
  ++C.S.TokenCursor;
  C.S.CurrentToken = C.S.TokenTable[static_cast<size_t>(C.S.TokenCursor)].Text;
  return true;
}

// Consumes Keyword when it is the very next token. A required keyword is traced and its
// absence is an error; at the end of the tokens the end itself is reported as well.
bool TokenCursor::ExpectKeyword(std::string_view Keyword, bool Required, std::string_view Context) {
  CompileReporter& reporter = C.Reporter;
  const std::string keyword(Keyword);
  if (Required) reporter.TraceScanning(keyword);
  if (NextTokenIs(Keyword)) {
    reporter.ShowNextToken();
    AdvanceToken();
    C.S.CurrentToken = C.S.TokenTable[static_cast<size_t>(C.S.TokenCursor)].Text;
    // An optional keyword is traced as a statement only if the token is a single character.
    if (Required)
      reporter.TraceFound();
    else if (C.S.CurrentToken.size() == 1)
      reporter.TraceStatement(keyword, true);
    return true;
  }
  if (Required) {
    if (reporter.Tracing()) reporter.WritePlain(" - Not found \r\n");
    std::string text = "Missing keyword " + keyword;
    if (!Context.empty()) text += ": " + std::string(Context);
    reporter.ReportSyntaxError(kKeywordMissingError, text, false);
  }
  // A failed match has not moved the cursor, so this repeats the test made in NextTokenIs. At the
  // end a required keyword therefore reports 1096, 1094 and 1097 in turn, and an optional one 1096
  // and 1098.
  if (AtLastToken()) {
    if (Required) {
      reporter.ReportSyntaxError(kEndWhileExpectingKeyword,
                                 "Unexpected end of source file while expecting keyword  " + keyword, false);
    } else {
      // NextToken can leave the cursor just past the end, so it is pulled back: with five tokens,
      // 5 becomes 4. An empty table gives -1 and an empty text.
      const int32_t last = std::min<int32_t>(C.S.TokenCursor, C.S.TokenCount - 1);
      const std::string near = last >= 0 ? C.S.TokenTable[static_cast<size_t>(last)].Text : std::string();
      reporter.ReportSyntaxError(kEndNearToken, "Unexpected end of source file near " + near, false);
    }
  }
  return false;
}

}  // namespace pentavore
