#include "programs/new_instruction_form.h"

#include <gtest/gtest.h>

#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

using InstructionDialog = SimulatorFixture;

TEST_F(InstructionDialog, InitialiseFillsEveryList) {
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  EXPECT_EQ(Sim.OpcodeTable.OpcodeCount(), 53);
  const auto& transfer = dialog.Groups[0].InstructionList.List();
  ASSERT_EQ(transfer.size(), 17u);
  EXPECT_EQ(transfer.front(), "MOV");
  EXPECT_EQ(transfer.back(), "SWP");
  EXPECT_EQ(dialog.Groups[5].InstructionList.List(), (std::vector<std::string>{"AND", "OR", "NOT", "SHL", "SHR"}));
  EXPECT_EQ(dialog.MemReadCyclesCombo.Text(), "3");
  EXPECT_EQ(dialog.MemWriteCyclesCombo.Text(), "3");
  ASSERT_EQ(dialog.SWIValListCombo.ListCount(), 18);
  EXPECT_EQ(dialog.SWIValListCombo.List().front(), "OS system call: Write Console");
  EXPECT_EQ(dialog.SWIValListCombo.List().back(), "OS system call: Allocate memory bytes");
  for (const auto& group : dialog.Groups) {
    EXPECT_EQ(group.InstClocksCombo.ListCount(), 10);
    EXPECT_EQ(group.InstructionList.ListIndex(), 0);
  }
  // MOV, the first of its page, also takes SP, SR and PC; ADD takes the registers alone.
  EXPECT_EQ(dialog.Groups[0].Source.RegComboBox.ListCount(), 35);
  EXPECT_EQ(dialog.Groups[0].Destination.RegComboBox.Text(), "SP");
  EXPECT_EQ(dialog.Groups[1].Source.RegComboBox.ListCount(), 32);
  EXPECT_EQ(dialog.Groups[1].Destination.RegComboBox.Text(), "R00");
}

TEST_F(InstructionDialog, RegisterListsFollowTheRegisterSetAndARebuildRestoresClocks) {
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  const int16_t mov = dialog.FindOpCode("MOV");
  const int16_t defaultClocks = Sim.OpcodeTable[mov].ExecuteClocks;
  dialog.Groups[0].InstClocksCombo.SetListIndex(6);
  EXPECT_EQ(Sim.OpcodeTable[mov].ExecuteClocks, 6);

  Cpu0.CPURegistersCombo.SetListIndex(0);
  ASSERT_TRUE(Cpu0.ClearSimState(true, false));
  dialog.Initialise();
  EXPECT_EQ(Sim.OpcodeTable[mov].ExecuteClocks, defaultClocks);
  EXPECT_EQ(dialog.Groups[1].Source.RegComboBox.List(),
            (std::vector<std::string>{"R00", "R01", "R02", "R03", "R04", "R05", "R06", "R07"}));
}

TEST_F(InstructionDialog, ChoosingAMnemonicShowsItsClocksAndDescription) {
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  dialog.Groups[6].InstructionList.SetListIndex(dialog.Groups[6].InstructionList.ListCount() - 1);
  const std::string mnemonic = dialog.Groups[6].InstructionList.Text();
  const auto& entry = Sim.OpcodeTable[dialog.FindOpCode(mnemonic)];
  EXPECT_EQ(dialog.Groups[6].InstClocksCombo.ListIndex(), entry.ExecuteClocks);
  EXPECT_EQ(dialog.InstHelpText.Text(), mnemonic + ": " + entry.Description);
}

}  // namespace
}  // namespace pentavore
