// Program files: the block layout, reading blocks back as programs, and the blocks a
// reader refuses or cannot read.

#include <gtest/gtest.h>

#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/program_file_fixture.h"

namespace pentavore {
namespace {

class ProgramFile : public ProgramFileFixture {};

// The file's own text goes in and comes out unchanged: rows, labels, breakpoints, vectors,
// data strings and pages survive, and the string is in the program's data memory.
TEST_F(ProgramFile, ABlockReadAndWrittenAgainIsTheSameText) {
  ASSERT_TRUE(LoadText(Cpu0, kSmallBlock));
  const int16_t pid = SelectedPid(Cpu0);
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 L:", "0000 0000 NOP", "0001 0001 JMP $L"}));
  EXPECT_TRUE(Cpu0.Code.BreakPointAt(1));
  EXPECT_EQ(SaveText(Cpu0, pid), kSmallBlock);
  const ListView& list = Cpu0.ProgramInfoListView;
  EXPECT_EQ(list.Item(0).Text(), "P");
  EXPECT_EQ(list.Cell(0, "SAVESTATUS"), "0");
  EXPECT_EQ(list.Cell(0, "CODETYPE"), "R");
  EXPECT_EQ(Sim.ProcessTable[pid].CodeCRC, static_cast<uint32_t>(-5));
  DataMemory& data = Sim.ProcessTable[pid].DataMemoryWindow->Memory;
  EXPECT_EQ(data.ReadMemoryByte(0, 10), 3);  // a string's type byte
  EXPECT_EQ(data.ReadMemoryByte(0, 11), 'h');
  EXPECT_EQ(Names(Cpu0.OSUserFrm->ProgramsListView), (std::vector<std::string>{"P"}));
  EXPECT_TRUE(Platform.Boxes.empty());
}

// A program built by hand, written and read on another machine, shows the same rows and
// writes the same block.
TEST_F(ProgramFile, AProgramMadeByHandComesBackOnAnotherMachine) {
  const int16_t pid = CreateProgram(Cpu0, "Loop1", 0);
  AppendCode(Cpu0, {"MOV #3, R01", "Top:", "SUB #1, R01", "JNE $Top", "HLT"});
  ProcessRecord& record = Sim.ProcessTable[pid];
  record.InterruptVectors = {4, -1, -1, -1, -1, 10};
  record.ExceptionHandlers = {{2, 6}};
  record.ExceptionHandlerCount = 1;
  const std::string text = SaveText(Cpu0, pid);

  FakePlatform platform;
  Simulator other(platform);
  other.RecoveryFolder = Folder.Path().string();
  SimForm& cpu = *other.StartCpu();
  int16_t base = -1, start = 0;
  ASSERT_TRUE(LoadSimContent(cpu, text, base, start));
  EXPECT_EQ(MemoryRows(cpu), MemoryRows(Cpu0));
  EXPECT_EQ(SaveText(cpu, SelectedPid(cpu)), text);
  EXPECT_EQ(other.InterruptVectorTable[5].Address, 10);
}

// A library keeps of each export its name, flag and start address; the subroutine list
// restarts its counters, and profiling follows the list, not the head.
TEST_F(ProgramFile, ALibraryAndItsSubroutinesComeBackAsTheReaderKeepsThem) {
  const std::string block =
      "1,1,#TRUE#,#FALSE#,\"Lib\",0,0,0,1,0,6,7\r\n-1,-1,-1,-1,-1,-1\r\n"
      "2\r\n\"Main\",0,0\r\n\"Sub1\",0,1\r\n"
      "1\r\n#TRUE#,\"Sub1/0\",0,1,0,12,14\r\n0\r\n3,\"Other\",5,6\r\n"
      "0\r\n0\r\n0,6,\"NOP\",0,0,0,0,#FALSE#\r\n0\r\n-1\r\n";
  ASSERT_TRUE(LoadText(Cpu0, block));
  const ProcessRecord& record = Sim.ProcessTable[SelectedPid(Cpu0)];
  ASSERT_EQ(record.Exports.size(), 1u);
  EXPECT_EQ(record.Exports[0].Name, "Sub1/0");
  EXPECT_TRUE(record.Exports[0].IsExported);
  EXPECT_EQ(record.Exports[0].EndAddress, -1);
  EXPECT_TRUE(record.Exports[0].Callees.empty());
  EXPECT_TRUE(record.ProfilingOn);
  ASSERT_EQ(record.Subroutines.size(), 2u);
  EXPECT_EQ(record.Subroutines[0].Name, "Main");
  EXPECT_EQ(record.Subroutines[0].CallCount, 1);
  EXPECT_EQ(record.Subroutines[1].Name, "Sub1");
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "CODETYPE"), "L");
  EXPECT_FALSE(Cpu0.RunCommand.Enabled());
  EXPECT_EQ(Cpu0.OSUserFrm->ProgramsListView.Count(), 0);  // a library is not a process
}

// Blocks go on every CPU that shares the memory; at a chosen base only the first fits.
TEST_F(ProgramFile, AtAChosenBaseTheSecondBlockIsRefusedNamingTheFirst) {
  SimForm& cpu1 = *Sim.StartCpu();
  std::string second = kSmallBlock;
  second.replace(second.find("\"P\""), 3, "\"Q\"");
  ASSERT_TRUE(LoadText(Cpu0, kSmallBlock + second, 300));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Program P with the same base address already exists", 48}));
  for (SimForm* cpu : {&Cpu0, &cpu1}) {
    EXPECT_EQ(Names(cpu->ProgramInfoListView), (std::vector<std::string>{"P"}));
    EXPECT_EQ(cpu->ProgramInfoListView.Cell(0, "BASEADDRESS"), "0300");
    EXPECT_EQ(MemoryRows(*cpu).back(), "0301 0001 JMP $L");
  }
  // With a free base each block gets its own.
  ASSERT_TRUE(LoadText(Cpu0, second));
  EXPECT_EQ(Names(cpu1.ProgramInfoListView), (std::vector<std::string>{"P", "Q"}));
}

// A chosen base outside the code space, on another program, or inside one is refused.
TEST_F(ProgramFile, AChosenBaseIsCheckedAgainstTheCodeSpaceAndThePrograms) {
  ASSERT_TRUE(LoadText(Cpu0, kSmallBlock, 100));  // P: 100 to 105
  std::string q = kSmallBlock;
  q.replace(q.find("\"P\""), 3, "\"Q\"");
  const struct {
    int16_t Base;
    std::string Notice;
  } cases[] = {
      {8220, "Program Q bad base address specified"},  // 8220 + 5 = 8225
      {100, "Program P with the same base address already exists"},
      {98, "Program Q address 98 is already in use"},
      {104, "Program Q address 104 is already in use"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Base);
    Platform.Boxes.clear();
    EXPECT_TRUE(LoadText(Cpu0, q, c.Base));
    EXPECT_EQ(Platform.Boxes, (std::vector<Notice>{{c.Notice, 48}}));
    EXPECT_EQ(Names(Cpu0.ProgramInfoListView), (std::vector<std::string>{"P"}));
  }
  Platform.Boxes.clear();
  std::string r = kSmallBlock;
  r.replace(r.find("\"P\""), 3, "\"R\"");
  EXPECT_TRUE(LoadText(Cpu0, r, 105));  // begins where P ends
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(Names(Cpu0.ProgramInfoListView), (std::vector<std::string>{"P", "R"}));
}

// Loading the same file again finds each program loaded already.
TEST_F(ProgramFile, AProgramAlreadyLoadedIsNotLoadedTwice) {
  ASSERT_TRUE(LoadText(Cpu0, kSmallBlock));
  ASSERT_TRUE(LoadText(Cpu0, kSmallBlock));
  EXPECT_EQ(Platform.LastNotice(),
            (Notice{"Program P code is already uploaded [Base Addr = 0, Start Addr = 0]", 64}));
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
}

// A file the reader cannot take ends the load with a numbered error; the failing block
// leaves nothing behind and the blocks before it stay.
TEST_F(ProgramFile, ABadBlockEndsTheLoadAndTakesBackOnlyItself) {
  const std::string& good = kSmallBlock;
  std::string q = kSmallBlock;
  q.replace(q.find("\"P\""), 3, "\"Q\"");
  const auto with = [&q](const std::string& from, const std::string& to) {
    std::string text = q;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* What;
    std::string Block;
    int Number;
  } cases[] = {
      {"the file ends inside the block", q.substr(0, q.size() - 5), 3005},
      {"a number beyond 16 bits", with("\"Q\",0,0,0,5", "\"Q\",0,0,0,99999"), 3006},
      {"eleven data pages", with(",5,1,6,", ",5,11,6,"), 4010},
      {"a string beyond its pages", with("10,3,", "300,3,"), 4010},
      {"a negative instruction count", with("1,3,#FALSE#", "1,-3,#FALSE#"), 4010},
      {"an instruction group out of range", with("0,6,\"NOP\"", "0,60,\"NOP\""), 4010},
      {"a label twice", with("1\r\n\"L\",0\r\n", "2\r\n\"L\",0\r\n\"L\",0\r\n"), 1020},
      {"a jump to a label it lacks", with("\"JMP $L\"", "\"JMP $M\""), 5010},
      {"no end mark", with("\r\n-1\r\n", "\r\n7\r\n"), 4010},
  };
  ASSERT_TRUE(LoadText(Cpu0, good, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Platform.Boxes.clear();
    const int before = InUseCount();
    const std::vector<std::string> rows = MemoryRows(Cpu0);
    EXPECT_FALSE(LoadText(Cpu0, c.Block, 200));
    ASSERT_FALSE(Platform.Boxes.empty());
    EXPECT_EQ(Platform.Boxes.back().Title, "Error " + std::to_string(c.Number));
    EXPECT_EQ(InUseCount(), before);
    EXPECT_EQ(MemoryRows(Cpu0), rows);
    EXPECT_EQ(Names(Cpu0.ProgramInfoListView), (std::vector<std::string>{"P"}));
    EXPECT_EQ(Cpu0.Labels.GetProgramLabelAddress("L", 200), -1);
  }
}

// The last data page's last address holds a string's type byte; the next address is out.
TEST_F(ProgramFile, AStringMayStartOnTheLastByteOfTheTenthPageAndNoFurther) {
  std::string block = kSmallBlock;
  block.replace(block.find(",5,1,6,"), 7, ",5,10,6,");
  const std::string last = block.substr(0, block.find("10,3,")) + "2559,0,\"\"\r\n-1\r\n";
  EXPECT_TRUE(LoadText(Cpu0, last));
  const std::string beyond = block.substr(0, block.find("10,3,")) + "2560,0,\"\"\r\n-1\r\n";
  Platform.Boxes.clear();
  EXPECT_FALSE(LoadText(Cpu0, beyond, 400));
  EXPECT_EQ(Platform.LastNotice().Title, "Error 4010");
}

}  // namespace
}  // namespace pentavore
