// The instruction dialog opened from the CPU window: showing a row's instruction, APPLY
// in its modes, ENTER LABEL and closing.

#include <gtest/gtest.h>

#include "programs/new_instruction_form.h"
#include "shell/demo_notes.h"
#include "shell/message_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class InstructionDialogUse : public SimulatorFixture {
 protected:
  InstructionDialogUse() {
    CreateProgram(Cpu0, "P", 20);
    AppendCode(Cpu0, {"NOP", "L:", "MOV R01, PC", "HLT"});
    Platform.Boxes.clear();
  }
  NewInstructionForm& Dialog() { return *Cpu0.NewInstructionFrm; }
  void SelectRow(int Row) {
    Cpu0.MemoryListView.SetSelectedIndex(Row - 1);
    Cpu0.SelectMemoryEntry();
  }
};

TEST_F(InstructionDialogUse, TheApplyButtonNamesWhatItWillDo) {
  SelectRow(1);
  Cpu0.AddNewCommand.RaiseClick();
  EXPECT_EQ(Dialog().ApplyCommand.Caption(), "NEW");
  Cpu0.InsertBelowCommand.RaiseClick();
  EXPECT_EQ(Dialog().ApplyCommand.Caption(), "INSERT");
  EXPECT_EQ(Dialog().BaseAddressText.Text(), "0020");
  for (const auto& [mode, caption] : {std::pair{3, "EDIT"}, std::pair{4, "CLOSE"}, std::pair{5, "CLOSE"}}) {
    Dialog().CodeMode = static_cast<int16_t>(mode);
    Dialog().FormActivate();
    EXPECT_EQ(Dialog().ApplyCommand.Caption(), caption) << mode;
  }
}

// F9 in the dialog walks through composing "ADD #10, R06" without the CPU window's demo and
// adds it after the program's code. The notes at the tabs and at the operands leave the
// focus where it is; F9 while the walkthrough runs starts no second one.
TEST_F(InstructionDialogUse, FunctionKeyNineInTheDialogWalksThroughAnInstructionAndAddsIt) {
  Cpu0.AddNewCommand.RaiseClick();
  std::vector<std::string> shown, expected;
  for (int note = 105; note <= 109; ++note) {
    expected.push_back(DemoNote(note));
    Platform.ModalActions.push_back([&](Form&) {
      shown.push_back(Sim.MessageFrm->MessageText.Text());
      Dialog().FormKeyDown(120);
      Sim.MessageFrm->ContinueCommandClick();
    });
  }
  Platform.Focused.clear();
  Dialog().FormKeyDown(120);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(Platform.Focused,
            (std::vector<std::string>{"NewInstructionForm.InstructionList", "NewInstructionForm.ApplyCommand"}));
  EXPECT_EQ(Cpu0.MemoryListView.Cell(Cpu0.MemoryListView.Count() - 1, "INSTRUCTION"), "ADD #10, R06");
  EXPECT_FALSE(Dialog().Visible());
  EXPECT_FALSE(Dialog().DialogDemoRunning);
}

TEST_F(InstructionDialogUse, TheSelectedRowOpensTheDialogOnItsInstruction) {
  SelectRow(3);
  Cpu0.InsertAboveCommand.RaiseClick();
  InstructionGroupPage& page = Dialog().Groups[0];
  EXPECT_EQ(Dialog().CurrentTab, 0);
  EXPECT_EQ(page.InstructionList.Text(), "MOV");
  EXPECT_TRUE(page.Source.RegOptionButton.Value());
  EXPECT_EQ(page.Source.RegComboBox.ListIndex(), 4);  // SP, SR, PC, R00, R01
  EXPECT_EQ(page.Destination.RegComboBox.ListIndex(), 2);
  EXPECT_TRUE(page.Destination.RegDirectOption.Value());

  SelectRow(2);  // a label row fills the label box
  Cpu0.InsertAboveCommand.RaiseClick();
  EXPECT_EQ(Dialog().LabelTextBox.Text(), "L");
}

TEST_F(InstructionDialogUse, ADecodedInstructionComposesBackUnchanged) {
  for (const std::string text : {"JMP -@R02", "JMP +R03", "SUB #-5, R04", "JMP @R03", "JNE $L", "SWI 7", "MOV R01, PC"}) {
    Cpu0.AddNewCommand.RaiseClick();  // the dialog opens for the selected program
    ASSERT_TRUE(Dialog().DecodeInstruction(text)) << text;
    Dialog().CodeMode = 3;
    Dialog().ApplyCommand.RaiseClick();
    EXPECT_EQ(Dialog().NewInstruction, text);
    EXPECT_FALSE(Dialog().Visible()) << text;  // an edit goes back to the CPU window
  }
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(InstructionDialogUse, ATextTheDecoderRefusesLeavesThePageAsItWas) {
  Dialog().TabStrip1.SelectTab(4);
  EXPECT_FALSE(Dialog().DecodeInstruction("MOVE R01, R02"));
  EXPECT_EQ(Platform.LastNotice().Title, "Error 2002 - Decode Error");
  EXPECT_EQ(Dialog().CurrentTab, 3);
}

TEST_F(InstructionDialogUse, InsertingFromTheDialogKeepsItOpenAndIsRecordedForUndo) {
  SelectRow(4);
  Cpu0.InsertBelowCommand.RaiseClick();
  const int16_t undo = Sim.UndoStackCount;
  Dialog().CancelCommandButton.RaiseClick();
  EXPECT_EQ(Sim.UndoStackCount, undo);  // nothing applied, nothing recorded
  Cpu0.InsertBelowCommand.RaiseClick();
  Dialog().ApplyCommand.RaiseClick();  // HLT again, below the last row
  EXPECT_TRUE(Dialog().Visible());
  EXPECT_EQ(Sim.UndoStackCount, undo + 1);
  EXPECT_EQ(MemoryRows(Cpu0).back(), "0027 0007 HLT");
  Cpu0.UndoCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0).back(), "0026 0006 HLT");
}

TEST_F(InstructionDialogUse, TheDialogsCloseBoxLeavesNoInstruction) {
  Dialog().NewInstruction = "NOP";
  Dialog().Show();
  Dialog().QueryClose();
  EXPECT_FALSE(Dialog().Visible());
  EXPECT_TRUE(Dialog().NewInstruction.empty());
}

TEST_F(InstructionDialogUse, EnterLabelRefusesALabelTheProgramHasOutsideAnEdit) {
  Cpu0.AddNewCommand.RaiseClick();
  Dialog().LabelTextBox.SetText(" L ");
  Dialog().EnterLabelCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Unable to add label  L : It is already present", 16, "Error 3055"}));
  Dialog().LabelTextBox.SetText("M");
  Dialog().EnterLabelCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0).back(), "0027 0007 M:");

  Dialog().CodeMode = 3;
  Dialog().LabelTextBox.SetText("L");
  Dialog().EnterLabelCommand.RaiseClick();
  EXPECT_EQ(Dialog().NewInstruction, "L");
  EXPECT_EQ(Dialog().InstructionType, -1);
  EXPECT_FALSE(Dialog().Visible());
}

// The label the Labels box shows for a jump is the one in the value box, from the moment
// the jump is chosen; a number typed there stays.
TEST_F(InstructionDialogUse, AJumpTakesTheLabelTheLabelsBoxShows) {
  Cpu0.AddNewCommand.RaiseClick();
  Dialog().LabelTextBox.SetText("M");
  Dialog().EnterLabelCommand.RaiseClick();
  Dialog().TabStrip1.SelectTab(3);
  InstructionGroupPage& jumps = Dialog().Groups[2];
  jumps.InstructionList.SetListIndex(Sim.OpcodeTable[Dialog().FindOpCode("JMP")].ListIndex);
  ASSERT_TRUE(Dialog().LabelListCombo.Visible());
  EXPECT_EQ(Dialog().LabelListCombo.Text(), "M");
  EXPECT_EQ(jumps.Source.ValTextBox.Text(), "$M");
  Dialog().ApplyCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0).back(), "0027 0007 JMP $M");

  jumps.Source.ValTextBox.SetText("4");
  jumps.InstructionList.SetListIndex(Sim.OpcodeTable[Dialog().FindOpCode("JNE")].ListIndex);
  EXPECT_EQ(jumps.Source.ValTextBox.Text(), "4");
}

TEST_F(InstructionDialogUse, AddingNeedsANumericBaseAddress) {
  Cpu0.AddNewCommand.RaiseClick();
  Dialog().BaseAddressText.SetText("x");
  Dialog().ApplyCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Base address must be numeric", 48}));
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 4);
}

TEST_F(InstructionDialogUse, ApplyAddsOnTheCpusThatShareTheCodeOnly) {
  SimForm& cpu1 = *Sim.StartCpu();
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu2 = *Sim.StartCpu();
  CreateProgram(Cpu0, "A", 200);
  CreateProgram(cpu2, "B", 300);
  Cpu0.AddNewCommand.RaiseClick();
  Dialog().TabStrip1.SelectTab(7);  // Miscellaneous: NOP
  Dialog().Groups[6].InstructionList.SetListIndex(Dialog().Groups[6].InstructionList.ListCount() - 1);
  Dialog().ApplyCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0).back(), "0200 0000 NOP");
  EXPECT_EQ(MemoryRows(cpu1), MemoryRows(Cpu0));  // one code memory
  EXPECT_EQ(cpu2.Code.InstListPtr(), 0);
}

}  // namespace
}  // namespace pentavore
