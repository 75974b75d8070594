// Recovery files: written by the backup timer for tabs with unsaved edits, removed by a save
// or a close, and reopened as modified tabs when the window is next made.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "shell/recovery_file_names.h"
#include "source_editor_fixture.h"
#include "support/scratch_folder.h"

namespace pentavore::testing {
namespace {

namespace fs = std::filesystem;

// Reads without newline translation, so the tests can tell "\n" from "\r\n" in a recovery file. A
// missing file gives an empty string.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Brackets stand for themselves and do not form a character set. A star may take nothing, as in
// "~[]x.tx$", or text with dots, as in "~[ab]x.txt.tx$", where the second star takes "x.txt". The
// name must end where the pattern ends, so a trailing ".bak" fails.
TEST(RecoveryFileNames, MatchThePatternLiterallyWithStarsForAnyText) {
  struct Case {
    const char* Name;
    bool Matches;
  } const cases[] = {
      {"~[0001]NoName.tx$", true}, {"~[]x.tx$", true},          {"~[ab]x.txt.tx$", true},
      {"~[0004]x.tx$.bak", false}, {"~0001]x.tx$", false},      {"~[0001x.tx$", false},
      {"x~[0001]a.tx$", false},    {"~[0001]a.sa$", false},     {"~[1].tx$", true},
  };
  for (const Case& c : cases) EXPECT_EQ(RecoveryFileNames::Matches(c.Name, "~[*]*.tx$"), c.Matches) << c.Name;
  EXPECT_TRUE(RecoveryFileNames::Matches("~[0001]prog.sa$", "~[*]*.sa$"));
}

TEST(RecoveryFileNames, PathsStayInsideTheFolder) {
  EXPECT_EQ(RecoveryFileNames::PathIn("/w", "~[0001]a.tx$"), std::optional<std::string>("/w/~[0001]a.tx$"));
  // Both kinds of slash are refused on every platform, as are the empty name and the two dot
  // names, so a result is a direct child of the folder.
  for (const char* name : {"", ".", "..", "../x", "a/b", "a\\b"})
    EXPECT_EQ(RecoveryFileNames::PathIn("/w", name), std::nullopt) << name;
  EXPECT_EQ(RecoveryFileNames::PathIn("", "x"), std::nullopt);
}

class SourceRecovery : public SourceEditorFixture {
 protected:
  SourceRecovery() {
    Platform.WorkFolder = Work.Path().string();
    // The value is set before the click is raised, so that a click handler reading the box finds
    // it ticked.
    Window.AutoSaveCheck.SetValue(1);
    Window.AutoSaveCheck.RaiseClick();
  }
  // Moves the fake clock on far enough for one run of the backup timer, without real waiting.
  void Tick() { Platform.Advance(10000); }
  std::vector<std::string> Files() { return RecoveryFileNames::List(Work.Path().string(), "~[*]*.tx$"); }

  ScratchFolder Work;
  ScratchFolder Elsewhere;
};

TEST_F(SourceRecovery, AnEditIsBackedUpWithinOneTickAndASaveRenamesTheBackup) {
  while (Tab(Current()).RecoveryNumber < 4) Window.NewSourceTab();
  Box().Type("x");
  Tick();
  // The name is built from the recovery number, padded to four digits, and the tab's short name: 4
  // and "NoName" give "~[0004]NoName.tx$".
  EXPECT_EQ(Files(), std::vector<std::string>{"~[0004]NoName.tx$"});
  EXPECT_EQ(Bytes(Work / "~[0004]NoName.tx$"), "x\r\n");
  EXPECT_FALSE(Tab(Current()).ModifiedSinceBackup);

  Platform.ScriptSaveDialog(FileDialogChoice{(Elsewhere / "calc.txt").string(), 1});
  Window.SaveCommandButton.RaiseClick();
  // The save removes the backup under the old name. The next edit makes one under the new name but
  // with the same number, so the tab does not leave two files behind.
  EXPECT_TRUE(Files().empty());
  Box().Type("y");
  Tick();
  EXPECT_EQ(Files(), std::vector<std::string>{"~[0004]calc.txt.tx$"});
}

TEST_F(SourceRecovery, OnlyTabsWithNewEditsAreWritten) {
  Box().Type("a");
  Box().Type("b");
  Tick();
  ASSERT_EQ(Files().size(), 1u);
  // Deleting the backup makes a needless write visible: if the next tick wrote the unchanged tab
  // again, the file would be back.
  fs::remove(Work / Files().front());
  Tick();  // nothing new: nothing written
  EXPECT_TRUE(Files().empty());

  Window.AutoSaveCheck.SetValue(0);
  Window.AutoSaveCheck.RaiseClick();
  Box().Type("c");
  Tick();
  EXPECT_TRUE(Files().empty());
}

TEST_F(SourceRecovery, ClosingATabRemovesOnlyItsFileAndQuittingRemovesThemAll) {
  Box().Type("first");
  Window.NewSourceTab();
  Box().Type("second");
  // This name lies outside the pattern, so neither closing a tab nor removing all recovery files
  // may touch it.
  Write(Work / "~[0009]other.tx$.bak", "keep");
  Tick();
  // One tick writes both tabs, although just the second is current.
  EXPECT_EQ(Files(), (std::vector<std::string>{"~[0000]NoName.tx$", "~[0001]NoName.tx$"}));
  Platform.ScriptAnswer(Answer::No);
  Window.CloseCommandClick();
  EXPECT_EQ(Files(), std::vector<std::string>{"~[0000]NoName.tx$"});
  EXPECT_TRUE(Window.UnsavedSourceFiles());
  Window.TempRecoverySourceFileRemoveAll();
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(fs::exists(Work / "~[0009]other.tx$.bak"));
}

// The untouched middle tab raises no question, so there are two boxes for three tabs. The answers
// are used in slot order: No for slot 0, which stays modified, then Yes and a path for slot 2.
TEST_F(SourceRecovery, TheSaveQuestionVisitsEachModifiedTab) {
  Box().Type("a");
  Window.NewSourceTab();
  Window.NewSourceTab();
  Box().Type("c");
  Platform.ScriptAnswer(Answer::No);
  Platform.ScriptAnswer(Answer::Yes);
  Platform.ScriptSaveDialog(FileDialogChoice{(Elsewhere / "c.txt").string(), 1});
  Window.QuerySourceFileSave();
  ASSERT_EQ(Platform.Boxes.size(), 2u);
  EXPECT_EQ(Platform.Boxes[0], (Notice{"Save NoName?", MessageStyle::YesNo + MessageStyle::Information}));
  EXPECT_EQ(Bytes(Elsewhere / "c.txt"), "c\r\n");
  EXPECT_TRUE(Tab(0).ModifiedSinceSave);
  EXPECT_FALSE(Tab(2).ModifiedSinceSave);
}

// A run that ended without saving left recovery files; the next start reopens them.
class RecoveryAtStart : public ::testing::Test {
 protected:
  RecoveryAtStart() { Platform.WorkFolder = Work.Path().string(); }
  // Recovery happens while the simulator starts, so a test must write its files before calling
  // this. The returned window belongs to Sim, and a second call would replace it.
  CompilerUserForm& Start() {
    Sim = std::make_unique<Simulator>(Platform);
    Sim->StartCpu();
    return *Sim->CompilerUserFrm;
  }
  std::vector<std::string> Files() { return RecoveryFileNames::List(Work.Path().string(), "~[*]*.tx$"); }
  static std::vector<std::string> Captions(const TabStrip& strip) {
    std::vector<std::string> captions;
    for (const Tab& tab : strip.Tabs()) captions.push_back(tab.Caption);
    return captions;
  }

  ScratchFolder Work;
  FakePlatform Platform;
  // Declared last so that it is destroyed first, while the platform it was made with still exists.
  std::unique_ptr<Simulator> Sim;
};

// Name order puts 0003 before 0007 and digits before "ab". Slot 0 is the window's own empty tab,
// so the three files take slots 1 to 3. The folder and the ".bak" file are passed over and left in
// place.
TEST_F(RecoveryAtStart, FilesReopenInNameOrderAsModifiedTabsUnderNewNumbers) {
  Write(Work / "~[0007]demo.txt.tx$", "while x\r\n");
  Write(Work / "~[0003]NoName.tx$", "a\nb");
  Write(Work / "~[ab]x.tx$", "x");
  Write(Work / "~[0004]x.tx$.bak", "not mine");
  fs::create_directory(Work / "~[0005]dir.tx$");
  CompilerUserForm& window = Start();
  EXPECT_EQ(window.TempFilesRecovered, 3);
  EXPECT_EQ(Captions(window.TabStrip1), (std::vector<std::string>{"NoName", "NoName", "demo.txt", "x"}));
  EXPECT_EQ(Captions(window.TabStrip2), Captions(window.TabStrip1));
  for (int slot = 1; slot <= 3; ++slot) {
    const SourceTab& tab = window.SourceTabs[static_cast<size_t>(slot)];
    // The number comes from the new tab, not from the old file name: "~[0007]demo.txt.tx$" comes
    // back as number 2.
    EXPECT_EQ(tab.RecoveryNumber, slot);
    EXPECT_TRUE(tab.ModifiedSinceSave);
    EXPECT_FALSE(tab.IsUntitled);
  }
  EXPECT_EQ(window.SourceTextBox[1]->Text(), "a\r\nb");
  EXPECT_EQ(window.SourceTextBox[2]->CharFormat(0).Colour, SyntaxColour::Keyword);
  EXPECT_EQ(Files(), (std::vector<std::string>{"~[0001]NoName.tx$", "~[0002]demo.txt.tx$", "~[0003]x.tx$"}));
  // The rewritten file has the final break that every written source gets, while the box above
  // still shows the text without it.
  EXPECT_EQ(Bytes(Work / "~[0001]NoName.tx$"), "a\r\nb\r\n");
  EXPECT_TRUE(fs::exists(Work / "~[0004]x.tx$.bak"));
  EXPECT_TRUE(fs::is_directory(Work / "~[0005]dir.tx$"));
}

// The text "zero" moves from number 0000 to 0001, a name the file holding "one" still has. "one"
// must therefore be read before that name is written again, or both tabs would show "zero".
TEST_F(RecoveryAtStart, FilesWhoseNumbersComeBackKeepTheirOwnTexts) {
  Write(Work / "~[0000]NoName.tx$", "zero");
  Write(Work / "~[0001]NoName.tx$", "one");
  CompilerUserForm& window = Start();
  EXPECT_EQ(window.TempFilesRecovered, 2);
  EXPECT_EQ(window.SourceTextBox[1]->Text(), "zero");
  EXPECT_EQ(window.SourceTextBox[2]->Text(), "one");
  EXPECT_EQ(Files(), (std::vector<std::string>{"~[0001]NoName.tx$", "~[0002]NoName.tx$"}));
  EXPECT_EQ(Bytes(Work / "~[0001]NoName.tx$"), "zero\r\n");
  EXPECT_EQ(Bytes(Work / "~[0002]NoName.tx$"), "one\r\n");
}

TEST_F(RecoveryAtStart, NoFilesNoTabs) {
  CompilerUserForm& window = Start();
  EXPECT_EQ(window.TempFilesRecovered, 0);
  // The one tab is the window's own, present whether or not anything was recovered.
  EXPECT_EQ(Captions(window.TabStrip1), std::vector<std::string>{"NoName"});
}

}  // namespace
}  // namespace pentavore::testing
