// SAVE... and LOAD... of ".bin" files in the compiler window, with real files: the bytes on
// disk, the disassembly tab a load opens, what a refused file leaves, and ASSEMBLE's tab.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "compiler/code_files/code_file_format.h"
#include "compiler/window/binary_code_form.h"
#include "compiler_fixture.h"
#include "support/program_code.h"
#include "support/scratch_folder.h"

namespace pentavore::testing {
namespace {

// Tests compare this with the source box letter for letter, so the spelling here has to stay
// exactly as the window shows it.
const std::string kNoSource = "Dissasembled code - No source is available!";

// Runs each test on a fresh compiler window whose work folder is a scratch folder. Saves and loads
// go through the window's own buttons, with the answer to the file dialog prepared beforehand, so
// a test sees the same tabs, notices and bytes as a user would.
class CodeFiles : public CompilerFixture {
 protected:
  CodeFiles() {
    S.FastCompile = true;
    Platform.WorkFolder = Work.Path().string();
  }

  bool CompileNow(const std::string& source) {
    Window.CurrentSourceBox().SetText(source);
    return Window.CompileCurrentSource();
  }
  // A file that cannot be opened yields an empty vector instead of an error, so a test that
  // compares bytes should first assert that there are some.
  static std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary that dies at the end of this statement, so the bytes are flushed
    // and the file closed before a load opens it. Opening also truncates whatever was there.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  void SaveAs(const std::filesystem::path& path) {
    // The answer has to be waiting before the click, because the command asks for the file name
    // while RaiseClick is still running.
    Platform.ScriptSaveDialog(FileDialogChoice{path.string(), 1});
    Window.SaveCodeCommand.RaiseClick();
  }
  void Load(const std::filesystem::path& path) {
    Platform.FileAnswers.push_back(path.string());
    Window.LoadCodeCommand.RaiseClick();
  }
  // The list belongs to the current code tab, and a load makes a new tab current. Fetch the
  // reference again after a load or a tab change rather than keeping it.
  ListView& CodeList() { return *Window.CodeListView[static_cast<size_t>(Window.CurrentCodeIndex)]; }
  // The code list's rows as "address | instruction | code | comments | tag".
  std::vector<std::string> ListRows() {
    std::vector<std::string> rows;
    ListView& list = CodeList();
    // A literal's row text can contain a NUL, so the rows are joined as std::string and expected
    // texts must be built with an explicit length.
    for (int row = 0; row < list.Count(); ++row)
      rows.push_back(list.Item(row).Text() + " | " + list.Cell(row, "INSTRUCTION") + " | " + list.Cell(row, "CODE") +
                     " | " + list.Cell(row, "COMMENTS") + " | " + list.Item(row).Tag);
    return rows;
  }
  std::vector<std::string> TabCaptions() const {
    std::vector<std::string> captions;
    for (const Tab& tab : Window.TabStrip1.Tabs()) captions.push_back(tab.Caption);
    return captions;
  }
  // A file of Code with the given literals, as a compiler would have saved it.
  static std::vector<uint8_t> FileOf(std::vector<uint8_t> code, std::vector<StringLiteral> literals = {}) {
    // The data address 40 and start address 3 are arbitrary but not zero, so a test can tell that
    // they came from the file.
    CodeFile file;
    file.ProgramName = "DIS";
    file.NextDataAddress = 40;
    file.StartAddress = 3;
    file.Code = std::move(code);
    file.Literals = std::move(literals);
    return WriteCodeFile(file);
  }

  ScratchFolder Work;
};

TEST(FileNameNoExtension, IsTheTextBeforeTheFirstDot) {
  EXPECT_EQ(CompilerUserForm::GetFileNameNoExtension("prog.bin"), "prog");
  // The dot in the folder name counts too: the cut falls inside "my.dir", and the rest of the path
  // is lost with the extension.
  EXPECT_EQ(CompilerUserForm::GetFileNameNoExtension("/home/u/my.dir/prog.bin"), "/home/u/my");
  EXPECT_EQ(CompilerUserForm::GetFileNameNoExtension("prog"), "prog");
  EXPECT_EQ(CompilerUserForm::GetFileNameNoExtension(""), "");
}

TEST_F(CodeFiles, ASavedProgramLoadsIntoADisassemblyTabAndSavesToTheSameBytes) {
  ASSERT_TRUE(CompileNow("PROGRAM HELLO\r\nVAR N INTEGER\r\nN = 5\r\nWRITELN(\"HI\")\r\nEND\r\n"));
  // The slots are counted from 0, so vectors 2 and 5 sit at indices 1 and 4. Address 0 is a real
  // entry here; an unused slot holds -1.
  S.CompiledVectorTable = {-1, 0, -1, -1, 0, -1};  // vectors 2 and 5
  const std::vector<std::string> compiled = Instructions();
  const std::string codeSize = Window.CodeSizeTextBox.Text();
  const int16_t dataTop = S.NextDataAddress;
  SaveAs(Work / "hello.bin");
  // This reference is read only until the next dialog; after the load the test asks for back()
  // again to see the newer request.
  const FileDialogRequest& request = Platform.FileRequests.back();
  EXPECT_EQ(request.Filter, "Bin (*.bin)|*.bin|All (*.*)|*.*");
  EXPECT_EQ(request.FilterIndex, 1);
  EXPECT_EQ(request.DefaultExt, ".bin");
  EXPECT_EQ(request.FileName, "NoName");
  EXPECT_TRUE(request.AskBeforeOverwrite);
  const std::vector<uint8_t> saved = FileBytes(Work / "hello.bin");
  ASSERT_FALSE(saved.empty());

  // Both values are overwritten so that the checks after the load can only pass if the file
  // brought them back. Compiling had left the vectors at 0 and the data address above 6, where a
  // program without variables ends.
  S.CompiledVectorTable = {-1, -1, -1, -1, -1, -1};
  S.NextDataAddress = 6;
  Load(Work / "hello.bin");
  const std::string path = (Work / "hello.bin").string();
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"NoName", "hello.bin"}));
  EXPECT_EQ(Window.CurrentSourceBox().Text(), kNoSource);
  EXPECT_TRUE(Window.SourceTabs[static_cast<size_t>(Window.CurrentSourceIndex)].NoSource);
  EXPECT_EQ(Progress(), "Dissassembling " + path + "\r\nCompleted...\r\n");
  EXPECT_EQ(Platform.FileRequests.back().FileName, "NoName");  // the dialog opened from the first tab
  EXPECT_TRUE(Platform.Boxes.empty());

  EXPECT_EQ(Instructions(), compiled);
  EXPECT_EQ(S.ProgramName, "HELLO");
  EXPECT_EQ(S.NextDataAddress, dataTop);
  EXPECT_EQ(S.CompiledVectorTable, (std::array<int16_t, 6>{-1, 0, -1, -1, 0, -1}));
  // The list holds a blank row and a heading before the code, and the same again before the data.
  // With a single literal the last three rows are therefore blank, DATA and the literal. The tag
  // is 0, -2 or -3 on those extra rows and the length in bytes on the others.
  const std::vector<std::string> rows = ListRows();
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], " |  |  |  | 0");
  EXPECT_EQ(rows[1], "**** | CODE: |  |  | -2");
  EXPECT_EQ(rows[rows.size() - 3], " |  |  |  | 0");
  EXPECT_EQ(rows[rows.size() - 2], "**** | DATA: |  |  | -3");
  // The terminating NUL belongs to the literal: "HI" gives the bytes 48 49 00 and a length of 3.
  // Without the explicit 3 the std::string would stop before the NUL.
  EXPECT_EQ(rows.back(), "0000 | " + std::string("HI\0", 3) + " | 484900 | Data | 3");
  for (const Button* on : {&Window.TransferCommandButton, &Window.ShowCodeCommand, &Window.SaveCodeCommand})
    EXPECT_TRUE(on->Enabled()) << on->Name();
  for (const Button* off : {&Window.CompileCommandButton, &Window.RunCommandButton, &Window.SaveCommandButton})
    EXPECT_FALSE(off->Enabled()) << off->Name();  // there is no source to compile or save
  EXPECT_EQ(Window.CodeSizeTextBox.Text(), codeSize);
  EXPECT_EQ(Sim.BinaryCodeWindow().Caption(), "Binary Code for HELLO");

  SaveAs(Work / "again.bin");
  // The suggestion is the loaded path cut at its first dot. It is computed here with the same
  // function because the scratch folder's own path may contain a dot.
  EXPECT_EQ(Platform.FileRequests.back().FileName, CompilerUserForm::GetFileNameNoExtension(path));
  EXPECT_EQ(FileBytes(Work / "again.bin"), saved);
}

TEST_F(CodeFiles, TheRebuildListsEveryInstructionAndTheLiteralsAtARunningOffset) {
  // The instructions are 3, 3 and 1 bytes long, which puts them at addresses 0, 3 and 6 and makes
  // the code size 7. The literals' own addresses, 100 and 200, are not what the list shows: it
  // counts from 0, so the second starts at 5, after the first one's five bytes.
  WriteBytes(Work / "dis.bin", FileOf({0x16, 0x01, 0x01, 0x1D, 0x05, 0x07, 0x2F},
                                      {{100, 5, std::string("ABCD\0", 5)}, {200, 2, std::string("Z\0", 2)}}));
  Load(Work / "dis.bin");
  // The comment column is taken from the code table itself, so this test checks that it reaches
  // the list without fixing its wording.
  EXPECT_EQ(ListRows(), (std::vector<std::string>{
                            " |  |  |  | 0",
                            "**** | CODE: |  |  | -2",
                            "0000 | INC R01 | 160101 | " + Entry(0).Comment + " | 3",
                            "0003 | JMP +7 | 1D0507 | " + Entry(1).Comment + " | 3",
                            "0006 | HLT | 2F | " + Entry(2).Comment + " | 1",
                            " |  |  |  | 0",
                            "**** | DATA: |  |  | -3",
                            "0000 | " + std::string("ABCD\0", 5) + " | 4142434400 | Data | 5",
                            "0005 | " + std::string("Z\0", 2) + " | 5A00 | Data | 2",
                        }));
  EXPECT_EQ(Window.CodeSizeTextBox.Text(), "7");
  EXPECT_EQ(Window.StartAddressTextBox.Text(), "3");
  EXPECT_EQ(S.ProgramStartAddress, 3);
  EXPECT_EQ(S.StringLiteralCount, 2);
  // The pool keeps one entry more than there are literals. The literals start at index 0, so the
  // one at address 200 is entry 1 and the extra entry comes last.
  EXPECT_EQ(S.StringLiteralPool.size(), 3u);
  EXPECT_EQ(S.StringLiteralPool[1].Address, 200);
}

// Operands the emitter has no text for keep the code's own bytes.
TEST_F(CodeFiles, OperandsTheEmitterCannotWriteKeepTheirBytes) {
  // Operands are stored high byte first and are signed: FF FC is -4, FE D4 is -300 and 80 00 is
  // -32768. Mode 5 has a single byte, so 80 there is -128. Register byte FF is listed as PC.
  const std::vector<uint8_t> code = {0x1D, 0x02, 0xFF, 0xFC, 0x1D, 0x06, 0xFE, 0xD4, 0x2F, 0x00, 0x00, 0x80,
                                     0x00, 0x01, 0x01, 0x00, 0x04, 0x80, 0x00, 0x01, 0xFF, 0x1D, 0x05, 0x80};
  WriteBytes(Work / "odd.bin", FileOf(code));
  Load(Work / "odd.bin");
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(Instructions(),
            (std::vector<std::string>{"JMP -4", "JMP -R300", "HLT", "MOV #-32768, R01", "MOV @-32768, PC", "JMP -128"}));
  // Joining the bytes of all entries must give back the file's code, which shows that no entry was
  // re-encoded differently from its text and none was dropped.
  std::vector<uint8_t> rebuilt;
  for (int i = 0; i < S.CodeCount; ++i) {
    const auto bytes = Entry(i).Code.View();
    rebuilt.insert(rebuilt.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(rebuilt, code);
  // HLT follows two jumps of four bytes each. The table keeps the address unpadded, while the list
  // view pads it to four digits.
  EXPECT_EQ(Entry(2).Address, "8");
}

TEST_F(CodeFiles, SavingOverALongerFileLeavesOnlyTheNewBytes) {
  // The old file is far longer than the new one, so any part of it that survived the save would
  // show up in the size.
  WriteBytes(Work / "long.bin", std::vector<uint8_t>(500, 0xAA));
  ASSERT_TRUE(CompileNow("PROGRAM P\r\nEND\r\n"));
  SaveAs(Work / "long.bin");
  const std::vector<uint8_t> bytes = FileBytes(Work / "long.bin");
  EXPECT_EQ(Hex(std::span(bytes).first(9)), "85 FF 01 00 50 00 06 00 00");
  EXPECT_EQ(bytes.size(), 24u);  // a one-letter name and one instruction
}

TEST_F(CodeFiles, SaveNeedsCodeAndAnUnchangedSource) {
  Window.SaveCodeFile();  // no code listed: nothing at all
  EXPECT_TRUE(Platform.FileRequests.empty());
  ASSERT_TRUE(CompileNow("PROGRAM P\r\nEND\r\n"));
  // The flag is set by hand instead of editing the text. The refusal must come before the dialog,
  // hence no file request below.
  Window.SourceTabs[0].SourceChanged = true;
  Window.SaveCodeCommand.RaiseClick();
  EXPECT_EQ(Platform.Boxes, (std::vector<Notice>{{"Source changed. Please re-compile before saving code.", 48}}));
  EXPECT_TRUE(Platform.FileRequests.empty());

  Window.SourceTabs[0].SourceChanged = false;
  Platform.ScriptSaveDialog(std::nullopt);  // cancelled: silent
  Window.SaveCodeCommand.RaiseClick();
  // The one box is still the earlier warning; cancelling added none.
  EXPECT_EQ(Platform.Boxes.size(), 1u);
  SaveAs(Work / "no such folder" / "p.bin");
  // Reported as the source files' failed save is.
  EXPECT_NE(Platform.LastNotice().Text.find("(75) Path/File access error: " + (Work / "no such folder" / "p.bin").string()),
            std::string::npos);
  EXPECT_EQ(Platform.LastNotice().Style, MessageStyle::Critical);
}

TEST_F(CodeFiles, ALibraryReloadsWithoutItsExports) {
  CodeFile library;
  library.ProgramName = "LIB";
  library.IsLibrary = true;
  library.Code = {0x2F};
  // One export is put into the file so that the zero count after saving again proves that loading
  // dropped it, not that there was none.
  library.Exports = {{true, "F/1", 0}};
  WriteBytes(Work / "lib.bin", WriteCodeFile(library));
  Load(Work / "lib.bin");
  EXPECT_TRUE(S.CompilingLibrary);
  EXPECT_EQ(S.SubroutineCount, 0);
  SaveAs(Work / "again.bin");
  const std::vector<uint8_t> again = FileBytes(Work / "again.bin");
  // The three-letter name takes bytes 4 to 6, so the library mark is byte 7. It survives because
  // the load set CompilingLibrary, which the next save reads.
  EXPECT_EQ(again[7], 0xFF);
  EXPECT_EQ(Hex(std::span(again).last(2)), "00 00");  // export count 0
}

// A refused file leaves the compiler's tables as they were; the new tab shows it was tried.
TEST_F(CodeFiles, ABadFileChangesNoTable) {
  ASSERT_TRUE(CompileNow("PROGRAM KEEP\r\nVAR N INTEGER\r\nN = 5\r\nEND\r\n"));
  const std::vector<std::string> kept = Instructions();
  const std::vector<uint8_t> good = FileOf({0x2F});
  // Each variant starts from a valid file and is spoiled in one place, so its refusal can have
  // only that cause.
  std::vector<uint8_t> reserved = good, vector7 = good, size9000 = good, mode9 = FileOf({0x1D, 0x09, 0x00});
  reserved[12] = 1;
  // The code size is stored low byte first: 0x28 + 0x23 * 256 = 9000, far more than the single
  // byte of code that follows.
  size9000[13] = 0x28;
  size9000[14] = 0x23;
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    // An empty text stands for the "not a legal code file" notice, which contains the full path
    // and is filled in by the loop. Those files are refused while being read; the others are read
    // but fail in the disassembly or the vectors.
    Notice Expected;
  };
  std::vector<Case> cases = {
      {"short.bin", std::vector<uint8_t>(good.begin(), good.end() - 1), {"", 48}},
      {"reserved.bin", reserved, {"", 48}},
      {"size.bin", size9000, {"", 48}},
      {"empty.bin", FileOf({}), {"Dis-assembly failed - bad code format: OpCode = ", 16, "Error 2040"}},
      {"mode9.bin", mode9, {"Bad addressing mode 9 at address 2", 16, "Error 2023"}},
      {"reg.bin", FileOf({0x16, 0x01, 0x40}), {"Bad register number 64 at address 2", 16, "Error 2024"}},
  };
  {
    CodeFile file;
    file.Code = {0x2F};
    // One used slot makes the writer put out one vector record for the test to spoil. The table
    // has six slots, so 7 is the first number past its end.
    file.Vectors = {1, -1, -1, -1, -1, -1};
    std::vector<uint8_t> bytes = WriteCodeFile(file);
    bytes[bytes.size() - 7] = 7;  // the interrupt number of the vector record
    cases.push_back({"vector.bin", bytes, {"Bad interrupt number 7 in code file", 16, "Error 2041"}});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(Work / c.Name, c.Bytes);
    if (c.Expected.Text.empty()) c.Expected.Text = (Work / c.Name).string() + " is not a legal code file.";
    Platform.Boxes.clear();
    Load(Work / c.Name);
    EXPECT_EQ(Platform.Boxes, (std::vector<Notice>{c.Expected}));
    // The listing tables are shared by the whole compiler while the list view belongs to a tab. A
    // failed load therefore leaves the old instructions here next to an empty list in the new tab.
    EXPECT_EQ(Instructions(), kept);
    EXPECT_EQ(S.ProgramName, "KEEP");
    EXPECT_EQ(Window.CurrentSourceBox().Text(), kNoSource);
    // The closing "Completed..." line is missing because it is written only after a successful
    // disassembly.
    EXPECT_EQ(Progress(), "Dissassembling " + (Work / c.Name).string() + "\r\n");
    EXPECT_EQ(CodeList().Count(), 0);
    EXPECT_EQ(Platform.GetMousePointer(), MousePointer::Default);
  }
  Platform.Boxes.clear();
  Load(Work / "missing.bin");
  EXPECT_NE(Platform.LastNotice().Text.find("(53) File not found: "), std::string::npos);
  // The first tab still has its own program.
  Window.TabStrip1.SelectTab(1);
  EXPECT_EQ(Instructions(), kept);
}

// ASSEMBLE shows the CPU's program disassembled in a tab of its own; the tab that was
// current keeps its compiled program, which the assembly did not replace.
TEST_F(CodeFiles, AssembleShowsTheCpusProgramInATabOfItsOwn) {
  ASSERT_TRUE(CompileNow("PROGRAM MINE\r\nVAR N INTEGER\r\nN = 5\r\nEND\r\n"));
  const std::vector<std::string> mine = Instructions();
  const int16_t pid = CreateProgram(Cpu0, "Sums", 0);
  AppendCode(Cpu0, {"NOP", "JMP +@R02", "INC R01", "HLT"});
  Cpu0.AssembleCommand.RaiseClick();
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"NoName", "Sums"}));
  EXPECT_EQ(Window.CurrentSourceBox().Text(), kNoSource);
  // The disassembler writes text of its own from the assembled bytes, so "@R02" comes back as
  // "@R2" while the plain register keeps its two digits.
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"NOP", "JMP +@R2", "INC R01", "HLT"}));
  EXPECT_EQ(Window.CodeSizeTextBox.Text(), std::to_string(Sim.ProcessTable[static_cast<size_t>(pid)].CodeSize));
  EXPECT_EQ(Platform.Foreground, static_cast<Form*>(&Window));

  // SelectTab counts from 1, unlike SourceTabs, so this is the tab with the compiled program.
  // Selecting it has to bring that tab's code and program name back into the shared tables.
  Window.TabStrip1.SelectTab(1);
  EXPECT_EQ(Instructions(), mine);
  EXPECT_EQ(S.ProgramName, "MINE");
}

}  // namespace
}  // namespace pentavore::testing
