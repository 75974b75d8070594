// The printed listing of a compiled program: what lands on which page, in which layout,
// and how PRINT... in the compiler window hands it to the printer.

#include "compiler/window/program_listing.h"

#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "shell/number_text.h"
#include "shell/print_module.h"

namespace pentavore::testing {
namespace {

using Row = ListingSource::CodeRow;

std::vector<std::string> TextsOf(const PrintedPage& page) {
  std::vector<std::string> texts;
  for (const auto& line : page.Lines) texts.push_back(line.Text);
  return texts;
}

// Every line of every page, in order.
std::vector<PrintedLine> AllLines(const PrintedDocument& document) {
  // Joins the pages so that a test can look for a line without knowing where the page breaks fall.
  std::vector<PrintedLine> lines;
  for (const auto& page : document.Pages) lines.insert(lines.end(), page.Lines.begin(), page.Lines.end());
  return lines;
}

// The index of the first line that is Text (after the five blanks); -1 when none is.
int IndexOf(const std::vector<PrintedLine>& lines, const std::string& text) {
  // The whole line has to match, margin included. A line that merely contains the text is not
  // found.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].Text == "     " + text) return static_cast<int>(i);
  return -1;
}

const std::string kCodeHeader = "LINE   ADDR  BINARY CODE     INSTRUCTION     COMMENTS";

// A program with one subroutine and a main part. Rows whose first number is negative are titles
// (-2 code, -1 routine, -4 main program, -3 data), and 0 is an empty row. ProgramStartAddress 4
// agrees with the row at address 0004. The optional sections stay empty, so a test adds just those
// it wants to see.
ListingSource SmallProgram() {
  ListingSource source;
  source.ProgramName = "Demo";
  source.FileName = "/home/teacher/demo.txt";
  source.StartAddressText = "4";
  source.CodeSizeText = "10";
  source.ProgramStartAddress = 4;
  source.CodeRows = {{-2, "", "****", "", "CODE:", ""},
                     {0, "", "", "", "", ""},
                     {-1, "00002", "****", "", "SUB S1", ""},
                     {2, "00003", "0000", "4100", "RET", "return"},
                     {0, "", "", "", "", ""},
                     {-4, "", "****", "", "MAIN PROGRAM", ""},
                     {4, "00005", "0004", "01000002", "MOV #2, R00", "the count"},
                     {4, "00006", "0008", "0200000103", "MOV #1, @R03+R00", "too long to keep"},
                     {0, "", "", "", "", ""},
                     {-3, "", "****", "", "DATA:", ""},
                     {6, "", "0100", "", "hello", ""}};
  return source;
}

TEST(ProgramListingLayout, TitleCodeRowsRoutineHeadersAndTheMainProgramMark) {
  const PrintedDocument listing = ProgramListing::Make(SmallProgram(), {2026, 12, 4});
  ASSERT_EQ(listing.Pages.size(), 1u);
  const auto& lines = listing.Pages[0].Lines;
  // The date comes out as day, month and two-digit year. The CODE: and DATA: titles and the data
  // row leave no line of their own, and the MAIN PROGRAM title gives way to the arrow line ahead
  // of address 0004.
  const std::vector<std::string> expected{
      "     Program Demo",
      "     ",
      "     File name    : /home/teacher/demo.txt",
      "     Date         : 04/12/26",
      "     Start address: 4",
      "     Size         : 10 bytes",
      "     ",
      "     " + kCodeHeader,
      "     ",
      "     ",
      "                  SUB S1",
      "     00003  0000  4100            RET             return",
      "     ",
      "     ",
      "                  -> Main program starts here",
      "     00005  0004  01000002        MOV #2, R00     the count",
      // An instruction of 16 characters or more leaves out its comment.
      "     00006  0008  0200000103      MOV #1, @R03+R00"};
  EXPECT_EQ(TextsOf(listing.Pages[0]), expected);
  // These are the program title, the column header, the routine header and the main program mark.
  // Ordinary rows, as at 11 and 15, must not be bold.
  for (size_t i : {0u, 7u, 10u, 14u}) EXPECT_TRUE(lines[i].Bold) << expected[i];
  for (size_t i : {2u, 3u, 11u, 15u}) EXPECT_FALSE(lines[i].Bold) << expected[i];
  EXPECT_EQ(listing.FontName, "Courier New");
  EXPECT_EQ(listing.FontSize, 10);
  EXPECT_EQ(listing.LeftMargin, 400);
  EXPECT_EQ(listing.TopMargin, 400);
}

TEST(ProgramListingLayout, TheOtherSectionsFollowTheCodeEachWithItsHeader) {
  ListingSource source = SmallProgram();
  // The type is longer than its column and is cut to its first 8 characters, so ARRAY(10) INTEGER
  // prints as ARRAY(10 without the closing bracket.
  source.Symbols = {{"COUNTER", "P", "ARRAY(10) INTEGER", "20", "R01", "0100"}};
  // The position picks the vector's name and -1 leaves the vector out: 7 in the first place prints
  // as INPUT and 12 in the third as EXCEPTION.
  source.Vectors = {7, -1, 12, -1, -1, -1};
  StringLiteral text;
  text.Address = 200;
  // 45 letters fill two lines of 20 and one of 5, at addresses 200, 220 and 240. The recorded
  // length of 46 counts the closing zero character, which is not printed.
  text.Text = std::string(45, 'a') + '\0';
  text.Length = 46;
  // A literal whose recorded length claims more than its text holds prints what it has.
  StringLiteral shortText;
  shortText.Address = 300;
  shortText.Text = std::string("Hi") + '\0';
  shortText.Length = 30;
  // The blank literal in the middle must not produce a line: the expected data goes straight from
  // address 0240 to 0300.
  source.Literals = {text, StringLiteral{}, shortText};
  source.Subroutines = {{"S1/0", 0, 2}};
  source.Classes = {{"Animal", "", false}, {"Dog", "Animal", true}};
  const std::vector<PrintedLine> lines = AllLines(ProgramListing::Make(source, {}));

  // Returns the line before the header, the header itself and up to count lines after it, without
  // the five-blank margin. Starting one line early lets each section also prove that an empty line
  // comes before it. A name that is not found gives an empty list.
  auto after = [&](const std::string& name, int count) {
    const int at = IndexOf(lines, name);
    std::vector<std::string> texts;
    for (int i = at - 1; at >= 0 && i <= at + count && i < static_cast<int>(lines.size()); ++i)
      texts.push_back(lines[static_cast<size_t>(i)].Text.substr(5));
    return texts;
  };
  EXPECT_EQ(after("Symbol Table:", 3),
            (std::vector<std::string>{"", "Symbol Table:",
                                      "VARIABLE NAME     CONTEXT               TYPE      SIZE    REG   OFFSET", "",
                                      "COUNTER           P                     ARRAY(10  20      R01   0100"}));
  EXPECT_EQ(after("Vector Table:", 4), (std::vector<std::string>{"", "Vector Table:", "VECTOR        ADDRESS", "",
                                                                 "INPUT         7", "EXCEPTION     12"}));
  EXPECT_EQ(after("Data:", 6),
            (std::vector<std::string>{"", "Data:", "ADDRESS   DATA                 HEX DATA", "",
                                      "0200      " + std::string(20, 'a') + " " + SupportModule::TextToHex(std::string(20, 'a')),
                                      "0220      " + std::string(20, 'a') + " " + SupportModule::TextToHex(std::string(20, 'a')),
                                      "0240      aaaaa                " + SupportModule::TextToHex("aaaaa"),
                                      "0300      Hi                   " + SupportModule::TextToHex("Hi")}));
  EXPECT_EQ(after("Subroutines:", 3), (std::vector<std::string>{"", "Subroutines:", "SUBROUTINE NAME          ADDR     SIZE",
                                                                "", "S1/0                     0000     0002"}));
  EXPECT_EQ(after("Classes:", 4), (std::vector<std::string>{"", "Classes:", "CLASS NAME           INHERITS FROM   ", "",
                                                            "Animal               ", "Dog                  Animal          "}));
  // IndexOf gives -1 for a missing header, but the comparisons above have already looked for each
  // of these names.
  for (const std::string& header : {"Symbol Table:", "Vector Table:", "Data:", "Subroutines:", "Classes:"})
    EXPECT_TRUE(lines[static_cast<size_t>(IndexOf(lines, header))].Bold) << header;
}

TEST(ProgramListingLayout, ACodeOnlyProgramPrintsTheTitleAndTheCodeAlone) {
  const auto lines = AllLines(ProgramListing::Make(SmallProgram(), {}));
  EXPECT_EQ(lines.back().Text, "     00006  0008  0200000103      MOV #1, @R03+R00");
  // The data row among the code rows is not enough for a Data section. That section comes from
  // Literals, which is empty here.
  EXPECT_EQ(IndexOf(lines, "Data:"), -1);
}

// 66 counted lines a page: the page that follows opens with the section's header in bold,
// with an empty line after it everywhere but in the code section.
TEST(ProgramListingLayout, ALongListingRepeatsTheSectionHeaderOnEachPage) {
  ListingSource source = SmallProgram();
  source.CodeRows.clear();
  // No row has this address and there are no title rows, so neither a main program mark nor a
  // routine header adds to the count of lines.
  source.ProgramStartAddress = -1;
  for (int i = 0; i < 100; ++i)
    source.CodeRows.push_back({2, SupportModule::PaddedNumber(i + 1, 5), SupportModule::PaddedNumber(2 * i, 4), "4100", "NOP", ""});
  // 70 literals of one line each cannot fit on a single page of 66, so the data section has to
  // break whatever space the code leaves on its last page.
  for (int i = 0; i < 70; ++i) {
    StringLiteral literal;
    literal.Address = static_cast<int16_t>(1000 + 2 * i);
    literal.Text = std::string("x") + '\0';
    literal.Length = 2;
    source.Literals.push_back(literal);
  }
  const PrintedDocument listing = ProgramListing::Make(source, {});
  ASSERT_GE(listing.Pages.size(), 3u);
  const auto& second = listing.Pages[1].Lines;
  EXPECT_EQ(second[0].Text, "     " + kCodeHeader);
  EXPECT_TRUE(second[0].Bold);
  // Row 64 closes the first page, so 00065 here shows that no row is lost or repeated at the
  // break.
  EXPECT_EQ(second[1].Text.substr(5, 5), "00065");  // straight after the header
  // The first page: the title block (7 lines), then the header and 64 rows are counted
  // before the 66th counted line starts the next page.
  EXPECT_EQ(listing.Pages[0].Lines.size(), 7u + 65u);
  EXPECT_EQ(listing.Pages[0].Lines.back().Text.substr(5, 5), "00064");
  bool dataPageSeen = false;
  for (const auto& page : listing.Pages) {
    // Only a page that opens with the data header continues that section. A data section that
    // starts lower down on a page is passed over.
    if (page.Lines[0].Text != "     ADDRESS   DATA                 HEX DATA") continue;
    dataPageSeen = true;
    EXPECT_TRUE(page.Lines[0].Bold);
    EXPECT_EQ(page.Lines[1].Text, "     ");
    // Addresses run from 1000 to 1138 in steps of 2, so "10" says that a literal, one of the first
    // 50, follows the empty line.
    EXPECT_EQ(page.Lines[2].Text.substr(5, 2), "10");
  }
  // Without this the test would also pass if no page opened with the data header, as the loop
  // would then check nothing.
  EXPECT_TRUE(dataPageSeen);
}

TEST(ProgramListingLayout, SourceLinesComeBeforeTheirCodeOnceEachAndEmptyOnesAreLeftOut) {
  ListingSource source = SmallProgram();
  source.InterleaveSource = true;
  source.SourceLines = {"PROGRAM Demo", "SUB S1", "END SUB", "", "VAR A INTEGER", std::string(600, 'z')};
  const auto lines = AllLines(ProgramListing::Make(source, {}));
  std::vector<std::string> sourceLines;
  // A source line is five digits after the margin followed by 18 blanks, so columns 10 to 27 are
  // blank. Code rows have their address there, the arrow line has its text there, and the routine
  // header is shorter than 28 characters.
  for (const auto& line : lines)
    if (line.Text.size() > 28 && line.Text.substr(10, 18) == std::string(18, ' ')) sourceLines.push_back(line.Text.substr(5));
  EXPECT_EQ(sourceLines, (std::vector<std::string>{"00001" + std::string(18, ' ') + "PROGRAM Demo",
                                                   "00002" + std::string(18, ' ') + "SUB S1",
                                                   "00003" + std::string(18, ' ') + "END SUB",
                                                   "00005" + std::string(18, ' ') + "VAR A INTEGER",
                                                   "00006" + std::string(18, ' ') + std::string(500, 'z')}));
  // Line 3's source stands before the routine's header and its RET.
  EXPECT_LT(IndexOf(lines, "00003" + std::string(18, ' ') + "END SUB"), IndexOf(lines, std::string(13, ' ') + "SUB S1"));
}

// ---------------------------------------------------------------------------
// PRINT... in the compiler window

class PrintFromCompilerWindow : public CompilerFixture {
 protected:
  // The assertion needs a function that returns nothing. When it fails it leaves only this helper,
  // and the test that called it goes on.
  void CompileNow(const std::string& text) {
    Window.CurrentSourceBox().SetText(text);
    ASSERT_TRUE(Window.CompileCurrentSource());
  }
  std::vector<PrintedLine> Printed() const {
    // Looks at the latest print job alone, and gives no lines when nothing was printed.
    return Platform.Printed.empty() ? std::vector<PrintedLine>{} : AllLines(Platform.Printed.back());
  }
  const std::string kSource = "PROGRAM Counting\r\nVAR N INTEGER\r\nN = 5\r\nWRITELN($\"Done\")\r\nEND\r\n";
};

TEST_F(PrintFromCompilerWindow, PrintsTheCompiledProgramWithItsSourceWhenAsked) {
  CompileNow(kSource);
  Window.IncludeSrcCheck.SetValue(1);
  // Queues the answer to the print dialog before the click: true goes on to print, false cancels.
  Platform.PrintAnswers.push_back(true);
  Window.PrintCodeCommand.RaiseClick();
  const auto lines = Printed();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].Text, "     Program COUNTING");
  // No test here sets a date, so this one is the date that the fixture's platform reports.
  EXPECT_EQ(lines[3].Text, "     Date         : 07/03/24");
  EXPECT_EQ(lines[4].Text, "     Start address: " + Window.StartAddressTextBox.Text());
  EXPECT_GE(IndexOf(lines, "00003" + std::string(18, ' ') + "N = 5"), 0);
  EXPECT_GE(IndexOf(lines, std::string(13, ' ') + "-> Main program starts here"), 0);
  EXPECT_GE(IndexOf(lines, "Symbol Table:"), 0);
  EXPECT_GE(IndexOf(lines, "Data:"), 0);
  EXPECT_TRUE(Platform.Boxes.empty());
  // The pointer must be back to normal once the job is done.
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);
}

TEST_F(PrintFromCompilerWindow, AChangedSourceOrAnUntickedBoxPrintsNoSourceLines) {
  CompileNow(kSource);
  Platform.PrintAnswers.push_back(true);
  Window.PrintCodeCommand.RaiseClick();
  // The box for source lines has not been ticked yet at this point, and that alone keeps them out.
  EXPECT_EQ(IndexOf(Printed(), "00003" + std::string(18, ' ') + "N = 5"), -1);

  Window.IncludeSrcCheck.SetValue(1);
  Window.CurrentSourceBox().SetSelection(0);
  // The box is ticked now, but the text no longer matches the compiled one, so its line numbers
  // would not fit the code.
  Window.CurrentSourceBox().Type("X");
  Platform.PrintAnswers.push_back(true);
  Window.PrintCodeCommand.RaiseClick();
  // Printed() returns the last job, so a second job must exist. Otherwise the check below would
  // look at the first one again.
  ASSERT_EQ(Platform.Printed.size(), 2u);
  EXPECT_EQ(IndexOf(Printed(), "00003" + std::string(18, ' ') + "N = 5"), -1);
}

TEST_F(PrintFromCompilerWindow, CancelIsSilentAndAPrinterFailureIsAPrintError) {
  CompileNow(kSource);
  // A cancelled dialog leaves neither a print job nor a message, unlike the failure further down,
  // which is reported.
  Platform.PrintAnswers.push_back(false);
  Window.PrintCodeCommand.RaiseClick();
  EXPECT_TRUE(Platform.Printed.empty());
  EXPECT_TRUE(Platform.Boxes.empty());

  Platform.PrintAnswers.push_back(true);
  Platform.PrintFailure = "No printer is installed";
  Window.PrintCodeCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Print error: No printer is installed", 48}));
}

// A listing that fails while it is laid out sends nothing to the printer.
TEST_F(PrintFromCompilerWindow, AFailureWhileLayingOutEndsTheJobWithItsMessage) {
  Platform.PrintAnswers.push_back(true);
  // Calls the print routine directly with a layout function that throws. No document exists at
  // that moment, so the message has to come from the error itself, and the pointer must still be
  // restored.
  PrintModule::PrintDocumentThroughDialog(Sim, [](const CalendarDate&, const std::function<void()>&) -> PrintedDocument {
    throw SimError(0, "Out of memory");
  });
  EXPECT_TRUE(Platform.Printed.empty());
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Print error: Out of memory", 48}));
  EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);
}

TEST_F(PrintFromCompilerWindow, TheSourcePrintsNumberedUnderItsProgramAndFileName) {
  CompileNow(kSource);
  Platform.PrintAnswers.push_back(true);
  Window.PrintSrcCommand.RaiseClick();
  const auto lines = Printed();
  ASSERT_FALSE(lines.empty());
  // The source was put straight into the box and not loaded from a file, hence NoName. This
  // printout numbers its lines with four digits, where the code listing uses five.
  EXPECT_EQ(lines[0].Text, "     Program: COUNTING  File name: NoName");
  EXPECT_TRUE(lines[0].Bold);
  EXPECT_GE(IndexOf(lines, "0003    N = 5"), 0);
}

}  // namespace
}  // namespace pentavore::testing
