/*
 * Exercises text written into a RichText box: coloured insertion at the caret, background shading
 * of a selection, and lookups between character positions and lines, each test on a box of its
 * own.
 */
#include "compiler/front/rich_text_writing.h"

#include <gtest/gtest.h>

#include "shell/controls.h"

namespace pentavore {
namespace {

TEST(RichTextWriting, ColouredTextLeavesTheCaretsFormatAsItWas) {
  RichText box("Progress");
  box.SelColor = TextColour::Blue;
  SupportModule::AppendRichText(box, "Error", TextColour::Red, true);
  SupportModule::AppendHighlightedText(box, " [3]", TextColour::White, TextColour::Red);
  box.InsertAtCaret(" plain");
  // The checks below index Runs() directly, so a wrong count has to end the test here.
  ASSERT_EQ(box.Runs().size(), 3u);
  EXPECT_EQ(box.Text(), "Error [3] plain");
  EXPECT_EQ(box.Runs()[0].Colour, TextColour::Red);
  EXPECT_TRUE(box.Runs()[0].Bold);
  EXPECT_EQ(box.Runs()[1].BackColour, static_cast<int32_t>(TextColour::Red));
  EXPECT_EQ(box.Runs()[2].Colour, TextColour::Blue);
  EXPECT_FALSE(box.Runs()[2].Bold);
  EXPECT_EQ(box.Runs()[2].BackColour, TextRun::kBoxBackground);
  EXPECT_EQ(box.SelStart(), box.TextLength());
}

TEST(RichTextWriting, TextGoesWhereTheCaretIsAndABackgroundCoversTheSelection) {
  RichText box("Source");
  box.SetText("PROGRAM P\r\nEND\r\n");
  box.SetSelection(8);
  SupportModule::AppendRichText(box, "Q", TextColour::Red);
  EXPECT_EQ(box.Text(), "PROGRAM QP\r\nEND\r\n");
  EXPECT_EQ(box.SelStart(), 9);
  // Takes six characters from position 6: M, the blank, Q, P, CR and LF, so the shading starts
  // inside PROGRAM and runs across the red Q.
  box.SetSelection(6, 6);
  SupportModule::SetSelectionBackColour(box, TextColour::Magenta);
  std::string shaded;
  for (const TextRun& run : box.Runs())
    if (run.BackColour == static_cast<int32_t>(TextColour::Magenta)) shaded += run.Text;
  EXPECT_EQ(shaded, "M QP\r\n");
  EXPECT_EQ(box.Runs()[2].Colour, TextColour::Red);  // "Q" keeps its colour
}

TEST(RichTextWriting, LinesAreFoundFromCharacterPositionsWithLineBreaksOfTwo) {
  RichText box("Source");
  box.SetText("ab\r\ncd\r\n");
  EXPECT_EQ(box.LineFromChar(0), 0);
  EXPECT_EQ(box.LineFromChar(3), 0);
  EXPECT_EQ(box.LineFromChar(4), 1);
  // The text has eight characters, so 99 lies past its end and gives the last line, the empty one
  // after the final break.
  EXPECT_EQ(box.LineFromChar(99), 2);
  EXPECT_EQ(box.LineIndex(1), 4);
  EXPECT_EQ(box.LineIndex(5), -1);
}

}  // namespace
}  // namespace pentavore
