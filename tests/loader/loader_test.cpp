// LOAD IN MEMORY as a person uses it: what a load makes on each CPU and OS, where it puts
// the code, and the errors that refuse a load.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "cpu/io_device_form.h"
#include "loader_fixture.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_page_form.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

using Loader = LoaderFixture;

TEST_F(Loader, ALoadMakesARootProgramWithItsRowsDataAndContext) {
  CompileSmall("P");
  const std::string start = Window.StartAddressTextBox.Text();
  const int16_t codeCount = Sim.Compiler.CodeCount;
  PressLoad();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Code successfully loaded in memory", 64}));
  EXPECT_EQ(Window.UploadMsgText.Caption(), "Upload ok...");
  const std::string startText = SupportModule::PaddedNumber(static_cast<int16_t>(std::stoi(start)), 4);
  ASSERT_EQ(ProgramRows(Cpu0), std::vector<std::string>{"P 0000 " + startText + " R"});
  const int16_t pid = PidOfRow(Cpu0, 0);
  ASSERT_EQ(Cpu0.OSUserFrm->ProgramsListView.Count(), 1);
  EXPECT_EQ(Cpu0.OSUserFrm->ProgramsListView.Item(0).Text(), "P");
  EXPECT_EQ(Cpu0.ProgramListCombo.Text(), "P");

  const ProcessRecord& record = Sim.ProcessTable[pid];
  EXPECT_EQ(record.RecordKind, RecordKinds::RootProgram);
  EXPECT_EQ(record.RootIndex, pid);
  EXPECT_EQ(record.SavedPC, std::stoi(start));
  EXPECT_EQ(record.StoredInstructions.size(), static_cast<size_t>(codeCount));
  EXPECT_EQ(record.CodeSize, std::stoi(Window.CodeSizeTextBox.Text()));
  EXPECT_GE(record.CodeBytes.size(), static_cast<size_t>(record.CodeSize));
  EXPECT_EQ(record.CodeCRC, static_cast<uint32_t>(Window.GetCRC32OfCode()));
  EXPECT_EQ(Cpu0.MemoryListView.Count(), codeCount);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, pid);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, std::stoi(start));

  // The data memory: its boxes, caption and the literal in place.
  const MemoryPageForm& memory = *record.DataMemoryWindow;
  EXPECT_EQ(memory.Caption(), "P: Pid " + std::to_string(pid));
  EXPECT_EQ(memory.DataPagesText.Text(), "1");
  EXPECT_EQ(memory.DataSizeText.Text(), "256");
  ASSERT_EQ(record.DataStrings.size(), 1u);
  const int16_t at = record.DataStrings[0].Address;
  EXPECT_EQ(memory.Memory.PeekByte(0, at + 1), 'h');
  EXPECT_EQ(memory.Memory.PeekByte(0, at + 2), 'i');

  const std::string progress = Window.CurrentProgressBox().Text();
  EXPECT_NE(progress.find("\r\nUploading code to code memory of CPU 0...Please wait\r\n"), std::string::npos);
  EXPECT_NE(progress.find("Completed...\r\n"), std::string::npos);
  // The compiler's tables hold the tab's program again.
  EXPECT_EQ(Sim.Compiler.CodeCount, codeCount);
  EXPECT_EQ(Sim.Compiler.ProgramName, "P");
}

TEST_F(Loader, TheDataTopSetsThePagesAndASecondLoadIsRefusedNamingTheFirst) {
  struct Case {
    int16_t DataTop;
    std::string Pages, Size;
  };
  int n = 0;
  for (const Case& c : std::vector<Case>{{600, "3", "768"}, {512, "2", "512"}, {6, "1", "256"}}) {
    CompileSmall("P" + std::to_string(n++));
    Sim.Compiler.NextDataAddress = c.DataTop;
    PressLoad();
    const ProcessRecord& record = Sim.ProcessTable[PidOfRow(Cpu0, Cpu0.ProgramInfoListView.Count() - 1)];
    EXPECT_EQ(record.DataMemoryWindow->DataPagesText.Text(), c.Pages);
    EXPECT_EQ(record.DataMemoryWindow->DataSizeText.Text(), c.Size);
  }
  const int16_t firstBase = Sim.ProcessTable[PidOfRow(Cpu0, 2)].BaseAddress;
  PressLoad();
  EXPECT_TRUE(Shown(ErrorBox(3005, "Program P2 code is already uploaded [Base Addr = " + std::to_string(firstBase) +
                                       " Start Addr = " + Window.StartAddressTextBox.Text() + "]")));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Code failed to load in memory", 16}));
  EXPECT_EQ(Window.UploadMsgText.Caption(), "Upload failed...");
  EXPECT_EQ(RecordsInUse(), 3);
}

// A program sits at 200 to 279; each case is a new program with the code size shown.
TEST_F(Loader, ATypedBaseIsCheckedAgainstTheProgramsAndTheCodeSpace) {
  const int16_t other = CreateProgram(Cpu0, "X", 200);
  Sim.ProcessTable[other].CodeSize = 80;
  struct Case {
    std::string Typed, CodeSize;
    int Error;            // 0: loaded
    std::string Base;     // the loaded program's row
  };
  const std::vector<Case> cases{
      {"200", "10", 3007, ""},   {"250", "10", 3004, ""},  {"180", "30", 3004, ""}, {"x1", "10", 3003, ""},
      {"", "10", 3003, ""},      {"-3", "10", 3003, ""},   {"8001", "224", 3002, ""}, {"280", "10", 0, "0280"},
      {"150", "50", 0, "0150"}, {"40.5", "10", 0, "0040"}, {"41.5", "10", 0, "0042"}, {"8000", "224", 0, "8000"}};
  const std::map<int, std::string> texts{{3007, "Program X with the same base address already exists!"},
                                         {3003, "Base address must be numeric and positive integer"},
                                         {3002, "Bad base address specified"}};
  int n = 0;
  for (const Case& c : cases) {
    CompileSmall("Q" + std::to_string(n++));
    Window.CodeSizeTextBox.SetText(c.CodeSize);
    TypeBase(c.Typed);
    PressLoad();
    if (c.Error != 0) {
      const std::string text = c.Error == 3004 ? "Address " + c.Typed + " is already in use" : texts.at(c.Error);
      EXPECT_TRUE(Shown(ErrorBox(c.Error, text))) << c.Typed;
      EXPECT_EQ(Platform.LastNotice(), (Notice{"Code failed to load in memory", 16})) << c.Typed;
      continue;
    }
    const int last = Cpu0.ProgramInfoListView.Count() - 1;
    ASSERT_EQ(Cpu0.ProgramInfoListView.Item(last).Text(), "Q" + std::to_string(n - 1)) << c.Typed;
    EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(last, "BASEADDRESS"), c.Base);
    // Taken away again, so that the next case meets only the program at 200.
    Cpu0.RemoveSelectedProgram(PidOfRow(Cpu0, last));
  }
}

// A program without code yet holds its base: the free base passes it, a typed base is
// refused, and REMOVE PROGRAM on the program loaded beside it leaves it alone.
TEST_F(Loader, AnEmptyProgramHoldsItsBaseAndStaysWhenItsNeighbourGoes) {
  CompileSmall("First");
  PressLoad();
  const int16_t end = static_cast<int16_t>(Sim.ProcessTable[PidOfRow(Cpu0, 0)].CodeSize);
  ASSERT_GT(end, 0);
  const auto empty = static_cast<int16_t>(end + 1);  // the first base the "ADD" button takes
  ASSERT_GE(CreateProgram(Cpu0, "TestProg", empty), 0);

  CompileSmall("COUNTER");
  PressLoad();
  EXPECT_EQ(ProgramRows(Cpu0)[2], "COUNTER " + SupportModule::PaddedNumber(static_cast<int16_t>(empty + 1), 4) + " 0000 R");

  Cpu0.ProgramInfoListView.SetSelectedIndex(2);
  Cpu0.ProgramInfoListView.RaiseClick();
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.RemoveCommandButton.RaiseClick();
  ASSERT_EQ(ProgramRows(Cpu0).size(), 2u);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Item(1).Text(), "TestProg");

  CompileSmall("Typed");
  TypeBase(std::to_string(empty));
  PressLoad();
  EXPECT_TRUE(Shown(ErrorBox(3007, "Program TestProg with the same base address already exists!")));
  EXPECT_EQ(ProgramRows(Cpu0).size(), 2u);
}

TEST_F(Loader, ALoadForATightlyCoupledCpuMakesOneRecordPerSharingCpu) {
  SimForm& cpu1 = *Sim.StartCpu();
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu2 = *Sim.StartCpu();
  ASSERT_EQ(Sim.CPUTable[2].LooselyCoupled, 1);
  CompileSmall("P");
  Window.CPUXferListCombo.SetListIndex(1);
  PressLoad();
  ASSERT_EQ(ProgramRows(Cpu0).size(), 1u);
  ASSERT_EQ(ProgramRows(cpu1).size(), 1u);
  EXPECT_TRUE(ProgramRows(cpu2).empty());
  const int16_t on0 = PidOfRow(Cpu0, 0), on1 = PidOfRow(cpu1, 0);
  EXPECT_NE(on0, on1);
  EXPECT_NE(Sim.ProcessTable[on0].DataMemoryWindow, Sim.ProcessTable[on1].DataMemoryWindow);
  EXPECT_EQ(Sim.ProcessTable[on1].RunningCPU, -1);
  EXPECT_EQ(cpu1.OSUserFrm->ProgramsListView.Count(), 1);

  // The loosely coupled CPU loads a copy of its own, for itself alone.
  Window.CPUXferListCombo.SetListIndex(2);
  PressLoad();
  ASSERT_EQ(ProgramRows(cpu2).size(), 1u);
  EXPECT_EQ(Sim.ProcessTable[PidOfRow(cpu2, 0)].RunningCPU, 2);
  EXPECT_EQ(ProgramRows(Cpu0).size(), 1u);
  EXPECT_EQ(RecordsInUse(), 3);
}

TEST_F(Loader, DataThatDoesNotFitIsRefusedAndLeavesNothingBehind) {
  struct Case {
    bool Library;
    int16_t DataTop, LiteralAddress;
    Notice Box;
  };
  const Notice library = ErrorBox(4020, "Compiler limitation - Library can only have one data page");
  const Notice memory = ErrorBox(4010, "Out of memory space");
  for (const Case& c : std::vector<Case>{{true, 300, 6, library}, {false, 300, 2600, memory}, {false, 2600, 6, memory}}) {
    CompileSmall("P");
    Sim.Compiler.CompilingLibrary = c.Library;
    Sim.Compiler.NextDataAddress = c.DataTop;
    Sim.Compiler.StringLiteralPool[0].Address = c.LiteralAddress;
    PressLoad();
    EXPECT_TRUE(Shown(c.Box)) << c.DataTop;
    EXPECT_EQ(RecordsInUse(), 0);
    EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 0);
    EXPECT_EQ(Sim.DataMemoryFrms.Count(), 0);
  }
  // A library that needs one page loads, without an OS row.
  CompileSmall("L");
  Sim.Compiler.CompilingLibrary = true;
  Sim.Compiler.NextDataAddress = 256;
  PressLoad();
  EXPECT_EQ(ProgramRows(Cpu0).size(), 1u);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "CODETYPE"), "L");
  EXPECT_EQ(Cpu0.OSUserFrm->ProgramsListView.Count(), 0);
}

// The code runs past the end of code memory once its row is listed: the row goes again,
// and the OS the load suspended runs again.
TEST_F(Loader, AFailureAfterTheRowIsAddedTakesTheProgramBackAndResumesTheOs) {
  Cpu0.OSUserFrm->StopOS = false;
  CompileSmall("P");
  Window.CodeSizeTextBox.SetText("1");
  TypeBase("8090");
  PressLoad();
  EXPECT_TRUE(Shown(ErrorBox(1010, "Maximum code address is exceeded!")));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Code failed to load in memory", 16}));
  EXPECT_TRUE(ProgramRows(Cpu0).empty());
  EXPECT_EQ(Cpu0.OSUserFrm->ProgramsListView.Count(), 0);
  EXPECT_EQ(RecordsInUse(), 0);
  EXPECT_EQ(Sim.DataMemoryFrms.Count(), 0);
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 0);
  EXPECT_FALSE(Cpu0.OSUserFrm->SuspendRun);
  Cpu0.OSUserFrm->StopOS = true;
}

TEST_F(Loader, ARunningCpuOnlyListsTheNewProgram) {
  const int16_t old = CreateProgram(Cpu0, "OLD", 0);
  Cpu0.StopRun = false;
  Cpu0.Registers.PCRegisterVirtual = 3;
  CompileSmall("P");
  PressLoad();
  ASSERT_EQ(ProgramRows(Cpu0).size(), 2u);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Item(Cpu0.ProgramInfoListView.SelectedIndex()).Text(), "OLD");
  EXPECT_EQ(Cpu0.BaseAddress, 0);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 3);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, old);
  Cpu0.CPUCycleTimer.SetEnabled(false);
  Cpu0.StopRun = true;
}

// REMOVE PROGRAM frees a program's code space; the programs loaded after it take that space
// (or go beyond it) on every CPU that shares the code memory, and each runs there with its
// own output.
struct RemovalSample {
  std::string Name;
  std::vector<std::string> Lines;
  std::string Output;
};

// Three sizes: a small one, a middle one and a large one, each writing its own number.
RemovalSample SmallSample(const std::string& Name, int Value) {
  return {Name, {"PROGRAM " + Name, "VAR A INTEGER", "A = " + std::to_string(Value), "WRITELN(A)", "END"},
          std::to_string(Value)};
}
RemovalSample MiddleSample(const std::string& Name, int Value) {
  return {Name,
          {"PROGRAM " + Name, "VAR A INTEGER", "VAR B INTEGER", "A = 0", "FOR B = 1 TO 4", "A = A + " + std::to_string(Value),
           "NEXT", "WRITELN(A)", "END"},
          std::to_string(4 * Value)};
}
RemovalSample LargeSample(const std::string& Name, int Value) {
  return {Name,
          {"PROGRAM " + Name, "VAR A INTEGER", "VAR B INTEGER", "VAR C INTEGER", "A = 0", "C = 0",
           "FOR B = 1 TO 3", "A = A + " + std::to_string(Value), "IF A > 0 THEN", "C = C + 1", "END IF",
           "NEXT", "WHILE C > 1", "C = C - 1", "WEND", "WRITELN(A + C)", "END"},
          std::to_string(3 * Value + 1)};
}

struct RemovalCase {
  int Cpus;
  int Removed;  // which of the three loaded first: 0 first, 1 middle, 2 last
};

// What a person does around a removal: loads, REMOVE PROGRAM and runs.
class RemovalLoads : public LoaderFixture {
 protected:
  void Load(const RemovalSample& Program) {
    std::vector<std::string> lines = Program.Lines;
    Compile(lines);
    PressLoad();
    EXPECT_EQ(Platform.LastNotice(), (Notice{"Code successfully loaded in memory", 64}))
        << Program.Name << ": " << Platform.LastNotice().Text;
  }
  // The person chooses the program Name (its first row) in Cpu's program list and presses
  // REMOVE PROGRAM.
  void Remove(SimForm& Cpu, const std::string& Name) {
    for (int row = Cpu.ProgramInfoListView.Count() - 1; row >= 0; --row)
      if (Cpu.ProgramInfoListView.Item(row).Text() == Name) Cpu.ProgramInfoListView.SetSelectedIndex(row);
    Cpu.ProgramInfoListView.RaiseClick();
    Platform.ScriptAnswer(Answer::Yes);
    Cpu.RemoveCommandButton.RaiseClick();
  }
  // The person chooses Name on Cpu, resets it and runs it to its end; the console's text.
  std::string Run(SimForm& Cpu, const std::string& Name) {
    bool found = false;
    for (int row = 0; row < Cpu.ProgramInfoListView.Count(); ++row) {
      if (Cpu.ProgramInfoListView.Item(row).Text() != Name) continue;
      Cpu.ProgramInfoListView.SetSelectedIndex(row);
      found = true;
    }
    if (!found) return "(not listed)";
    Cpu.ProgramInfoListView.RaiseClick();
    Cpu.SpeedSlider.SetValue(Cpu.SpeedSlider.Min);
    Sim.IODeviceFrm->ClearCommandButtonClick();
    Cpu.ResetCommandButtonClick();
    Cpu.RunCommand.RaiseClick();
    for (int tick = 0; tick < 20000 && !Cpu.StopRun; ++tick) Platform.Advance(1);
    if (!Cpu.StopRun) return "(still running)";
    std::string text = Sim.IODeviceFrm->OutputTextBox.Text();
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }
  // Every code row of every CPU belongs to a listed program, and the CPUs list the same
  // programs at the same bases.
  void ExpectCodeMemoriesAgree(const std::vector<SimForm*>& Cpus) {
    for (SimForm* cpu : Cpus) EXPECT_EQ(ProgramRows(*cpu), ProgramRows(Cpu0)) << "CPU " << cpu->MyProcessorNo;
  }
};

class LoadsAfterRemoval : public RemovalLoads, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(LoadsAfterRemoval, TheFreedSpaceAndTheSpaceBeyondTakeNewProgramsThatRunOnEveryCpu) {
  const RemovalCase c = GetParam();
  std::vector<SimForm*> cpus{&Cpu0};
  if (c.Cpus == 2) {
    Cpu0.CouplingTightOption.SetValue(true);
    cpus.push_back(Sim.StartCpu());
  }
  const std::vector<RemovalSample> first{MiddleSample("FIRST", 3), LargeSample("SECOND", 5), MiddleSample("THIRD", 7)};
  for (const RemovalSample& program : first) Load(program);
  ExpectCodeMemoriesAgree(cpus);

  // The removal is made on the last CPU: the other CPUs follow it.
  Remove(*cpus.back(), first[static_cast<size_t>(c.Removed)].Name);
  ASSERT_EQ(ProgramRows(*cpus.back()).size(), 2u);
  ExpectCodeMemoriesAgree(cpus);

  // One that fits into the freed space, one that does not, and one more after them.
  std::vector<RemovalSample> next{SmallSample("FOURTH", 11), LargeSample("FIFTH", 13), MiddleSample("SIXTH", 17)};
  for (const RemovalSample& program : next) Load(program);
  ExpectCodeMemoriesAgree(cpus);

  std::vector<RemovalSample> loaded;
  for (size_t i = 0; i < first.size(); ++i)
    if (static_cast<int>(i) != c.Removed) loaded.push_back(first[i]);
  loaded.insert(loaded.end(), next.begin(), next.end());
  for (SimForm* cpu : cpus)
    for (const RemovalSample& program : loaded)
      EXPECT_EQ(Run(*cpu, program.Name), program.Output) << program.Name << " on CPU " << cpu->MyProcessorNo;
  for (const Notice& box : Platform.Boxes) EXPECT_NE(box.Style, 16) << box.Title << ": " << box.Text;
}

std::string RemovalCaseName(const ::testing::TestParamInfo<RemovalCase>& Info) {
  static const std::array<const char*, 3> kWhich{"First", "Middle", "Last"};
  return std::string(Info.param.Cpus == 1 ? "OneCpu" : "TwoTightCpus") + "Remove" +
         kWhich.at(static_cast<size_t>(Info.param.Removed));
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoTightCpus, LoadsAfterRemoval,
                         ::testing::Values(RemovalCase{1, 0}, RemovalCase{1, 1}, RemovalCase{1, 2}, RemovalCase{2, 0},
                                           RemovalCase{2, 1}, RemovalCase{2, 2}),
                         RemovalCaseName);

// A program with a process waiting in each CPU's OS: the removal on either CPU takes every
// process of the program with it, and the program loaded into its space runs on both CPUs.
class LoadsAfterRemovalWithProcesses : public RemovalLoads, public ::testing::WithParamInterface<int> {
 protected:
  // CREATE NEW PROCESS of Name in the OS window of Cpu; the process waits in READY.
  void MakeProcess(SimForm& Cpu, const std::string& Name) {
    OSUserForm& os = *Cpu.OSUserFrm;
    for (int row = 0; row < os.ProgramsListView.Count(); ++row)
      if (os.ProgramsListView.Item(row).Text() == Name) os.ProgramsListView.SetSelectedIndex(row);
    os.LoadProgramButton.RaiseClick();
  }
  static bool Lists(const SimForm& Cpu, const std::string& Name) {
    for (int row = 0; row < Cpu.ProgramInfoListView.Count(); ++row)
      if (Cpu.ProgramInfoListView.Item(row).Text() == Name) return true;
    return false;
  }
};

TEST_P(LoadsAfterRemovalWithProcesses, TakeTheProcessesOfEveryCpuAndTheFreedSpaceTakesANewProgram) {
  Cpu0.CouplingTightOption.SetValue(true);
  SimForm& cpu1 = *Sim.StartCpu();
  const std::vector<SimForm*> cpus{&Cpu0, &cpu1};
  const std::vector<RemovalSample> first{SmallSample("FIRST", 3), MiddleSample("SECOND", 5), SmallSample("THIRD", 7)};
  for (const RemovalSample& program : first) Load(program);
  for (SimForm* cpu : cpus) MakeProcess(*cpu, "SECOND");
  for (SimForm* cpu : cpus) ASSERT_EQ(cpu->OSUserFrm->Ready.Count(), 1);

  Remove(*cpus[static_cast<size_t>(GetParam())], "SECOND");
  for (SimForm* cpu : cpus) {
    EXPECT_FALSE(Lists(*cpu, "SECOND")) << "CPU " << cpu->MyProcessorNo;
    EXPECT_TRUE(cpu->OSUserFrm->Ready.Empty()) << "CPU " << cpu->MyProcessorNo;
  }
  ExpectCodeMemoriesAgree(cpus);

  const RemovalSample next = SmallSample("FOURTH", 11);
  Load(next);
  ExpectCodeMemoriesAgree(cpus);
  for (SimForm* cpu : cpus)
    for (const RemovalSample& program : {first[0], first[2], next})
      EXPECT_EQ(Run(*cpu, program.Name), program.Output) << program.Name << " on CPU " << cpu->MyProcessorNo;
  for (const Notice& box : Platform.Boxes) EXPECT_NE(box.Style, 16) << box.Title << ": " << box.Text;
}

INSTANTIATE_TEST_SUITE_P(TwoTightCpus, LoadsAfterRemovalWithProcesses, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& Info) {
                           return "RemovedOnCpu" + std::to_string(Info.param);
                         });

}  // namespace
}  // namespace pentavore

