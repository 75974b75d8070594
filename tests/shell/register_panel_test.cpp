#include <gtest/gtest.h>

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
