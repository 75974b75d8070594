/*
 * Drives the instruction dialog as it is filled, rebuilt for another register set and used to
 * choose mnemonics. Many tests go through Choose, which picks a mnemonic's page and list entry so
 * that the dialog itself sets operand modes, register lists and clocks. The opcode table is shared
 * by the CPUs' dialogs: a clock list writes into it and choosing a mnemonic reads from it. A new
 * register set is applied in order: queue the answer, pick the set, clear the simulator state,
 * then call Initialise to rebuild the lists.
 */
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
  // The entry's index goes straight into the opcode table, so the default has to be read before
  // this line.
  dialog.Groups[0].InstClocksCombo.SetListIndex(6);
  EXPECT_EQ(Sim.OpcodeTable[mov].ExecuteClocks, 6);

  // The answer must be queued before the steps below, which raise the question it belongs to.
  Platform.ScriptAnswer(Answer::Ok);  // "The CPU will be reset!..."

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

namespace pentavore {
namespace {

class OperandModes : public SimulatorFixture {
 protected:
  NewInstructionForm& Dialog() { return *Cpu0.NewInstructionFrm; }
  // Chooses a mnemonic on its group's page, as a person does.
  InstructionGroupPage& Choose(const std::string& Mnemonic, NewInstructionForm* In = nullptr) {
    NewInstructionForm& dialog = In ? *In : Dialog();
    const OpcodeEntry& entry = Sim.OpcodeTable[dialog.FindOpCode(Mnemonic)];
    // The tab strip counts from 1 and Groups from 0: MOV, in group 0, is on tab 1.
    dialog.TabStrip1.SelectTab(entry.Group + 1);
    dialog.Groups[entry.Group].InstructionList.SetListIndex(entry.ListIndex);
    return dialog.Groups[entry.Group];
  }
  // Which of the eight mode options are enabled ("1") and which is selected ("*").
  static std::string Modes(OperandSide& Side) {
    std::string modes;
    // A selected option shows as * whether or not it is enabled. The first four options and the
    // last four are separate groups, each with its own selection, so one string can hold two
    // stars.
    for (OptionButton* option : Side.ModeOptions()) modes += option->Value() ? '*' : (option->Enabled() ? '1' : '0');
    return modes;
  }
};

TEST_F(OperandModes, EachFormatClassOffersItsOwnOperands) {
  InstructionGroupPage& mov = Choose("MOV");
  EXPECT_EQ(Dialog().InstHelpText.Text(), "MOV: Moves data to register");
  EXPECT_EQ(Modes(mov.Source), "*000*000");
  EXPECT_EQ(Modes(mov.Destination), "0000*000");
  EXPECT_EQ(mov.Source.RegComboBox.List().front(), "SP");
  EXPECT_EQ(mov.Source.RegComboBox.List()[2], "PC");
  EXPECT_EQ(mov.Destination.RegComboBox.List().front(), "SP");
  EXPECT_TRUE(mov.Source.ValOptionButton.Value());  // both kinds allowed: "Value" first
  EXPECT_FALSE(mov.Source.RegComboBox.Enabled());

  // SWP shares MOV's page, so the mov reference now reads SWP's operands.
  Choose("SWP");  // registers only, and the special ones go again
  EXPECT_EQ(mov.Source.RegComboBox.List().front(), "R00");
  EXPECT_EQ(mov.Source.RegComboBox.ListCount(), 32);
  EXPECT_TRUE(mov.Source.RegOptionButton.Value());
  EXPECT_TRUE(mov.Source.RegComboBox.Enabled());
  EXPECT_FALSE(mov.Source.ValTextBox.Enabled());

  InstructionGroupPage& psh = Choose("PSH");
  EXPECT_EQ(psh.Source.RegComboBox.List().front(), "SP");
  EXPECT_EQ(psh.Destination.RegComboBox.List().front(), "R00");
  EXPECT_FALSE(psh.Destination.OperandFrame.Enabled());

  InstructionGroupPage& jmp = Choose("JMP");
  // Allowed are options 1 and 3 of the first four, counted from 0, and all of the last four; the
  // first allowed one of each group is selected, the others are merely enabled.
  EXPECT_EQ(Modes(jmp.Source), "0*01*111");
  EXPECT_TRUE(jmp.Source.RegUp.Enabled());
  EXPECT_TRUE(Dialog().LabelListCombo.Visible());
  EXPECT_FALSE(Dialog().SWIValListCombo.Visible());
  Choose("SWI");
  EXPECT_TRUE(Dialog().SWIValListCombo.Visible());
  EXPECT_FALSE(Dialog().LabelListCombo.Visible());

  InstructionGroupPage& hlt = Choose("HLT");
  EXPECT_FALSE(hlt.Source.OperandFrame.Enabled());
  EXPECT_FALSE(hlt.Destination.OperandFrame.Enabled());
  EXPECT_FALSE(hlt.Source.RegUp.Enabled());

  const std::string before = Modes(hlt.Source);
  // An unknown mnemonic changes neither the modes nor the help text, which stays HLT's.
  Dialog().SetupOperandModes("XYZ", 2);
  EXPECT_EQ(Modes(hlt.Source), before);
  EXPECT_EQ(Dialog().InstHelpText.Text(), "HLT: Halts the simulator");
}

TEST_F(OperandModes, TheFirstAllowedModeOfEachGroupIsSelected) {
  // The first eight mask characters are the source's: 0101 allows options 1 and 3, of which 1 is
  // selected, and 0000 leaves the second group with no selection.
  Dialog().ApplyOperandModeMask(0, true, false, false, false, "0101000000000000");
  OperandSide& source = Dialog().Groups[0].Source;
  EXPECT_EQ(Modes(source), "0*010000");
  EXPECT_FALSE(source.RegUp.Enabled());
  EXPECT_FALSE(source.RegDown.Enabled());
}

TEST_F(OperandModes, WithEightRegistersTheSpecialOnesComeFirst) {
  Platform.ScriptAnswer(Answer::Ok);  // "The CPU will be reset!..."
  Cpu0.CPURegistersCombo.SetListIndex(0);
  ASSERT_TRUE(Cpu0.ClearSimState(true, false));
  Dialog().Initialise();
  // MOV is already the selected entry of its page after Initialise, so NOP is chosen first to make
  // choosing MOV a change.
  Choose("NOP");
  EXPECT_EQ(Choose("MOV").Source.RegComboBox.ListCount(), 11);
}

TEST_F(OperandModes, ExecuteClocksHoldForTheMnemonicOnEveryCpu) {
  InstructionGroupPage& mul = Choose("MUL");
  EXPECT_EQ(mul.InstClocksCombo.Text(), "6");
  mul.InstClocksCombo.SetListIndex(0);
  EXPECT_EQ(Sim.OpcodeTable[Dialog().FindOpCode("MUL")].ExecuteClocks, 0);
  SimForm& cpu1 = *Sim.StartCpu();
  // Changed after the second CPU has started, so its dialog has to pick up the new value from the
  // shared table. The list's text is one above its index: index 3 stores 3 and reads 4.
  mul.InstClocksCombo.SetListIndex(3);
  EXPECT_EQ(Choose("MUL", cpu1.NewInstructionFrm).InstClocksCombo.Text(), "4");
}

TEST_F(OperandModes, TheSystemCallListPutsTheCallNumberInTheSourceBox) {
  InstructionGroupPage& swi = Choose("SWI");
  Dialog().SWIValListCombo.SetListIndex(0);
  EXPECT_EQ(swi.Source.ValTextBox.Text(), "3");
  // The first entry gave 3, so the last of the 18 gives 3 + 17 = 20.
  Dialog().SWIValListCombo.SetListIndex(Dialog().SWIValListCombo.ListCount() - 1);
  EXPECT_EQ(swi.Source.ValTextBox.Text(), "20");
}

TEST_F(OperandModes, ChoosingTheShownGroupAgainChangesNothing) {
  InstructionGroupPage& add = Choose("ADD");
  // Setting the modes up again would select the first allowed one, so a register option that is
  // still chosen afterwards shows that the set-up did not run a second time.
  add.Source.RegOptionButton.SetValue(true);
  Dialog().SelectInstructionTab(1);
  EXPECT_TRUE(add.Source.RegOptionButton.Value());
  EXPECT_TRUE(add.InstructionsFrame.Visible());
  EXPECT_FALSE(Dialog().Groups[0].InstructionsFrame.Visible());
}

}  // namespace
}  // namespace pentavore
