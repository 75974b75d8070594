// Editing a source: undo per tab, automatic indentation, the clipboard keys, the
// right-click menu, the source buttons, the caret's line and column and the code row.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "source_editor_fixture.h"

namespace pentavore::testing {
namespace {

using SourceEditor = SourceEditorFixture;

TEST_F(SourceEditor, TypedCharactersAreUndoneOneByOneAndNeverRedone) {
  Box().Type("abc");
  EXPECT_EQ(Box().Text(), "abc");
  for (const char* left : {"ab", "a", "", ""}) {
    Undo();
    EXPECT_EQ(Box().Text(), left);
  }
}

// A person's action in the box, pressed the way the view hands it on.
struct EditStep {
  enum Kind { Typing, Key, Pasting, Caret, Sample, Selecting, CtrlKey } What;
  std::string Text;  // Typing: each character typed alone; Pasting: the clipboard's text;
                     // Sample: the sample code sent by the program helper
  int Code = 0;      // Key, CtrlKey: the key pressed; Caret: where the mouse puts the caret;
                     // Selecting: where the mouse selection starts
  int Length = 0;    // Selecting: how many characters it takes
};
EditStep Typed(std::string Keys) { return {EditStep::Typing, std::move(Keys)}; }
EditStep Pressed(int Code) { return {EditStep::Key, {}, Code}; }
EditStep Pasted(std::string Text) { return {EditStep::Pasting, std::move(Text)}; }
EditStep CaretAt(int Position) { return {EditStep::Caret, {}, Position}; }
EditStep SampleSent(std::string Text) { return {EditStep::Sample, std::move(Text)}; }
EditStep Selected(int From, int Length) { return {EditStep::Selecting, {}, From, Length}; }
EditStep CtrlPressed(char Letter) { return {EditStep::CtrlKey, {}, Letter}; }

// Each step that changes the text is one edit for the undo buffer.
struct UndoRoad {
  const char* Name;
  std::vector<EditStep> Steps;
};
void PrintTo(const UndoRoad& Road, std::ostream* Out) { *Out << Road.Name; }

class UndoRoads : public SourceEditorFixture, public ::testing::WithParamInterface<UndoRoad> {
 protected:
  // Takes the road's steps; the texts the box held, in order: the first, then after each
  // change.
  std::vector<std::string> TakeTheRoad() {
    std::vector<std::string> held{Box().Text()};
    const auto keep = [&] {
      if (Box().Text() != held.back()) held.push_back(Box().Text());
    };
    for (const EditStep& step : GetParam().Steps) {
      switch (step.What) {
        case EditStep::Typing:
          for (const char key : step.Text) {
            Box().Type(std::string(1, key));
            keep();
          }
          break;
        case EditStep::Key:
          Box().PressKey(step.Code);
          break;
        case EditStep::Pasting:
          Platform.Clipboard = step.Text;
          Ctrl('V');
          break;
        case EditStep::Caret:
          Box().MouseSelect(step.Code, step.Code);
          Box().RaiseClick();
          break;
        case EditStep::Sample:
          Window.SampleSourceTransferNotification(step.Text);
          break;
        case EditStep::Selecting:
          Box().MouseSelect(step.Code, step.Code + step.Length);
          Box().RaiseClick();
          break;
        case EditStep::CtrlKey:
          Ctrl(step.Code);
          break;
      }
      keep();
    }
    return held;
  }
};

// Ctrl+Z takes back the newest edit the buffer holds, and only the characters that edit
// made: each one gives back the text the box held before that edit, the newest 32 edits
// are held, and once they are taken back Ctrl+Z changes nothing.
TEST_P(UndoRoads, EachCtrlZGivesBackTheTextBeforeTheNewestEditHeld) {
  const std::vector<std::string> held = TakeTheRoad();
  const size_t edits = held.size() - 1;
  const size_t undoable = std::min<size_t>(edits, 32);
  for (size_t undo = 1; undo <= undoable + 3; ++undo) {
    Undo();
    ASSERT_EQ(Box().Text(), held[edits - std::min(undo, undoable)]) << "after Ctrl+Z " << undo;
  }
  EXPECT_EQ(Tab(Current()).UndoCount, 0);
}

const char* const kTenLines =
    "PROGRAM P\rVAR M INTEGER\rVAR N INTEGER\rM = 1\rN = 2\rWHILE M < 10\rM = M + N\rWEND\rWRITELN(M)\rEND";

INSTANTIATE_TEST_SUITE_P(
    PastTheDepthAndWithin, UndoRoads,
    ::testing::Values(
        UndoRoad{"TypingAfterHomePastTheDepth",
                 {Typed("abcdefghijklmnopqrstuvwxyz012345"), Pressed(KeyCode::Home), Typed("xyz")}},
        UndoRoad{"TypingAfterHomeWithinTheDepth", {Typed("abc"), Pressed(KeyCode::Home), Typed("xy")}},
        UndoRoad{"TenLinesThenANewLine", {Typed(kTenLines), Typed("\rABC DEF")}},
        UndoRoad{"PasteAfterHomePastTheDepth",
                 {Typed("abcdefghijklmnopqrstuvwxyz0123"), Pressed(KeyCode::Home), Pasted("XY\nZ"), Typed("w")}},
        UndoRoad{"PasteWithinTheDepth", {Typed("one two"), CaretAt(3), Pasted(" and"), Pasted("\n"), Typed("x")}},
        UndoRoad{"DeleteAndBackspacePastTheDepth",
                 {Typed("0123456789abcdefghijklmnopqrstuvwx"), Pressed(KeyCode::Home), Pressed(KeyCode::Delete),
                  Pressed(KeyCode::Delete), Pressed(KeyCode::End), Pressed(KeyCode::Back), CaretAt(5),
                  Pressed(KeyCode::Back), Typed("q")}},
        UndoRoad{"DeleteWithinTheDepth",
                 {Typed("ab\rcd"), CaretAt(2), Pressed(KeyCode::Delete), Pressed(KeyCode::Delete), Typed("e")}},
        UndoRoad{"IndentationAndTabs",
                 {Typed("  a\rb"), Pressed(KeyCode::Tab), CaretAt(0), Pressed(KeyCode::Tab), Typed("\rc")}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A literal goes in closed: a typed quote shows its pair, and pasted text or sample code
// that leaves one open gets its closing quote. So do the lines rebuilt after Delete,
// Backspace, Cut and Copy. Whatever the box added with the edit is taken back with it:
// each Ctrl+Z gives back a text the box held, one step back at a time (an edit the line's
// rebuild undid shows no change), down to the first, the older edits included.
using LiteralUndoRoads = UndoRoads;

TEST_P(LiteralUndoRoads, EachCtrlZStepsBackToATextTheBoxHeldDownToTheFirst) {
  const std::vector<std::string> held = TakeTheRoad();
  ASSERT_GT(held.size(), 8u);
  size_t at = held.size() - 1;
  for (size_t undo = 1; undo <= held.size() + 3; ++undo) {
    Undo();
    if (at > 0 && Box().Text() == held[at - 1]) --at;
    ASSERT_EQ(Box().Text(), held[at]) << "after Ctrl+Z " << undo;
  }
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(Tab(Current()).UndoCount, 0);
}

const char* const kOlderEdits = "X = 1\r";

INSTANTIATE_TEST_SUITE_P(
    ClosedAndOpen, LiteralUndoRoads,
    ::testing::Values(
        UndoRoad{"TypedClosedString", {Typed(kOlderEdits), Typed("WRITE(\"HI\")")}},
        UndoRoad{"TypedOpenString", {Typed(kOlderEdits), Typed("WRITE(\"HI")}},
        UndoRoad{"TypedClosedCharacter", {Typed(kOlderEdits), Typed("A = 'x'")}},
        UndoRoad{"TypedOpenCharacter", {Typed(kOlderEdits), Typed("A = 'x")}},
        UndoRoad{"QuoteTypedInFrontOfText", {Typed(kOlderEdits), Typed("WRITE(HI)"), CaretAt(13), Typed("\"")}},
        UndoRoad{"PastedClosedString", {Typed(kOlderEdits), Pasted("WRITE(\"HI\")"), Typed("z")}},
        UndoRoad{"PastedOpenString", {Typed(kOlderEdits), Pasted("WRITE(\"HI"), Typed("z")}},
        UndoRoad{"PastedClosedCharacter", {Typed(kOlderEdits), Pasted("A = 'x'"), Typed("z")}},
        UndoRoad{"PastedOpenCharacterOverLines", {Typed(kOlderEdits), Pasted("A = 'x\nB = 1"), Typed("z")}},
        UndoRoad{"PastedInsideALine", {Typed(kOlderEdits), Typed("AB"), CaretAt(8), Pasted("'q"), Typed("z")}},
        UndoRoad{"SampleClosedString", {Typed(kOlderEdits), SampleSent("WRITE(\"HI\")\n"), Typed("z")}},
        UndoRoad{"SampleOpenString", {Typed(kOlderEdits), SampleSent("WRITE(\"HI\n"), Typed("z")}},
        UndoRoad{"SampleOpenCharacter", {Typed(kOlderEdits), SampleSent("A = 'x"), Typed("z")}},
        UndoRoad{"BackspaceOverClosingQuotes",
                 {Typed(kOlderEdits), Typed("WRITE(\"HI\")"), Pressed(KeyCode::Back), Pressed(KeyCode::Back),
                  CaretAt(14), Pressed(KeyCode::Back), Typed("z")}},
        UndoRoad{"DeleteOfAClosingQuote",
                 {Typed(kOlderEdits), Typed("WRITE(\"HI\")"), CaretAt(16), Pressed(KeyCode::Delete), Typed("z")}},
        UndoRoad{"CutOfAClosingQuote",
                 {Typed(kOlderEdits), Typed("A = 'x' + 1"), Selected(13, 1), CtrlPressed('X'), Typed("z")}},
        UndoRoad{"CopyOnALineEnterLeftOpen",
                 {Typed(kOlderEdits), Typed("WRITE(\"HI\")"), CaretAt(16), Pressed(KeyCode::Return),
                  Selected(7, 3), CtrlPressed('C'), CaretAt(0), Typed("z")}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Text put in over a selection replaces it in two edits, as typing over it does: the first
// Ctrl+Z takes the new text out, the second brings the selection back.
TEST_F(SourceEditor, TextPutInOverASelectionIsTakenBackThenTheSelectionComesBack) {
  const struct {
    const char* Name;
    std::function<void()> PutIn;
    const char* After;
  } roads[] = {
      {"Enter", [&] { Box().PressKey(KeyCode::Return); }, " ab\r\n ef"},
      {"Tab", [&] { Box().PressKey(KeyCode::Tab); }, " ab\tef"},
      {"Paste",
       [&] {
         Platform.Clipboard = "XY";
         Ctrl('V');
       },
       " abXYef"},
      {"SampleCode", [&] { Window.SampleSourceTransferNotification("XY"); }, " abXYef"},
      // The quote that closes the literal goes with the text put in.
      {"QuoteTyped", [&] { Box().Type("\""); }, " ab\"ef\""},
      {"PasteOpeningALiteral",
       [&] {
         Platform.Clipboard = "'XY";
         Ctrl('V');
       },
       " ab'XY'ef"},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Name);
    Tab(Current()).UndoBuffer.clear();
    Tab(Current()).UndoCount = 0;
    Box().SetText(" abcdef");
    Box().SetSelection(3, 2);
    road.PutIn();
    EXPECT_EQ(Box().Text(), road.After);
    Undo();
    EXPECT_EQ(Box().Text(), " abef");
    Undo();
    EXPECT_EQ(Box().Text(), " abcdef");
    EXPECT_EQ(Tab(Current()).UndoCount, 0);
  }
}

// CLEAR is no edit the buffer holds: the edits before it no longer find their characters,
// and Ctrl+Z leaves the text alone rather than putting them anywhere.
TEST_F(SourceEditor, AfterAChangeTheBufferDidNotRecordCtrlZTakesBackNothingOlder) {
  Box().Type("abc");
  Window.ClearCommand.RaiseClick();
  Box().Type("x");
  Undo();
  EXPECT_EQ(Box().Text(), "");
  Undo();
  EXPECT_EQ(Box().Text(), "");
  EXPECT_EQ(Tab(Current()).UndoCount, 0);
  // The same with the text put back by hand: the positions fit, the text before does not.
  Box().Type("abc");
  Box().SetText("abcabc");
  Undo();
  EXPECT_EQ(Box().Text(), "abcabc");
}

// COMPILE ends the last line with a line break, an edit of its own: each Ctrl+Z after it
// gives back a text the box held.
TEST_F(SourceEditor, TheLineBreakCompileAddsIsUndoneOnItsOwn) {
  Box().Type("X = 1");
  Window.CompileCommandButton.RaiseClick();
  ASSERT_EQ(Box().Text(), "X = 1\r\n");
  for (const char* left : {"X = 1", "X = ", "X ="}) {
    Undo();
    EXPECT_EQ(Box().Text(), left);
  }
}

TEST_F(SourceEditor, TheBufferKeepsTheNewestThirtyTwoEdits) {
  const std::string typed(33, 'q');
  Box().Type(typed);
  EXPECT_EQ(Box().Text(), typed);
  EXPECT_EQ(Tab(Current()).UndoCount, 32);
  Undo();
  EXPECT_EQ(Box().Text(), std::string(32, 'q'));
  for (int i = 0; i < 40; ++i) Undo();
  EXPECT_EQ(Box().Text(), "q");
}

TEST_F(SourceEditor, DeleteWithASelectionRemovesItAndTheNextCharacterAndOneUndoRestoresBoth) {
  Box().Type("begin;x");
  Box().SetSelection(0, 5);
  Box().PressKey(KeyCode::Delete);
  EXPECT_EQ(Box().Text(), "x");
  Undo();
  EXPECT_EQ(Box().Text(), "begin;x");
  // Without a selection one character goes; a line break goes whole.
  Box().SetText("a\r\nb");
  Box().SetSelection(1);
  Box().PressKey(KeyCode::Delete);
  EXPECT_EQ(Box().Text(), "ab");
  Undo();
  EXPECT_EQ(Box().Text(), "a\r\nb");
}

TEST_F(SourceEditor, BackspaceIsUndoneAlsoAcrossALineBreak) {
  Box().Type("ab\rc");
  Box().PressKey(KeyCode::Back);
  Box().PressKey(KeyCode::Back);
  EXPECT_EQ(Box().Text(), "ab");
  Undo();
  EXPECT_EQ(Box().Text(), "ab\r\n");
  Undo();
  EXPECT_EQ(Box().Text(), "ab\r\nc");
  // With a selection, the selection is what goes and comes back.
  Box().SetSelection(0, 2);
  Box().PressKey(KeyCode::Back);
  EXPECT_EQ(Box().Text(), "\r\nc");
  Undo();
  EXPECT_EQ(Box().Text(), "ab\r\nc");
}

TEST_F(SourceEditor, EnterRepeatsTheLinesLeadingBlanksAndTabsAsOneEdit) {
  Box().Type("  \tx = 1");
  Box().SetSelection(5);  // the caret's column does not matter
  Box().PressKey(KeyCode::Return);
  EXPECT_EQ(Box().Text(), "  \tx \r\n  \t= 1");
  EXPECT_EQ(Box().SelStart(), 10);
  Undo();
  EXPECT_EQ(Box().Text(), "  \tx = 1");
}

// A typed quote shows its pair at once; the closing quote typed afterwards steps over the
// one the line put in, so the source holds what was typed, key by key.
TEST_F(SourceEditor, AClosingQuoteTypedStepsOverTheOneTheLinePutIn) {
  const struct {
    const char* Keys;
    std::vector<std::string> Seen;  // the text after each key
  } cases[] = {
      {"a\"b\"", {"a", "a\"\"", "a\"b\"", "a\"b\""}},
      {"X($\"hi\")", {"X", "X(", "X($", "X($\"\"", "X($\"h\"", "X($\"hi\"", "X($\"hi\"", "X($\"hi\")"}},
      {"c='d'", {"c", "c=", "c=''", "c='d'", "c='d'"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    Box().SetText("");
    const std::string keys = c.Keys;
    for (size_t key = 0; key < keys.size(); ++key) {
      Box().Type(keys.substr(key, 1));
      EXPECT_EQ(Box().Text(), c.Seen[key]) << "after key " << key;
    }
    EXPECT_EQ(Box().SelStart(), Box().TextLength());
  }

  // A line ended after a literal brings no stray quote to the next one.
  Box().SetText("");
  Box().Type("WRITELN($\"done\")\rEND");
  EXPECT_EQ(Box().Text(), "WRITELN($\"done\")\r\nEND");
  EXPECT_EQ(Looks(), "kkkkkkk..ssssss.\r\nkkk");

  // Typed in front of the closing quote of a literal already there, the quote steps over it.
  Box().SetText("X(\"hi\")");
  Box().SetSelection(5);
  Box().Type("\")");
  EXPECT_EQ(Box().Text(), "X(\"hi\"))");
}

TEST_F(SourceEditor, TypingOverASelectionRecordsTheDeletionAndTheCharacter) {
  Box().Type("abc");
  Box().SetSelection(0, 2);
  Box().Type("x");
  EXPECT_EQ(Box().Text(), "xc");
  Undo();
  EXPECT_EQ(Box().Text(), "c");
  Undo();
  EXPECT_EQ(Box().Text(), "abc");
}

TEST_F(SourceEditor, ClipboardKeysCopyCutAndPasteWithUndo) {
  Box().Type("one two");
  Box().SetSelection(0, 3);
  Ctrl('C');
  EXPECT_EQ(Platform.Clipboard, "one");
  EXPECT_EQ(Box().Text(), "one two");
  Ctrl('X');
  EXPECT_EQ(Box().Text(), " two");
  Box().SetSelection(4);
  // A pasted text's bare line ends become CR LF.
  Platform.Clipboard = "a\nb";
  Ctrl('V');
  EXPECT_EQ(Box().Text(), " twoa\r\nb");
  Undo();
  EXPECT_EQ(Box().Text(), " two");
  Undo();
  EXPECT_EQ(Box().Text(), "one two");
}

// A Ctrl key goes down and then types its control code, as a keyboard does: Ctrl+A types 1.
TEST_F(SourceEditor, CtrlASelectsEverythingAndNoKeyPutsAControlCharacterIntoTheSource) {
  const auto ctrlKey = [&](char letter) {
    Box().KeyDown(letter, KeyCode::CtrlMask);
    Box().TypeCharacter(letter - 'A' + 1);
    Box().KeyUp(letter, KeyCode::CtrlMask);
  };
  Box().Type("ab\rcd");
  Box().SetSelection(1);
  ctrlKey('A');
  EXPECT_EQ(Box().Text(), "ab\r\ncd");
  EXPECT_EQ(Box().SelAnchor(), 0);
  EXPECT_EQ(Box().SelActive(), 6);
  Ctrl('C');
  EXPECT_EQ(Platform.Clipboard, "ab\r\ncd");

  // The Ctrl letters without a use of their own, Escape, the last control code and the
  // DEL that Ctrl+Backspace or Delete may type: nothing goes in and nothing is recorded.
  Box().SetSelection(2);
  const int16_t recorded = Tab(Current()).UndoCount;
  for (const char letter : std::string("BDEFGJKLNOPQRSTUWY")) ctrlKey(letter);
  for (const int code : {27, 31, 127}) Box().TypeCharacter(code);
  EXPECT_EQ(Box().Text(), "ab\r\ncd");
  EXPECT_EQ(Tab(Current()).UndoCount, recorded);

  // Tab still goes in; a typed character replaces what Ctrl+A selected.
  Box().Type("\t");
  EXPECT_EQ(Box().Text(), "ab\t\r\ncd");
  ctrlKey('A');
  Box().Type("x");
  EXPECT_EQ(Box().Text(), "x");
}

TEST_F(SourceEditor, EmptyingTheBoxDisablesTheSourceCommandsAndOneCharacterEnablesThem) {
  const std::vector<Button*> group{&Window.SaveCommandButton, &Window.CompileCommandButton,
                                   &Window.RunCommandButton, &Window.PrintSrcCommand};
  Box().Type("x");
  for (const Button* button : group) EXPECT_TRUE(button->Enabled()) << button->Name();
  Box().PressKey(KeyCode::Back);
  for (const Button* button : group) EXPECT_FALSE(button->Enabled()) << button->Name();
  Box().Type("y");
  for (const Button* button : group) EXPECT_TRUE(button->Enabled()) << button->Name();
  EXPECT_TRUE(Tab(Current()).SourceChanged && Tab(Current()).ModifiedSinceSave && Tab(Current()).ModifiedSinceBackup);
}

TEST_F(SourceEditor, LineAndColumnFollowTheCaretOfTheCurrentTab) {
  Box().Type("ab\rcde");
  Box().PressKey(KeyCode::Left);
  EXPECT_EQ(Window.LineNoTextBox.Text(), "2");
  EXPECT_EQ(Window.ColumnNoTextBox.Text(), "3");
  EXPECT_EQ(Tab(Current()).CaretLine, 1);
  EXPECT_EQ(Tab(Current()).CaretPosition, 6);
  EXPECT_EQ(Window.GetSourceColLineNo(1), 1);
  EXPECT_EQ(Window.GetSourceColLineNo(5), 2);
}

TEST_F(SourceEditor, AClickSelectsTheCodeRowOfTheCaretsLineUnlessTheSourceChanged) {
  Box().SetText("a\r\nb\r\nc");
  ListView& code = *Window.CodeListView[0];
  for (const char* line : {"00002", "00002", "00001", "00002", "00003"}) {
    const int row = code.AddItem("0");
    code.SetCell(row, "SOURCELINENO", line);
  }
  Tab(0).SourceChanged = false;
  Box().SetSelection(3);
  Box().RaiseClick();
  EXPECT_EQ(code.SelectedIndex(), 3);  // the search starts at the third row
  Box().SetSelection(6);
  Tab(0).SourceChanged = true;
  Box().RaiseClick();
  EXPECT_EQ(code.SelectedIndex(), 3);
  EXPECT_EQ(Window.LineNoTextBox.Text(), "3");
}

TEST_F(SourceEditor, ATabWithoutSourceTakesNoKey) {
  Window.OpenSourceTab("prog", "HALT", false, false, true);
  Box().Type("x");
  Box().PressKey(KeyCode::Delete);
  EXPECT_EQ(Box().Text(), "HALT");
}

TEST_F(SourceEditor, AKeyInTheEmptyWindowOpensANewTabAndLandsThere) {
  Window.CloseCommandClick();
  ASSERT_TRUE(Box().Locked());
  Box().Type("x");
  EXPECT_FALSE(Box().Locked());
  EXPECT_EQ(Box().Text(), "x");
  EXPECT_EQ(Captions(Window.TabStrip1), std::vector<std::string>{"NoName"});
  EXPECT_TRUE(Tab(0).InUse);
}

TEST_F(SourceEditor, ThePopUpMenuShowsWhatCanBeDoneAndDoesIt) {
  Platform.Clipboard.clear();
  Platform.MenuChoices = {""};
  RightClick();
  ASSERT_EQ(Platform.MenusShown.size(), 1u);
  auto states = [&](size_t menu) {
    std::string shown;
    for (const MenuItem& item : Platform.MenusShown[menu])
      if (!item.Separator) shown += item.Caption + (item.Enabled ? "+ " : "- ");
    return shown;
  };
  EXPECT_EQ(states(0), "Undo- Cut- Copy- Paste- Delete- ");

  Box().Type("hello world");
  Box().SetSelection(0, 6);
  Platform.MenuChoices = {"Cut"};
  RightClick();
  EXPECT_EQ(states(1), "Undo+ Cut+ Copy+ Paste- Delete+ ");
  EXPECT_EQ(Box().Text(), "world");
  EXPECT_EQ(Platform.Clipboard, "hello ");

  Box().SetSelection(5);
  Platform.MenuChoices = {"Paste", "Undo"};
  RightClick();
  EXPECT_EQ(Box().Text(), "worldhello ");
  RightClick();
  EXPECT_EQ(Box().Text(), "world");
  Box().SetSelection(0, 2);
  Platform.MenuChoices = {"Delete"};
  RightClick();
  EXPECT_EQ(Box().Text(), "rld");
  Box().MouseDownEvent(1, 0, 0, 0);  // the left button shows no menu
  EXPECT_EQ(Platform.MenusShown.size(), 5u);
}

TEST_F(SourceEditor, SampleCodeGoesInColouredAtTheCaretAndCanBeUndone) {
  Box().Type("x");
  Window.SampleSourceTransferNotification("\nWHILE y\n");
  EXPECT_EQ(Box().Text(), "x\r\nWHILE y\r\n");
  EXPECT_EQ(Looks(), ".\r\nkkkkk .\r\n");
  Undo();
  EXPECT_EQ(Box().Text(), "x");
}

TEST_F(SourceEditor, TheSourceNeverGrowsPastWhatPositionsCanHold) {
  Box().SetText(std::string(32766, 'a'));
  Box().SetSelection(32766);
  Box().Type("bc");
  EXPECT_EQ(Box().TextLength(), 32767);
  Platform.Clipboard = "zz";
  Ctrl('V');
  EXPECT_EQ(Box().TextLength(), 32767);
  EXPECT_EQ(Platform.LastNotice().Style, MessageStyle::Exclamation);
  EXPECT_NE(Platform.LastNotice().Text.find("32767"), std::string::npos);
}

}  // namespace
}  // namespace pentavore::testing
