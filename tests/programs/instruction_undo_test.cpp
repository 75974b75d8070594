// UNDO of code edits: the last 21 edits, taken back on exactly the CPUs that took them.

#include <gtest/gtest.h>

#include "programs/instruction_undo.h"
#include "programs/shared_code_change.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class InstructionUndo : public SimulatorFixture {
 protected:
  void Undo(SimForm& Cpu) { Cpu.UndoCommand.RaiseClick(); }

  // The changes the editing commands make, each recorded for UNDO first and made on every
  // CPU for the one that asked, as the commands make them.
  void Change(SimForm& Cpu, int Row, UndoKind Kind, int16_t RowIndex, const std::function<bool(SimForm&)>& Apply) {
    SharedCodeChange change;
    change.BaseAddress = Cpu.Code.Record(Row - 1).OwnerBaseAddress;
    change.Undo = DescribeUndoAction(Cpu, Row - 1, RowIndex, Kind);
    ChangeSharedCode(Cpu, change, Apply);
  }
  void DeleteRow(SimForm& Cpu, int Row) {
    Change(Cpu, Row, UndoKind::Delete, static_cast<int16_t>(Row),
           [Row, &Cpu](SimForm& W) { return W.Code.DeleteMemInstruction(static_cast<int16_t>(Row), Cpu.MyProcessorNo); });
  }
  void MoveDown(SimForm& Cpu, int Row) {
    const InstructionRecord moved = Cpu.Code.Record(Row - 1);
    Change(Cpu, Row, UndoKind::MoveDown, static_cast<int16_t>(Row + 1), [Row, moved, &Cpu](SimForm& W) {
      const auto row = static_cast<int16_t>(Row);
      return W.Code.DeleteMemInstruction(row, Cpu.MyProcessorNo) &&
             W.Code.InsertNewInstruction(row, true, moved.Instruction, moved.InstBytes, moved.OwnerBaseAddress,
                                         moved.InstType, moved.JumpAddrMarker, Cpu.MyProcessorNo, false);
    });
  }
  void Edit(SimForm& Cpu, int Row, const std::string& Text, int16_t Type, int16_t Bytes) {
    const int16_t base = Cpu.Code.Record(Row - 1).OwnerBaseAddress;
    Change(Cpu, Row, UndoKind::Edit, static_cast<int16_t>(Row), [=](SimForm& W) {
      return W.Code.EditInstruction(static_cast<int16_t>(Row), Text, base, Type, Bytes);
    });
  }
  // CPU 1 shares CPU 0's code; CPU 2 has its own.
  void StartCpus() {
    Sim.StartCpu();
    Cpu0.CouplingLooseOption.SetValue(true);
    Sim.StartCpu();
    Cpu0.CouplingTightOption.SetValue(true);
  }
  SimForm& Cpu(int Number) { return *Sim.Cpu(Number); }
};

TEST_F(InstructionUndo, TwentyTwoEditsThenUndoTakesBackAllButTheFirst) {
  EXPECT_FALSE(Cpu0.UndoCommand.Enabled());
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP"});
  const std::vector<std::string> afterFirst = MemoryRows(Cpu0);
  for (int edit = 2; edit <= 22; ++edit) AppendCode(Cpu0, {"PSH #" + std::to_string(edit)});
  EXPECT_EQ(Sim.UndoStackCount, 21);
  EXPECT_TRUE(Cpu0.UndoCommand.Enabled());
  for (int undo = 0; undo < 21; ++undo) Undo(Cpu0);
  EXPECT_EQ(MemoryRows(Cpu0), afterFirst);
  EXPECT_EQ(Sim.UndoStackCount, 0);
  EXPECT_FALSE(Cpu0.UndoCommand.Enabled());
  Undo(Cpu0);  // the first edit is gone from the stack
  EXPECT_EQ(MemoryRows(Cpu0), afterFirst);
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(InstructionUndo, AnAddIsTakenBackOnEveryCpuThatHoldsTheCode) {
  StartCpus();
  CreateProgram(Cpu0, "P", 0);
  CreateProgram(Cpu(2), "Q", 50);
  AppendCode(Cpu(2), {"NOP"});
  AppendCode(Cpu0, {"NOP", "HLT"});
  ASSERT_EQ(MemoryRows(Cpu(1)), MemoryRows(Cpu0));
  Undo(Cpu(2));  // any CPU's UNDO takes back the newest edit where it was made
  const std::vector<std::string> left{"0000 0000 NOP"};
  EXPECT_EQ(MemoryRows(Cpu0), left);
  EXPECT_EQ(MemoryRows(Cpu(1)), left);
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), 0);  // the new last row
  EXPECT_EQ(MemoryRows(Cpu(2)), (std::vector<std::string>{"0050 0000 NOP"}));  // its own code, untouched
  EXPECT_EQ(Sim.UndoStackCount, 2);
}

// An edit on a CPU with its own memory is taken back there and nowhere else.
TEST_F(InstructionUndo, AnEditOfOwnMemoryIsTakenBackOnlyThere) {
  StartCpus();
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP"});
  CreateProgram(Cpu(2), "Q", 50);
  AppendCode(Cpu(2), {"NOP"});
  AppendCode(Cpu(2), {"HLT"});
  Undo(Cpu0);
  EXPECT_EQ(MemoryRows(Cpu(2)), (std::vector<std::string>{"0050 0000 NOP"}));
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 NOP"}));
  EXPECT_EQ(MemoryRows(Cpu(1)), (std::vector<std::string>{"0000 0000 NOP"}));
}

TEST_F(InstructionUndo, ADeletedInstructionComesBackAboveTheRowThatTookItsPlace) {
  Sim.StartCpu();
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "PSH R01", "HLT"});
  DeleteRow(Cpu0, 2);
  EXPECT_EQ(MemoryRows(Cpu(1)), (std::vector<std::string>{"0000 0000 NOP", "0001 0001 HLT"}));
  Undo(Cpu0);
  for (int cpu : {0, 1}) {
    EXPECT_EQ(MemoryRows(Cpu(cpu)),
              (std::vector<std::string>{"0000 0000 NOP", "0001 0001 PSH R01", "0004 0004 HLT"}));
    EXPECT_EQ(Cpu(cpu).MemoryListView.Cell(1, "INSTTYPE"), "0");
  }
  // Selected where UNDO was pressed; CPU 1 stays on the row at its own PC.
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), 1);
  EXPECT_EQ(Cpu(1).MemoryListView.SelectedIndex(), 0);
}

TEST_F(InstructionUndo, AMoveAndAnEditAreTakenBack) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "NOP", "PSH R01", "HLT"});
  const std::vector<std::string> before = MemoryRows(Cpu0);
  MoveDown(Cpu0, 3);
  EXPECT_EQ(Cpu0.MemoryListView.Cell(3, "INSTRUCTION"), "PSH R01");
  Undo(Cpu0);
  EXPECT_EQ(MemoryRows(Cpu0), before);
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), 3);  // row 4, where the instruction had gone

  Edit(Cpu0, 2, "POP R03", 0, 3);
  EXPECT_EQ(Cpu0.MemoryListView.Cell(1, "INSTRUCTION"), "POP R03");
  Undo(Cpu0);
  EXPECT_EQ(MemoryRows(Cpu0), before);
}

// Rows at a base no program owns, on one CPU alone, until its list of 4096 rows is full.
void FillList(SimForm& Cpu) {
  while (Cpu.Code.InstListPtr() < kMaxInstructionRecords)
    ASSERT_TRUE(Cpu.Code.AddNewInstruction(-1, "NOP", 6, false, 1, 1000, {.NoLongUpdate = true}));
  ASSERT_TRUE(Cpu.Code.UpdateMemoryInstructions(true));
}

void MakeRoom(SimForm& Cpu) {
  Cpu.Code.DeleteInstruction(static_cast<int16_t>(Cpu.Code.InstListPtr() - 1));
  ASSERT_TRUE(Cpu.Code.UpdateMemoryInstructions(true));
}

// A record taken back on some CPUs but refused on one keeps only that CPU; the next UNDO
// visits it alone, so no CPU gets the instruction twice.
TEST_F(InstructionUndo, AReplayThatFailsPartWayIsNeverRepeatedWhereItSucceeded) {
  Sim.StartCpu();
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP", "PSH R01", "HLT"});
  DeleteRow(Cpu0, 2);
  FillList(Cpu(1));
  Undo(Cpu0);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Maximum code lines is exceeded!", 16, "Error 1080"}));
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 3);
  EXPECT_EQ(Sim.UndoStackCount, 4);
  EXPECT_TRUE(Cpu0.UndoCommand.Enabled());

  MakeRoom(Cpu(1));
  Undo(Cpu0);
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 3);
  EXPECT_EQ(Cpu(1).Code.Record(1).Instruction, "PSH R01");
  EXPECT_EQ(Cpu(1).Code.Record(2).Instruction, "HLT");
  EXPECT_EQ(Sim.UndoStackCount, 3);
}

TEST_F(InstructionUndo, ARefusalOnTheFirstCpuChangesNoCode) {
  Sim.StartCpu();
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP", "PSH R01", "HLT"});
  DeleteRow(Cpu0, 2);
  FillList(Cpu0);
  Undo(Cpu(1));
  EXPECT_EQ(Cpu(1).Code.InstListPtr(), 2);
  EXPECT_EQ(Sim.UndoStackCount, 4);
  MakeRoom(Cpu0);
  Undo(Cpu(1));
  EXPECT_EQ(Cpu(1).Code.InstListPtr(), 3);
  EXPECT_EQ(Cpu0.Code.Record(1).Instruction, "PSH R01");
}

TEST_F(InstructionUndo, TheEditsOfARemovedProgramAreDroppedOnePerClick) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP"});
  CreateProgram(Cpu0, "B", 100);
  AppendCode(Cpu0, {"HLT"});
  Cpu0.RemoveSelectedProgram(1);
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 NOP"}));
  EXPECT_TRUE(Cpu0.UndoCommand.Enabled());  // A's edit remains
  Undo(Cpu0);  // B's record: dropped, nothing changes
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 NOP"}));
  EXPECT_EQ(Sim.UndoStackCount, 1);
  Undo(Cpu0);
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 0);
  EXPECT_FALSE(Cpu0.UndoCommand.Enabled());
}

// A record whose row no longer holds what it changed is not replayed onto other code.
TEST_F(InstructionUndo, ARecordTheCodeNoLongerFitsIsDroppedWithANotice) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP", "HLT"});
  ASSERT_TRUE(Cpu0.Code.EditInstruction(2, "PSH R01", 0, 0, 3));  // an edit nobody recorded
  Undo(Cpu0);
  EXPECT_EQ(Platform.LastNotice(),
            (Notice{"The last edit cannot be undone: the code of the program at base address 0000 has changed since",
                    48}));
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 NOP", "0001 0001 PSH R01"}));
  EXPECT_EQ(Sim.UndoStackCount, 1);
}

}  // namespace
}  // namespace pentavore
