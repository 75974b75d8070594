/*
 * Drives CPU 0's window with simulated clicks and direct register writes, then reads back its list
 * cells, text boxes, check boxes and recorded notices. A list row's index is its register number,
 * so a write to register 7 is looked for in row 7. Message boxes collect in Platform.Boxes, so a
 * test that goes on after an earlier notice clears them before it checks for a new one or for
 * none. StopRun set to false stands in for a running program. The later tests go through the
 * RegisterPage helpers, where a row must be selected before the buttons that act on it.
 */
#include <gtest/gtest.h>

#include "pipeline/inst_pipeline_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using RegisterPanel = SimulatorFixture;

TEST_F(RegisterPanel, RowsShowRegisterValuesInTheColumnsBase) {
  Cpu0.Registers.SetRegisterValue(7, -2);
  // The value column starts in decimal, with the sign shown. After the header click the same 16
  // bits read as unsigned hex: 65536 - 2 = 65534 = FFFE.
  EXPECT_EQ(Cpu0.RegSetListView.Cell(7, "REGVALUE"), "-2");
  EXPECT_EQ(Cpu0.RegSetListView.SelectedIndex(), 7);
  const int valueColumn = Cpu0.RegSetListView.ColumnIndex("REGVALUE");
  Cpu0.RegSetListViewColumnClick(valueColumn);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(7, "REGVALUE"), "FFFE");
  // A value written while the column is in hex must come out in hex too, without leading zeros:
  // 255 gives FF. The second header click turns the rows already filled back to decimal.
  Cpu0.Registers.SetRegisterValue(8, 255);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(8, "REGVALUE"), "FF");
  Cpu0.RegSetListViewColumnClick(valueColumn);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(8, "REGVALUE"), "255");
  EXPECT_EQ(Cpu0.RegSetListView.ColumnHeaders()[valueColumn].Text, "Val(D)");
}

TEST_F(RegisterPanel, AccessMarksAreKeptInTheRowTag) {
  Cpu0.Registers.MarkRegisterAccessStatus(3, 2, true);
  EXPECT_EQ(Cpu0.RegSetListView.Item(3).Tag, std::to_string(Cpu0.Registers.AccessWord(3)));
  // The comparison above would also hold if the mark had been lost and both sides were 0, so the
  // tag must differ from "0" as well.
  EXPECT_NE(Cpu0.RegSetListView.Item(3).Tag, "0");
}

TEST_F(RegisterPanel, FlagBoxesAndTheSRBoxFollowEachOther) {
  Cpu0.SRRegOVCheckBox.SetValue(1);
  Cpu0.SRRegZCheckBox.SetValue(1);
  // OV counts 4 and Z counts 1, which makes 5; taking OV away leaves 1. The 6 written further down
  // is OV 4 plus N 2, so Z must be unticked.
  EXPECT_EQ(Cpu0.SRRegTextBox.Text(), "5");
  Cpu0.SRRegOVCheckBox.SetValue(0);
  EXPECT_EQ(Cpu0.SRRegTextBox.Text(), "1");

  Cpu0.Registers.SetSpecialRegisterValue(254, 6);
  Cpu0.ShowStatusFlags();
  EXPECT_EQ(Cpu0.SRRegTextBox.Text(), "6");
  EXPECT_TRUE(Cpu0.SRRegOVCheckBox.Ticked());
  EXPECT_TRUE(Cpu0.SRRegNCheckBox.Ticked());
  EXPECT_FALSE(Cpu0.SRRegZCheckBox.Ticked());
  EXPECT_EQ(Cpu0.Registers.Flags.SR(), 6);  // showing the flags did not count them twice
}

TEST_F(RegisterPanel, TheStackPointerMovesWithTheStack) {
  // The list follows SP by itself, with nothing pushed. An entry takes two bytes: the run of 64
  // pushes ends at SP 8224, which is 124 bytes and 62 entries above 8100. That leaves two entries
  // here, the top of stack in row 0 and the bottom in row 1.
  Cpu0.Registers.SetSpecialRegisterValue(253, 8100);
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8100");
  ASSERT_EQ(Cpu0.StackListView.Count(), 2);
  EXPECT_EQ(Cpu0.StackListView.Item(0).Text(), "TOS->");
  EXPECT_EQ(Cpu0.StackListView.Item(1).Text(), "BOS->");
  EXPECT_EQ(Cpu0.Registers.GetSpecialRegisterValue(253), 8100);
}

TEST_F(RegisterPanel, RegistersThatDoNotExistAreRefusedWithANumberedError) {
  try {
    // Registers are numbered from 0, so the count itself is the first number out of range.
    Cpu0.Registers.GetRegisterValue(Sim.RegisterCount);
    // Without this line a read that throws nothing would skip the catch block and the test would
    // pass.
    FAIL() << "register 32 was read";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 2060);
  }
}

// A CPU none of whose windows is shown writes no rows; the boxes stay current, and the rows
// catch up when the window or its pipeline window is shown.
TEST_F(RegisterPanel, HiddenWindowsCatchUpWhenShown) {
  Cpu0.Hide();
  Cpu0.Registers.SetRegisterValue(7, 9);
  Cpu0.PushToStack(4);
  Cpu0.ShowPCBox(12);
  // The row still has its old value because the write came while the window was hidden; Show then
  // has to fill it from the register, not from the write.
  EXPECT_EQ(Cpu0.RegSetListView.Cell(7, "REGVALUE"), "0");
  EXPECT_EQ(Cpu0.StackListView.Count(), 0);
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "12");
  Cpu0.Show();
  EXPECT_EQ(Cpu0.RegSetListView.Cell(7, "REGVALUE"), "9");
  EXPECT_EQ(Cpu0.StackListView.Count(), 1);

  Cpu0.Hide();
  Cpu0.InstPipelineFrm->Show();
  Cpu0.Registers.SetRegisterValue(7, 5);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(7, "REGVALUE"), "5") << "the pipeline window is shown";
}

}  // namespace
}  // namespace pentavore

namespace pentavore {
namespace {

using CpuWindowDecoding = SimulatorFixture;

TEST_F(CpuWindowDecoding, VerifyingReportsFaultsUnlessSilent) {
  EXPECT_TRUE(Cpu0.VerifyInstruction("MOV #5, R01"));
  EXPECT_EQ(Sim.CurrentInstBytes, 6);
  // The silent call comes before the reporting one, so the empty box list can only be its doing.
  EXPECT_FALSE(Cpu0.VerifyInstruction("MOVE R01, R02", true));
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_FALSE(Cpu0.VerifyInstruction("MOVE R01, R02"));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Illegal op code: MOVE", 16, "Error 2010"}));
}

TEST_F(CpuWindowDecoding, WritingSpecialRegistersShowsThemInTheirBoxes) {
  Cpu0.Registers.SetSpecialRegisterValue(254, 3);
  EXPECT_EQ(Cpu0.SRRegTextBox.Text(), "3");
  EXPECT_TRUE(Cpu0.SRRegNCheckBox.Ticked());
  EXPECT_TRUE(Cpu0.SRRegZCheckBox.Ticked());
  // Without the pipeline the PC box shows the next instruction to complete; with it, the
  // next fetch address, which a write of PC moves.
  Cpu0.Registers.SetSpecialRegisterValue(255, 42);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 42);
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "0");
  // Unticking "no pipeline" turns the pipeline on. The write of 42 above moved the virtual PC but
  // not the box; from here on a write of PC shows at once.
  Cpu0.InstPipelineFrm->NoInstPipelineCheck.SetValue(0);
  Cpu0.Registers.SetSpecialRegisterValue(255, 43);
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "43");
}

TEST_F(CpuWindowDecoding, AResetClearsTheMarksOfPCAndSP) {
  Cpu0.Registers.MarkRegisterAccessStatus(255, 2, true);
  Cpu0.Registers.MarkRegisterAccessStatus(253, 1, true);
  ASSERT_TRUE(Cpu0.ClearSimState(false, false));
  // PC and SP are numbered beyond the rows of the register list, so their marks are read from the
  // access word instead of a row tag.
  EXPECT_EQ(Cpu0.Registers.AccessWord(255), 0);
  EXPECT_EQ(Cpu0.Registers.AccessWord(253), 0);
}

TEST_F(CpuWindowDecoding, AccessStatusIconsShowOnlyWhenAsked) {
  Cpu0.Registers.MarkRegisterAccessStatus(4, 2, true);
  EXPECT_TRUE(Cpu0.RegSetListView.Item(4).IconKey.empty());
  Cpu0.ShowRegAccessStatusCheck.SetValue(1);
  // A second register is marked after the box is ticked, so the check covers new marks only and
  // says nothing about row 4.
  Cpu0.Registers.MarkRegisterAccessStatus(5, 2, true);
  EXPECT_EQ(Cpu0.RegSetListView.Item(5).IconKey, AccessStatusIconOf(2).IconKey);
  EXPECT_EQ(Cpu0.RegSetListView.Item(5).ToolTipText, AccessStatusIconOf(2).ToolTipText);
}

// ---- The "Registers" and "Watch" pages ----

class RegisterPage : public SimulatorFixture {
 protected:
  void Select(int row) {
    Cpu0.RegSetListView.SetSelectedIndex(row);
    Cpu0.RegSetListView.ItemClick(row);
  }
  // The box is ticked before the handler runs, as with a mouse. The handler may untick it again,
  // which it does for a row with no watch set.
  void Tick(int row) {
    Cpu0.RegSetListView.SetChecked(row, true);
    Cpu0.RegSetListView.ItemCheck(row);
  }
  // The rule is an index into the condition list: 0 shows as "*", 1 as "=" and 7 as "=R". Tests
  // that expect the watch to act call Tick afterwards, since ticking a row without a watch is
  // refused.
  void SetWatch(int row, int rule, const std::string& value) {
    Select(row);
    Cpu0.WatchCondCombo.SetListIndex(rule);
    Cpu0.WatchValText.SetText(value);
    Cpu0.SetWatchCommand.RaiseClick();
  }
};

TEST_F(RegisterPage, ChangeTakesCharactersAndNumbersAndRefusesTheRest) {
  struct Case {
    const char* Text;
    bool Hex;
    const char* Cell;
    Notice Refusal;
  } const cases[] = {
      {"'A'", false, "65", {}},
      {"'A'", true, "41", {}},
      {"H1F", false, "31", {}},
      {"", false, "0", {"Please enter a numeric value", 16, "Error 2007"}},
      {"12X", false, "0", {"Numeric value is required", 16, "Error 2006"}},
  };
  const int valueColumn = Cpu0.RegSetListView.ColumnIndex("REGVALUE");
  for (const Case& c : cases) {
    // Starting from 0 shows that a refused entry left the register alone, and clearing the boxes
    // below makes the last notice compare equal to an empty one when the entry is accepted.
    Cpu0.Registers.ChangeRegisterValue(4, 0);
    if (c.Hex) Cpu0.RegSetListViewColumnClick(valueColumn);
    Platform.Boxes.clear();
    Select(4);
    Cpu0.RegValTextBox.SetText(c.Text);
    Cpu0.ChangeCommandButton.RaiseClick();
    EXPECT_EQ(Cpu0.RegSetListView.Cell(4, "REGVALUE"), c.Cell) << c.Text;
    EXPECT_EQ(Platform.LastNotice(), c.Refusal) << c.Text;
    // The header click is a toggle, so it is undone here; otherwise the H1F case would show 1F
    // instead of 31.
    if (c.Hex) Cpu0.RegSetListViewColumnClick(valueColumn);
  }
  EXPECT_EQ(Cpu0.Registers.GetRegisterValue(4), 0);
  EXPECT_EQ(Cpu0.StackPushCommand.Caption(), "PUSH R04");
}

TEST_F(RegisterPage, AWatchStopsARunningProgramButNotAChangeByHand) {
  SetWatch(2, 1, "5");
  EXPECT_EQ(Cpu0.RegSetListView.Cell(2, "WCONDITION"), "=");
  EXPECT_EQ(Cpu0.RegSetListView.Cell(2, "WVALUE"), "5");
  Tick(2);

  // 5 satisfies the watch just ticked, yet the Change button must raise no notice.
  Cpu0.RegValTextBox.SetText("5");
  Cpu0.ChangeCommandButton.RaiseClick();
  EXPECT_TRUE(Platform.Boxes.empty());

  Cpu0.StopRun = false;
  Cpu0.Registers.SetRegisterValue(2, 4);
  EXPECT_FALSE(Cpu0.StopRun);
  Cpu0.Registers.SetRegisterValue(2, 5);  // as a program's write
  EXPECT_TRUE(Cpu0.StopRun);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Suspended due to change of value of register R02", 64}));

  Cpu0.ResetWatchCommand.RaiseClick();
  EXPECT_FALSE(Cpu0.RegSetListView.Item(2).Checked);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(2, "WVALUE"), "");
  Platform.Boxes.clear();
  // The same write of 5 that stopped the run above now has to pass unnoticed, which shows that the
  // reset removed the watch and not just its cells.
  Cpu0.Registers.SetRegisterValue(2, 5);
  EXPECT_TRUE(Platform.Boxes.empty());
}

// A program switched in writes its registers back: the watch the CPU shows at that moment
// sees those writes, and the rows then show the program's own watches.
TEST_F(RegisterPage, AWatchSeesTheRegistersOfAProgramSwitchedIn) {
  Cpu0.CreateNewProgram("P1", 0, 0, 0, 1);
  Cpu0.CreateNewProgram("P2", 0, 100, 0, 1);
  Select(2);
  Cpu0.RegValTextBox.SetText("5");
  Cpu0.ChangeCommandButton.RaiseClick();
  // P1 is saved with R02 at 5 before the watch is set, so its saved context holds no watch.
  // Switching to P2 then brings R02 back to 0.
  Cpu0.SaveProgramContext(0, ProcessStates::Loaded);
  Cpu0.RestoreProgramContext(1);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(2, "REGVALUE"), "0");

  SetWatch(2, 1, "5");
  Tick(2);
  Platform.Boxes.clear();
  Cpu0.StopRun = false;
  // Restoring P1 writes 5 to R02 while P2's "= 5" watch is still in force, so it fires; only after
  // that do P1's own watches replace the row's.
  Cpu0.RestoreProgramContext(0);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Suspended due to change of value of register R02", 64}));
  EXPECT_EQ(Cpu0.RegSetListView.Cell(2, "REGVALUE"), "5");
  EXPECT_FALSE(Cpu0.RegSetListView.Item(2).Checked);  // P1 was saved with no watch
  EXPECT_EQ(Cpu0.RegSetListView.Cell(2, "WCONDITION"), "");
}

TEST_F(RegisterPage, WatchRulesNeedValuesExceptEveryWrite) {
  SetWatch(3, 0, "");
  EXPECT_EQ(Cpu0.RegSetListView.Cell(3, "WCONDITION"), "*");
  EXPECT_EQ(Cpu0.RegSetListView.Cell(3, "WVALUE"), "0");
  // Rule 0 accepted an empty value and shows it as 0. Rule 2 compares with a value, so an empty
  // one is refused and the watch stays disabled.
  SetWatch(6, 2, "");
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Numeric value is required", 16, "Error 2006"}));
  EXPECT_FALSE(Sim.RegisterTable[6].WatchEnabled);
  SetWatch(7, 7, "'A'");
  EXPECT_EQ(Cpu0.RegSetListView.Cell(7, "WCONDITION"), "=R");
  EXPECT_EQ(Cpu0.RegSetListView.Cell(7, "WVALUE"), "65");

  Tick(9);  // no watch set on R09
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Set watch parameters first", 48}));
  EXPECT_FALSE(Cpu0.RegSetListView.Item(9).Checked);
}

TEST_F(RegisterPage, ResetAllWritesZeroThroughTheWatches) {
  Cpu0.Registers.SetRegisterValue(1, 7);
  SetWatch(1, 0, "");
  Tick(1);
  // The reset goes through the watched write path, so the "every write" rule reports R01 going
  // from 7 to 0. StopRun is not cleared first: the notice does not depend on a running program.
  Cpu0.ResetRegsCommand.RaiseClick();
  EXPECT_EQ(Cpu0.RegSetListView.Cell(1, "REGVALUE"), "0");
  EXPECT_EQ(Cpu0.RegSetListView.Item(1).Tag, "0");
  EXPECT_EQ(Platform.LastNotice().Text, "Suspended due to change of value of register R01");
}

TEST_F(RegisterPage, ARunningCpuKeepsItsRegisterSetSize) {
  Cpu0.StopRun = false;
  Cpu0.CPURegistersCombo.SetListIndex(1);
  EXPECT_EQ(Cpu0.CPURegistersCombo.Text(), "32");
  EXPECT_EQ(Sim.RegisterCount, 32);
}

TEST_F(RegisterPage, TightlyCoupledCpusChangeSizeTogetherAfterOneQuestion) {
  SimForm& cpu1 = *Sim.StartCpu();
  // The answer has to be queued before the size is picked, because the question is asked inside
  // that call. Cancel must put the combo back to 32.
  Platform.ScriptAnswer(Answer::Cancel);
  Cpu0.CPURegistersCombo.SetListIndex(0);
  EXPECT_EQ(Cpu0.CPURegistersCombo.Text(), "32");

  Platform.Boxes.clear();
  Platform.ScriptAnswer(Answer::Ok);
  Cpu0.CPURegistersCombo.SetListIndex(0);
  // One box for two CPUs: cpu1 is resized along with CPU 0 without asking again, and its combo
  // follows in both text and tag.
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.LastNotice(),
            (Notice{"All tightly-coupled CPUs will be reset! Press OK if you wish to continue.", 1 + 48}));
  EXPECT_EQ(Sim.RegisterCount, 8);
  EXPECT_EQ(Cpu0.RegSetListView.Count(), 8);
  EXPECT_EQ(cpu1.RegSetListView.Count(), 8);
  EXPECT_EQ(cpu1.CPURegistersCombo.Text(), "8");
  EXPECT_EQ(cpu1.CPURegistersCombo.Tag(), "0");
}

TEST_F(RegisterPage, ALooselyCoupledCpuAmongOthersIsRefusedWithANotice) {
  // The coupling is chosen on CPU 0 before the second CPU starts, yet it is cpu1's change that is
  // refused. Its combo returns to 32 and CPU 0 keeps its 32 rows.
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu1 = *Sim.StartCpu();
  cpu1.CPURegistersCombo.SetListIndex(3);
  EXPECT_EQ(Platform.LastNotice().Style, 48);
  EXPECT_NE(Platform.LastNotice().Text.find("loosely coupled"), std::string::npos);
  EXPECT_EQ(cpu1.CPURegistersCombo.Text(), "32");
  EXPECT_EQ(Sim.RegisterCount, 32);
  EXPECT_EQ(Cpu0.RegSetListView.Count(), 32);
}

}  // namespace
}  // namespace pentavore
