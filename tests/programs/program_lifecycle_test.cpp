// Swapping a program's code back in, removing programs, resetting a program and making
// shared instances of it.

#include <gtest/gtest.h>

#include "programs/coupled_cpus.h"
#include "programs/program_file_fixture.h"
#include "programs/program_reset.h"
#include "programs/program_swapping.h"

namespace pentavore {
namespace {

class ProgramLifecycle : public ProgramFileFixture {
 protected:
  // A at 0 (NOP NOP PSH #1) has pushed B out of Cpu's memory; B kept its HLT.
  void MakeRoomByGrowingA(SimForm& Cpu) {
    A = CreateProgram(Cpu, "A", 0);
    AppendCode(Cpu, {"NOP", "NOP"});
    B = CreateProgram(Cpu, "B", 4);
    AppendCode(Cpu, {"HLT"});
    SelectRow(Cpu, 0);
    AppendCode(Cpu, {"PSH #1"});
    ASSERT_TRUE(Sim.ProcessTable[B].SwappedOut);
    Platform.Boxes.clear();
  }
  // The person chooses row Row on every CPU that shares the memory, each in its own list.
  static void SelectRow(SimForm& Cpu, int Row) {
    for (SimForm* cpu : CpusSharingCodeWith(Cpu.Simulation(), Cpu.MyProcessorNo))
      cpu->SelectProgramOnCoupledCPUs(static_cast<int16_t>(Row + 1), false);
  }
  int16_t A = -1, B = -1;
};

// Out of memory a program keeps its labels and its rows' addresses: it is saved exactly as
// it was in memory. Swapped back in at another base, its labels move with it.
TEST_F(ProgramLifecycle, ASwappedOutProgramIsSavedWithItsLabelsAndRowAddresses) {
  const int16_t p = CreateProgram(Cpu0, "P", 100);
  AppendCode(Cpu0, {"L1:", "MOV #5, R01", "JMP $L1"});
  const std::string before = SaveText(Cpu0, p);
  Cpu0.SwapProgramOut(p);
  ASSERT_TRUE(Sim.ProcessTable[p].SwappedOut);
  // The stored row names the label by its address.
  std::string expected = before;
  expected.replace(expected.find("\"JMP $L1\""), 9, "\"JMP 0\"");
  const std::string out = SaveText(Cpu0, p);
  EXPECT_EQ(out, expected);
  EXPECT_NE(out.find("1\r\n\"L1\",0\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("6,2,\"JMP 0\","), std::string::npos) << out;

  SelectRow(Cpu0, 0);
  ASSERT_FALSE(Sim.ProcessTable[p].SwappedOut);
  const int16_t base = Sim.ProcessTable[p].BaseAddress;
  ASSERT_NE(base, 100);
  std::vector<int16_t> owners;
  for (const LabelRecord& label : Cpu0.Labels.Slots())
    if (label.InUse && label.LabelText == "L1") owners.push_back(label.OwnerBaseAddress);
  EXPECT_EQ(owners, std::vector<int16_t>{base});
}

// Selecting a swapped-out program brings it back behind the code there, on a multiple of
// 64; its rows and its instances' and threads' rows show the new base, and a thread goes on
// from there.
TEST_F(ProgramLifecycle, SelectingASwappedOutProgramSwapsItBackInAtANewBase) {
  SimForm& cpu1 = *Sim.StartCpu();
  MakeRoomByGrowingA(Cpu0);
  const int16_t instance = AddProgramInstance(Cpu0, B, RecordKinds::SharedInstance);
  const int16_t thread = AddProgramInstance(Cpu0, B, RecordKinds::Thread);
  Sim.ProcessTable[thread].SavedBaseAddress = 4;
  SelectRow(Cpu0, 1);
  EXPECT_EQ(Platform.LastNotice().Text, "B successfully swapped in");
  EXPECT_FALSE(Sim.ProcessTable[B].SwappedOut);
  EXPECT_EQ(Sim.ProcessTable[B].BaseAddress, 64);  // A ends at 6: 6 + 32 rounds up to 64
  EXPECT_EQ(Sim.ProcessTable[instance].BaseAddress, 64);
  EXPECT_EQ(Sim.ProcessTable[thread].BaseAddress, 64);
  EXPECT_EQ(Sim.ProcessTable[thread].SavedBaseAddress, 64);
  for (SimForm* cpu : {&Cpu0, &cpu1}) {
    EXPECT_EQ(cpu->ProgramInfoListView.Cell(1, "BASEADDRESS"), "0064");
    EXPECT_EQ(cpu->ProgramInfoListView.Cell(2, "BASEADDRESS"), "0064");
    EXPECT_EQ(cpu->ProgramInfoListView.Cell(3, "BASEADDRESS"), "0064");
    EXPECT_EQ(MemoryRows(*cpu).back(), "0064 0000 HLT");
  }
}

// A grows on CPU 0 while CPU 1 keeps B, which A pushes out: the growth is A's on both CPUs,
// and B, chosen on CPU 0 alone, comes back in on both.
TEST_F(ProgramLifecycle, AProgramAnotherCpuKeepsComesBackWhenChosenHere) {
  SimForm& cpu1 = *Sim.StartCpu();
  A = CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP", "NOP"});
  B = CreateProgram(Cpu0, "B", 4);
  AppendCode(Cpu0, {"HLT"});
  const auto click = [](SimForm& Cpu, int Row) {
    Cpu.ProgramInfoListView.SetSelectedIndex(Row);
    Cpu.ProgramInfoListView.RaiseClick();
  };
  click(Cpu0, 0);
  AppendCode(Cpu0, {"PSH #1"});
  ASSERT_TRUE(Sim.ProcessTable[B].SwappedOut);
  ASSERT_EQ(Sim.CPUTable[1].CurrentProcess, B);
  EXPECT_EQ(MemoryRows(cpu1), MemoryRows(Cpu0));
  Platform.Boxes.clear();
  click(Cpu0, 1);
  EXPECT_EQ(Platform.LastNotice().Text, "B successfully swapped in");
  EXPECT_FALSE(Sim.ProcessTable[B].SwappedOut);
  for (SimForm* cpu : {&Cpu0, &cpu1}) EXPECT_EQ(MemoryRows(*cpu).back(), "0064 0000 HLT");
}

TEST(SwapInBases, TheNewBaseIsTheFirstMultipleOf64AtLeast32BytesBehindTheCode) {
  FakePlatform platform;
  Simulator sim(platform);
  SimForm& cpu = *sim.StartCpu();
  EXPECT_EQ(SwapInBase(cpu), 0);
  const struct {
    int16_t Base;
    std::vector<std::string> Code;
    int16_t Expected;
  } cases[] = {{0, {"PSH #1", "PSH #2", "NOP", "NOP"}, 64},  // ends at 10
               {88, {"PSH #1", "PSH #2"}, 128},            // ends at 96
               {92, {"PSH #1", "PSH #2"}, 192}};           // ends at 100
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Base);
    cpu.ClearSimState(false, false);
    CreateProgram(cpu, "P", c.Base);
    for (const std::string& line : c.Code) AppendCode(cpu, {line});
    EXPECT_EQ(SwapInBase(cpu), c.Expected);
  }
  // A program without code yet holds its base all the same.
  CreateProgram(cpu, "Empty", 128);
  EXPECT_EQ(SwapInBase(cpu), 192);
  cpu.ClearSimState(false, false);
  CreateProgram(cpu, "Empty", 0);
  EXPECT_EQ(SwapInBase(cpu), 64);
}

// A swap-in that fails leaves the program swapped out where it was, still listed.
TEST_F(ProgramLifecycle, AFailedSwapInLeavesTheProgramOutAndListed) {
  MakeRoomByGrowingA(Cpu0);
  Sim.ProcessTable[B].StoredInstructions.push_back({.Instruction = "NOSUCH R01", .InstType = 0});
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  EXPECT_FALSE(Cpu0.SwapProgramIn(B, false));
  EXPECT_TRUE(Sim.ProcessTable[B].SwappedOut);
  EXPECT_TRUE(Sim.ProcessTable[B].InUse);
  EXPECT_EQ(Sim.ProcessTable[B].BaseAddress, 4);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(1, "BASEADDRESS"), "0004");
  EXPECT_EQ(MemoryRows(Cpu0), rows);
  EXPECT_EQ(Sim.ProcessTable[B].StoredInstructions.size(), 2u);
  EXPECT_EQ(Platform.LastNotice().Text, "Failed to swap in program B");
}

// REMOVE PROGRAM asks first; "No" to either question keeps the program; an instance must
// be deleted instead.
TEST_F(ProgramLifecycle, RemovingAProgramAsksAndAnInstanceIsRefused) {
  A = CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP"});
  const int16_t instance = AddProgramInstance(Cpu0, A, RecordKinds::SharedInstance);
  Cpu0.ProgramInfoListView.SetSelectedIndex(1);
  Cpu0.RemoveCommandButton.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Please use DELETE to remove the shared instance", 48}));

  Cpu0.ProgramInfoListView.SetSelectedIndex(0);
  Platform.ScriptAnswer(Answer::No);
  EXPECT_FALSE(Cpu0.ProgramListPart.ConfirmProgramRemoval());
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Do you really wish to remove the selected program?", 52}));
  Platform.ScriptAnswer(Answer::Yes);
  Platform.ScriptAnswer(Answer::No);
  EXPECT_FALSE(Cpu0.ProgramListPart.ConfirmProgramRemoval());
  EXPECT_EQ(Platform.LastNotice().Text, "Selected program is not saved. Do you still wish to remove it?");
  EXPECT_TRUE(Sim.ProcessTable[A].InUse);

  Platform.ScriptAnswer(Answer::Yes);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.RemoveCommandButton.RaiseClick();
  EXPECT_FALSE(Sim.ProcessTable[A].InUse);
  EXPECT_FALSE(Sim.ProcessTable[instance].InUse);  // its instance went first
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 0);
  EXPECT_EQ(Cpu0.MemoryListView.Count(), 0);
  EXPECT_EQ(Cpu0.ProgramListCombo.Text(), "ALL");
  EXPECT_FALSE(Cpu0.SaveCommand.Enabled());
  EXPECT_FALSE(Cpu0.FileBackupTimer.Enabled());
}

// On a CPU with memory of its own, what was pushed out comes back once there is room.
TEST_F(ProgramLifecycle, RemovingAProgramBringsBackWhatItPushedOut) {
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& own = *Sim.StartCpu();
  MakeRoomByGrowingA(own);
  own.RemoveSelectedProgram(A);
  EXPECT_FALSE(Sim.ProcessTable[B].SwappedOut);
  EXPECT_EQ(MemoryRows(own), (std::vector<std::string>{"0000 0000 HLT"}));
  EXPECT_EQ(Names(own.ProgramInfoListView), (std::vector<std::string>{"B"}));
}

// A reset starts the program afresh: PC at its start, its base, an empty stack, zeroed
// registers, and the start row marked.
TEST_F(ProgramLifecycle, AResetStartsTheProgramAtItsStartAddress) {
  A = CreateProgram(Cpu0, "A", 256);
  AppendCode(Cpu0, {"PSH #1", "PSH #2", "NOP", "NOP", "HLT"});  // HLT at 10
  Sim.ProcessTable[A].StartAddress = 10;
  Cpu0.PushToStack(7);
  Cpu0.Registers.SetRegisterValue(1, 9);
  Sim.InterruptVectorTable[2].Address = 40;
  Cpu0.ResetCommandButton.RaiseClick();
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 10);
  EXPECT_EQ(Cpu0.PCRegister, 10);
  EXPECT_EQ(Cpu0.BaseRegTextBox.Text(), "256");
  const int row = Cpu0.MemoryListView.SelectedIndex();
  ASSERT_GE(row, 0);
  EXPECT_EQ(Cpu0.MemoryListView.Item(row).Text(), "0266");
  EXPECT_EQ(Cpu0.MemoryListView.Item(row).IconKey, "RED_RIGHT_ARROW");
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8096");
  EXPECT_EQ(Cpu0.StackListView.Count(), 0);
  EXPECT_EQ(Cpu0.Registers.PeekRegisterValue(1), 0);
  EXPECT_EQ(Sim.InterruptVectorTable[2].Address, -1);
}

// CREATE PROGRAM INSTANCE makes an instance of a root program only; the lowest pid at a
// base is the root's.
TEST_F(ProgramLifecycle, OnlyARootProgramCanBeShared) {
  A = CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP"});
  Cpu0.ShareCommandButton.RaiseClick();
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 2);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(1, "CODETYPE"), "S");
  const int16_t instance = SelectedPid(Cpu0);
  EXPECT_EQ(Sim.ProcessTable[instance].RootIndex, A);
  EXPECT_EQ(Cpu0.GetProcessIdByBaseaddress(0), std::min(A, instance));
  Cpu0.ShareCommandButton.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Share failed: Can share only root (R) process", 16}));
}

}  // namespace
}  // namespace pentavore
