// LOAD... and SAVE... of the CPU window, and the recovery files CPU 0 keeps of unsaved
// programs.

#include <gtest/gtest.h>

#include <filesystem>

#include "programs/program_file_fixture.h"
#include "programs/program_recovery.h"

namespace pentavore {
namespace {

class ProgramFileCommands : public ProgramFileFixture {
 protected:
  void ClickLoad(const std::string& BaseText, const std::optional<std::string>& File) {
    Cpu0.AutoBaseAddressCheck.SetValue(0);
    Cpu0.LoadBaseAdrrText.SetText(BaseText);
    if (File) Platform.FileAnswers.push_back(*File);
    Cpu0.LoadCommand.RaiseClick();
  }
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The typed base must be a positive number; it is rounded half to even.
TEST_F(ProgramFileCommands, TheTypedBaseIsAPositiveNumberRoundedHalfToEven) {
  for (const char* text : {"0", "-5", "abc", "99999"}) {
    SCOPED_TRACE(text);
    Platform.Boxes.clear();
    ClickLoad(text, std::nullopt);
    EXPECT_EQ(Platform.Boxes, (std::vector<Notice>{{"A positive numeric base address is required", 48}}));
    EXPECT_TRUE(Platform.FileRequests.empty());
  }
  const std::string file = WriteFile("p.sas", kSmallBlock);
  ClickLoad("300.5", file);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "BASEADDRESS"), "0300");
  std::string q = kSmallBlock;
  q.replace(q.find("\"P\""), 3, "\"Q\"");
  ClickLoad("401.5", WriteFile("q.sas", q));
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(1, "BASEADDRESS"), "0402");
  EXPECT_EQ(Platform.FileRequests.back().Filter, "Text (*.sas)|*.sas|All (*.*)|*.*");
  // The base register and the PC show the loaded program.
  EXPECT_EQ(Cpu0.BaseRegTextBox.Text(), "402");
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "0");
}

// A program without code yet holds its base: a file goes past it, or is refused there.
TEST_F(ProgramFileCommands, AnEmptyProgramsBaseIsNotGivenToALoadedFile) {
  ASSERT_GE(CreateProgram(Cpu0, "TestProg", 0), 0);
  Cpu0.AutoBaseAddressCheck.SetValue(1);
  Platform.FileAnswers.push_back(WriteFile("p.sas", kSmallBlock));
  Cpu0.LoadCommand.RaiseClick();
  ASSERT_EQ(Names(Cpu0.ProgramInfoListView), (std::vector<std::string>{"TestProg", "P"}));
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(1, "BASEADDRESS"), "0001");

  ASSERT_GE(CreateProgram(Cpu0, "Later", 300), 0);
  std::string q = kSmallBlock;
  q.replace(q.find("\"P\""), 3, "\"Q\"");
  Platform.Boxes.clear();
  ClickLoad("300", WriteFile("q.sas", q));
  EXPECT_EQ(Names(Cpu0.ProgramInfoListView), (std::vector<std::string>{"TestProg", "P", "Later"}));
  EXPECT_EQ(Platform.Boxes.front(), (Notice{"Program Later with the same base address already exists", 48}));
}

// A file the reader fails gets its own notice first, then the load's; the commands come
// back either way, also after a cancelled dialog.
TEST_F(ProgramFileCommands, AFailedLoadIsReportedAndTheCommandsComeBack) {
  const std::string file = WriteFile("bad.sas", kSmallBlock.substr(0, 40));
  Cpu0.AutoBaseAddressCheck.SetValue(1);
  Platform.FileAnswers.push_back(file);
  Cpu0.LoadCommand.RaiseClick();
  ASSERT_EQ(Platform.Boxes.size(), 2u);
  EXPECT_EQ(Platform.Boxes[0].Title, "Error 3005");
  EXPECT_EQ(Platform.Boxes[1].Title, "Error 3002 - Load Error");
  EXPECT_NE(Platform.Boxes[1].Text.find("Cannot load " + file + ". File may be corrupt."), std::string::npos);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 0);
  Platform.FileAnswers.push_back(std::nullopt);
  Cpu0.LoadCommand.RaiseClick();
  for (const Button* button : {&Cpu0.RunCommand, &Cpu0.StepCommand, &Cpu0.SaveCommand, &Cpu0.LoadCommand})
    EXPECT_TRUE(button->Enabled()) << button->Name();
}

// SAVE with "ALL" writes every root program in list order and marks them saved; a name
// typed without extension gets ".sas"; no temporary file is left.
TEST_F(ProgramFileCommands, SaveAllWritesEveryRootProgramAndMarksItSaved) {
  const int16_t a = CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP"});
  const int16_t b = CreateProgram(Cpu0, "B", 64);
  AppendCode(Cpu0, {"HLT"});
  AddProgramInstance(Cpu0, a, RecordKinds::SharedInstance);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(1, "SAVESTATUS"), "1");
  Cpu0.ProgramListCombo.SetListIndex(0);
  Platform.ScriptSaveDialog(FileDialogChoice{(Folder / "all").string(), 1});
  Cpu0.SaveCommand.RaiseClick();
  EXPECT_EQ(Platform.FileRequests.back().FileName, "ALL");
  EXPECT_EQ(ReadFile(Folder / "all.sas"), SaveText(Cpu0, a) + SaveText(Cpu0, b));
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"all.sas"}));
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "SAVESTATUS"), "0");
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(1, "SAVESTATUS"), "0");
}

// A text with a double quote cannot be read back as written: the save is refused and no
// file is made.
TEST_F(ProgramFileCommands, AProgramNamedWithADoubleQuoteIsNotSaved) {
  CreateProgram(Cpu0, "Say\"hi\"", 0);
  AppendCode(Cpu0, {"NOP"});
  Platform.ScriptSaveDialog(FileDialogChoice{(Folder / "q.sas").string(), 1});
  Cpu0.SaveCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Style, 48);
  EXPECT_NE(Platform.LastNotice().Text.find("double quote"), std::string::npos);
  EXPECT_TRUE(FolderFiles().empty());
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "SAVESTATUS"), "1");
}

// A program swapped out of memory is saved with the code it keeps.
TEST_F(ProgramFileCommands, ASwappedOutProgramIsSavedWithItsStoredCode) {
  const int16_t a = CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
  const std::string before = SaveText(Cpu0, a);
  Cpu0.SwapProgramOut(a);
  ASSERT_EQ(Cpu0.MemoryListView.Count(), 0);
  const std::string out = SaveText(Cpu0, a);
  EXPECT_NE(out.find("\"NOP\""), std::string::npos);
  EXPECT_EQ(out.substr(0, out.find("\r\n")), before.substr(0, before.find("\r\n")));  // three rows
  FakePlatform platform;
  Simulator other(platform);
  other.RecoveryFolder = Folder.Path().string();
  SimForm& cpu = *other.StartCpu();
  ASSERT_TRUE(LoadText(cpu, out));
  EXPECT_EQ(MemoryRows(cpu).size(), 3u);
  // The record read from the file can be made current.
  cpu.ProgramInfoListView.SetSelectedIndex(0);
  cpu.ProgramInfoListView.RaiseClick();
  EXPECT_TRUE(platform.Boxes.empty()) << platform.LastNotice().Text;
  EXPECT_EQ(other.CPUTable[0].CurrentProcess, SelectedPid(cpu));
}

// A program swapped out to make room keeps the base it left, where a program file loaded
// afterwards may land. A click on that file's row makes the file's program the current one;
// the program swapped out stays out until it is chosen in the list.
TEST_F(ProgramFileCommands, AFileLoadedWhereASwappedOutProgramStoodIsTheOneItsRowsChoose) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP", "NOP"});
  const std::string file = WriteFile("p.sas",
                                     "1,2,#FALSE#,#FALSE#,\"P\",0,0,0,2,1,6,-5\r\n"
                                     "-1,-1,-1,-1,-1,-1\r\n0\r\n0\r\n0\r\n"
                                     "0,6,\"NOP\",0,0,0,0,#FALSE#\r\n"
                                     "1,2,\"HLT\",0,0,0,0,#FALSE#\r\n"
                                     "0\r\n-1\r\n");
  ClickLoad("2", file);
  const int16_t left = SelectedPid(Cpu0);
  AppendCode(Cpu0, {"NOP"});  // P is no longer the file's
  Cpu0.ProgramInfoListView.SetSelectedIndex(0);
  Cpu0.ProgramInfoListView.RaiseClick();
  AppendCode(Cpu0, {"PSH #1"});  // P is in the way, and leaves
  ASSERT_TRUE(Sim.ProcessTable[left].SwappedOut);
  ClickMemoryRow(Cpu0, 3);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.DeleteCommand.RaiseClick();  // the room P left is free again
  Cpu0.AutoBaseAddressCheck.SetValue(1);
  Platform.FileAnswers.push_back(file);
  Cpu0.LoadCommand.RaiseClick();
  const int16_t loaded = SelectedPid(Cpu0);
  ASSERT_NE(loaded, left);
  ASSERT_EQ(Sim.ProcessTable[loaded].BaseAddress, 2);
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  ClickMemoryRow(Cpu0, 1);  // A's row: A is chosen
  Platform.Boxes.clear();
  ClickMemoryRow(Cpu0, 4);  // the loaded program's NOP
  EXPECT_EQ(FaultNotices(Platform.Boxes), std::vector<std::string>{});
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, loaded);
  EXPECT_EQ(SelectedPid(Cpu0), loaded);
  EXPECT_TRUE(Sim.ProcessTable[left].SwappedOut);
  EXPECT_EQ(MemoryRows(Cpu0), rows);
}

// Every 30 s CPU 0 backs up what changed; SAVE deletes the backup; the next start brings
// the unsaved program back and deletes its file.
TEST_F(ProgramFileCommands, UnsavedProgramsAreBackedUpAndRecoveredAtTheNextStart) {
  CreateProgram(Cpu0, "Loop1", 0);
  AppendCode(Cpu0, {"NOP"});
  CreateProgram(Cpu0, "a/b", 64);
  AppendCode(Cpu0, {"HLT"});
  Platform.Advance(30000);
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"~[0000]Loop1.sa$", "~[0001]a%2Fb.sa$"}));
  for (int row : {0, 1}) {
    EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(row, "SAVESTATUS"), "1");
    EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(row, "TEMPSAVESATUS"), "0");
  }
  EXPECT_FALSE(TempRecoveryBackupPending(Cpu0));
  std::filesystem::remove(Folder / "~[0000]Loop1.sa$");
  Platform.Advance(30000);  // nothing changed since: nothing is written
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"~[0001]a%2Fb.sa$"}));

  // A file that is no recovery file, and one the reader refuses, stay.
  WriteFile("~[12]x.sa$", kSmallBlock);
  WriteFile("~[0009]bad.sa$", "1,2,");
  FakePlatform platform;
  Simulator next(platform);
  next.RecoveryFolder = Folder.Path().string();
  SimForm& cpu = *next.StartCpu();
  EXPECT_EQ(Names(cpu.ProgramInfoListView), (std::vector<std::string>{"a/b"}));
  EXPECT_EQ(cpu.ProgramInfoListView.Cell(0, "SAVESTATUS"), "1");
  EXPECT_EQ(cpu.ProgramInfoListView.Cell(0, "TEMPSAVESATUS"), "0");
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"~[0009]bad.sa$", "~[12]x.sa$"}));
  ASSERT_EQ(platform.Boxes.size(), 1u);  // the reader's own notice only
  EXPECT_EQ(platform.Boxes[0].Title, "Error 3005");

  // Saving deletes the backup of what it saves.
  Cpu0.ProgramInfoListView.SetSelectedIndex(1);
  Cpu0.SelectProgramFromList(false);
  AppendCode(Cpu0, {"NOP"});
  Platform.Advance(30000);
  EXPECT_TRUE(std::filesystem::exists(Folder / "~[0001]a%2Fb.sa$"));
  Cpu0.ProgramListCombo.SetListIndex(2);
  Platform.ScriptSaveDialog(FileDialogChoice{(Folder / "ab.sas").string(), 1});
  Cpu0.SaveCommand.RaiseClick();
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"ab.sas", "~[0009]bad.sa$", "~[12]x.sa$"}));
  TempRecoveryCodeFileRemoveAll(Sim);
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"ab.sas", "~[12]x.sa$"}));
}

TEST(RecoveryFileNames, NamesKeepTheSafeCharactersAndEncodeTheRest) {
  EXPECT_EQ(RecoveryFileName(3, "Loop1"), "~[0003]Loop1.sa$");
  EXPECT_EQ(RecoveryFileName(12345, "x"), "~[12345]x.sa$");
  EXPECT_EQ(RecoveryFileName(1, "../up"), "~[0001]%2E%2E%2Fup.sa$");
  EXPECT_TRUE(IsRecoveryFileName("~[0001]%2E%2E%2Fup.sa$"));
  for (const char* name : {"~[*]x.sa$", "~[12]x.sa$", "~[0001]a b.sa$", "~[0001]x.sa$.bak", "~[0001]%2x.sa$"})
    EXPECT_FALSE(IsRecoveryFileName(name)) << name;
}

}  // namespace
}  // namespace pentavore
