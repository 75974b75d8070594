// Colours as the user types and as texts go in: keywords blue in any case, literals
// magenta with their quotes, comments green up to a line end or ";", the rest black.

#include <string>

#include "source_editor_fixture.h"

namespace pentavore::testing {
namespace {

using SyntaxColouring = SourceEditorFixture;

TEST_F(SyntaxColouring, ALineTakesTheSameColoursInPlaceAndRebuilt) {
  struct Case {
    const char* Text;
    const char* Looks;
  } const cases[] = {
      {"while x < 10", "kkkkk . . .."},
      {"WRITE \"Hi there\" % greeting", "kkkkk sss ssssss c cccccccc"},
      {"% note ; x = 1", "c cccc . . . ."},
      {"x = 'a' + \"%\" % \"q\"", ". . ... . sss c ccc"},
      {"IfThen(x)", "........."},
      {"end.", "kkk."},
      // The word that ends a line after a literal is no part of it.
      {"X \"b\" CC", ". sss .."},
  };
  for (const Case& c : cases) {
    for (const bool rebuild : {false, true}) {
      SCOPED_TRACE(std::string(c.Text) + (rebuild ? " rebuilt" : " in place"));
      Box().SetText(c.Text);
      Window.RecolourSourceLine(rebuild, 0);
      EXPECT_EQ(Box().Text(), c.Text);
      EXPECT_EQ(Looks(), c.Looks);
    }
  }
}

TEST_F(SyntaxColouring, TypingColoursTheLineAndClosesTheLiteralItOpens) {
  struct Case {
    const char* Typed;
    const char* Text;
    const char* Looks;
  } const cases[] = {
      {"while x < 10", "while x < 10", "kkkkk . . .."},
      {"WRITE \"", "WRITE \"\"", "kkkkk ss"},
      // A character literal is closed too, but is not magenta.
      {"% don't", "% don't'", "c cccccc"},
      {"x = 'a", "x = 'a'", ". . ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    Box().Clear();
    Box().Type(c.Typed);
    EXPECT_EQ(Box().Text(), c.Text);
    EXPECT_EQ(Looks(), c.Looks);
  }
}

TEST_F(SyntaxColouring, TypingAQuoteLeavesTheCaretBetweenTheTwo) {
  Box().Type("WRITE \"Hi");
  EXPECT_EQ(Box().Text(), "WRITE \"Hi\"");
  EXPECT_EQ(Box().SelStart(), 9);
}

TEST_F(SyntaxColouring, LeavingALineColoursItWhereItStands) {
  Box().SetText("while x\r\nend");
  EXPECT_EQ(Looks(), "..... .\r\n...");
  Box().PressKey(KeyCode::Down);
  EXPECT_EQ(Looks(), "kkkkk .\r\n...");
  EXPECT_EQ(Box().Text(), "while x\r\nend");
}

TEST_F(SyntaxColouring, InsertedTextIsColouredAcrossLinesAndAnOpenLiteralIsClosedAtItsEnd) {
  Platform.Clipboard = "IF a\r\n\"open\r\nmore";
  Ctrl('V');
  EXPECT_EQ(Box().Text(), "IF a\r\n\"open\r\nmore\"");
  EXPECT_EQ(Looks(), "kk .\r\nsssss\r\nsssss");
  // The change is the user's: the flags are set although the colouring made changes too.
  EXPECT_TRUE(Tab(Current()).ModifiedSinceSave);
}

// Ctrl+Z takes back the blank after a word that follows a literal: the word now ends the
// line and keeps its own colour, as it does while more is typed on to it.
TEST_F(SyntaxColouring, AWordAfterALiteralKeepsItsColourWhenAnUndoLeavesItLast) {
  Box().Type("X \"b");
  Box().PressKey(KeyCode::End);
  Box().Type(" CC ");
  ASSERT_EQ(Box().Text(), "X \"b\" CC ");
  Undo();
  ASSERT_EQ(Box().Text(), "X \"b\" CC");
  EXPECT_EQ(Looks(), ". sss ..");
  Box().Type("D");
  EXPECT_EQ(Looks(), ". sss ...");
}

TEST_F(SyntaxColouring, AnEmptyLineIsLeftAlone) {
  Box().SetText("x\r\n\r\ny");
  Box().SetSelection(3);
  const uint64_t before = Box().Revision();
  Window.RecolourSourceLine(true);
  EXPECT_EQ(Box().Revision(), before);
}

TEST_F(SyntaxColouring, AKeyArrivingDuringAColouringsYieldWaitsUntilItEnds) {
  // Every yield of the scan lets events run; a key pressed meanwhile is pressed after the
  // typed character's handling instead of landing among the rebuilt tokens.
  bool sent = false;
  Platform.Foreground = &Window;
  Window.Show();
  Window.TabStrip1.SelectTab(1);
  Box().Type("ab");
  Tab(Current()).ModifiedSinceSave = false;
  RichText& box = Box();
  // A timer that types while the colouring runs.
  Timer typist{"typist", 1};
  typist.Attach(Platform);
  typist.Tick = [&] {
    if (sent) return;
    sent = true;
    box.Type("z");
  };
  typist.SetEnabled(true);
  box.Type(" c");
  typist.SetEnabled(false);
  EXPECT_TRUE(sent);
  EXPECT_EQ(box.Text().size(), 5u);
  EXPECT_NE(box.Text().find('z'), std::string::npos);
  EXPECT_TRUE(Tab(Current()).ModifiedSinceSave);
  EXPECT_EQ(Tab(Current()).UndoCount, 5);
}

// The rebuilt line goes back in at the caret: a click meanwhile waits with the keys, so the
// line is not put in where the person clicked, and what is typed next lands at the click.
TEST_F(SyntaxColouring, AClickDuringAColouringsYieldWaitsWithTheKeys) {
  Window.TabStrip1.SelectTab(1);
  RichText& box = Box();
  box.SetText("ab x\r\nGHI");
  box.SetSelection(2);
  bool clicked = false;
  Timer person{"person", 1};
  person.Attach(Platform);
  person.Tick = [&] {
    if (clicked) return;
    clicked = true;
    box.MouseSelect(7, 7);  // the start of the second line
    box.RaiseClick();
    box.Type("z");
  };
  person.SetEnabled(true);
  box.Type("c");
  person.SetEnabled(false);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(box.Text(), "abc x\r\nzGHI");
  EXPECT_EQ(box.SelStart(), 8);
}

}  // namespace
}  // namespace pentavore::testing
