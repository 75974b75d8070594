#include <gtest/gtest.h>

#include "pipeline/inst_pipeline_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using RegisterPanel = SimulatorFixture;

TEST_F(RegisterPanel, RowsShowRegisterValuesInTheColumnsBase) {
  Cpu0.Registers.SetRegisterValue(7, -2);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(7, "REGVALUE"), "-2");
  EXPECT_EQ(Cpu0.RegSetListView.SelectedIndex(), 7);
  const int valueColumn = Cpu0.RegSetListView.ColumnIndex("REGVALUE");
  Cpu0.RegSetListViewColumnClick(valueColumn);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(7, "REGVALUE"), "FFFE");
  Cpu0.Registers.SetRegisterValue(8, 255);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(8, "REGVALUE"), "FF");
  Cpu0.RegSetListViewColumnClick(valueColumn);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(8, "REGVALUE"), "255");
  EXPECT_EQ(Cpu0.RegSetListView.ColumnHeaders()[valueColumn].Text, "Val(D)");
}

TEST_F(RegisterPanel, AccessMarksAreKeptInTheRowTag) {
  Cpu0.Registers.MarkRegisterAccessStatus(3, 2, true);
  EXPECT_EQ(Cpu0.RegSetListView.Item(3).Tag, std::to_string(Cpu0.Registers.AccessWord(3)));
  EXPECT_NE(Cpu0.RegSetListView.Item(3).Tag, "0");
}

TEST_F(RegisterPanel, FlagBoxesAndTheSRBoxFollowEachOther) {
  Cpu0.SRRegOVCheckBox.SetValue(1);
  Cpu0.SRRegZCheckBox.SetValue(1);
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
  Cpu0.Registers.SetSpecialRegisterValue(253, 8100);
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8100");
  ASSERT_EQ(Cpu0.StackListView.Count(), 2);
  EXPECT_EQ(Cpu0.StackListView.Item(0).Text(), "TOS->");
  EXPECT_EQ(Cpu0.StackListView.Item(1).Text(), "BOS->");
  EXPECT_EQ(Cpu0.Registers.GetSpecialRegisterValue(253), 8100);
}

TEST_F(RegisterPanel, RegistersThatDoNotExistAreRefusedWithANumberedError) {
  try {
    Cpu0.Registers.GetRegisterValue(Sim.RegisterCount);
    FAIL() << "register 32 was read";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 2060);
  }
}

}  // namespace
}  // namespace pentavore

namespace pentavore {
namespace {

using CpuWindowDecoding = SimulatorFixture;

TEST_F(CpuWindowDecoding, VerifyingReportsFaultsUnlessSilent) {
  EXPECT_TRUE(Cpu0.VerifyInstruction("MOV #5, R01"));
  EXPECT_EQ(Sim.CurrentInstBytes, 6);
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
  Cpu0.InstPipelineFrm->NoInstPipelineCheck.SetValue(0);
  Cpu0.Registers.SetSpecialRegisterValue(255, 43);
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "43");
}

TEST_F(CpuWindowDecoding, AResetClearsTheMarksOfPCAndSP) {
  Cpu0.Registers.MarkRegisterAccessStatus(255, 2, true);
  Cpu0.Registers.MarkRegisterAccessStatus(253, 1, true);
  ASSERT_TRUE(Cpu0.ClearSimState(false, false));
  EXPECT_EQ(Cpu0.Registers.AccessWord(255), 0);
  EXPECT_EQ(Cpu0.Registers.AccessWord(253), 0);
}

TEST_F(CpuWindowDecoding, AccessStatusIconsShowOnlyWhenAsked) {
  Cpu0.Registers.MarkRegisterAccessStatus(4, 2, true);
  EXPECT_TRUE(Cpu0.RegSetListView.Item(4).IconKey.empty());
  Cpu0.ShowRegAccessStatusCheck.SetValue(1);
  Cpu0.Registers.MarkRegisterAccessStatus(5, 2, true);
  EXPECT_EQ(Cpu0.RegSetListView.Item(5).IconKey, AccessStatusIconOf(2).IconKey);
  EXPECT_EQ(Cpu0.RegSetListView.Item(5).ToolTipText, AccessStatusIconOf(2).ToolTipText);
}

}  // namespace
}  // namespace pentavore
