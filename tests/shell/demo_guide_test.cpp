// The demo guide on F9: notes 101 to 104 in CPU 0's window, then the instruction dialog's
// notes 105 to 109 while it composes "ADD #10, R06".

#include "programs/new_instruction_form.h"
#include "shell/demo_notes.h"
#include "shell/message_form.h"
#include "support/compiled_program_runner.h"
#include "support/program_code.h"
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

// F9 over a program that has run asks REMOVE ALL PROGRAMS' question first: No keeps
// everything, Yes empties the machine, every register box included, and shows the page
// the first notes point at.
TEST_F(DemoGuide, FunctionKeyNineAsksBeforeItRemovesTheProgramsAndClearsEveryRegisterBox) {
  CreateProgram(Cpu0, "Mine", 50);
  AppendCode(Cpu0, {"MOV #5, R01", "HLT"});
  bool stopped = false;
  RunSelectedProgram(Sim, Platform, {}, stopped);
  ASSERT_TRUE(stopped);
  Cpu0.TabStripInstructions.SelectTab(2);
  const auto boxes = [this] {
    return std::vector<std::string>{Cpu0.PCRegTextBox.Text(), Cpu0.BaseRegTextBox.Text(),
                                    Cpu0.MemAddrRegText.Text(), Cpu0.MemDataRegText.Text(),
                                    Cpu0.IRRegTextBox.Text()};
  };
  const std::vector<std::string> before = boxes();
  ASSERT_EQ(before[1], "50");

  const Notice question{"There are unsaved programs. Do you still wish to remove all programs?", 4 + 48};
  Platform.Boxes.clear();
  Platform.ScriptAnswer(Answer::No);
  Cpu0.FormKeyDown(120);
  EXPECT_EQ(Platform.Boxes, std::vector<Notice>{question});
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  EXPECT_EQ(boxes(), before);

  Platform.Boxes.clear();
  Platform.ScriptAnswer(Answer::Yes);
  int pageAtFirstNote = 0;
  Platform.ModalActions.push_back([&](Form&) {
    pageAtFirstNote = Cpu0.TabStripInstructions.SelectedTab();
    Notes.CancelCommandClick();
  });
  Cpu0.FormKeyDown(120);
  ASSERT_GE(Platform.Boxes.size(), 2u);
  EXPECT_EQ(Platform.Boxes[0], question);
  EXPECT_EQ(Platform.Boxes[1], (Notice{"Starting demo mode.", 64}));
  EXPECT_EQ(pageAtFirstNote, 1);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"0", "0", "0", "", ""}));
}

// With nothing to lose, F9 asks nothing.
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
