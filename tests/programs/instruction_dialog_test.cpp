// The instruction dialog opened from the CPU window: showing a row's instruction, APPLY
// in its modes, ENTER LABEL and closing.

#include <gtest/gtest.h>

#include <functional>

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

// Two rows inserted below NOP and taken back leave the label row selected and P's PC inside
// MOV, where no row begins. Choosing P again after a row of Q must not leave Q's row
// selected with P's base: the dialog would follow it, and INSERT would aim at it.
TEST_F(InstructionDialogUse, ChoosingAProgramWhosePCStandsOnNoRowLeavesNoRowOfAnotherSelected) {
  SelectRow(1);
  Cpu0.InsertBelowCommand.RaiseClick();
  Dialog().ApplyCommand.RaiseClick();
  Dialog().ApplyCommand.RaiseClick();
  Cpu0.UndoCommand.RaiseClick();
  Cpu0.UndoCommand.RaiseClick();
  ASSERT_EQ(MemoryRows(Cpu0).size(), 4u);
  CreateProgram(Cpu0, "Q", 400);
  AppendCode(Cpu0, {"INC R01", "HLT"});
  Cpu0.MemoryListView.SetSelectedIndex(5);  // Q's HLT
  Cpu0.MemoryListView.RaiseClick();
  ASSERT_EQ(Cpu0.BaseAddress, 400);
  Cpu0.ProgramInfoListView.SetSelectedIndex(0);  // P
  Cpu0.ProgramInfoListView.RaiseClick();
  ASSERT_EQ(Cpu0.BaseAddress, 20);
  const int row = Cpu0.MemoryListView.SelectedIndex();
  if (row >= 0) EXPECT_EQ(Cpu0.Code.Record(row).OwnerBaseAddress, 20) << "row " << row + 1;
  EXPECT_EQ(Cpu0.InsertBelowCommand.Enabled(), row >= 0);
  EXPECT_EQ(Cpu0.EditCommand.Enabled(), row >= 0);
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

// "Predict taken" is offered for a conditional jump alone and marks its target with "&".
TEST_F(InstructionDialogUse, AConditionalJumpCanBeMarkedPredictedTaken) {
  Cpu0.AddNewCommand.RaiseClick();
  Dialog().TabStrip1.SelectTab(3);
  InstructionGroupPage& jumps = Dialog().Groups[2];
  const auto choose = [&](const char* Mnemonic) {
    jumps.InstructionList.SetListIndex(Sim.OpcodeTable[Dialog().FindOpCode(Mnemonic)].ListIndex);
  };
  choose("JNE");
  ASSERT_TRUE(Dialog().PredictTakenCheck.Visible());
  Dialog().PredictTakenCheck.SetValue(1);
  jumps.Source.RelDirectMemOption.SetValue(true);
  jumps.Source.ValTextBox.SetText("-2");
  Dialog().ApplyCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0).back(), "0027 0007 JNE &-2");
  choose("JMP");
  EXPECT_FALSE(Dialog().PredictTakenCheck.Visible());
  jumps.Source.RelDirectMemOption.SetValue(true);
  Dialog().ApplyCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0).back(), "0030 0010 JMP -2");
}

// A jump by a distance keeps it in one signed byte: a farther one is refused, not stored as
// a jump elsewhere than its row shows.
TEST_F(InstructionDialogUse, AJumpByADistanceBeyondAByteIsRefused) {
  Cpu0.AddNewCommand.RaiseClick();
  Dialog().TabStrip1.SelectTab(3);
  InstructionGroupPage& jumps = Dialog().Groups[2];
  jumps.InstructionList.SetListIndex(Sim.OpcodeTable[Dialog().FindOpCode("JEQ")].ListIndex);
  jumps.Source.RelDirectMemOption.SetValue(true);
  const int rows = Cpu0.Code.InstListPtr();
  for (const char* distance : {"173", "-129"}) {
    jumps.Source.ValTextBox.SetText(distance);
    Dialog().ApplyCommand.RaiseClick();
    EXPECT_EQ(Platform.LastNotice(), (Notice{"Overflow: Bad integer value", 48})) << distance;
    EXPECT_EQ(Cpu0.Code.InstListPtr(), rows) << distance;
  }
  jumps.Source.ValTextBox.SetText("-128");
  Dialog().ApplyCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0).back(), "0027 0007 JEQ -128");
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

// The dialog left open while the student clicks rows: each click shows the clicked row's
// whole instruction, and APPLY adds exactly that, below the row (INSERT BELOW...) or after
// the row's program (ADD NEW...). P holds a row of each group, every operand mode, the
// special registers, jumps to a label, by a distance and marked predicted taken ("&"), and
// hexadecimal values; Q, a second program, follows it.
class DialogFollowingRows : public SimulatorFixture {
 protected:
  DialogFollowingRows() {
    CreateProgram(Cpu0, "Q", 300);
    AppendCode(Cpu0, {"INC R07", "HLT"});
    CreateProgram(Cpu0, "P", 20);
    AppendCode(Cpu0, {"ADD #2, R03", "L:", "MOV #1, R01", "MOV R02, SP", "MOV SR, R03", "MOV #15, R04",
                      "LDW @R02, R04", "LDB @100, R05", "LDW 120, R06", "STW R01, @R02", "STB #7, @130",
                      "PSH PC", "POP R06", "SWP R01, R02", "SUB R02, R03", "INC R04", "AND #-5, R01",
                      "SHL R01, R02", "JMP $L", "JNE +R03", "JGT -R04", "JLT +@R05", "JLE -@R06", "CAL $L",
                      "JMP R03", "JEQ -3", "LOOP $L, R02", "SWI 7", "RET", "CMP #3, R01", "MVS @R01, @R02",
                      "IN 16, R02", "OUT @R01, 16", "NOP", "JEQ &$L", "JNE &-3", "JGT &+R03",
                      "LOOP &$L, R01", "MOV #H1F, R01", "LDW H78, R06", "HLT"});
    Platform.Boxes.clear();
  }
  NewInstructionForm& Dialog() { return *Cpu0.NewInstructionFrm; }
  int RowOf(const std::string& Text) const {
    for (int row = 0; row < Cpu0.MemoryListView.Count(); ++row)
      if (Cpu0.MemoryListView.Cell(row, "INSTRUCTION") == Text) return row + 1;
    return 0;
  }
  std::string RowText(int Row) const { return Cpu0.MemoryListView.Cell(Row - 1, "INSTRUCTION"); }
  bool IsLabelRow(int Row) const { return RowText(Row).back() == ':'; }
  // The instruction the dialog's controls make, as APPLY composes it.
  std::string Shown() {
    EXPECT_TRUE(Dialog().ComposeInstruction());
    return Dialog().NewInstruction;
  }
  // Opens the dialog from row 1 with Command, then clicks every instruction row, checks
  // what the dialog shows, applies it, checks the row it became (Row and the row count
  // before give its place) and takes it back with UNDO.
  // A jump by a distance copied after its program lands elsewhere, which may be reported:
  // only a copy beside its row is sure to say nothing.
  void ClickEveryRowAndApply(Button& Command, const std::function<int(int Row, int Rows)>& PlaceOfCopy,
                             bool Quiet) {
    ClickMemoryRow(Cpu0, 1);
    Command.RaiseClick();
    ASSERT_TRUE(Dialog().Visible());
    const std::vector<std::string> before = MemoryRows(Cpu0);
    const int rows = Cpu0.MemoryListView.Count();
    for (int row = 1; row <= rows; ++row) {
      if (IsLabelRow(row)) continue;
      const std::string text = RowText(row);
      SCOPED_TRACE(text);
      ClickMemoryRow(Cpu0, row);
      EXPECT_EQ(Shown(), text);
      Dialog().ApplyCommand.RaiseClick();
      EXPECT_EQ(RowText(PlaceOfCopy(row, rows)), text);
      EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex() + 1, PlaceOfCopy(row, rows));  // the copy, shown
      EXPECT_EQ(Shown(), text);
      Cpu0.UndoCommand.RaiseClick();
      ASSERT_EQ(MemoryRows(Cpu0), before);
    }
    if (Quiet) EXPECT_TRUE(Platform.Boxes.empty());
  }
};

TEST_F(DialogFollowingRows, InsertBelowAddsTheClickedRowsInstructionBelowIt) {
  ClickEveryRowAndApply(Cpu0.InsertBelowCommand, [](int Row, int) { return Row + 1; }, true);
}

TEST_F(DialogFollowingRows, AddNewAddsTheClickedRowsInstructionAfterItsProgram) {
  // Q's two rows end the view.
  ClickEveryRowAndApply(Cpu0.AddNewCommand, [](int Row, int Rows) { return Row > Rows - 2 ? Rows + 1 : Rows - 1; },
                        false);
}

// The row of the issue: on the Data Transfer page a new mnemonic's register lists start
// with SP, which a row's register must not fall back to; a label row shows its label.
TEST_F(DialogFollowingRows, TheDialogKeepsNoOperandOfTheRowItShowedBefore) {
  ClickMemoryRow(Cpu0, RowOf("ADD #2, R03"));
  Cpu0.InsertBelowCommand.RaiseClick();
  ClickMemoryRow(Cpu0, RowOf("MOV #1, R01"));
  InstructionGroupPage& page = Dialog().Groups[0];
  EXPECT_EQ(Dialog().CurrentTab, 0);
  EXPECT_EQ(page.Destination.RegComboBox.Text(), "R01");
  EXPECT_EQ(page.Source.ValTextBox.Text(), "1");
  ClickMemoryRow(Cpu0, RowOf("JMP $L"));
  EXPECT_EQ(Dialog().LabelListCombo.Text(), "L");
  ClickMemoryRow(Cpu0, RowOf("L:"));
  EXPECT_EQ(Dialog().LabelTextBox.Text(), "L");
  ClickMemoryRow(Cpu0, RowOf("ADD #2, R03"));
  ClickMemoryRow(Cpu0, RowOf("SUB R02, R03"));  // the same page, another mnemonic
  EXPECT_EQ(Shown(), "SUB R02, R03");
  ClickMemoryRow(Cpu0, RowOf("ADD #2, R03"));  // and back
  EXPECT_EQ(Shown(), "ADD #2, R03");
}

// Choosing the program again while the dialog follows a jump row brings its labels into the
// Labels box; the dialog still shows the row, target and mark as the row holds them.
TEST_F(DialogFollowingRows, TheProgramsLabelsComingInLeaveTheFollowedJumpAsItIs) {
  for (const std::string row : {"JEQ -3", "JNE &-3"}) {
    SCOPED_TRACE(row);
    ClickMemoryRow(Cpu0, RowOf(row));
    Cpu0.InsertAboveCommand.RaiseClick();
    ListView& programs = Cpu0.ProgramInfoListView;
    ASSERT_EQ(programs.Item(1).Text(), "P");
    for (const int program : {0, 1}) {  // Q, then P again at the row it was left on
      programs.SetSelectedIndex(program);
      programs.RaiseClick();
    }
    const int selected = Cpu0.MemoryListView.SelectedIndex() + 1;
    ASSERT_GT(selected, 0);
    EXPECT_EQ(RowText(selected), row);
    EXPECT_EQ(Shown(), RowText(selected));
  }
}

// A program chosen in the program list selects its PC row as a click on that row would:
// the row buttons are ready and the open dialog shows the row.
TEST_F(DialogFollowingRows, AProgramChosenInTheListLeavesItsPCRowReadyToEdit) {
  ClickMemoryRow(Cpu0, RowOf("ADD #2, R03"));
  Cpu0.InsertBelowCommand.RaiseClick();
  ListView& programs = Cpu0.ProgramInfoListView;
  ASSERT_EQ(programs.Item(0).Text(), "Q");
  programs.SetSelectedIndex(0);
  programs.RaiseClick();
  const int row = Cpu0.MemoryListView.SelectedIndex() + 1;
  ASSERT_GT(row, RowOf("INC R07") - 1);  // Q's PC row
  for (const Button* button : {&Cpu0.EditCommand, &Cpu0.InsertAboveCommand, &Cpu0.InsertBelowCommand,
                               &Cpu0.DeleteCommand, &Cpu0.MoveUpCommand, &Cpu0.MoveDownCommand})
    EXPECT_TRUE(button->Enabled()) << button->Name();
  EXPECT_EQ(Shown(), RowText(row));
  EXPECT_TRUE(Platform.Boxes.empty());
}

// A program without code chosen in the list stays out of the CPU, but the list names it: no
// row of another program is left for the buttons and the dialog to act on, and ADD NEW adds
// to it. A row of the program the CPU holds, clicked then, has the dialog follow it with its
// program's labels.
TEST_F(DialogFollowingRows, AProgramWithoutCodeChosenInTheListTakesTheDialogAlong) {
  CreateProgram(Cpu0, "R", 600);
  ClickMemoryRow(Cpu0, RowOf("JMP $L"));
  ASSERT_EQ(Cpu0.BaseAddress, 20);
  Cpu0.InsertBelowCommand.RaiseClick();
  ListView& programs = Cpu0.ProgramInfoListView;
  ASSERT_EQ(programs.Item(2).Text(), "R");
  programs.SetSelectedIndex(2);
  programs.RaiseClick();
  EXPECT_EQ(Cpu0.BaseAddress, 20);  // the CPU keeps P
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), -1);
  for (const Button* button : {&Cpu0.EditCommand, &Cpu0.InsertAboveCommand, &Cpu0.InsertBelowCommand,
                               &Cpu0.DeleteCommand, &Cpu0.MoveUpCommand, &Cpu0.MoveDownCommand})
    EXPECT_FALSE(button->Enabled()) << button->Name();
  EXPECT_EQ(Dialog().BaseAddressText.Text(), "600");

  ClickMemoryRow(Cpu0, RowOf("JMP $L"));
  EXPECT_EQ(Shown(), "JMP $L");
  EXPECT_TRUE(Cpu0.InsertBelowCommand.Enabled());
  const int row = RowOf("JMP $L");
  Dialog().ApplyCommand.RaiseClick();
  EXPECT_EQ(RowText(row + 1), "JMP $L");
  EXPECT_TRUE(Platform.Boxes.empty());

  programs.SetSelectedIndex(2);
  programs.RaiseClick();
  Cpu0.AddNewCommand.RaiseClick();
  ASSERT_TRUE(Dialog().DecodeInstruction("INC R01"));
  Dialog().ApplyCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0).back(), "0600 0000 INC R01");
}

}  // namespace
}  // namespace pentavore
