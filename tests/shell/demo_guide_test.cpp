// The demo guide on F9: notes 101 to 104 in CPU 0's window, then the instruction dialog's
// notes 105 to 109 while it composes "ADD #10, R06".

#include "programs/new_instruction_form.h"
#include "shell/demo_notes.h"
#include "shell/message_form.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class DemoGuide : public SimulatorFixture {
 protected:
  // The notes the user answers, in order: Continue, or Cancel at note CancelAt.
  void AnswerNotes(int count, int cancelAt = 0) {
    for (int k = 1; k <= count; ++k) {
      Platform.ModalActions.push_back([this, k, cancelAt](Form&) {
        Shown.push_back(Notes.MessageText.Text());
        k == cancelAt ? Notes.CancelCommandClick() : Notes.ContinueCommandClick();
      });
    }
  }
  std::vector<std::string> Texts(int first, int last) {
    std::vector<std::string> texts;
    for (int n = first; n <= last; ++n) texts.push_back(DemoNote(n));
    return texts;
  }

  MessageForm& Notes = *Sim.MessageFrm;
  std::vector<std::string> Shown;
};

TEST_F(DemoGuide, FunctionKeyNineWalksThroughANewProgramAndItsFirstInstruction) {
  AnswerNotes(9);
  Cpu0.FormKeyDown(120);
  EXPECT_EQ(Shown, Texts(101, 109));
  EXPECT_EQ(Platform.Boxes.front(), (Notice{"Starting demo mode.", 64}));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"End of demo mode", 64}));
  EXPECT_FALSE(Sim.DemoModeActive);
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "PROGNAME"), "TestProg");
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "BASEADDRESS"), "0100");

  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  EXPECT_TRUE(dialog.Visible());
  ASSERT_TRUE(dialog.ComposeInstruction());
  EXPECT_EQ(dialog.NewInstruction, "ADD #10, R06");
}

TEST_F(DemoGuide, CancellingTheFirstNoteRegistersNothing) {
  AnswerNotes(1, 1);
  Cpu0.FormKeyDown(120);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Demo is cancelled", 64}));
  EXPECT_FALSE(Notes.CancelMessage);
  EXPECT_EQ(Cpu0.NewProgNameText.Text(), "");
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 0);
}

TEST_F(DemoGuide, CancellingInTheInstructionDialogEndsItsWalkthrough) {
  AnswerNotes(6, 6);  // the dialog's second note
  Cpu0.FormKeyDown(120);
  EXPECT_EQ(Shown.back(), DemoNote(106));
  EXPECT_NE(std::find(Platform.Boxes.begin(), Platform.Boxes.end(), Notice{"Demo is cancelled", 64}),
            Platform.Boxes.end());
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
}

}  // namespace
}  // namespace pentavore
