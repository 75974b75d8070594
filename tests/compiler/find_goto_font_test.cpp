// "FIND -->", "GO TO LINE -->" and "FONT..." on the current source box.

#include "source_editor_fixture.h"

namespace pentavore::testing {
namespace {

using FindGoToFont = SourceEditorFixture;

TEST_F(FindGoToFont, FindWalksTheOccurrencesForwardThenSaysSoAndNeverWraps) {
  // Offsets count the carriage return and the line feed separately, so the last x is at 11. The
  // capital X at 8 is passed over.
  Box().SetText("x = x + X\r\nx");
  Box().SetSelection(0);
  Window.FindText.SetText("x");
  for (const int at : {0, 4, 11}) {
    Window.FindCommand.RaiseClick();
    EXPECT_EQ(Box().SelStart(), at);
    EXPECT_EQ(Box().SelLength(), 1);
  }
  Window.FindCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Cannot find the search text: x", MessageStyle::Information}));
  // The failed search leaves the start just after the last match, 11 + 1, and not back at the top.
  EXPECT_EQ(Box().SelStart(), 12);
  // Letter case counts.
  Box().SetSelection(0);
  // The result counts from one, so the X at offset 8 gives 9 and 0 is left to mean not found.
  EXPECT_EQ(Window.SearchForText("X"), 9);
  EXPECT_EQ(Window.SearchForText("y"), 0);
}

TEST_F(FindGoToFont, FindPassesOverASelectionAsLongAsTheSearchText) {
  Box().SetText("ab ab");
  Box().SetSelection(0, 2);
  Window.FindText.SetText("xy");
  Window.FindCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Text, "Cannot find the search text: xy");
  Window.FindText.SetText("ab");
  // Selected again because a failed search can move the selection. The search then starts behind
  // the selected ab and finds the one at 3.
  Box().SetSelection(0, 2);
  Window.FindCommand.RaiseClick();
  EXPECT_EQ(Box().SelStart(), 3);
}

TEST_F(FindGoToFont, GoToLineMovesTheCaretOrSaysWhy) {
  // The three lines start at offsets 0, 5 and 10.
  Box().SetText("one\r\ntwo\r\nthree");
  Box().SetSelection(7);
  struct Case {
    const char* Typed;
    int Caret;
    const char* Notice;
    int Style;
  } const cases[] = {
      {"1", 0, "", 0},
      {"3", 10, "", 0},
      {" 2 ", 5, "", 0},
      {"4", 5, "Requested line is not available", MessageStyle::Information},
      {"-5", 5, "Requested line is not available", MessageStyle::Information},
      {"abc", 5, "Numeric value is required", MessageStyle::Exclamation},
      {"", 5, "Numeric value is required", MessageStyle::Exclamation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    // Notices of earlier cases would otherwise make the check for an empty list fail.
    Platform.Boxes.clear();
    Window.GoToLineNoTextBox.SetText(c.Typed);
    Window.GoToLineCommand.RaiseClick();
    EXPECT_EQ(Box().SelStart(), c.Caret);
    if (*c.Notice)
      EXPECT_EQ(Platform.LastNotice(), (Notice{c.Notice, c.Style}));
    else
      EXPECT_TRUE(Platform.Boxes.empty());
  }
  // 0 is the caret's own line: from within it, its start.
  Box().SetSelection(8);
  Window.GoToLineNoTextBox.SetText("0");
  Window.GoToLineCommand.RaiseClick();
  EXPECT_EQ(Box().SelStart(), 5);
  EXPECT_EQ(Window.LineNoTextBox.Text(), "2");
  EXPECT_EQ(Window.ColumnNoTextBox.Text(), "1");
}

TEST_F(FindGoToFont, AChosenFontRefillsTheBoxColouredAndMarksTheTabChanged) {
  Box().Type("while x");
  // Both flags are cleared after typing, so that a later true can only come from the font change.
  Tab(Current()).ModifiedSinceSave = Tab(Current()).SourceChanged = false;
  // An empty answer stands for a dialog left without a choice, which must not mark the tab as
  // changed.
  Platform.FontAnswers.push_back(std::nullopt);
  Window.FontCommand.RaiseClick();
  EXPECT_FALSE(Tab(Current()).ModifiedSinceSave);

  Platform.FontAnswers.push_back(FontChoice{"Courier New", 12, true, false, true, false});
  Window.FontCommand.RaiseClick();
  EXPECT_EQ(Box().FontName, "Courier New");
  EXPECT_EQ(Box().FontSize, 12);
  EXPECT_TRUE(Box().FontBold);
  EXPECT_TRUE(Box().FontUnderline);
  EXPECT_FALSE(Box().FontStrikethrough);
  EXPECT_EQ(Box().Text(), "while x");
  // The refilled text is coloured anew: five k for the keyword while, a dot for x.
  EXPECT_EQ(Looks(), "kkkkk .");
  EXPECT_EQ(Box().SelStart(), 7);
  EXPECT_TRUE(Tab(Current()).ModifiedSinceSave);
  EXPECT_TRUE(Tab(Current()).SourceChanged);
}

}  // namespace
}  // namespace pentavore::testing
