// EDIT..., DELETE, the instruction dialog's APPLY and UNDO beside what happens while they
// wait: a question, the dialog, a program's code leaving memory. The person on the other
// CPU window (CPU 1 shares CPU 0's code) moves, inserts and chooses meanwhile, or makes a
// program grow into the next one. Each command acts on the row and the program it was
// given, found again by what they are, or gives up with a notice; it never acts on a row
// number or a base that now means something else.

#include <gtest/gtest.h>

#include "programs/new_instruction_form.h"
#include "shell/controls.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

const char* const kSwappedOutDialog = "The program of this dialog has been swapped out. Select it to swap it back in.";

// O at 0 (two bytes), P right behind it at 4, Q further up; P is selected.
class EditsBesideWaits : public SimulatorFixture {
 public:
  EditsBesideWaits() : Cpu1(*Sim.StartCpu()) {
    CreateProgram(Cpu0, "O", 0);
    AppendCode(Cpu0, {"NOP", "NOP"});
    CreateProgram(Cpu0, "Q", 100);
    AppendCode(Cpu0, {"DEC R03", "INC R04", "INC R05", "INC R06", "INC R07"});
    P = CreateProgram(Cpu0, "P", 4);
    AppendCode(Cpu0, {"loop:", "NOP", "PSH R01", "JMP $loop"});
    Platform.Boxes.clear();
  }

  void Act(Form& Window, std::function<void()> Action) { Window.Perform(&Platform.Tasks(), std::move(Action)); }
  // The memory-view row (from 1) that shows Text.
  int RowOf(const SimForm& Cpu, const std::string& Text) const {
    for (int row = 0; row < Cpu.MemoryListView.Count(); ++row)
      if (Cpu.MemoryListView.Cell(row, "INSTRUCTION") == Text) return row + 1;
    return 0;
  }
  void ClickProgram(SimForm& Cpu, const std::string& Name) {
    for (int row = 0; row < Cpu.ProgramInfoListView.Count(); ++row)
      if (Cpu.ProgramInfoListView.Item(row).Text() == Name) Cpu.ProgramInfoListView.SetSelectedIndex(row);
    Cpu.ProgramInfoListView.RaiseClick();
  }
  std::string SelectedCodeOwnerName() const {
    const int row = Cpu0.ProgramInfoListView.SelectedIndex();
    return row < 0 ? std::string() : Cpu0.ProgramInfoListView.Item(row).Text();
  }
  void ExpectOneCode(const std::vector<std::string>& Rows) {
    EXPECT_EQ(MemoryRows(Cpu0), Rows);
    EXPECT_EQ(MemoryRows(Cpu1), Rows);
  }
  std::vector<std::string> NoticeTexts() const {
    std::vector<std::string> texts;
    for (const Notice& notice : Platform.Boxes) texts.push_back(notice.Text);
    return texts;
  }
  // O grows into P: P's code leaves memory, after the notice.
  void GrowOIntoP(SimForm& Cpu) {
    ClickMemoryRow(Cpu, RowOf(Cpu, "NOP"));
    AppendCode(Cpu, {"PSH #1"});
    ASSERT_TRUE(Sim.ProcessTable[P].SwappedOut);
  }

  SimForm& Cpu1;
  int16_t P = -1;
};

// What the person on CPU 1 does while the command on CPU 0 waits (given the text of the
// command's row), and whether the command may still act on its row afterwards.
struct Meddling {
  const char* Name;
  std::function<void(EditsBesideWaits& T, SimForm& Cpu1, const std::string& Row)> Do;
  bool RowStands;
};
void PrintTo(const Meddling& M, std::ostream* Out) { *Out << M.Name; }

class EditsBesideMeddling : public EditsBesideWaits, public ::testing::WithParamInterface<Meddling> {
 protected:
  void Meddle(const std::string& Row) {
    GetParam().Do(*this, Cpu1, Row);
    Meddled = MemoryRows(Cpu0);
  }
  // The command waits on its question; the person on CPU 1 acts (as a task of its own,
  // whose notices wait as well), then answers Yes.
  void MeddleDuringTheQuestion(Button& Command, const std::string& Row) {
    bool answered = false;
    Platform.NoticeClosesWhen = [&answered] { return answered; };
    Platform.ScriptAnswer(Answer::Yes);
    Act(Cpu0, [&Command] { Command.RaiseClick(); });
    ASSERT_EQ(Platform.Boxes.size(), 1u);
    Act(Cpu1, [this, Row] { Meddle(Row); });
    answered = true;
    for (int ms = 0; ms < 1000 && Platform.Tasks().WaitingCount() > 0; ++ms) Platform.Advance(1);
    ASSERT_EQ(Platform.Tasks().WaitingCount(), 0u);
    Platform.NoticeClosesWhen = nullptr;
  }
  std::vector<std::string> Meddled;
};

// The rows with the command's row changed.
std::vector<std::string> WithRowChanged(std::vector<std::string> Rows, const std::string& From, const std::string& To) {
  for (std::string& row : Rows)
    if (row.ends_with(From)) {
      row.replace(row.size() - From.size(), From.size(), To);
      return Rows;
    }
  ADD_FAILURE() << "no row " << From;
  return Rows;
}

Notice RowRefusal(const char* What, const char* Done) {
  return {std::string("The selected ") + What + " cannot be " + Done + ": its program or its code has changed since", 48};
}

TEST_P(EditsBesideMeddling, DeleteActsOnItsRowOnlyWhileItStands) {
  ClickMemoryRow(Cpu0, RowOf(Cpu0, "PSH R01"));
  MeddleDuringTheQuestion(Cpu0.DeleteCommand, "PSH R01");
  if (GetParam().RowStands) {
    EXPECT_EQ(RowOf(Cpu0, "PSH R01"), 0);
    EXPECT_EQ(MemoryRows(Cpu1).size(), Meddled.size() - 1);
    EXPECT_EQ(Platform.Boxes.size(), 1u) << Platform.LastNotice().Text;
  } else {
    ExpectOneCode(Meddled);
    EXPECT_EQ(Platform.LastNotice(), RowRefusal("instruction", "deleted"));
  }
}

// The dialog then gives POP R03 (it follows the program chosen meanwhile). When P's code has
// left memory meanwhile, APPLY says so and the dialog stays open until it is closed.
TEST_P(EditsBesideMeddling, EditActsOnItsRowOnlyWhileItStands) {
  ClickMemoryRow(Cpu0, RowOf(Cpu0, "PSH R01"));
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  const bool swappedOut = std::string(GetParam().Name) == "ThePreviousProgramGrewIntoIt";
  Platform.ModalActions.push_back([&](Form&) {
    Meddle("PSH R01");
    dialog.DecodeInstruction("POP R03");
    dialog.ApplyCommand.RaiseClick();
    if (swappedOut) {
      EXPECT_EQ(Platform.LastNotice(), (Notice{kSwappedOutDialog, 48}));
      EXPECT_TRUE(dialog.Visible());
      dialog.CancelCommandButton.RaiseClick();
    }
  });
  Cpu0.EditCommand.RaiseClick();
  if (GetParam().RowStands) {
    ExpectOneCode(WithRowChanged(Meddled, "PSH R01", "POP R03"));
  } else {
    ExpectOneCode(Meddled);
    if (!swappedOut) EXPECT_EQ(Platform.LastNotice(), RowRefusal("instruction", "edited"));
  }
}

// The label's question (a jump uses it) stays open; then the dialog renames it.
TEST_P(EditsBesideMeddling, EditOfALabelActsOnItsRowOnlyWhileItStands) {
  ClickMemoryRow(Cpu0, RowOf(Cpu0, "loop:"));
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  if (GetParam().RowStands)
    Platform.ModalActions.push_back([&](Form&) {
      dialog.LabelTextBox.SetText("again");
      dialog.EnterLabelCommand.RaiseClick();
    });
  MeddleDuringTheQuestion(Cpu0.EditCommand, "loop:");
  if (GetParam().RowStands) {
    EXPECT_NE(RowOf(Cpu1, "again:"), 0);
    EXPECT_EQ(RowOf(Cpu1, "loop:"), 0);
  } else {
    ExpectOneCode(Meddled);
    EXPECT_EQ(Platform.LastNotice(), RowRefusal("label", "edited"));
    EXPECT_TRUE(Platform.ModalShows.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EditsBesideMeddling,
    ::testing::Values(
        Meddling{"AnotherRowOfTheProgramClicked",
                 [](EditsBesideWaits& T, SimForm& Cpu1, const std::string&) {
                   ClickMemoryRow(Cpu1, T.RowOf(Cpu1, "JMP $loop"));
                 },
                 true},
        Meddling{"TheRowMovedDown",
                 [](EditsBesideWaits& T, SimForm& Cpu1, const std::string& Row) {
                   ClickMemoryRow(Cpu1, T.RowOf(Cpu1, Row));
                   Cpu1.MoveDownCommand.RaiseClick();
                 },
                 false},
        Meddling{"ARowInsertedAbove",
                 [](EditsBesideWaits& T, SimForm& Cpu1, const std::string& Row) {
                   ClickMemoryRow(Cpu1, T.RowOf(Cpu1, Row));
                   Cpu1.InsertAboveCommand.RaiseClick();
                   Cpu1.NewInstructionFrm->DecodeInstruction("INC R05");
                   Cpu1.NewInstructionFrm->ApplyCommand.RaiseClick();
                   Cpu1.NewInstructionFrm->CancelCommandButton.RaiseClick();
                 },
                 false},
        Meddling{"AnotherProgramChosen",
                 [](EditsBesideWaits& T, SimForm& Cpu1, const std::string&) { T.ClickProgram(Cpu1, "Q"); }, true},
        Meddling{"ThePreviousProgramGrewIntoIt",
                 [](EditsBesideWaits& T, SimForm& Cpu1, const std::string&) { T.GrowOIntoP(Cpu1); }, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// ADD NEW...'s dialog stays open on P while O grows into P on CPU 1, and P, chosen again,
// finds no room to come back (a program stands near the top of code memory): APPLY adds
// nothing where P's code was, which is O's code now.
TEST_F(EditsBesideWaits, TheDialogAddsNothingWhileItsProgramIsSwappedOut) {
  CreateProgram(Cpu0, "Z", 8040);
  AppendCode(Cpu0, {"NOP"});
  ClickMemoryRow(Cpu0, RowOf(Cpu0, "PSH R01"));
  Cpu0.AddNewCommand.RaiseClick();
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  ASSERT_TRUE(dialog.Visible());
  GrowOIntoP(Cpu1);
  ClickProgram(Cpu1, "P");
  ASSERT_TRUE(Sim.ProcessTable[P].SwappedOut);
  ASSERT_EQ(SelectedCodeOwnerName(), "P");
  const std::vector<std::string> grown = MemoryRows(Cpu0);
  Platform.Boxes.clear();
  dialog.DecodeInstruction("HLT");
  dialog.ApplyCommand.RaiseClick();
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{std::string(kSwappedOutDialog)});
  EXPECT_TRUE(dialog.Visible());
  ExpectOneCode(grown);
}

// UNDO of an edit of P finds P by its identity: while P's code is out it waits for it (R,
// made at P's old base meanwhile, is not P, nor is P R), and once P is back at a new base
// it takes the edit back there.
TEST_F(EditsBesideWaits, UndoWaitsForItsProgramsCodeAndTakesTheEditBackWhereItIsNow) {
  ClickMemoryRow(Cpu0, RowOf(Cpu0, "PSH R01"));
  Platform.ModalActions.push_back([this](Form&) {
    Cpu0.NewInstructionFrm->DecodeInstruction("POP R03");
    Cpu0.NewInstructionFrm->ApplyCommand.RaiseClick();
  });
  Cpu0.EditCommand.RaiseClick();
  ASSERT_NE(RowOf(Cpu0, "POP R03"), 0);
  GrowOIntoP(Cpu1);
  Cpu1.UndoCommand.RaiseClick();  // O's growth: P stays out, and its base is free again
  CreateProgram(Cpu1, "R", 4);
  const std::vector<std::string> withR = MemoryRows(Cpu0);
  AppendCode(Cpu1, {"INC R06"});
  Platform.Boxes.clear();

  Cpu0.UndoCommand.RaiseClick();  // R's INC R06: R, not P that shows the same base
  ExpectOneCode(withR);
  EXPECT_TRUE(Sim.ProcessTable[P].SwappedOut);
  // CPU 1 stood on the instruction taken back, and has been told so.
  Platform.Boxes.clear();
  Cpu0.UndoCommand.RaiseClick();
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"The last edit cannot be undone while P is swapped out. Select it "
                                                    "to swap it back in."});
  ExpectOneCode(withR);
  EXPECT_TRUE(Cpu0.UndoCommand.Enabled());

  ClickProgram(Cpu0, "P");
  ASSERT_FALSE(Sim.ProcessTable[P].SwappedOut);
  const std::vector<std::string> back = MemoryRows(Cpu0);
  Cpu0.UndoCommand.RaiseClick();
  ExpectOneCode(WithRowChanged(back, "POP R03", "PSH R01"));
}

// P's code leaving memory moves Q's rows up in the view; UNDO of an edit of Q still takes
// it back on the row it changed, not on the row now at the edit's old place.
TEST_F(EditsBesideWaits, UndoFindsItsRowAfterTheRowsBeforeItMoved) {
  ClickMemoryRow(Cpu0, RowOf(Cpu0, "DEC R03"));
  Platform.ModalActions.push_back([this](Form&) {
    Cpu0.NewInstructionFrm->DecodeInstruction("POP R03");
    Cpu0.NewInstructionFrm->ApplyCommand.RaiseClick();
  });
  Cpu0.EditCommand.RaiseClick();
  GrowOIntoP(Cpu1);  // P's four rows leave the view, above Q's
  Cpu1.UndoCommand.RaiseClick();
  const std::vector<std::string> moved = MemoryRows(Cpu0);
  Platform.Boxes.clear();
  Cpu0.UndoCommand.RaiseClick();
  ExpectOneCode(WithRowChanged(moved, "POP R03", "DEC R03"));
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
}

// UNDO yields between its changes of the CPUs' code. An edit pressed meanwhile (a click the
// event loop runs, here a timer's tick) is refused: the CPUs' code never differs, and the
// stack keeps every record.
TEST_F(EditsBesideWaits, NoEditRunsBesideAnUndoTakingAnEditBack) {
  Timer clicker{"clicker", 1};
  clicker.Attach(Platform);
  bool clicked = false;
  clicker.Tick = [&] {
    if (clicked) return;
    clicked = true;
    ClickMemoryRow(Cpu1, RowOf(Cpu1, "PSH R01"));
    Cpu1.MoveUpCommand.RaiseClick();
  };
  const int16_t records = Sim.UndoStackCount;
  clicker.SetEnabled(true);
  Cpu0.UndoCommand.RaiseClick();  // P's JMP $loop, the newest edit
  clicker.SetEnabled(false);
  ASSERT_TRUE(clicked);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Please wait until UNDO has finished", 64}));
  EXPECT_EQ(RowOf(Cpu0, "JMP $loop"), 0);
  ExpectOneCode(MemoryRows(Cpu0));
  EXPECT_EQ(Sim.UndoStackCount, records - 1);
  Cpu0.UndoCommand.RaiseClick();  // P's PSH R01
  EXPECT_EQ(RowOf(Cpu1, "PSH R01"), 0);
}

// An insert into O makes O grow into P, and waits on the notice that P leaves memory. An
// insert and an UNDO pressed on CPU 1 meanwhile are refused: the insert lands above the row
// it was given, alike on both CPUs, and UNDO afterwards takes back that very insert.
TEST_F(EditsBesideWaits, NoEditOrUndoRunsBesideAnEditWaitingOnItsNotice) {
  const std::vector<std::string> before = MemoryRows(Cpu0);
  const auto insertAbove = [](SimForm& Cpu, int Row, const char* Text) {
    ClickMemoryRow(Cpu, Row);
    Cpu.InsertAboveCommand.RaiseClick();
    Cpu.NewInstructionFrm->DecodeInstruction(Text);
    Cpu.NewInstructionFrm->ApplyCommand.RaiseClick();
    Cpu.NewInstructionFrm->CancelCommandButton.RaiseClick();
  };
  bool closed = false;
  Platform.NoticeClosesWhen = [&closed] { return closed; };
  Act(Cpu0, [&] { insertAbove(Cpu0, 2, "INC R01"); });
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 1u);
  Act(Cpu1, [&] { insertAbove(Cpu1, 1, "INC R02"); });
  Act(Cpu1, [this] { Cpu1.UndoCommand.RaiseClick(); });
  closed = true;
  for (int ms = 0; ms < 1000 && Platform.Tasks().WaitingCount() > 0; ++ms) Platform.Advance(1);
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 0u);
  Platform.NoticeClosesWhen = nullptr;
  EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{
                               "Program run out of space. Swapping out P to make room. Select it to swap back in.",
                               "Please wait until the last edit has finished",
                               "Please wait until the last edit has finished"}));
  EXPECT_EQ(RowOf(Cpu0, "INC R01"), 2);
  EXPECT_EQ(RowOf(Cpu0, "INC R02"), 0);
  ExpectOneCode(MemoryRows(Cpu0));
  Cpu1.UndoCommand.RaiseClick();
  EXPECT_EQ(RowOf(Cpu0, "INC R01"), 0);
  ExpectOneCode(MemoryRows(Cpu0));
}

}  // namespace
}  // namespace pentavore
