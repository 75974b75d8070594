/*
 * Runs the lexer on short texts and checks the token table, then walks that table with the token
 * cursor. Both halves work on the state in S: the lexer fills TokenTable and TokenCount, and the
 * cursor moves TokenCursor and sets CurrentToken. The cursor tests therefore tokenize first.
 * Messages that are listed rather than raised are read back from the progress box.
 */
#include <gtest/gtest.h>

#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

class TokenizerTest : public CompilerFixture {
 protected:
  // Puts the text in the source box too, because the cursor later selects tokens there. ErrorOf
  // hands back a raised error as a value, with Number 0 if none was raised.
  SimError Tokenize(const std::string& source) {
    Window.CurrentSourceBox().SetText(source);
    return ErrorOf([&] { Compiler.Lexer.Tokenize(source); });
  }
};

struct TokenCase {
  const char* Source;
  std::vector<std::string> Tokens;
};

// Words are upper-cased outside literals, and each quote that delimits a literal is a token of its
// own. An empty literal still yields an empty token between its quotes.
TEST_F(TokenizerTest, SplitsWordsDelimitersLiteralsAndComments) {
  const std::vector<TokenCase> cases = {
      {"IF x<=10 THEN\r\n", {"IF", "X", "<", "=", "10", "THEN"}},
      {"A = \"Hello, World\"\r\n", {"A", "=", "\"", "Hello, World", "\""}},
      {"A = \"\"\r\n", {"A", "=", "\"", "", "\""}},
      {"C = 'x'\r\n", {"C", "=", "'", "x", "'"}},
      {"% words ; X = 1\r\n", {"X", "=", "1"}},
      // A quote in a comment still opens a literal, which runs on to the next quote.
      {"% a \"quote\r\nX = 1\"\r\nY\r\n", {"Y"}},
      {"#PRAGMA x_1 $A.b\tc:d\r\n", {"#PRAGMA", "X_1", "$", "A", ".", "B", "C", ":", "D"}},
      {"  last", {"LAST"}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.Source);
    EXPECT_EQ(Tokenize(c.Source).Number, 0);
    EXPECT_EQ(Tokens(), c.Tokens);
  }
}

TEST_F(TokenizerTest, TokensKnowWhereTheyStandAndAreEchoedInMagentaBold) {
  Tokenize("A = \"Hi, you\"\r\nb = \"\"\r\n");
  const Token& literal = S.TokenTable[3];
  EXPECT_EQ(literal.Text, "Hi, you");
  // Offsets count from 0: the literal's seven characters fill 5 to 11, which puts the closing
  // quote at 12.
  EXPECT_EQ(literal.Offset, 5);
  EXPECT_EQ(literal.Length, 7);
  EXPECT_EQ(S.TokenTable[4].Offset, 12);
  EXPECT_EQ(S.TokenTable[5].Offset, 15);  // "b" on the second line: CR LF counts two
  EXPECT_EQ(S.TokenTable[8].Length, 0);
  EXPECT_EQ(Progress(), "A = \" Hi, you \" b = \"  \" \r\n");
  const TextRun& echo = Window.CurrentProgressBox().Runs().front();
  EXPECT_EQ(echo.Colour, 0xFF00FFu);
  EXPECT_TRUE(echo.Bold);
  EXPECT_FALSE(Window.CurrentProgressBox().SelBold);  // the caret's format is back
}

std::string TokensOfCount(int count) {
  std::string source;
  for (int i = 0; i < count; ++i) source += "X\r\n";
  return source;
}

TEST_F(TokenizerTest, TheTableTakes2048TokensAndSaysOnceWhenItIsFull) {
  // The message comes once the table is full, not at the first token left over, so 2048 gives it
  // as well. With 2060 tokens the last 12 are dropped and it still appears once.
  for (const int count : {2047, 2048, 2060}) {
    SCOPED_TRACE(count);
    Window.CurrentProgressBox().Clear();
    EXPECT_EQ(Tokenize(TokensOfCount(count)).Number, 0);
    EXPECT_EQ(S.TokenCount, std::min(count, 2048));
    EXPECT_EQ(CountInProgress("Error 1295: Syntax error - Compiler limitation: Maximum number of tokens exceeded"),
              count >= 2048 ? 1u : 0u);
  }
}

// A text may end inside a word, as the word "last" does above, but not after a blank or an
// operator. The final case has 32768 blanks, X and a line end, 32771 characters in all.
TEST_F(TokenizerTest, ATextThatEndsTooSoonIsAnError) {
  const std::vector<std::tuple<std::string, int16_t, std::string>> cases = {
      {"X =", 1096, "Unexpected end of source file is encountered!"},
      {"X ", 1096, "Unexpected end of source file is encountered!"},
      {"A = \"open\r\n", 1095, "Missing string literal delimiter"},
      {std::string(32768, ' ') + "X\r\n", kSourceTooLongError,
       "Compiler limitation: Source text is longer than 32767 characters"},
  };
  for (const auto& [source, number, description] : cases) {
    SCOPED_TRACE(source.substr(0, 12));
    const SimError error = Tokenize(source);
    EXPECT_EQ(error.Number, number);
    EXPECT_EQ(error.Description, description);
  }
}

TEST_F(TokenizerTest, TokenOffsetsAreFoundAlsoInSlotsLeftFromAnEarlierCompilation) {
  Tokenize("AA BB CC\r\n");
  Tokenize("DD\r\n");
  // The second text has one token and overwrites slot 0, so CC is still in the table and is found
  // at its old offset 6. A name that is not found gives 0, which is also the true offset of DD.
  // The search minds case.
  EXPECT_EQ(Compiler.Lexer.FindTokenOffset("CC"), 6);
  EXPECT_EQ(Compiler.Lexer.FindTokenOffset("DD"), 0);
  EXPECT_EQ(Compiler.Lexer.FindTokenOffset("cc"), 0);
}

class TokenCursorTest : public TokenizerTest {
 protected:
  TokenCursor& Cursor = Compiler.Cursor;
};

TEST_F(TokenCursorTest, MovesThroughTheTokensAndLooksAhead) {
  Tokenize("IF x THEN\r\n");
  // After tokenizing, the cursor stands before the first token, so looking one ahead gives token
  // 0.
  EXPECT_EQ(Cursor.PeekToken(1), "IF");
  Cursor.NextToken();
  EXPECT_EQ(S.CurrentToken, "IF");
  EXPECT_EQ(Window.CurrentSourceBox().SelStart(), 0);
  EXPECT_EQ(Window.CurrentSourceBox().SelLength(), 2);
  EXPECT_TRUE(Cursor.NextTokenIs("x"));
  EXPECT_FALSE(Cursor.ExpectKeyword("THEN"));
  EXPECT_EQ(S.TokenCursor, 0);
  Cursor.AdvanceToken();
  EXPECT_EQ(S.CurrentToken, "IF");  // stepping on shows nothing and keeps the current token
  EXPECT_TRUE(Cursor.ExpectKeyword("then"));
  EXPECT_EQ(S.CurrentToken, "THEN");
  EXPECT_EQ(Window.ColumnNoTextBox.Text(), "6");

  // From token 2 the two steps lead to 3 and 4, past the end. NextToken raises nothing there and
  // leaves an empty current token.
  Cursor.NextToken();
  Cursor.NextToken();
  EXPECT_EQ(S.TokenCursor, 4);
  EXPECT_EQ(S.CurrentToken, "");
}

TEST_F(TokenCursorTest, RunningOutOfTokensIsReported) {
  Tokenize("IF x\r\n");
  S.TokenCursor = 1;
  EXPECT_EQ(ErrorOf([&] { Cursor.NextTokenIs("THEN"); }).Number, 1096);
  EXPECT_EQ(ErrorOf([&] { Cursor.AdvanceToken(); }).Number, 1096);
  const SimError peek = ErrorOf([&] { Cursor.PeekTokenIs("then", 1, true); });
  EXPECT_EQ(peek.Description, "Unexpected end of source file while expecting token then!");
  S.TokenCursor = 0;
  const SimError missing = ErrorOf([&] { Cursor.ExpectKeyword("THEN", true, "after IF"); });
  EXPECT_EQ(missing.Number, 1094);
  EXPECT_EQ(missing.Description, "Missing keyword THEN: after IF");

  // Listed instead, each report goes on: the missing keyword, then the end of the source.
  Window.DisplayOnlyFirstErrCheck.SetValue(1);
  S.TokenCursor = 1;
  EXPECT_FALSE(Cursor.ExpectKeyword("THEN", true));
  EXPECT_FALSE(Cursor.ExpectKeyword("ELSE"));
  // Both calls look past X, hence two reports of 1096. The messages naming THEN come from the
  // first call.
  EXPECT_EQ(CountInProgress("Error 1096: Syntax error - Unexpected end of source file is encountered "), 2u);
  EXPECT_EQ(CountInProgress("Error 1094: Syntax error - Missing keyword THEN "), 1u);
  EXPECT_EQ(CountInProgress("Error 1097: Syntax error - Unexpected end of source file while expecting keyword  THEN"),
            1u);
  EXPECT_EQ(CountInProgress("Error 1098: Syntax error - Unexpected end of source file near X "), 1u);
}

}  // namespace
}  // namespace pentavore::testing
