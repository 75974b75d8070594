/*
 * Checks what resetting a CPU clears, what it keeps and when it is refused. The tests first put
 * the simulator into a used state, through the window's controls or by writing the shared tables
 * in Sim, then call ClearSimState or the button and key handlers that lead to a reset. Answers to
 * message boxes are scripted before the action that raises them, and the notices are read back
 * from Platform. A CPU counts as running while its StopRun is false, and then a reset must leave
 * everything as it was.
 */
#include <gtest/gtest.h>

#include "compiler/window/compiler_user_form.h"
#include "support/program_code.h"
#include "shell/message_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using CpuReset = SimulatorFixture;

TEST_F(CpuReset, SixteenRegistersRebuildTheRowsAndTables) {
  Platform.ScriptAnswer(Answer::Ok);  // "The CPU will be reset!..."
  // Index 1 is the 16-register choice. Selecting it raises the question, so the answer has to be
  // scripted first.
  Cpu0.CPURegistersCombo.SetListIndex(1);
  ASSERT_TRUE(Cpu0.ClearSimState(true, false));
  EXPECT_EQ(Sim.RegisterCount, 16);
  // Register 0 lies outside the range, so 16 registers give 1 to 15.
  EXPECT_EQ(Sim.RegisterRange.First, 1);
  EXPECT_EQ(Sim.RegisterRange.Last, 15);
  EXPECT_EQ(Sim.CallSaveRegisterRange.Last, 15);
  ASSERT_EQ(Cpu0.RegSetListView.Count(), 16);
  EXPECT_EQ(Cpu0.RegSetListView.Item(15).Text(), "R15");
  // The table has one entry more than there are registers, 0 to 16. The spill address is set to -1
  // for register 15, while the extra entry 16 keeps 0.
  ASSERT_EQ(Sim.RegisterTable.size(), 17u);
  EXPECT_EQ(Sim.RegisterTable[15].SpillAddress, -1);
  EXPECT_EQ(Sim.RegisterTable[16].SpillAddress, 0);
}

TEST_F(CpuReset, RowsThatExistKeepTheirWatchBoxesAndLoseTheirValues) {
  // Row 3 gets a checked box, a value and a tag. The reset keeps the box but puts the other two
  // back to "0", and the watch in the register table is switched off although the box stays
  // checked.
  Cpu0.RegSetListView.SetChecked(3, true);
  Cpu0.RegSetListView.SetCell(3, "REGVALUE", "42");
  Cpu0.RegSetListView.SetItemTag(3, "5");
  Sim.RegisterTable[3].WatchEnabled = true;
  ASSERT_TRUE(Cpu0.ClearSimState(false, false));
  EXPECT_TRUE(Cpu0.RegSetListView.Item(3).Checked);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(3, "REGVALUE"), "0");
  EXPECT_EQ(Cpu0.RegSetListView.Item(3).Tag, "0");
  EXPECT_FALSE(Sim.RegisterTable[3].WatchEnabled);
}

TEST_F(CpuReset, ARunningCpuRefusesAndChangesNothing) {
  // This alone makes the CPU count as running; no program is needed for the refusal.
  Cpu0.StopRun = false;
  Cpu0.CPURegistersCombo.SetListIndex(1);
  EXPECT_EQ(Cpu0.CPURegistersCombo.Text(), "32");  // the size in use is shown again
  EXPECT_FALSE(Cpu0.ClearSimState(true, false));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"CPU0: Please stop running program first", 64}));
  EXPECT_EQ(Sim.RegisterCount, 32);
  EXPECT_EQ(Cpu0.RegSetListView.Count(), 32);
}

TEST_F(CpuReset, ClearsTheRunStateAndTheSpecialRegisters) {
  // From here to the reset, each field gets a value different from its cleared one, so that a
  // field the reset forgets shows up below.
  Cpu0.PCRegTextBox.SetText("12");
  Cpu0.Registers.Flags.WriteSR(7);
  // WriteSR changes only the register's value; the text and check boxes are brought in line here,
  // so the reset has something to clear on screen.
  Cpu0.ShowStatusFlags();
  Cpu0.SPRegTextBox.SetText("8090");
  Cpu0.IRRegTextBox.SetText("NOP");
  Cpu0.PushToStack(5);
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "HLT"});
  Cpu0.SelectedProgram = 2;
  Sim.CPUTable[0].CurrentProcess = 2;
  Sim.CPUTable[0].Busy = true;
  Sim.InterruptVectorTable[2].Address = 40;
  ASSERT_TRUE(Cpu0.ClearSimState(false, false));
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "0");
  EXPECT_EQ(Cpu0.SRRegTextBox.Text(), "0");
  // The values cannot be negative, so a sum of 0 means that all three boxes are unchecked.
  EXPECT_EQ(Cpu0.SRRegOVCheckBox.Value() + Cpu0.SRRegNCheckBox.Value() + Cpu0.SRRegZCheckBox.Value(), 0);
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8096");
  EXPECT_EQ(Cpu0.IRRegTextBox.Text(), "");
  EXPECT_EQ(Cpu0.StackListView.Count(), 0);
  EXPECT_EQ(Cpu0.MemoryListView.Count(), 0);
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 0);
  EXPECT_EQ(Cpu0.SelectedProgram, -1);
  EXPECT_EQ(Cpu0.StackFrameReg, -1);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, -1);
  EXPECT_FALSE(Sim.CPUTable[0].Busy);
  EXPECT_EQ(Sim.InterruptVectorTable[2].Address, -1);
}

TEST_F(CpuReset, AResetRemovesOnlyTheProgramsOfTheMemoryItClears) {
  Sim.ProcessTable.resize(3);
  // Owner -1 stands for the shared memory; 0 and 1 are the CPUs whose own memory holds the
  // program.
  Sim.ProcessTable[0] = {.InUse = true, .OwnerCPU = -1};
  Sim.ProcessTable[1] = {.InUse = true, .OwnerCPU = 1};
  Sim.ProcessTable[2] = {.InUse = true, .OwnerCPU = 0};
  ASSERT_TRUE(Cpu0.ClearSimState(false, false));
  EXPECT_FALSE(Sim.ProcessTable[0].InUse);  // the shared memory's program
  EXPECT_TRUE(Sim.ProcessTable[1].InUse);
  EXPECT_TRUE(Sim.ProcessTable[2].InUse);  // CPU 0 is tightly coupled: its own-memory slot is not its to clear

  // Once loosely coupled, CPU 0 clears its own memory, so slot 2 goes this time. Slot 1 belongs to
  // CPU 1 and survives both resets.
  Sim.CPUTable[0].LooselyCoupled = 1;
  ASSERT_TRUE(Cpu0.ClearSimState(false, false));
  EXPECT_FALSE(Sim.ProcessTable[2].InUse);
  EXPECT_TRUE(Sim.ProcessTable[1].InUse);
}

TEST_F(CpuReset, RemoveAllProgramsAsksFirstAndNoLeavesEverything) {
  // One row is enough to show that answering No removes nothing.
  Cpu0.MemoryListView.AddItem("0000");
  Platform.ScriptAnswer(Answer::No);
  Cpu0.ClearCommandButtonClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Do you really wish to remove all programs?", 4 + 48}));
  EXPECT_EQ(Cpu0.MemoryListView.Count(), 1);

  const int row = Cpu0.ProgramInfoListView.AddItem("P1", "0");
  // A save status of "1" marks the program as unsaved, which changes the question that is asked.
  Cpu0.ProgramInfoListView.SetCell(row, "SAVESTATUS", "1");
  Sim.CompilerUserFrm->BaseAddressTextBox.SetText("100");
  // The timer is switched on so that the check at the end can show that removing the programs
  // stops it.
  Cpu0.FileBackupTimer.SetEnabled(true);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.ClearCommandButtonClick();
  EXPECT_EQ(Platform.LastNotice().Text, "There are unsaved programs. Do you still wish to remove all programs?");
  EXPECT_EQ(Cpu0.MemoryListView.Count(), 0);
  EXPECT_EQ(Sim.CompilerUserFrm->BaseAddressTextBox.Text(), "0");
  EXPECT_FALSE(Cpu0.FileBackupTimer.Enabled());
}

TEST_F(CpuReset, RemoveAllProgramsIsRefusedWhileATightlyCoupledCpuRuns) {
  Cpu0.StopRun = false;
  Cpu0.ClearCommandButtonClick();
  // Exactly one box: the refusal comes instead of the question, not after it.
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"CPU0: Please stop running program first", 64}));
}

// The demo would reset a running CPU: F9 gives the reset's notice and starts no demo.
TEST_F(CpuReset, FunctionKeyNineOnARunningCpuZeroGivesTheResetsNoticeAndNoDemo) {
  Cpu0.StopRun = false;
  Cpu0.FormKeyDown(120);
  // The whole list is compared, so a further notice from a demo that started anyway would fail the
  // test.
  EXPECT_EQ(Platform.Boxes, std::vector<Notice>{(Notice{"CPU0: Please stop running program first", 64})});
  EXPECT_FALSE(Sim.DemoModeActive);
}

}  // namespace
}  // namespace pentavore
