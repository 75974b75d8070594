// The helper tool as a teacher uses it: the topic lists, the pages they show, the
// templates written into the sample box, its editing keys and its buttons.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/sim_form.h"
#include "compiler/window/helper_topics.h"
#include "compiler/window/program_tool_form.h"
#include "compiler_fixture.h"
#include "support/scratch_folder.h"

namespace pentavore::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test its own program folder with four help pages. A topic whose page is among them
// shows it, and other topics fall back on DefaultHelp.htm, so the tests can tell the two cases
// apart.
class HelperTool : public CompilerFixture {
 protected:
  HelperTool() {
    Folder = Scratch / "program";
    fs::create_directories(Folder / "Help Files");
    for (const char* page : {"DefaultHelp.htm", "While Statement.htm", "Varnolith.htm", "Programming Model 1.htm"})
      std::ofstream(Folder / "Help Files" / page) << "<p>page</p>";
    // Tool is bound before this body runs, so the window already exists when the folder is set.
    // The pages are therefore found only if the window looks the folder up later, when a topic is
    // shown.
    Platform.Folder = Folder.string();
  }
  std::string UrlOf(const std::string& page) const {
    // The path is brought into canonical form because the scratch folder may be reached through a
    // symbolic link or hold dots, and the comparison with the browser's address is one of plain
    // text.
    return "file://" + fs::weakly_canonical(Folder / "Help Files" / page).string();
  }
  // A line of a list chosen as a click on it does.
  void Choose(int list, int line) { Tool.HelpList[static_cast<size_t>(list)].SetListIndex(line); }
  std::string Sample() const { return Tool.SampleSourceTextBox.Text(); }
  std::string Page() const { return Tool.HelpBrowser.LocationURL(); }

  ScratchFolder Scratch;
  fs::path Folder;
  // Has to stay declared before Box, which is bound to a member of it.
  ProgramToolForm& Tool = *Sim.ProgramToolFrm;
  RichText& Box = Tool.SampleSourceTextBox;
};

TEST_F(HelperTool, ListsTheTopicsOfTheLanguageAndTheCpuAndNoneForTheOs) {
  EXPECT_EQ(Tool.Caption(), "Program Helper Tool");
  const auto& language = Tool.HelpList[0].List();
  // The other tests choose topics by their position in this list, so a topic added or moved here
  // shifts their numbers: 5 is the WHILE topic, 6 FOR, 9 BREAK.
  ASSERT_EQ(language.size(), 25u);
  EXPECT_EQ(language[0], "Varnolith");
  EXPECT_EQ(language[1], "    |-- Program Statement");
  EXPECT_EQ(language[18], "    |-- Assignment statement");
  EXPECT_EQ(language[23], "    |-- Arithmetic Operators");
  EXPECT_EQ(language[24], "    +-- Comparison Operators");
  EXPECT_EQ(Tool.HelpList[1].List(),
            (std::vector<std::string>{"CPU Tutorials", "   |", "   +-- Introduction to CPU Simulator", "   |",
                                      "   +-- CPU Simulator Instruction Set", "   |", "   +-- Basic Tutorials",
                                      "   |      |", "   |      +-- Programming Model 1", "   |      |",
                                      "   |      +-- Programming Model 2", "   |", "   +-- Advanced Tutorials",
                                      "          |", "          +-- Investigating CPU Instructions"}));
  EXPECT_TRUE(Tool.HelpList[2].List().empty());
  EXPECT_TRUE(Tool.HelpList[0].Visible());
  EXPECT_FALSE(Tool.HelpList[1].Visible());
  // Tabs count from 1 and lists from 0, so tab 1 belongs to HelpList[0].
  EXPECT_EQ(Tool.CurrentHelperTab, 1);
}

TEST(HelperTopicLines, ATopicIsTheLineWithoutItsTreeDrawing) {
  // Blanks behind the topic go as well as the drawing before it. A line that is only drawing gives
  // an empty topic, and a line without drawing comes back unchanged.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"CPU Tutorials", "CPU Tutorials"},
      {"   |", ""},
      {"   |      |", ""},
      {"   |      +-- Programming Model 1  ", "Programming Model 1"},
      {"    |-- Do Loop Statement", "Do Loop Statement"},
      {"", ""}};
  for (const auto& [line, topic] : cases) EXPECT_EQ(HelperTopics::StripTopicDecoration(line), topic) << line;
}

TEST_F(HelperTool, ATopicShowsItsPageOrTheDefaultOneAndWritesItsTemplate) {
  Choose(0, 5);
  EXPECT_EQ(Page(), UrlOf("While Statement.htm"));
  EXPECT_EQ(Sample(),
            "WHILE {<put condition here> | TRUE | FALSE}\r\n"
            "\r\n"
            "WEND\r\n");
  // The three buttons follow the content of the sample box: enabled while it holds a template,
  // disabled once a topic without one empties it.
  EXPECT_TRUE(Tool.SaveCommand.Enabled());
  EXPECT_TRUE(Tool.TransferCommand.Enabled());
  EXPECT_TRUE(Tool.ClearCommand.Enabled());

  Choose(0, 6);  // no page of its own
  EXPECT_EQ(Page(), UrlOf("DefaultHelp.htm"));
  EXPECT_EQ(Sample().substr(0, 4), "FOR ");

  for (int line : {21, 0, 23}) {  // Constants, the root, Arithmetic Operators
    Choose(0, line);
    EXPECT_EQ(Sample(), "") << line;
  }
  EXPECT_EQ(Page(), UrlOf("DefaultHelp.htm"));
  EXPECT_FALSE(Tool.SaveCommand.Enabled());
  EXPECT_FALSE(Tool.TransferCommand.Enabled());
  EXPECT_FALSE(Tool.ClearCommand.Enabled());
}

TEST_F(HelperTool, TheProgramStatementIsOneLowerCaseBlockWithTabs) {
  Choose(0, 1);
  EXPECT_EQ(Sample(),
            "program <put program name here>\r\n"
            "\tsub <put subroutine name here> [([byref] <put parameters here>])] [from [static] lib \"<put library "
            "name here>\"]\r\n"
            "\t\t[ <put sub body statements here> | <empty>  ]\r\n"
            "\tend sub\r\n"
            "\r\n"
            "end\r\n");
}

// An inline SUB takes no parameters (nor thread, INTR or EXCEPTION options): the template
// offers the list only to a plain SUB.
TEST_F(HelperTool, TheSubTemplateOffersNoParameterListToAnInlineSub) {
  Choose(0, 11);
  // Only the template's first line matters here, so the text is cut at the first line end.
  const std::string first = Sample().substr(0, Sample().find("\r\n"));
  EXPECT_TRUE(first.starts_with("{INLINE SUB <put subroutine name here> | SUB <put subroutine name here> [(")) << first;
  EXPECT_EQ(first.find("[INLINE]"), std::string::npos);
  EXPECT_LT(first.find("| SUB"), first.find("<put parameters here>"));
}

TEST_F(HelperTool, TheLibraryTemplateEndsItsSubWithAnEmptyLine) {
  Choose(0, 2);
  // The first line end after END SUB closes that line, and the other two leave two empty lines
  // before END.
  EXPECT_EQ(Sample(),
            "LIBRARY <put library name here>\r\n\r\n"
            "SUB <put subroutine name here> [([BYREF] <put parameters here>])] [EXPORT]\r\n"
            "[ <put sub body statements here> | <empty> ]\r\n"
            "END SUB\r\n\r\n\r\n"
            "END\r\n");
}

TEST_F(HelperTool, ATemplateKeepsTheIndentOfTheLineItStartsOn) {
  // The caret stands behind six blanks. Every inserted line end carries those blanks to the next
  // line, so the empty line gets them and so does the new line after WEND, where the caret ends
  // up.
  Box.SetText("      ");
  Box.SetSelection(6);
  for (const std::string& line : HelperTopics::TemplateLines(5)) Tool.InsertTemplateText(line + "\r\n");
  EXPECT_EQ(Box.Text(),
            "      WHILE {<put condition here> | TRUE | FALSE}\r\n"
            "      \r\n"
            "      WEND\r\n"
            "      ");
  EXPECT_EQ(Box.SelStart(), Box.TextLength());
}

TEST_F(HelperTool, TabGoesToTheNextMultipleOfFourAndEnterKeepsTheIndent) {
  Box.SetText("abcde");
  Box.SetSelection(5);
  // From column 5 the next multiple of four is 8, which takes three blanks. From 8, already a
  // multiple, the second Tab goes on to 12 with four.
  Box.PressKey(KeyCode::Tab);
  EXPECT_EQ(Box.Text(), "abcde   ");
  Box.PressKey(KeyCode::Tab);
  EXPECT_EQ(Box.Text(), "abcde       ");

  Box.SetText("   IF X");
  Box.SetSelection(Box.TextLength());
  Box.PressKey(KeyCode::Return);
  EXPECT_EQ(Box.Text(), "   IF X\r\n   ");
  EXPECT_EQ(Box.SelStart(), Box.TextLength());
}

TEST_F(HelperTool, TheTabsShowTheirListsAndNameThePageFrame) {
  // The root topic's page appears although the tab does not change, but the frame's caption is set
  // only by a real change of tab.
  Tool.ClickHelperTab(1);  // the tab already in front: the page, and no caption yet
  EXPECT_EQ(Page(), UrlOf("Varnolith.htm"));
  EXPECT_EQ(Tool.PageFrame.Caption(), "");

  Tool.ClickHelperTab(2);
  EXPECT_EQ(Tool.PageFrame.Caption(), "CPU HELP INFORMATION");
  EXPECT_TRUE(Tool.HelpList[1].Visible());
  EXPECT_FALSE(Tool.HelpList[0].Visible());
  EXPECT_EQ(Page(), UrlOf("DefaultHelp.htm"));  // "CPU Tutorials" has no page here
  Choose(1, 8);
  EXPECT_EQ(Page(), UrlOf("Programming Model 1.htm"));
  Choose(1, 7);  // a connector line keeps the page
  EXPECT_EQ(Page(), UrlOf("Programming Model 1.htm"));

  // Fills the sample from the language list, so that the switch to the OS tab has something to
  // clear. With no topic in its list, that tab leaves the page of the WHILE topic showing.
  Choose(0, 5);
  ASSERT_FALSE(Sample().empty());
  Tool.ClickHelperTab(3);
  EXPECT_EQ(Tool.PageFrame.Caption(), "OS HELP INFORMATION");
  EXPECT_TRUE(Tool.HelpList[2].Visible());
  EXPECT_EQ(Tool.HelpList[2].ListCount(), 0);
  EXPECT_EQ(Sample(), "");
  EXPECT_EQ(Page(), UrlOf("While Statement.htm"));
}

TEST_F(HelperTool, ALinkOutOfTheHelpFolderIsRefused) {
  // The file really exists, so a missing page cannot be the reason for the refusal. Its path
  // begins with the help folder and leaves it only through the "..", so the path must be resolved
  // before it is judged.
  std::ofstream(Folder / "Secret.htm") << "<p>secret</p>";
  Tool.HelpBrowser.BeforeNavigate("file://" + (Folder / "Help Files" / ".." / "Secret.htm").string());
  EXPECT_TRUE(Tool.HelpBrowser.Refused());
  Tool.HelpBrowser.BeforeNavigate("file://" + (Folder / "Help Files" / "Varnolith.htm").string());
  EXPECT_FALSE(Tool.HelpBrowser.Refused());
  EXPECT_EQ(Page(), UrlOf("Varnolith.htm"));
}

TEST_F(HelperTool, SaveWritesTheSampleAsOneQuotedItem) {
  Choose(0, 9);  // BREAK
  const fs::path file = Scratch / "sample.txt";
  Platform.ScriptSaveDialog(FileDialogChoice{file.string(), 1});
  Tool.SaveCommand.RaiseClick();
  // Binary mode keeps the line ends as they were written, so the comparison covers each byte,
  // including the line end after the closing quote.
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "\"BREAK\r\n\"\r\n");
  ASSERT_FALSE(Platform.FileRequests.empty());
  EXPECT_EQ(Platform.FileRequests.back().Filter, "Text (*.txt)|*.txt|All (*.*)|*.*");
  EXPECT_EQ(Platform.FileRequests.back().DefaultExt, ".txt");

  // An empty choice stands for a cancelled dialog, after which no message box may appear.
  Platform.ScriptSaveDialog(std::nullopt);
  Tool.SaveCommand.RaiseClick();
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(HelperTool, TransferInsertsAtTheCompilersCaretAsOneUndoableEdit) {
  RichText& source = Window.CurrentSourceBox();
  source.SetText("PROGRAM P\r\nEND\r\n");
  // PROGRAM P and its line end take 9 + 2 = 11 characters, so the caret is at the start of END and
  // BREAK lands on a line of its own.
  source.SetSelection(11);
  Choose(0, 9);
  Tool.TransferCommand.RaiseClick();
  EXPECT_EQ(source.Text(), "PROGRAM P\r\nBREAK\r\nEND\r\n");
  EXPECT_TRUE(Window.Visible());
  EXPECT_EQ(Platform.Foreground, &Window);
  // One step back must remove the whole insertion, line end included.
  Window.PopOffUndoBuffer();
  EXPECT_EQ(source.Text(), "PROGRAM P\r\nEND\r\n");
}

TEST_F(HelperTool, ClearEmptiesTheSampleAndCloseHidesTheWindow) {
  Tool.Show();
  Choose(0, 10);
  Tool.ClearCommand.RaiseClick();
  EXPECT_EQ(Sample(), "");
  EXPECT_FALSE(Tool.ClearCommand.Enabled());
  Tool.CloseCommand.RaiseClick();
  EXPECT_FALSE(Tool.Visible());
}

TEST_F(HelperTool, TheWindowsHelpButtonsOpenTheirTab) {
  Sim.CPUTable[0].CPUWindow->HelpCommand.RaiseClick();
  EXPECT_TRUE(Tool.Visible());
  EXPECT_EQ(Tool.CurrentHelperTab, 2);
  Window.HelpCommand.RaiseClick();
  // Coming from tab 2 this is a change of tab, so the caption is set here, unlike a click on the
  // tab already in front.
  EXPECT_EQ(Tool.CurrentHelperTab, 1);
  EXPECT_EQ(Tool.PageFrame.Caption(), "COMPILER HELP INFORMATION");
  EXPECT_EQ(Platform.Foreground, &Tool);
}

}  // namespace
}  // namespace pentavore::testing
