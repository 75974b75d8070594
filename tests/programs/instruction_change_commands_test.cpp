// MOVE UP, MOVE DOWN, DELETE and EDIT... on the selected row, on every CPU that holds its
// program's code, and what UNDO then finds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cache/inst_cache_form.h"
#include "cpu/io_device_form.h"
#include "programs/new_instruction_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"
#include "support/tight_cpus_fixture.h"

namespace pentavore {
namespace {

class InstructionChanges : public SimulatorFixture {
 protected:
  InstructionChanges() : Cpu1(*Sim.StartCpu()) {}  // shares CPU 0's code
  SimForm& Cpu1;
  NewInstructionForm& Dialog() { return *Cpu0.NewInstructionFrm; }

  // EDIT... on row Row; the dialog composes Text (a label when it ends with ":") and
  // applies it, or is closed when Text is empty.
  void Edit(int Row, const std::string& Text) {
    ClickMemoryRow(Cpu0, Row);
    Platform.ModalActions.push_back([this, Text](Form&) {
      if (Text.empty()) {
        Dialog().CancelCommandButton.RaiseClick();
      } else if (Text.back() == ':') {
        Dialog().LabelTextBox.SetText(Text.substr(0, Text.size() - 1));
        Dialog().EnterLabelCommand.RaiseClick();
      } else {
        Dialog().DecodeInstruction(Text);
        Dialog().ApplyCommand.RaiseClick();
      }
    });
    Cpu0.EditCommand.RaiseClick();
  }
  void Move(int Row, bool Up) {
    ClickMemoryRow(Cpu0, Row);
    (Up ? Cpu0.MoveUpCommand : Cpu0.MoveDownCommand).RaiseClick();
  }
};

TEST_F(InstructionChanges, AMovedTargetTakesItsJumpsAlongOnEveryCpu) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"JMP 5", "NOP", "INC R01", "HLT"});
  const std::vector<std::string> before = MemoryRows(Cpu0);
  Platform.Boxes.clear();
  Move(3, true);
  const std::vector<std::string> moved{"0000 0000 JMP 4", "0004 0004 INC R01", "0007 0007 NOP", "0008 0008 HLT"};
  EXPECT_EQ(MemoryRows(Cpu0), moved);
  EXPECT_EQ(MemoryRows(Cpu1), moved);
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), 1);  // the moved row stays selected
  EXPECT_EQ(Cpu0.MemoryListView.Cell(1, "JUMPADDRMARKER"), "0004:");

  Move(2, false);  // and back down
  EXPECT_EQ(MemoryRows(Cpu1), before);
  Cpu0.UndoCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0), moved);
  EXPECT_EQ(MemoryRows(Cpu1), moved);
  Cpu0.UndoCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0), before);
  EXPECT_TRUE(Platform.Boxes.empty());
}

// Cached code rows are stale after a change: each CPU's instruction cache is emptied, and
// its counts stay for the student to compare.
TEST_F(InstructionChanges, AChangeEmptiesTheInstructionCacheOfEveryCpuAndKeepsItsCounts) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "INC R01", "HLT"});
  for (SimForm* cpu : {&Cpu0, &Cpu1}) {
    InternedText text;
    ASSERT_FALSE(cpu->InstCacheFrm->FindInstInCache(0, text));
    cpu->InstCacheFrm->AddToInstCache(0);
    ASSERT_TRUE(cpu->InstCacheFrm->FindInstInCache(0, text));
    ASSERT_GT(cpu->InstCacheFrm->CacheListView.Count(), 0);
  }
  Move(2, true);
  for (SimForm* cpu : {&Cpu0, &Cpu1}) {
    SCOPED_TRACE(cpu->MyProcessorNo);
    EXPECT_EQ(cpu->InstCacheFrm->CacheListView.Count(), 0);
    EXPECT_EQ(cpu->InstCacheFrm->HitsText.Text(), "1");
    EXPECT_EQ(cpu->InstCacheFrm->MissesText.Text(), "1");
  }
}

TEST_F(InstructionChanges, MovesStopAtTheEndsAndAtAnotherProgram) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "HLT"});
  CreateProgram(Cpu0, "Q", 50);
  AppendCode(Cpu0, {"INC R01", "HLT"});
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  const int16_t undo = Sim.UndoStackCount;
  Platform.Boxes.clear();
  Move(1, true);
  Move(4, false);
  EXPECT_TRUE(Platform.Boxes.empty());
  for (const auto& [row, up] : {std::pair{3, true}, std::pair{2, false}}) {
    Move(row, up);
    EXPECT_EQ(Platform.LastNotice().Text, "Cannot move into another program's space");
    EXPECT_EQ(Platform.LastNotice().Style, MessageStyle::Critical);
  }
  EXPECT_EQ(MemoryRows(Cpu0), rows);
  EXPECT_EQ(Sim.UndoStackCount, undo);
}

// The delete of the moved row selects the row that took its place: after a program's last
// row that row is the next program's, and the move still goes into the row's own program.
TEST_F(InstructionChanges, AProgramsLastRowMovesUpBeforeAnotherProgram) {
  CreateProgram(Cpu0, "Q", 0);
  AppendCode(Cpu0, {"INC R07", "HLT"});
  CreateProgram(Cpu0, "R", 50);
  AppendCode(Cpu0, {"MOV #3, R02"});
  Cpu1.ProgramInfoListView.SetSelectedIndex(0);  // CPU 1 holds Q as well
  Cpu1.ProgramInfoListView.RaiseClick();
  Platform.Boxes.clear();
  Move(2, true);
  for (const auto& box : Platform.Boxes) ADD_FAILURE() << box.Text;
  const std::vector<std::string> moved{"0000 0000 HLT", "0001 0001 INC R07", "0050 0000 MOV #3, R02"};
  EXPECT_EQ(MemoryRows(Cpu0), moved);
  EXPECT_EQ(MemoryRows(Cpu1), moved);
  // The moved row stays selected as Q's current instruction: R's row at the same logical
  // address does not take its place.
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), 0);
  EXPECT_EQ(Cpu0.BaseAddress, 0);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Item(Cpu0.ProgramInfoListView.SelectedIndex()).Text(), "Q");
}

// A jump whose label was deleted no longer verifies: its move is refused before the row
// leaves its place, and the program keeps every row.
TEST_F(InstructionChanges, AJumpToADeletedLabelIsNotLostByAMove) {
  CreateProgram(Cpu0, "Q", 0);
  AppendCode(Cpu0, {"INC R07", "M:", "CMP #5, R01", "JNE $M", "HLT"});
  ClickMemoryRow(Cpu0, 2);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.DeleteCommand.RaiseClick();
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& [row, up] : {std::pair{3, true}, std::pair{3, false}}) {
    SCOPED_TRACE(up ? "up" : "down");
    Move(row, up);
    EXPECT_EQ(Platform.LastNotice().Text, "$M is not a valid jump instruction label");
    EXPECT_EQ(MemoryRows(Cpu0), rows);
    EXPECT_EQ(MemoryRows(Cpu1), rows);
  }
}

TEST_F(InstructionChanges, EditChangesTheRowOnEveryCpuAndCanBeUndone) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "HLT"});
  const std::vector<std::string> before = MemoryRows(Cpu0);
  Edit(1, "PSH R02");
  const std::vector<std::string> edited{"0000 0000 PSH R02", "0003 0003 HLT"};
  EXPECT_EQ(MemoryRows(Cpu0), edited);
  EXPECT_EQ(MemoryRows(Cpu1), edited);
  EXPECT_EQ(Cpu0.Code.Record(0).InstBytes, 3);
  EXPECT_EQ(HexBytes(Sim.ProcessTable[Cpu0.SelectedProgram].CodeBytes), "0E 01 02 2F");
  EXPECT_EQ(Platform.ModalShows, (std::vector<std::string>{Dialog().Caption()}));
  Cpu1.UndoCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0), before);
  EXPECT_EQ(MemoryRows(Cpu1), before);
}

// An edit that changes nothing records nothing for UNDO: a closed dialog, a refused label,
// a row of a program that is not the selected one.
TEST_F(InstructionChanges, AnEditThatDoesNotHappenLeavesNoUndoRecord) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"start:", "NOP", "HLT"});
  CreateProgram(Cpu0, "Q", 50);
  AppendCode(Cpu0, {"NOP"});
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  const int16_t undo = Sim.UndoStackCount;
  Platform.Boxes.clear();

  Edit(2, "");
  EXPECT_TRUE(Platform.Boxes.empty());
  Edit(2, "start:");
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Unable to add the label: It is already present", MessageStyle::Critical,
                                           "Error 3055"}));
  // Row 4 (of Q) selected while P stays the selected program.
  Cpu0.SelectProgramOnCoupledCPUs(1, false);
  Cpu0.MemoryListView.SetSelectedIndex(3);
  Cpu0.EditCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Title, "Error 3050");
  EXPECT_EQ(Platform.ModalShows.size(), 2u);  // the dialog did not open for it

  EXPECT_EQ(MemoryRows(Cpu0), rows);
  EXPECT_EQ(Sim.UndoStackCount, undo);
}

TEST_F(InstructionChanges, ALabelThatJumpsUseIsChangedOnlyWhenConfirmed) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"loop:", "NOP", "JMP $loop"});
  const int16_t undo = Sim.UndoStackCount;
  Platform.Boxes.clear();
  Platform.ScriptAnswer(Answer::No);
  ClickMemoryRow(Cpu0, 1);
  Cpu0.EditCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Text,
            "There are jump labels to this label! Do you really wish to change the selected label?");
  EXPECT_TRUE(Platform.ModalShows.empty());
  EXPECT_EQ(Sim.UndoStackCount, undo);
  EXPECT_EQ(Cpu0.MemoryListView.Item(2).IconKey, "");

  Platform.ScriptAnswer(Answer::Yes);
  Edit(1, "again:");
  EXPECT_EQ(Cpu0.MemoryListView.Cell(0, "INSTRUCTION"), "again:");
  EXPECT_EQ(Sim.UndoStackCount, undo + 1);
}

TEST_F(InstructionChanges, DeletingTheLastRowLeavesNothingToEdit) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP"});
  ClickMemoryRow(Cpu0, 1);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.DeleteCommand.RaiseClick();
  for (SimForm* cpu : {&Cpu0, &Cpu1}) {
    EXPECT_EQ(cpu->MemoryListView.Count(), 0);
    for (const Button* button : {&cpu->InsertAboveCommand, &cpu->InsertBelowCommand, &cpu->EditCommand,
                                 &cpu->DeleteCommand, &cpu->MoveUpCommand, &cpu->MoveDownCommand})
      EXPECT_FALSE(button->Enabled()) << button->Name();
    EXPECT_EQ(cpu->InstIndexText.Text(), "");
  }
}

// A delete that no CPU takes (the row is another program's than the one selected where
// DELETE is pressed) leaves no record for UNDO, also while CPU 1 keeps the row's program.
TEST_F(InstructionChanges, ARefusedDeleteLeavesNoUndoRecord) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP"});
  CreateProgram(Cpu0, "Q", 50);
  AppendCode(Cpu0, {"HLT"});
  const int16_t undo = Sim.UndoStackCount;
  Cpu0.SelectProgramOnCoupledCPUs(1, false);
  Cpu0.MemoryListView.SetSelectedIndex(1);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.DeleteCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Text,
            "Attempting to delete an instruction not belonging to the currently selected program");
  EXPECT_EQ(Cpu0.MemoryListView.Count(), 2);
  EXPECT_EQ(Cpu1.MemoryListView.Count(), 2);
  EXPECT_EQ(Sim.UndoStackCount, undo);
}

// CPU 1 keeps Q chosen while the person on CPU 0 moves and deletes rows of P: CPU 1's code
// takes each change all the same.
TEST_F(InstructionChanges, ACpuThatChoseAnotherProgramTakesTheChangesAllTheSame) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "INC R01", "DEC R02"});
  const int16_t q = CreateProgram(Cpu0, "Q", 50);
  AppendCode(Cpu0, {"HLT"});
  Move(2, false);
  EXPECT_EQ(MemoryRows(Cpu1), MemoryRows(Cpu0));
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, q);
  ClickMemoryRow(Cpu0, 1);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.DeleteCommand.RaiseClick();
  const std::vector<std::string> rows{"0000 0000 DEC R02", "0003 0003 INC R01", "0050 0000 HLT"};
  EXPECT_EQ(MemoryRows(Cpu0), rows);
  EXPECT_EQ(MemoryRows(Cpu1), rows);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, q);
}

// Two tightly coupled CPUs: CPU 1 has stepped Q part of the way (Q prints 5 + 7 + 3 = 15)
// while the person on CPU 0 changes a row of P with a button and takes the change back
// with UNDO. CPU 1's program, base, PC and registers are its own: the change does not move
// them, both CPUs list the same rows, and Q runs on to its 15 on CPU 1.
enum class RowChange { Edit, InsertAbove, InsertBelow, AddNew, Delete, MoveUp, MoveDown };

class InstructionChangesBesideASteppedProgram : public TightCpusFixture,
                                               public ::testing::WithParamInterface<RowChange> {
 protected:
  InstructionChangesBesideASteppedProgram() {
    for (SimForm* cpu : {&Cpu0, Cpu1}) cpu->SpeedSlider.SetValue(1);
    P = CreateProgram(Cpu0, "P", 0);
    AppendCode(Cpu0, {"MOV #1, R03", "INC R03", "DEC R03", "HLT"});
    Q = CreateProgram(Cpu0, "Q", 100);
    AppendCode(Cpu0, {"MOV #5, R01", "MOV #7, R02", "ADD R01, R02", "ADD #3, R02", "OUT R02, 0", "HLT"});
  }
  // What the person reads of a CPU: its program, base, PC and registers R01 to R03.
  static std::string Shown(const SimForm& Cpu) {
    const ListView& list = Cpu.ProgramInfoListView;
    const int row = list.SelectedIndex();
    return (row < 0 ? std::string("-") : list.Item(row).Text()) + " BR " + Cpu.BaseRegTextBox.Text() + " PC " +
           Cpu.PCRegTextBox.Text() + " R01 " + Cpu.RegSetListView.Cell(1, "REGVALUE") + " R02 " +
           Cpu.RegSetListView.Cell(2, "REGVALUE") + " R03 " + Cpu.RegSetListView.Cell(3, "REGVALUE");
  }
  // What the CPU holds behind the display.
  std::string Held(const SimForm& Cpu) const {
    return std::to_string(Sim.CPUTable[Cpu.MyProcessorNo].CurrentProcess) + " base " + std::to_string(Cpu.BaseAddress) +
           " pc " + std::to_string(Cpu.Registers.PCRegisterVirtual) + "/" + std::to_string(Cpu.PCRegister) + " " +
           std::to_string(Cpu.Registers.PeekRegisterValue(1)) + " " + std::to_string(Cpu.Registers.PeekRegisterValue(2));
  }
  void Step(SimForm& Cpu) {
    Press(Cpu, Cpu.StepCommand);
    ASSERT_TRUE(AdvanceUntil([&Cpu] { return Cpu.StopRun && !Cpu.StepUnderway(); })) << "the step never ended";
  }
  // APPLY of the dialog with Text composed, and the dialog closed.
  void Apply(const std::string& Text) {
    ASSERT_TRUE(Cpu0.NewInstructionFrm->DecodeInstruction(Text));
    Cpu0.NewInstructionFrm->ApplyCommand.RaiseClick();
    Cpu0.NewInstructionFrm->CancelCommandButton.RaiseClick();
  }
  // The person on CPU 0 clicks P's row 2 and changes it with Which.
  void Change(RowChange Which) {
    ClickMemoryRow(Cpu0, 2);
    switch (Which) {
      case RowChange::Edit:
        Platform.ModalActions.push_back([this](Form&) {
          Cpu0.NewInstructionFrm->DecodeInstruction("PSH R04");
          Cpu0.NewInstructionFrm->ApplyCommand.RaiseClick();
        });
        Cpu0.EditCommand.RaiseClick();
        break;
      case RowChange::InsertAbove:
        Cpu0.InsertAboveCommand.RaiseClick();
        Apply("INC R04");
        break;
      case RowChange::InsertBelow:
        Cpu0.InsertBelowCommand.RaiseClick();
        Apply("INC R04");
        break;
      case RowChange::AddNew:
        Cpu0.AddNewCommand.RaiseClick();
        Apply("INC R04");
        break;
      case RowChange::Delete:
        Platform.ScriptAnswer(Answer::Yes);
        Cpu0.DeleteCommand.RaiseClick();
        break;
      case RowChange::MoveUp: Cpu0.MoveUpCommand.RaiseClick(); break;
      case RowChange::MoveDown: Cpu0.MoveDownCommand.RaiseClick(); break;
    }
  }
  std::string Printed() const { return Sim.IODeviceFrm->OutputTextBox.Text(); }
  std::vector<std::string> Faults() const { return FaultNotices(Platform.Boxes); }

  int16_t P = -1, Q = -1;
};

TEST_P(InstructionChangesBesideASteppedProgram, LeaveTheOtherCpuAsItWas) {
  ChooseProgram(*Cpu1, "Q");
  Press(*Cpu1, Cpu1->ResetCommandButton);
  Step(*Cpu1);
  Step(*Cpu1);
  const std::string shown = Shown(*Cpu1);
  const std::string held = Held(*Cpu1);
  ASSERT_EQ(shown.substr(0, 9), "Q BR 100 ");
  ASSERT_NE(shown.find("R01 5 R02 7 R03 0"), std::string::npos) << shown;
  const std::vector<std::string> before = MemoryRows(Cpu0);
  Platform.Boxes.clear();

  Change(GetParam());
  EXPECT_NE(MemoryRows(Cpu0), before) << "the change did not happen";
  EXPECT_EQ(MemoryRows(*Cpu1), MemoryRows(Cpu0));
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, P);
  EXPECT_EQ(Shown(*Cpu1), shown) << "the change reached CPU 1's state";
  EXPECT_EQ(Held(*Cpu1), held);

  Press(Cpu0, Cpu0.UndoCommand);
  EXPECT_EQ(MemoryRows(Cpu0), before) << "UNDO did not take the change back";
  EXPECT_EQ(MemoryRows(*Cpu1), before);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, P);
  EXPECT_EQ(Shown(*Cpu1), shown) << "UNDO reached CPU 1's state";
  EXPECT_EQ(Held(*Cpu1), held);
  EXPECT_EQ(Faults(), std::vector<std::string>{});
  ChooseProgram(*Cpu1, "Q");
  EXPECT_EQ(Shown(*Cpu1), shown) << "Q did not come back as CPU 1 left it";

  Press(*Cpu1, Cpu1->RunCommand);
  ASSERT_TRUE(AdvanceUntil([this] { return Cpu1->StopRun && !Cpu1->StepUnderway(); })) << "the run never stopped";
  EXPECT_EQ(Printed(), "15");
  EXPECT_EQ(Shown(*Cpu1).substr(0, 9), "Q BR 100 ");
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

std::string RowChangeName(const ::testing::TestParamInfo<RowChange>& Info) {
  constexpr const char* kNames[] = {"Edit", "InsertAbove", "InsertBelow", "AddNew", "Delete", "MoveUp", "MoveDown"};
  return kNames[static_cast<int>(Info.param)];
}

INSTANTIATE_TEST_SUITE_P(Changes, InstructionChangesBesideASteppedProgram,
                         ::testing::Values(RowChange::Edit, RowChange::InsertAbove, RowChange::InsertBelow,
                                           RowChange::AddNew, RowChange::Delete, RowChange::MoveUp,
                                           RowChange::MoveDown),
                         RowChangeName);

// After DELETE, MOVE and UNDO the row's editing buttons stand as a click on the selected
// row leaves them, on each CPU that holds the code: the buttons can be used at once. Where
// the change was asked the changed row stays selected; the other CPU's PC stays on its own
// instruction.
TEST_F(InstructionChanges, TheRowButtonsFollowTheSelectionAfterEachChange) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "INC R01", "DEC R02", "HLT"});
  const auto buttons = [](SimForm& Cpu) {
    return std::vector<Button*>{&Cpu.EditCommand,   &Cpu.InsertAboveCommand, &Cpu.InsertBelowCommand,
                                &Cpu.DeleteCommand, &Cpu.MoveUpCommand,      &Cpu.MoveDownCommand};
  };
  // What the PC box of the CPU that does not ask stands on: the instruction there, or the
  // one it follows at its program's end. The change leaves it there, wherever that went.
  const auto placeOfPC = [](const SimForm& Cpu) {
    const int pc = std::atoi(Cpu.PCRegTextBox.Text().c_str());
    std::string place = "inside an instruction";
    for (int row = 0; row < Cpu.Code.InstListPtr(); ++row) {
      const InstructionRecord& record = Cpu.Code.Record(row);
      if (record.OwnerBaseAddress != Cpu.BaseAddress || record.IsLabelRow()) continue;
      if (record.LogicalAddress() == pc) return record.Instruction.str();
      if (record.LogicalAddress() + record.ByteSize() == pc) place = "behind " + record.Instruction.str();
    }
    return place;
  };
  std::string otherPC;  // before the change
  const auto keepPC = [&](const SimForm& Other) { otherPC = placeOfPC(Other); };
  const auto expectFollowing = [&](const std::string& Step, SimForm& Asked, const std::string& Selected) {
    SCOPED_TRACE(Step);
    for (SimForm* cpu : {&Cpu0, &Cpu1}) {
      const int row = cpu->MemoryListView.SelectedIndex();
      ASSERT_GE(row, 0) << cpu->MyProcessorNo;
      if (cpu == &Asked)
        EXPECT_EQ(cpu->MemoryListView.Cell(row, "INSTRUCTION"), Selected);
      else
        EXPECT_EQ(placeOfPC(*cpu), otherPC) << "the change moved CPU " << cpu->MyProcessorNo << "'s PC";
      for (const Button* button : buttons(*cpu)) EXPECT_TRUE(button->Enabled()) << cpu->MyProcessorNo << button->Name();
    }
    // A click on the selected row leaves the asking CPU as it is.
    std::vector<bool> enabled;
    for (const Button* button : buttons(Asked)) enabled.push_back(button->Enabled());
    ClickMemoryRow(Asked, Asked.MemoryListView.SelectedIndex() + 1);
    for (size_t b = 0; b < enabled.size(); ++b) EXPECT_EQ(buttons(Asked)[b]->Enabled(), enabled[b]);
  };

  ClickMemoryRow(Cpu0, 2);
  keepPC(Cpu1);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.DeleteCommand.RaiseClick();
  expectFollowing("delete", Cpu0, "DEC R02");
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.DeleteCommand.RaiseClick();  // at once, without a click
  expectFollowing("second delete", Cpu0, "HLT");
  Cpu0.UndoCommand.RaiseClick();
  expectFollowing("undo of the delete", Cpu0, "DEC R02");
  Cpu0.MoveUpCommand.RaiseClick();
  expectFollowing("move up", Cpu0, "DEC R02");
  Cpu0.MoveDownCommand.RaiseClick();
  expectFollowing("move down", Cpu0, "DEC R02");
  keepPC(Cpu0);
  Cpu1.UndoCommand.RaiseClick();
  expectFollowing("undo of the move", Cpu1, "NOP");
  EXPECT_EQ(MemoryRows(Cpu1), (std::vector<std::string>{"0000 0000 DEC R02", "0003 0003 NOP", "0004 0004 HLT"}));
}

}  // namespace
}  // namespace pentavore
