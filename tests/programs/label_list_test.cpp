// The labels of the current program in the instruction dialog's label list, kept by the
// CPU window's label operations.

#include <gtest/gtest.h>

#include "programs/new_instruction_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// Programs P and Q sit at bases 100 and 200 on the first CPU, and Q, created last, is the current
// one when a test starts.
class LabelList : public SimulatorFixture {
 protected:
  LabelList() {
    P = CreateProgram(Cpu0, "P", 100);
    Q = CreateProgram(Cpu0, "Q", 200);
  }
  NewInstructionForm& Dialog() { return *Cpu0.NewInstructionFrm; }
  const ComboBox& List() { return Dialog().LabelListCombo; }
  // Each instruction group has its own source side, so this reads the box on the page shown at the
  // moment.
  const std::string& SourceBox() { return Dialog().Groups[Dialog().CurrentTab].Source.ValTextBox.Text(); }
  int16_t Add(const std::string& Text, int16_t Base) {
    int16_t slot = 0;
    Cpu0.Labels.AddProgramLabel(Text, 0, Base, slot);
    return slot;
  }
  using Entries = std::vector<std::string>;
  int16_t P = -1, Q = -1;
};

TEST_F(LabelList, TheDialogListsTheLabelsAsTheyComeAndGo) {
  // Started before any label exists, so labels reaching every CPU's dialog would show up in this
  // one too.
  SimForm& cpu1 = *Sim.StartCpu();
  const int16_t l1 = Add("L1", 100);
  EXPECT_EQ(List().List(), Entries{"L1"});
  EXPECT_EQ(List().Text(), "L1");
  EXPECT_EQ(SourceBox(), "$L1");
  Add("L1", 100);
  EXPECT_EQ(List().List(), Entries{"L1"});
  Add("L2", 100);
  EXPECT_EQ(List().List(), (Entries{"L1", "L2"}));
  EXPECT_EQ(List().Text(), "L2");
  EXPECT_EQ(SourceBox(), "$L2");

  Dialog().Groups[Dialog().CurrentTab].Source.ValTextBox.SetText("$L2");
  Cpu0.Labels.RemoveProgramLabel(l1, 100);
  EXPECT_EQ(List().List(), Entries{"L2"});
  EXPECT_EQ(List().Text(), "L2");
  EXPECT_EQ(SourceBox(), "$L2");

  // An added label joins whatever the list holds, whichever program it belongs to: L2 is at base
  // 100, M1 at 200.
  Add("M1", 200);
  EXPECT_EQ(List().List(), (Entries{"L2", "M1"}));
  EXPECT_EQ(SourceBox(), "$M1");
  // Clearing base 100 empties the whole list, M1 included, but M1 itself is kept: rebuilding the
  // list for Q brings it back.
  Cpu0.Labels.ClearProgramAddressLabels(100);
  EXPECT_EQ(List().ListCount(), 0);
  Cpu0.Code.UpdateProgramAddressLabelsComboList(Q);
  EXPECT_EQ(List().List(), Entries{"M1"});
  EXPECT_EQ(List().Text(), "M1");

  // Only the dialog of the CPU whose labels changed.
  EXPECT_EQ(cpu1.NewInstructionFrm->LabelListCombo.ListCount(), 0);
  Cpu0.Labels.ClearAllProgramLabels();
  EXPECT_EQ(List().ListCount(), 0);
}

TEST_F(LabelList, SelectingAProgramListsItsLabelsAndEnterLabelLeavesTheSourceBox) {
  AppendCode(Cpu0, {"A:", "B:"});  // Q's
  Cpu0.ProgramInfoListView.SetSelectedIndex(0);
  Cpu0.ProgramListPart.SelectProgramFromList(false);
  EXPECT_EQ(List().ListCount(), 0);
  Cpu0.AddNewCommand.RaiseClick();
  Dialog().LabelTextBox.SetText("C");
  // A direct AddProgramLabel would put $C here; the 7 shows that a label entered through the
  // dialog does not.
  Dialog().Groups[Dialog().CurrentTab].Source.ValTextBox.SetText("7");
  Dialog().EnterLabelCommand.RaiseClick();
  EXPECT_EQ(List().List(), Entries{"C"});
  EXPECT_EQ(SourceBox(), "7");

  // Back to Q: C stays behind with P, and the last label listed goes to the source box.
  Cpu0.ProgramInfoListView.SetSelectedIndex(1);
  Cpu0.ProgramListPart.SelectProgramFromList(false);
  EXPECT_EQ(List().List(), (Entries{"A", "B"}));
  EXPECT_EQ(SourceBox(), "$B");
}

}  // namespace
}  // namespace pentavore
