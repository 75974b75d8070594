/*
 * Checks the paging of a text into a listing, and the printing of that listing through the
 * platform's dialog. MakeListing is tested alone for cutting, numbering and page breaks.
 * PrintTextBox is tested with the fake platform, where an answer queued beforehand decides whether
 * the dialog is accepted or cancelled. Cancelling leaves no message, while a printer failure ends
 * in a notice.
 */
#include "shell/print_module.h"

#include <gtest/gtest.h>

#include "cpu/io_device_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using Printing = SimulatorFixture;

std::string NumberedLines(int count) {
  std::string text;
  // The break goes before a line, not after it, so the text has no trailing break that would count
  // as one more, empty line.
  for (int i = 1; i <= count; ++i) text += (i > 1 ? "\r\n" : "") + std::string("line ") + std::to_string(i);
  return text;
}

std::vector<std::string> TextsOf(const PrintedPage& page) {
  std::vector<std::string> texts;
  for (const auto& line : page.Lines) texts.push_back(line.Text);
  return texts;
}

TEST_F(Printing, TheFirstPageHoldsTheHeaderAndSixtySixLinesTheNextTheTitleAndTheRest) {
  Platform.Date = {2024, 3, 7};
  Platform.PrintAnswers.push_back(true);
  PrintModule::PrintTextBox(Sim, NumberedLines(70), "Console", true);

  ASSERT_EQ(Platform.Printed.size(), 1u);
  const auto& pages = Platform.Printed[0].Pages;
  ASSERT_EQ(pages.size(), 2u);
  // The first page carries these five lines and then 66 of text, 71 in all. The second repeats
  // only the title and two blank lines, so the remaining four bring it to seven.
  const std::vector<std::string> header{"     Console", "", "", "     Date: 07/03/24", "     "};
  const auto first = TextsOf(pages[0]);
  ASSERT_EQ(first.size(), header.size() + 66);
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 5), header);
  EXPECT_EQ(first[5], "     0001    line 1");
  EXPECT_EQ(first.back(), "     0066    line 66");
  EXPECT_TRUE(pages[0].Lines[0].Bold);
  EXPECT_TRUE(pages[0].Lines[3].Bold);
  EXPECT_FALSE(pages[0].Lines[5].Bold);
  EXPECT_EQ(TextsOf(pages[1]), (std::vector<std::string>{"     Console", "", "", "     0067    line 67",
                                                         "     0068    line 68", "     0069    line 69",
                                                         "     0070    line 70"}));
  EXPECT_TRUE(pages[1].Lines[0].Bold);
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);
}

TEST(Listing, LinesAreCutAtSeventyNineCharactersAndNumberedOnlyOnRequest) {
  const std::string longLine(100, 'x');
  // The limit of 79 applies to the text without the five-space margin: 100 characters are cut to
  // 79, and the printed line is 84 long.
  const auto listing = PrintModule::MakeListing(longLine + "\r\nshort", "Log", false, {2001, 12, 31});
  const auto lines = TextsOf(listing.Pages.at(0));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "     Date: 31/12/01");
  EXPECT_EQ(lines[5], "     " + std::string(79, 'x'));
  EXPECT_EQ(lines[6], "     short");
  EXPECT_EQ(listing.Title, "Log");
  EXPECT_EQ(listing.FontName, "Courier New");
  EXPECT_EQ(listing.FontSize, 10);
}

TEST(Listing, CharactersBeyondAsciiCountOnceEach) {
  const std::string accented = "\xC3\xA9";  // é
  // The 80 letters take 160 bytes. The cut must leave 79 whole letters, or 158 bytes, plus the
  // margin; cutting at 79 bytes would split the fortieth letter in two.
  std::string line;
  for (int i = 0; i < 80; ++i) line += accented;
  const auto lines = TextsOf(PrintModule::MakeListing(line, "T", false, {}).Pages.at(0));
  EXPECT_EQ(lines[5].size(), 5 + 79 * accented.size());
}

TEST(Listing, AnEmptyBoxPrintsTheHeaderAndOneEmptyLine) {
  const auto listing = PrintModule::MakeListing("", "Console", true, {});
  ASSERT_EQ(listing.Pages.size(), 1u);
  EXPECT_EQ(TextsOf(listing.Pages[0]).back(), "     0001    ");
  EXPECT_EQ(listing.Pages[0].Lines.size(), 6u);
}

// A listing that fills its last page exactly has no page with only the title after it.
TEST(Listing, AFullLastPageIsNotFollowedByAnEmptyOne) {
  // Later pages hold 66 lines of text as well, so 132 lines fill two pages exactly and the 67th
  // line is the first to need a second page.
  EXPECT_EQ(PrintModule::MakeListing(NumberedLines(66), "T", false, {}).Pages.size(), 1u);
  EXPECT_EQ(PrintModule::MakeListing(NumberedLines(67), "T", false, {}).Pages.size(), 2u);
  EXPECT_EQ(PrintModule::MakeListing(NumberedLines(132), "T", false, {}).Pages.size(), 2u);
}

TEST_F(Printing, ACancelledDialogIsSilentAndPrintsNothing) {
  Platform.PrintAnswers.push_back(false);
  PrintModule::PrintTextBox(Sim, "text", "Console");
  EXPECT_TRUE(Platform.Printed.empty());
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(Printing, APrinterFailureIsShownAsAPrintError) {
  Platform.PrintAnswers.push_back(true);
  Platform.PrintFailure = "The printer is out of paper";
  PrintModule::PrintTextBox(Sim, "text", "Console");
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Print error: The printer is out of paper", 48}));
  // The hourglass has to be taken down on the failing path too.
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);
}

TEST_F(Printing, StayOnTopWindowsStepAsideWhileTheDialogIsOpen) {
  auto& console = *Sim.IODeviceFrm;
  console.Show();
  Sim.SetStayOnTop(1, console);
  // Drops the moves made by showing and pinning the window, leaving those around the dialog. The
  // window must return to the front even though the dialog is cancelled.
  Platform.WindowMoves.clear();
  Platform.PrintAnswers.push_back(false);
  PrintModule::PrintTextBox(Sim, "text", "Console");
  EXPECT_EQ(Platform.WindowMoves, (std::vector<std::string>{"back:Console", "front:Console"}));
}

}  // namespace
}  // namespace pentavore
