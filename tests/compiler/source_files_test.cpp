// LOAD... and SAVE... of ".txt" sources: tabs, names, flags, bytes on disk and the errors.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/recovery_file_names.h"
#include "source_editor_fixture.h"
#include "support/scratch_folder.h"

namespace pentavore::testing {
namespace {

// Shared ground for the file tests. The body points the platform's work folder at Work, while the
// user's own files go in Elsewhere, so the two cannot be confused. Load and SaveAs go through the
// window's real buttons, and Bytes and Write reach the disk directly, so a test can compare what
// the editor shows with what is stored.
class SourceFiles : public SourceEditorFixture {
 protected:
  SourceFiles() { Platform.WorkFolder = Work.Path().string(); }

  // Binary mode keeps CR LF as two characters on Windows, and the stream-buffer iterators skip no
  // blanks or NULs. A file that cannot be opened reads as an empty string.
  static std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // following Load opens the file.
  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The answer is queued before the click, because the dialog asks for it while the click is being
  // handled.
  void Load(const std::filesystem::path& path) {
    Platform.FileAnswers.push_back(path.string());
    Window.LoadCommandButton.RaiseClick();
  }
  void SaveAs(const std::filesystem::path& path) {
    Platform.ScriptSaveDialog(FileDialogChoice{path.string(), 1});
    Window.SaveCommandButton.RaiseClick();
  }
  bool InWork(const std::string& name) const { return std::filesystem::exists(Work / name); }

  ScratchFolder Work;
  ScratchFolder Elsewhere;
};

TEST(ShortFileName, IsWhatFollowsTheLastSeparator) {
  for (const char* path : {"C:\\work\\demo.txt", "C:demo.txt", "/home/u/demo.txt", "demo.txt"})
    EXPECT_EQ(CompilerUserForm::GetShortFileName(path), "demo.txt") << path;
  // A name without a separator comes back whole, so an untitled tab's name passes through
  // unchanged.
  EXPECT_EQ(CompilerUserForm::GetShortFileName("NoName"), "NoName");
}

// Saving turns the typed "\r" into CR LF and ends the last line with a break. The second save
// starts from text that already ends in one and must not add another, or the file would grow on
// each round.
TEST_F(SourceFiles, SaveLoadSaveGivesTheSameBytes) {
  Box().Type("PROGRAM p\rEND");
  SaveAs(Elsewhere / "p.txt");
  EXPECT_EQ(Bytes(Elsewhere / "p.txt"), "PROGRAM p\r\nEND\r\n");
  Load(Elsewhere / "p.txt");
  EXPECT_EQ(Box().Text(), "PROGRAM p\r\nEND\r\n");
  SaveAs(Elsewhere / "q.txt");
  EXPECT_EQ(Bytes(Elsewhere / "q.txt"), "PROGRAM p\r\nEND\r\n");
  const FileDialogRequest& request = Platform.FileRequests.back();
  EXPECT_EQ(request.Filter, "Text (*.txt)|*.txt|All (*.*)|*.*");
  EXPECT_EQ(request.DefaultExt, ".txt");
  EXPECT_TRUE(request.AskBeforeOverwrite);
  // The dialog proposes the full path of the file the tab was loaded from, not just its caption.
  EXPECT_EQ(request.FileName, (Elsewhere / "p.txt").string());
}

// A lone LF or a lone CR becomes CR LF in the box. Unlike a save, a load adds no final break:
// "END" stays three characters.
TEST_F(SourceFiles, FilesFromElsewhereLoadWithoutLoss) {
  struct Case {
    const char* Name;
    std::string Bytes, Text;
  } const cases[] = {
      {"lf.txt", "a\nb\n", "a\r\nb\r\n"},
      {"cr.txt", "a\rb", "a\r\nb"},
      {"nobreak.txt", "END", "END"},
      {"nul.txt", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(Elsewhere / c.Name, c.Bytes);
    Load(Elsewhere / c.Name);
    EXPECT_EQ(Box().Text(), c.Text);
  }
}

TEST_F(SourceFiles, ALoneUntouchedEmptyTabGivesItsPlaceToTheFile) {
  Write(Elsewhere / "demo.txt", "while x\r\n");
  Load(Elsewhere / "demo.txt");
  EXPECT_EQ(Captions(Window.TabStrip1), std::vector<std::string>{"demo.txt"});
  EXPECT_EQ(Captions(Window.TabStrip2), std::vector<std::string>{"demo.txt"});
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(Tab(0).FileName, (Elsewhere / "demo.txt").string());
  EXPECT_FALSE(Tab(0).IsUntitled || Tab(0).ModifiedSinceSave || Tab(0).SourceChanged);
  // The colours are there straight after loading, with no key typed: five k for the keyword
  // "while", a blank, and a dot for x.
  EXPECT_EQ(Looks(), "kkkkk .\r\n");
  EXPECT_EQ(Box().SelStart(), 0);
  EXPECT_TRUE(Window.SaveCommandButton.Enabled() && Window.CompileCommandButton.Enabled());
  // A tab with text stays: the next file opens beside it.
  Load(Elsewhere / "demo.txt");
  EXPECT_EQ(Captions(Window.TabStrip1), (std::vector<std::string>{"demo.txt", "demo.txt"}));
  EXPECT_EQ(Current(), 1);
}

TEST_F(SourceFiles, ASaveNamesTheTabInBothStripsAndClearsOnlyTheSaveFlags) {
  Box().Type("x");
  SaveAs(Elsewhere / "demo.txt");
  EXPECT_EQ(Captions(Window.TabStrip1), std::vector<std::string>{"demo.txt"});
  EXPECT_EQ(Captions(Window.TabStrip2), std::vector<std::string>{"demo.txt"});
  EXPECT_FALSE(Tab(0).IsUntitled);
  EXPECT_FALSE(Tab(0).ModifiedSinceSave);
  // SourceChanged survives the save, so it cannot be used to tell whether the file on disk is up
  // to date.
  EXPECT_TRUE(Tab(0).SourceChanged);
  EXPECT_EQ(Platform.FileRequests.back().FileName, "NoName");
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(SourceFiles, BlankSourcesAndCancelledDialogsChangeNothingAndSayNothing) {
  Box().Type("   ");
  // Enabled by hand, so that the click reaches the save code even if blank text leaves the button
  // off.
  Window.SaveCommandButton.SetEnabled(true);
  Window.SaveCommandButton.RaiseClick();  // a blank source: no dialog at all
  EXPECT_TRUE(Platform.FileRequests.empty());
  Box().Type("x");
  Platform.ScriptSaveDialog(std::nullopt);
  Window.SaveCommandButton.RaiseClick();
  EXPECT_TRUE(Tab(0).ModifiedSinceSave);
  EXPECT_TRUE(Tab(0).IsUntitled);
  Platform.FileAnswers.push_back(std::nullopt);
  Window.LoadCommandButton.RaiseClick();
  EXPECT_EQ(Captions(Window.TabStrip1), std::vector<std::string>{"NoName"});
  EXPECT_TRUE(Platform.Boxes.empty());
}

// Each close needs two prepared replies, one for the question and one for the save dialog.
// Cancelling the dialog after Yes must count as not saved, or the text would be lost with the tab.
TEST_F(SourceFiles, CloseAsksAndItsYesSavesOrKeepsTheTabOpen) {
  Box().Type("x");
  Platform.ScriptAnswer(Answer::Yes);
  Platform.ScriptSaveDialog(std::nullopt);
  Window.CloseCommandClick();
  EXPECT_TRUE(Tab(0).InUse);
  Platform.ScriptAnswer(Answer::Yes);
  Platform.ScriptSaveDialog(FileDialogChoice{(Elsewhere / "kept.txt").string(), 1});
  Window.CloseCommandClick();
  EXPECT_FALSE(Tab(0).InUse);
  EXPECT_EQ(Bytes(Elsewhere / "kept.txt"), "x\r\n");
}

TEST_F(SourceFiles, FailuresGoToTheErrorReporterAndLeaveTheTabAsItWas) {
  Load(Elsewhere / "missing.txt");
  EXPECT_NE(Platform.LastNotice().Text.find("(53)"), std::string::npos);
  EXPECT_EQ(Platform.LastNotice().Style, MessageStyle::Critical);
  EXPECT_EQ(Captions(Window.TabStrip1), std::vector<std::string>{"NoName"});
  Load(Elsewhere.Path());  // a folder is no file
  EXPECT_EQ(Captions(Window.TabStrip1), std::vector<std::string>{"NoName"});

  Box().Type("x");
  SaveAs(Elsewhere / "no such folder" / "x.txt");
  EXPECT_NE(Platform.LastNotice().Text.find("(75)"), std::string::npos);
  // The name and flags may change only once the file is written. Otherwise text that exists
  // nowhere on disk would pass for saved.
  EXPECT_TRUE(Tab(0).IsUntitled && Tab(0).ModifiedSinceSave);
  EXPECT_EQ(Tab(0).FileName, "NoName");
}

// The file is refused whole rather than cut to fit, since saving a shortened text would overwrite
// the rest of the source.
TEST_F(SourceFiles, ASourceLongerThanABoxHoldsIsRefused) {
  Write(Elsewhere / "big.txt", std::string(40000, 'a'));
  Load(Elsewhere / "big.txt");
  EXPECT_EQ(Platform.LastNotice().Style, MessageStyle::Exclamation);
  EXPECT_NE(Platform.LastNotice().Text.find("big.txt"), std::string::npos);
  EXPECT_EQ(Captions(Window.TabStrip1), std::vector<std::string>{"NoName"});
}

}  // namespace
}  // namespace pentavore::testing
