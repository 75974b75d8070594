// Routines declared FROM a STATIC LIB: real library files in the working folder, linked
// while the program compiles, read back from the code list and run.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "compiler/front/static_library_linker.h"
#include "compiler/front/subroutine_table.h"
#include "compiler_fixture.h"
#include "loader/program_loader.h"
#include "programs/program_file_block.h"
#include "programs/program_files.h"
#include "support/compiled_program_runner.h"
#include "support/scratch_folder.h"

namespace pentavore::testing {
namespace {

using Lines = std::vector<std::string>;

struct LibraryLine {
  int16_t Address;
  std::string Text;
};

// An export of a library: its name (the key, "NAME/count"), its first and last line and
// the indices of the routines it calls.
SubroutineEntry Export(const std::string& Name, int16_t Start, int16_t End, int16_t Parameters = 0,
                       const std::vector<int16_t>& Callees = {}) {
  SubroutineEntry routine;
  routine.IsExported = true;
  routine.Name = Name;
  routine.StartAddress = Start;
  routine.EndAddress = End;
  routine.ParameterCount = Parameters;
  // A call records the callee's addresses when it was compiled; they may be out of date.
  for (const int16_t index : Callees) routine.Callees.push_back({index, "?", -1, -1});
  routine.CalleeCount = static_cast<int16_t>(Callees.size()) - 1;
  return routine;
}

ProgramFileBlock Library(const std::vector<LibraryLine>& Code, std::vector<SubroutineEntry> Exports,
                         const std::vector<std::string>& Strings = {}) {
  ProgramFileBlock block;
  block.IsLibrary = true;
  block.ProgramName = "LIB";
  for (const LibraryLine& line : Code) {
    block.RelativeAddresses.push_back(line.Address);
    block.Instructions.push_back({.Instruction = line.Text, .InstType = 2});
  }
  block.Exports = std::move(Exports);
  int16_t address = kFirstDataAddress;
  for (const std::string& text : Strings) {
    const auto length = static_cast<int16_t>(text.size() + 1);
    block.DataStrings.push_back({address, length, text + '\0'});
    address = static_cast<int16_t>(address + length + 2);
  }
  return block;
}

class StaticLibraryLink : public CompilerFixture {
 protected:
  StaticLibraryLink() {
    Platform.WorkFolder = Folder.Path().string();
    std::filesystem::create_directories(Folder / "Library");
  }

  void WriteLibrary(const std::string& Name, const std::vector<ProgramFileBlock>& Blocks) {
    std::ostringstream text;
    for (const ProgramFileBlock& block : Blocks) WriteProgramBlock(text, block);
    WriteRaw(Name, text.str());
  }
  void WriteRaw(const std::string& Name, const std::string& Content) {
    std::ofstream(Folder / "Library" / (Name + ".lib"), std::ios::binary) << Content;
  }

  // Compiles through the compiler window, as COMPILE does.
  bool CompileInWindow(std::initializer_list<std::string_view> Lines) {
    Window.CurrentSourceBox().SetText(Source(Lines));
    return Window.CompileCurrentSource();
  }

  const SubroutineEntry& Sub(const std::string& Key) {
    const int16_t index = Compiler.Subroutines.FindSubroutineIndex(Key, true);
    EXPECT_NE(index, -1) << Key;
    return Compiler.Subroutines.Entry(index);
  }

  // The code list's instruction rows from the one at Address on, as "0007 INC R02" (the
  // heading rows between routines left out).
  Lines Listed(int16_t Address, size_t Count, const std::string& Column = "INSTRUCTION") const {
    const ListView& list = *Window.CodeListView[0];
    Lines rows;
    for (int row = 0; row < list.Count() && rows.size() < Count; ++row) {
      const std::string address = list.Item(row).Text();
      const bool instruction = address.size() == 4 && address.find_first_not_of("0123456789") == std::string::npos;
      if (instruction && (!rows.empty() || std::atoi(address.c_str()) == Address))
        rows.push_back(address + " " + list.Cell(row, Column));
    }
    return rows;
  }

  static std::string Code(int Address, const std::string& Text) {
    char address[8];
    std::snprintf(address, sizeof address, "%04d", Address);
    return std::string(address) + " " + Text;
  }

  ScratchFolder Folder;
};

// A calls C, C calls B, B calls C back, A calls itself; D is called by nobody. Addresses
// are the library's own, each instruction as long as its bytes.
ProgramFileBlock CallingLibrary() {
  return Library({{0, "INC R01"},
                  {3, "CAL +11"},  // C
                  {6, "SWI 17"},
                  {10, "INC R02"},
                  {13, "RET"},
                  {14, "CAL -4"},  // B
                  {17, "SWI 17"},
                  {21, "INC R03"},
                  {24, "SWI 17"},
                  {28, "HLT"}},
                 {Export("A/0", 0, 6, 0, {2, 0}), Export("B/0", 10, 13, 0, {2}), Export("C/0", 14, 17, 0, {1}),
                  Export("D/0", 21, 24, 0, {1})});
}

TEST_F(StaticLibraryLink, ARoutineAndEveryRoutineItReachesAreCopiedOnceInLibraryOrder) {
  WriteLibrary("TOOLS", {CallingLibrary()});
  ASSERT_TRUE(CompileInWindow({"PROGRAM P", "SUB A FROM \"TOOLS\" STATIC LIB END SUB", "CALL A", "END"}))
      << Progress();
  const int16_t a = Sub("A/0").StartAddress;
  ASSERT_GE(a, 0);
  // The library returns become RET, three bytes shorter; the calls still reach C and B.
  EXPECT_EQ(Listed(a, 7), (Lines{Code(a, "INC R01"), Code(a + 3, "CAL +8"), Code(a + 6, "RET"),
                                 Code(a + 7, "INC R02"), Code(a + 10, "RET"), Code(a + 11, "CAL -4"),
                                 Code(a + 14, "RET")}));
  EXPECT_EQ(Sub("A/0").EndAddress, a + 6);
  EXPECT_EQ(Sub("B/0").StartAddress, a + 7);
  EXPECT_EQ(Sub("B/0").EndAddress, a + 10);
  EXPECT_EQ(Sub("C/0").StartAddress, a + 11);
  EXPECT_EQ(Compiler.Subroutines.FindSubroutineIndex("D/0", true), -1);
  // The program's CALL A reaches the copy; D is left in the library.
  const Lines code = Instructions();
  EXPECT_EQ(std::count(code.begin(), code.end(), "INC R03"), 0);
  EXPECT_NE(std::find(code.begin(), code.end(), "CAL " + std::to_string(a)), code.end());
}


// F counts down from 3 in R02, adding 10 to R00 each time. Its first jump leaps forward
// over a library return and its loop jumps back over another: once the returns are one
// byte long, both must still land where they did.
ProgramFileBlock CountingLibrary() {
  return Library({{0, "MOV #0, R00"},
                  {6, "MOV #3, R02"},
                  {12, "JMP +7"},
                  {15, "SWI 17"},
                  {19, "ADD #10, R00"},
                  {25, "JMP +7"},
                  {28, "SWI 17"},
                  {32, "DEC R02"},
                  {35, "JNZ -16"},
                  {38, "SWI 17"}},
                 {Export("F/0", 0, 38)});
}

TEST_F(StaticLibraryLink, CopiedJumpsLandOnTheInstructionsTheyReachedInTheLibrary) {
  WriteLibrary("MATHS", {CountingLibrary()});
  ASSERT_TRUE(CompileInWindow({"PROGRAM P", "FUN F FROM \"MATHS\" STATIC LIB END FUN", "END"})) << Progress();
  const int16_t f = Sub("F/0").StartAddress;
  EXPECT_EQ(Listed(f, 10), (Lines{Code(f, "MOV #0, R00"), Code(f + 6, "MOV #3, R02"), Code(f + 12, "JMP +4"),
                                  Code(f + 15, "RET"), Code(f + 16, "ADD #10, R00"), Code(f + 22, "JMP +4"),
                                  Code(f + 25, "RET"), Code(f + 26, "DEC R02"), Code(f + 29, "JNZ -13"),
                                  Code(f + 32, "RET")}));

  const CompiledRun run = CompileLoadAndRun(
      Sim, Platform, Source({"PROGRAM P", "VAR N INTEGER", "FUN F FROM \"MATHS\" STATIC LIB END FUN", "N = F()",
                             "WRITE(N)", "END"}));
  ASSERT_TRUE(run.Compiled && run.Loaded) << Progress();
  EXPECT_TRUE(run.Stopped);
  EXPECT_EQ(run.Console, "30");
}

// G reads a byte of the library's data, stores through a register set to a data address
// and calls a routine of a dynamic library by the data addresses of two names.
ProgramFileBlock DataLibrary() {
  return Library({{0, "LDB 12, R01"},
                  {6, "MOV #20, R02"},
                  {12, "STB R01, @R02"},
                  {17, "PSH #6"},
                  {21, "PSH #11"},
                  {25, "SWI 16"},
                  {29, "SWI 17"}},
                 {Export("G/0", 0, 29)}, {"HI", "THERE"});
}

TEST_F(StaticLibraryLink, DataAddressesMoveWithTheLibrarysDataBehindTheProgramsOwn) {
  WriteLibrary("DATA", {DataLibrary()});
  ASSERT_TRUE(CompileInWindow({"PROGRAM P", "SUB G FROM \"DATA\" STATIC LIB END SUB", "END"})) << Progress();
  // The library's strings follow the program's literals, from the next data address on.
  ASSERT_GE(S.StringLiteralCount, 2);
  const StringLiteral& hi = S.StringLiteralPool[static_cast<size_t>(S.StringLiteralCount - 2)];
  const StringLiteral& there = S.StringLiteralPool[static_cast<size_t>(S.StringLiteralCount - 1)];
  EXPECT_EQ(hi.Text, std::string("HI") + '\0');
  EXPECT_EQ(there.Text, std::string("THERE") + '\0');
  const int moved = hi.Address - kFirstDataAddress;
  EXPECT_EQ(there.Address, 11 + moved);
  const auto at = [&](int library) { return std::to_string(library + moved); };
  const int16_t g = Sub("G/0").StartAddress;
  EXPECT_EQ(Listed(g, 7), (Lines{Code(g, "LDB " + at(12) + ", R01"), Code(g + 6, "MOV #" + at(20) + ", R02"),
                                 Code(g + 12, "STB R01, @R02"), Code(g + 17, "PSH #" + at(6)),
                                 Code(g + 21, "PSH #" + at(11)), Code(g + 25, "SWI 16"), Code(g + 29, "RET")}));
  EXPECT_EQ(Listed(g + 6, 1, "COMMENTS"), Lines{Code(g + 6, ";R02=" + at(20))});
  EXPECT_EQ(Listed(g + 17, 2, "COMMENTS"), (Lines{Code(g + 17, ";" + at(6)), Code(g + 21, ";" + at(11))}));
}

TEST_F(StaticLibraryLink, ASecondBlockOfTheFileIsLinkedAsWellAndAnEmptyFileLinksNothing) {
  WriteLibrary("TWICE", {CallingLibrary(), CallingLibrary()});
  ASSERT_TRUE(CompileInWindow({"PROGRAM P", "SUB B FROM \"TWICE\" STATIC LIB END SUB", "END"})) << Progress();
  const Lines code = Instructions();
  EXPECT_EQ(std::count(code.begin(), code.end(), "INC R02"), 2);
  EXPECT_EQ(Listed(Sub("B/0").StartAddress, 1), Lines{Code(Sub("B/0").StartAddress, "INC R02")});

  WriteRaw("EMPTY", "");
  ASSERT_TRUE(CompileInWindow({"PROGRAM P", "SUB A FROM \"EMPTY\" STATIC LIB END SUB", "END"})) << Progress();
  EXPECT_EQ(Instructions(), Lines{"HLT"});
}

TEST_F(StaticLibraryLink, AFileThatCannotBeLinkedGivesItsErrorAndNeverAFault) {
  struct Case {
    const char* What;
    std::string Declaration;
    std::string Content;  // "-" for no file at all
    int16_t Number;
    std::string Text;
  };
  const auto text = [](const std::vector<ProgramFileBlock>& blocks) {
    std::ostringstream out;
    for (const ProgramFileBlock& block : blocks) WriteProgramBlock(out, block);
    return out.str();
  };
  ProgramFileBlock program = Library({{0, "INC R01"}, {3, "HLT"}}, {});
  program.IsLibrary = false;
  const std::string path = "Library/X.lib:";
  const std::string good = text({CallingLibrary()});
  const std::vector<Case> cases{
      {"no file", "SUB A", "-", 53, "File not found"},
      {"a program", "SUB A", text({program}), 4030, path + "File Library/X.lib is not a valid library"},
      {"no such routine", "SUB Z", good, 4000, path + "Subroutine Z/0 is not in library"},
      {"bad instruction", "SUB A", text({Library({{0, "FOO R01"}, {3, "SWI 17"}}, {Export("A/0", 0, 3)})}), 4010,
       path + "Bad instruction FOO R01"},
      {"parameters", "SUB G(N)", text({Library({{0, "SWI 17"}}, {Export("G/1", 0, 0, 2)})}), 4038,
       path + "G/1 has different number of parameters than expected"},
      {"callee past the exports", "SUB A", text({Library({{0, "SWI 17"}}, {Export("A/0", 0, 0, 0, {7})})}), 4030,
       path + "File Library/X.lib is not a valid library"},
      {"jump out of the routine", "SUB A",
       text({Library({{0, "JMP +40"}, {3, "SWI 17"}}, {Export("A/0", 0, 3)})}), 4030,
       path + "File Library/X.lib is not a valid library"},
      {"end not on a line", "SUB A", text({Library({{0, "INC R01"}, {3, "SWI 17"}}, {Export("A/0", 0, 5)})}), 4030,
       path + "File Library/X.lib is not a valid library"},
      {"negative data address", "SUB A",
       text({Library({{0, "MOV #-200, R02"}, {6, "STB R01, @R02"}, {11, "SWI 17"}}, {Export("A/0", 0, 11)})}), 4030,
       path + "File Library/X.lib is not a valid library"},
      {"cut short", "SUB A", good.substr(0, good.size() / 2), 3005,
       path + "Input past end of file: the program file ends inside a program block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove(Folder / "Library" / "X.lib");
    if (c.Content != "-") WriteRaw("X", c.Content);
    LastError = Compile(Source({"PROGRAM P", c.Declaration + " FROM \"X\" STATIC LIB END SUB", "END"}));
    EXPECT_EQ(LastError.Number, c.Number);
    EXPECT_EQ(LastError.Description, "Failed to link library X.lib: " + c.Text);
  }

  // The compiler window shows it as any other error of the source.
  std::filesystem::remove(Folder / "Library" / "X.lib");
  EXPECT_FALSE(CompileInWindow({"PROGRAM P", "SUB A FROM \"X\" STATIC LIB END SUB", "END"}));
  EXPECT_NE(Progress().find("Failed to link library X.lib: File not found"), std::string::npos) << Progress();
}

TEST_F(StaticLibraryLink, ALibraryNameNeverLeadsOutOfTheLibraryFolder) {
  EXPECT_EQ(LibraryFilePath("/w", "MATHS"), std::filesystem::path("/w/Library/MATHS.lib"));
  EXPECT_EQ(LibraryFilePath("", "MATHS"), std::filesystem::path("Library/MATHS.lib"));
  for (const std::string name : Lines{"", ".", "..", "a/b", "a\\b", "/etc/passwd", "../x", "a\tb", "a\x7f"}) {
    EXPECT_FALSE(LibraryFilePath("/w", name)) << name;
    int16_t number = 0;
    std::string message;
    EXPECT_FALSE(Window.LoadStaticLibCode(Compiler, "A/0", name, number, message));
    EXPECT_EQ(number, kBadFileNameError) << name;
    EXPECT_EQ(message, "Bad file name or number");
  }
}

// The whole road: a library compiled here, loaded into CPU 0 and saved as its program
// file in the library folder, then linked into a program that runs.
TEST_F(StaticLibraryLink, ALibraryCompiledAndSavedHereLinksAndRuns) {
  // Its variable comes before its string, so both must move with the library's data.
  ASSERT_TRUE(CompileInWindow({"LIBRARY TOOLS", "VAR T INTEGER", "FUN HALF(X)", "END FUN = X / 2",
                               "FUN TWICE(X) EXPORT", "T = HALF(X)", "WRITE(\"=\")", "END FUN = T * 4", "END"}))
      << Progress();
  int16_t base = -1;
  ASSERT_NE(UploadProgram(Sim, UploadRequest{.ProgBaseAddress = &base, .NoNotUploadedMsg = true,
                                             .CPUNumber = int16_t{0}}),
            UploadOutcome::Failed);
  int16_t pid = -1;
  for (size_t i = 0; i < Sim.ProcessTable.size(); ++i)
    if (Sim.ProcessTable[i].InUse && Sim.ProcessTable[i].ProgramName == "TOOLS") pid = static_cast<int16_t>(i);
  ASSERT_NE(pid, -1);
  {
    std::ofstream out(Folder / "Library" / "TOOLS.lib", std::ios::binary);
    SaveProgramToFile(Cpu0, pid, out);
  }

  const CompiledRun run = CompileLoadAndRun(
      Sim, Platform, Source({"PROGRAM P", "VAR N INTEGER", "FUN TWICE(X) FROM \"TOOLS\" STATIC LIB END FUN",
                             "N = 7", "WRITE(TWICE(21))", "WRITE(N)", "END"}));
  ASSERT_TRUE(run.Compiled && run.Loaded) << Progress();
  EXPECT_TRUE(run.Stopped);
  EXPECT_EQ(run.Console, "=407");
  EXPECT_NE(Sub("HALF/1").StartAddress, -1);
}

TEST(LibraryOperands, AnAbsoluteTargetMovesDownByTheShrinksAtOrBelowIt) {
  struct Case {
    std::string Operand;
    std::vector<ShrinkEntry> Shrinks;
    std::string Moved;
  };
  for (const Case& c : std::vector<Case>{{"60", {{40, -3}}, "57"},
                                         {"60", {{70, -3}}, "60"},
                                         {"60", {{60, -3}, {20, -3}}, "54"},
                                         {"R01", {{0, -3}}, "R01"}}) {
    std::string operand = c.Operand;
    RelocateLibraryOperand(operand, c.Shrinks, static_cast<int16_t>(c.Shrinks.size()));
    EXPECT_EQ(operand, c.Moved) << c.Operand;
  }
}

}  // namespace
}  // namespace pentavore::testing
