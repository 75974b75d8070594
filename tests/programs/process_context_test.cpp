// Saving a program's CPU context into its record and loading it back, as the CPU window
// shows it.

#include <gtest/gtest.h>

#include "cpu/interrupt_vectors_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// P1 sits at base 0 and P2 at base 100. P2 is created last, which leaves the CPU at base 100 when
// a test starts.
class ProcessContext : public SimulatorFixture {
 protected:
  ProcessContext() {
    Cpu0.CreateNewProgram("P1", 0, 0, 0, 1);
    Cpu0.CreateNewProgram("P2", 0, 100, 0, 1);
  }
  ProcessRecord& P1() { return Sim.ProcessTable[0]; }

  // A state that differs from a fresh CPU in every part a context holds.
  void SetBusyState() {
    // Creating P2 left the CPU at base 100, so P1's base is put back before its context is built
    // up.
    Cpu0.BaseAddress = 0;
    Cpu0.Registers.PCRegisterVirtual = 12;
    Cpu0.Registers.SetAccessWord(kProgramCounterRegister, 2);
    Cpu0.Registers.Flags.WriteSR(5);
    Cpu0.Registers.Flags.SRAccessWord = 1;
    Cpu0.ShowStatusFlags();
    for (const int16_t value : {7, 6, 5}) Cpu0.PushToStack(value);  // 5 on top
    // Row 0 is the top of the stack, so row 1 holds 6 and comes back from StackRows as 6*.
    Cpu0.StackListView.SetChecked(1, true);
    Cpu0.StackListViewItemCheck(1);
    Cpu0.StackListView.SetTag("3");
    Cpu0.Registers.SetRegisterValue(4, -9);
    Cpu0.Registers.MarkRegisterAccessStatus(4, 2, true);
    Cpu0.RegSetListView.SetChecked(4, true);
    Cpu0.RegSetListView.SetCell(4, "WCONDITION", "> ");
    Cpu0.RegSetListView.SetCell(4, "WVALUE", "3");
    Cpu0.Registers.ForwardEntry(4) = {true, 77, false};
    Cpu0.RegSetListView.SetSelectedIndex(6);
    Cpu0.StackFrameReg = 8094;
    Cpu0.PendingStatusTable[2] = {true, 1, 10};
  }

  std::vector<std::string> StackRows() {
    std::vector<std::string> rows;
    for (const ListItem& item : Cpu0.StackListView.ListItems())
      rows.push_back(item.SubItems[2] + (item.Checked ? "*" : ""));
    return rows;
  }
};

// The values come back; the marks of instructions that were in flight do not, since the
// restore empties the pipelines and those instructions are gone.
TEST_F(ProcessContext, ARestoreGivesBackWhatTheSaveTook) {
  SetBusyState();
  // Taken now, because the restore sets the CPU's own mark to 0 while the record keeps this one.
  const int16_t mark = Cpu0.Registers.AccessWord(4);
  Cpu0.SaveProgramContext(0, ProcessStates::Ready);
  EXPECT_EQ(P1().ProcessState, ProcessStates::Ready);
  EXPECT_EQ(P1().SavedStackDepth, 3);

  // Loading an empty context in between clears the CPU, so what is found after the second restore
  // must come from P1's record.
  Cpu0.RestoreProgramContext(1);  // P2's empty context
  EXPECT_TRUE(StackRows().empty());
  EXPECT_EQ(Cpu0.RegSetListView.Cell(4, "REGVALUE"), "0");
  EXPECT_EQ(Cpu0.BaseRegTextBox.Text(), "100");

  Cpu0.RestoreProgramContext(0);
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "12");
  EXPECT_EQ(Cpu0.PCRegister, 12);
  EXPECT_EQ(Cpu0.Registers.AccessWord(kProgramCounterRegister), 0);
  EXPECT_EQ(Cpu0.PCRegTextBox.Tag(), "0");
  EXPECT_EQ(Cpu0.SRRegTextBox.Text(), "5");
  EXPECT_EQ(Cpu0.SRRegTextBox.Tag(), "0");
  EXPECT_TRUE(Cpu0.SRRegOVCheckBox.Ticked());
  EXPECT_TRUE(Cpu0.SRRegZCheckBox.Ticked());
  EXPECT_EQ(StackRows(), (std::vector<std::string>{"5", "6*", "7"}));
  EXPECT_EQ(Cpu0.Stack.InstAddrs.size(), 3u) << "one pushing address for each entry, none left from before";
  EXPECT_EQ(Cpu0.StackListView.Tag(), "0");
  // An empty stack has 8096 here and each entry adds 2, so three entries give 8096 + 3 * 2 = 8102.
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8102");
  EXPECT_EQ(Cpu0.RegSetListView.Cell(4, "REGVALUE"), "-9");
  EXPECT_EQ(P1().SavedRegisters[4].AccessMark, mark);
  EXPECT_EQ(Cpu0.Registers.AccessWord(4), 0);
  EXPECT_TRUE(Cpu0.RegSetListView.Item(4).Checked);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(4, "WCONDITION"), "> ");
  EXPECT_EQ(Cpu0.RegSetListView.Cell(4, "WVALUE"), "3");
  EXPECT_FALSE(Cpu0.Registers.ForwardEntry(4).ForwardValid);
  EXPECT_EQ(Cpu0.RegSetListView.SelectedIndex(), 6);
  EXPECT_EQ(Cpu0.StackFrameReg, 8094);
  EXPECT_FALSE(Cpu0.PendingStatusTable[2].InUse);
  EXPECT_EQ(Cpu0.BaseRegTextBox.Text(), "0");
  EXPECT_EQ(Cpu0.MemoryPageFrm, P1().DataMemoryWindow);
}

TEST_F(ProcessContext, AnEmptyStackStaysEmpty) {
  Cpu0.SaveProgramContext(0, 0);
  EXPECT_EQ(P1().SavedStackDepth, 0);
  // Pushed after the save, so the restore has to remove it rather than merely add nothing.
  Cpu0.PushToStack(1);
  Cpu0.RestoreProgramContext(0);
  EXPECT_EQ(Cpu0.StackListView.Count(), 0);
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8096");
}

TEST_F(ProcessContext, AGivenProgramCounterIsSavedInsteadOfTheCpus) {
  Cpu0.Registers.PCRegisterVirtual = 12;
  // Without the third argument below, the save would take this 12.
  Cpu0.SaveProgramContext(0, 0, 40);
  EXPECT_EQ(P1().SavedPC, 40);
}

TEST_F(ProcessContext, WithNoRegisterRowSelectedTheFirstIsSelectedAgain) {
  Cpu0.RegSetListView.SetSelectedIndex(-1);
  Cpu0.SaveProgramContext(0, 0);
  // The record counts register rows from 1 and the list from 0: no selection is saved as 1 and
  // comes back as index 0.
  EXPECT_EQ(P1().SelectedRegisterRow, 1);
  Cpu0.RegSetListView.SetSelectedIndex(9);
  Cpu0.RestoreProgramContext(0);
  EXPECT_EQ(Cpu0.RegSetListView.SelectedIndex(), 0);
}

TEST_F(ProcessContext, RegistersTheRecordDidNotSaveAreCleared) {
  // The record now covers just the first 8 of the CPU's 32 registers. With all 32 set to 100,
  // register 2 must get its saved 5 and register 20, outside the record, must drop to 0.
  P1().SavedRegisters.resize(8);
  P1().SavedRegisters[2].Value = 5;
  for (int16_t r = 0; r < 32; ++r) Cpu0.Registers.SetRegisterValue(r, 100);
  Cpu0.RegSetListView.SetChecked(20, true);
  Cpu0.RestoreProgramContext(0);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(2, "REGVALUE"), "5");
  EXPECT_EQ(Cpu0.RegSetListView.Cell(20, "REGVALUE"), "0");
  EXPECT_FALSE(Cpu0.RegSetListView.Item(20).Checked);
  // A save covers the registers in force.
  Cpu0.SaveProgramContext(0, 0);
  EXPECT_EQ(P1().SavedRegisters.size(), 32u);
}

TEST_F(ProcessContext, MoreSavedRegistersThanRowsIsRefusedBeforeAnythingChanges) {
  P1().SavedRegisters.resize(64);
  // These values would be lost in a restore that stopped halfway, so finding them again shows that
  // the count is checked first.
  Cpu0.PushToStack(4);
  Cpu0.Registers.SetRegisterValue(1, 9);
  try {
    Cpu0.RestoreProgramContext(0);
    FAIL() << "64 registers were restored into 32 rows";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 9);
  }
  EXPECT_EQ(Cpu0.StackListView.Count(), 1);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(1, "REGVALUE"), "9");
  // A completed restore of P1 would have set this to 0.
  EXPECT_EQ(Cpu0.BaseAddress, 100);
}

TEST_F(ProcessContext, ARestoreTakesTheProgramsOwnInterruptVectors) {
  P1().InterruptVectors = {10, -1, 30, -1, -1, 60};
  // A saved -1 is copied like any address, so the 99 left in the table does not survive in a slot
  // that P1 holds as -1.
  Sim.InterruptVectorTable[1].Address = 99;
  Cpu0.RestoreProgramContext(0);
  EXPECT_EQ(Sim.InterruptVectorTable[0].Address, 10);
  EXPECT_EQ(Sim.InterruptVectorTable[1].Address, -1);
  EXPECT_EQ(Sim.InterruptVectorTable[5].Address, 60);
  EXPECT_EQ(Cpu0.IntVectorsFrm->IntVectorTextBox[2].Text(), "30");
}

}  // namespace
}  // namespace pentavore
