// The text of a rich-text box, typed into and moved through as a person does.

#include "shell/text_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/controls.h"

namespace pentavore {
namespace {

// Where the caret (and the moving end of a selection) stands after some keys.
struct CaretCase {
  const char* Name;
  int32_t Start;
  std::vector<std::pair<int, int>> Keys;  // code and Shift
  int32_t SelStart;
  int32_t SelLength;
};

TEST(TextModel, KeysMoveTheCaretOverLineBreaksAsOneStep) {
  constexpr int kShift = KeyCode::ShiftMask;
  constexpr int kCtrl = KeyCode::CtrlMask;
  // "abc" CR LF "de" CR LF "fghij": lines start at 0, 5 and 9.
  const std::vector<CaretCase> cases{
      {"right over a line break", 3, {{KeyCode::Right, 0}}, 5, 0},
      {"left over a line break", 5, {{KeyCode::Left, 0}}, 3, 0},
      {"down keeps the column where it can", 2, {{KeyCode::Down, 0}}, 7, 0},
      {"down to a longer line goes back to the column", 2, {{KeyCode::Down, 0}, {KeyCode::Down, 0}}, 11, 0},
      {"up on the first line stays", 1, {{KeyCode::Up, 0}}, 1, 0},
      {"end stops before the line break", 5, {{KeyCode::End, 0}}, 7, 0},
      {"home goes to the line's start", 12, {{KeyCode::Home, 0}}, 9, 0},
      {"ctrl+end goes to the end of the text", 0, {{KeyCode::End, kCtrl}}, 14, 0},
      {"shift selects from where the caret was", 1, {{KeyCode::Right, kShift}, {KeyCode::Right, kShift}}, 1, 2},
      {"shift selects backwards over a line break", 5, {{KeyCode::Left, kShift}}, 3, 2},
      {"an arrow without shift ends a selection at its side",
       1,
       {{KeyCode::Right, kShift}, {KeyCode::Right, kShift}, {KeyCode::Left, 0}},
       1,
       0},
      {"page down moves by the lines shown", 0, {{KeyCode::PageDown, 0}}, 9, 0},
      {"ctrl+a selects the whole text", 7, {{KeyCode::A, kCtrl}}, 0, 14},
      {"ctrl+alt+a is a character key (AltGr) and selects nothing", 7, {{KeyCode::A, kCtrl | KeyCode::AltMask}}, 7, 0},
  };
  for (const CaretCase& c : cases) {
    RichText box("Source");
    box.SetText("abc\r\nde\r\nfghij");
    box.SetVisibleLineCount(2);
    box.SetSelection(c.Start);
    for (const auto& [code, shift] : c.Keys) box.PressKey(code, shift);
    EXPECT_EQ(box.SelStart(), c.SelStart) << c.Name;
    EXPECT_EQ(box.SelLength(), c.SelLength) << c.Name;
  }
}

TEST(TextModel, TypingWritesCharactersAndLineBreaksAtTheCaret) {
  RichText box("Source");
  int changes = 0;
  box.ChangeEvent = [&] { ++changes; };
  box.Type("VAR A\rEND");
  EXPECT_EQ(box.Text(), "VAR A\r\nEND");
  EXPECT_EQ(changes, 9);
  EXPECT_EQ(box.LineCount(), 2);

  box.SetSelection(7, 3);
  box.Type("X");  // typing replaces the selection
  EXPECT_EQ(box.Text(), "VAR A\r\nX");
  box.PressKey(KeyCode::Back);
  box.PressKey(KeyCode::Back);  // the line break goes in one step
  EXPECT_EQ(box.Text(), "VAR A");
  box.SetSelection(0);
  box.PressKey(KeyCode::Delete);
  box.PressKey(KeyCode::Back);  // nothing before the caret
  EXPECT_EQ(box.Text(), "AR A");
  const int before = changes;
  box.PressKey(KeyCode::End);
  EXPECT_EQ(changes, before);  // moving the caret changes no text
}

TEST(TextModel, ALockedBoxTakesNoTextButTheCaretStillMoves) {
  RichText box("Progress");
  box.SetText("done");
  box.SetLocked(true);
  box.Type("x");
  box.PressKey(KeyCode::Delete);
  box.PressKey(KeyCode::Back);
  EXPECT_EQ(box.Text(), "done");
  box.PressKey(KeyCode::End);
  EXPECT_EQ(box.SelStart(), 4);
  box.InsertAtCaret("!");  // the program still writes into it
  EXPECT_EQ(box.Text(), "done!");
}

TEST(TextModel, HandlersSeeEveryKeyAndMaySwallowIt) {
  RichText box("Source");
  std::vector<std::string> seen;
  box.KeyDownEvent = [&](int& code, int shift) {
    seen.push_back("down " + std::to_string(code) + "/" + std::to_string(shift));
    if (code == KeyCode::Delete) code = 0;
  };
  box.KeyPressEvent = [&](int& ascii) {
    seen.push_back("press " + std::to_string(ascii));
    if (ascii == 'q') ascii = 0;
    if (ascii == 'a') ascii = 'A';
  };
  box.KeyUpEvent = [&](int code, int) { seen.push_back("up " + std::to_string(code)); };
  box.Type("aq!");
  box.SetSelection(0);
  box.PressKey(KeyCode::Delete);
  EXPECT_EQ(box.Text(), "A!");
  EXPECT_EQ(seen, (std::vector<std::string>{"down 65/0", "press 97", "up 65", "down 81/0", "press 113", "up 81",
                                            "down 49/1", "press 33", "up 49", "down 46/0", "up 46"}));
}

TEST(TextModel, TypingStopsAtTheLongestText) {
  RichText box("Source");
  box.MaxLength = 4;
  box.Type("abc\r");  // a line break is two characters and does not fit
  EXPECT_EQ(box.Text(), "abc");
  box.SetSelection(0, 3);
  box.Type("\r");  // over a selection it does
  EXPECT_EQ(box.Text(), "\r\n");
}

TEST(TextModel, EveryCharacterKeepsItsOwnFormat) {
  RichText box("Progress");
  box.InsertAtCaret("Error ");
  box.InsertRunAtCaret({"[3]", 0xFFFFFF, true, false, false, 0x0000FF});
  box.InsertAtCaret(" done");
  box.SetRangeFormat(0, 5, {0x0000FF, true});
  EXPECT_EQ(box.CharFormat(0), (TextFormat{0x0000FF, true}));
  EXPECT_EQ(box.CharFormat(5), TextFormat{});
  EXPECT_EQ(box.CharFormat(7).BackColour, 0x0000FF);
  // Runs join neighbours of one format.
  std::vector<std::string> runs;
  for (const TextRun& run : box.Runs()) runs.push_back(run.Text);
  EXPECT_EQ(runs, (std::vector<std::string>{"Error", " ", "[3]", " done"}));

  RichText copy("Copy");
  copy.SetContent(box);
  EXPECT_EQ(copy.Text(), box.Text());
  EXPECT_EQ(copy.CharFormat(7), box.CharFormat(7));
}

// A box written in one format throughout keeps every character's format right when other
// formats come in later, whichever edit brings them: each step is checked against the
// formats written character by character.
TEST(TextModel, FormatsStayRightWhenAPlainTextGetsOthers) {
  const TextFormat plain{}, red{0x0000FF}, bold{0, true};
  RichText box("Log");
  std::vector<TextFormat> expected;
  const auto check = [&](const char* step) {
    ASSERT_EQ(static_cast<size_t>(box.TextLength()), expected.size()) << step;
    for (int32_t at = 0; at < box.TextLength(); ++at) EXPECT_EQ(box.CharFormat(at), expected[at]) << step << " " << at;
    std::string joined;
    for (const TextRun& run : box.Runs()) joined += run.Text;
    EXPECT_EQ(joined, box.Text()) << step;
  };
  const auto put = [&](int32_t start, int32_t length, const std::string& text, const TextFormat& format) {
    expected.erase(expected.begin() + start, expected.begin() + start + length);
    expected.insert(expected.begin() + start, text.size(), format);
  };
  box.Append({"line 1\r\n"});
  box.Append({"line 2\r\n"});
  put(0, 0, "line 1\r\nline 2\r\n", plain);
  check("plain lines");
  EXPECT_EQ(box.Runs().size(), 1u);
  box.SetSelection(5, 1);
  box.InsertRunAtCaret({"X", red.Colour});
  put(5, 1, "X", red);
  check("a red character in the middle");
  box.SetRangeFormat(0, box.TextLength(), bold);
  expected.assign(expected.size(), bold);
  check("all bold");
  box.Append({"end", red.Colour});
  put(box.TextLength() - 3, 0, "end", red);
  check("a red end");
  box.SetText("new");
  expected.assign(3, plain);
  check("new text");
  box.SetSelection(0, 3);
  box.InsertRunAtCaret({"all", red.Colour});
  expected.assign(3, red);
  check("replaced whole");
  box.SetSelection(1, 1);
  box.SetSelectionBackColour(0x00FF00);
  expected[1].BackColour = 0x00FF00;
  check("one background");
  RichText copy("Copy");
  copy.SetContent(box);
  for (int32_t at = 0; at < box.TextLength(); ++at) EXPECT_EQ(copy.CharFormat(at), box.CharFormat(at));
}

TEST(TextModel, LinesAreFoundAndTheCaretsLineIsKeptInView) {
  RichText box("Progress");
  box.SetVisibleLineCount(3);
  for (int line = 0; line < 10; ++line) box.InsertAtCaret("line " + std::to_string(line) + "\r\n");
  EXPECT_EQ(box.LineCount(), 11);
  EXPECT_EQ(box.LineLength(2), 6);
  EXPECT_EQ(box.LineIndex(2), 16);
  EXPECT_EQ(box.FirstVisibleLine(), 8);  // the caret is on line 10
  box.SetSelection(17);
  EXPECT_EQ(box.LineIndex(-1), 16);  // the caret's line
  EXPECT_EQ(box.FirstVisibleLine(), 2);
  box.SetFirstVisibleLine(99);
  EXPECT_EQ(box.FirstVisibleLine(), 10);
  box.Clear();
  EXPECT_EQ(box.FirstVisibleLine(), 0);
}

// The index of line starts is kept up with each edit rather than built again; it must
// always agree with one built afresh.
TEST(TextModel, TheLineIndexFollowsEveryEdit) {
  struct Edit {
    int32_t Start, Length;
    const char* Text;
  };
  const Edit edits[] = {{0, 0, "a\r\nb\r\nc"}, {2, 3, ""},       {1, 0, "\r\n\r\n"}, {7, 0, "x\r\ny"},
                        {0, 4, "\n"},          {3, 2, "\r\nzz"}, {0, 0, ""},         {2, 100, "end"}};
  RichText box("Source");
  for (const Edit& edit : edits) {
    box.LineCount();  // the index exists before the edit
    box.SetSelection(edit.Start, edit.Length);
    box.InsertAtCaret(edit.Text);
    RichText fresh("Fresh");
    fresh.SetText(box.Text());
    ASSERT_EQ(box.LineCount(), fresh.LineCount()) << box.Text();
    for (int32_t line = 0; line < fresh.LineCount(); ++line) EXPECT_EQ(box.LineIndex(line), fresh.LineIndex(line));
  }
}

}  // namespace
}  // namespace pentavore
