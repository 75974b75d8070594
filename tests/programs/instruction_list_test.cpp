// The instruction list of a CPU window as a person fills it through the instruction
// dialog, and the memory view that shows it.

#include <gtest/gtest.h>

#include "programs/new_instruction_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// Fills a CPU window's code through the dialog, AppendCode and the insert handlers, then compares
// the memory view with the program's record in Sim.ProcessTable, the undo count and the notices in
// Platform.Boxes. Rows compared through MemoryRows read as physical address, logical address and
// text. The physical address is the program's base plus the logical one, which restarts at 0 for
// each program. A test creates a program before appending code, and selects a program or row again
// when the next edit belongs elsewhere.
class InstructionList : public SimulatorFixture {
 protected:
  NewInstructionForm& Dialog() { return *Cpu0.NewInstructionFrm; }
  ProcessRecord& Program(int16_t Pid) { return Sim.ProcessTable[Pid]; }
  // Selects a program-list row as a person clicks it.
  void SelectProgram(SimForm& Cpu, int Row) {
    // The row has to be set first, since SelectProgramFromList is not told which row was clicked.
    Cpu.ProgramInfoListView.SetSelectedIndex(Row);
    Cpu.ProgramListPart.SelectProgramFromList(false);
  }
  std::string Cell(int Row, const std::string& Key) const { return Cpu0.MemoryListView.Cell(Row, Key); }
};

TEST_F(InstructionList, TheDialogComposesAnInstructionAndNewAppendsItToTheSelectedProgram) {
  const int16_t pid = CreateProgram(Cpu0, "P", 100);
  AppendCode(Cpu0, {"NOP"});
  Cpu0.AddNewCommand.RaiseClick();
  NewInstructionForm& dialog = Dialog();
  EXPECT_TRUE(dialog.Visible());
  EXPECT_EQ(dialog.ApplyCommand.Caption(), "NEW");

  dialog.TabStrip1.SelectTab(2);  // Arithmetic
  // Tab 2 goes with Groups[1], so the tab number is one above the group index. The same index 1
  // comes back below as the instruction type.
  InstructionGroupPage& page = dialog.Groups[1];
  page.InstructionList.SetListIndex(0);  // ADD
  page.Source.ValOptionButton.SetValue(true);
  page.Source.ValTextBox.SetText("10");
  page.Source.LiteralValOption.SetValue(true);
  page.Destination.RegOptionButton.SetValue(true);
  page.Destination.RegComboBox.SetListIndex(6);
  page.Destination.RegDirectOption.SetValue(true);
  dialog.ApplyCommand.RaiseClick();

  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(dialog.NewInstruction, "ADD #10, R06");
  EXPECT_EQ(dialog.InstBytes, 6);
  EXPECT_EQ(dialog.InstructionType, 1);
  EXPECT_TRUE(dialog.Visible());  // ready for the next one
  EXPECT_EQ(Sim.UndoStackCount, 2);  // each instruction added can be taken back
  // NOP takes one byte at logical 0, so ADD starts at logical 1, which is physical 100 + 1 = 101.
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0100 0000 NOP", "0101 0001 ADD #10, R06"}));
  EXPECT_EQ(Cell(1, "BASEADDRESS"), "0100");
  EXPECT_EQ(Cell(1, "INSTTYPE"), "1");
  EXPECT_EQ(Cpu0.MemoryListView.Item(1).Tag, "6");
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), 1);  // the new row is the current instruction
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 1);
  // One byte of NOP and six of ADD make 7. The assembled bytes must agree with that size, while
  // the stored instructions count rows, not bytes.
  EXPECT_EQ(Program(pid).CodeSize, 7);
  EXPECT_EQ(Program(pid).CodeBytes.size(), 7u);
  EXPECT_EQ(Program(pid).StoredInstructions.size(), 2u);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Cell(0, "SAVESTATUS"), "1");
  EXPECT_TRUE(Cpu0.FileBackupTimer.Enabled());
  // The run step reads the row decoded, without its text.
  const int row = Cpu0.Code.FindInstructionRowByAddress(101);
  // The lookup takes a physical address, 101, and returns a row index counted from 0.
  ASSERT_EQ(row, 1);
  EXPECT_EQ(Cpu0.Code.DecodedAt(row).OpCode, "ADD");
  EXPECT_EQ(Cpu0.Code.DecodedAt(row).Opnd2.RegNo, 6);
  EXPECT_EQ(Cpu0.Code.ByteSizeAt(row), 6);
}

TEST_F(InstructionList, AppendingToAProgramThatIsNotLastKeepsTheLaterProgramsAddresses) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP"});
  CreateProgram(Cpu0, "B", 50);
  AppendCode(Cpu0, {"HLT"});
  SelectProgram(Cpu0, 0);
  AppendCode(Cpu0, {"PSH R01", "L1:", "POP R02"});
  // PSH R01 fills logical 1 to 3, so the label stands at 4. A label takes no bytes, so POP R02
  // shares address 4 with it. A's size becomes 1 + 3 + 0 + 3 = 7, and B stays at 50 although its
  // row now comes after more rows.
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 NOP", "0001 0001 PSH R01", "0004 0004 L1:",
                                                         "0004 0004 POP R02", "0050 0000 HLT"}));
  EXPECT_EQ(Sim.ProcessTable[0].CodeSize, 7);
  EXPECT_EQ(Sim.ProcessTable[1].CodeSize, 1);
  EXPECT_EQ(Cpu0.Code.FindInstructionRowByAddress(4), 3);  // the label row is passed over
  EXPECT_EQ(Cpu0.Code.FindRowByAddress(4), 2);
}

// A program in the way of a growing one leaves memory after a notice; the change goes in.
TEST_F(InstructionList, AProgramInTheWayIsSwappedOutToMakeRoom) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP", "NOP"});
  const int16_t b = CreateProgram(Cpu0, "B", 4);
  AppendCode(Cpu0, {"HLT"});
  SelectProgram(Cpu0, 0);
  AppendCode(Cpu0, {"PSH #1"});  // 4 bytes from address 2 would reach B at 4
  EXPECT_EQ(Platform.Boxes,
            (std::vector<Notice>{{"Program run out of space. Swapping out B to make room. Select it to swap back in.",
                                  48, ""}}));
  // Swapping out removes B's rows from the view, but its record keeps the stored instruction from
  // which the code can return.
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 NOP", "0001 0001 NOP", "0002 0002 PSH #1"}));
  EXPECT_TRUE(Sim.ProcessTable[b].SwappedOut);
  EXPECT_EQ(Sim.ProcessTable[b].StoredInstructions.size(), 1u);  // B keeps its code
}

// Only a program in the same code memory can be in the way.
TEST_F(InstructionList, AProgramInAnotherCpusOwnMemoryIsNotInTheWay) {
  // The option must be set before StartCpu, because the new CPU takes its coupling when it starts.
  // Set afterwards, CPU 1 would share this code memory and B would be in the way.
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu1 = *Sim.StartCpu();
  CreateProgram(Cpu0, "A", 0);
  CreateProgram(cpu1, "B", 4);
  // Two pushes of 4 bytes fill addresses 0 to 7 and run over B's base of 4, yet no notice appears.
  AppendCode(Cpu0, {"PSH #1", "PSH #2"});
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(Sim.ProcessTable[0].CodeSize, 8);
}

// An instruction that fails verification, or that the layout cannot encode, changes
// nothing and leaves nothing to undo.
TEST_F(InstructionList, CodeThatCannotGoInLeavesTheListAndTheUndoStackAsTheyWere) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP", "HLT"});
  const std::vector<std::string> before = MemoryRows(Cpu0);
  const int16_t undo = Sim.UndoStackCount;
  Cpu0.MemoryListView.SetSelectedIndex(1);
  // After the text come the instruction type, the base address and the size in bytes.
  Cpu0.Code.InsertAboveCommandClick("PSH R32", 0, 0, 3);
  EXPECT_EQ(Platform.LastNotice().Title, "Error 2022");
  Cpu0.MemoryListView.SetSelectedIndex(1);
  Cpu0.Code.InsertAboveCommandClick("JMP +300", 2, 0, 3);  // a distance beyond its byte
  EXPECT_EQ(Platform.LastNotice().Style, 16);
  // Appending must refuse a distance that does not fit a byte just as inserting does.
  AppendCode(Cpu0, {"JMP -300"});
  EXPECT_EQ(MemoryRows(Cpu0), before);
  EXPECT_EQ(Sim.ProcessTable[0].CodeSize, 2);
  EXPECT_EQ(Sim.UndoStackCount, undo);
}

TEST_F(InstructionList, AppendingPastTheLastCodeAddressOrADuplicateLabelIsRefused) {
  CreateProgram(Cpu0, "P", 8090);
  AppendCode(Cpu0, {"HLT", "L:", "L:"});
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Label L already exists", 16, "Error 1020"}));
  // The refused second label left no row and took no address, so this 4-byte push starts at 8091.
  // The box count stays at 1, which shows that the push itself raised no notice.
  AppendCode(Cpu0, {"PSH #1"});  // ends at 8094
  EXPECT_EQ(Platform.Boxes.size(), 1u);
  AppendCode(Cpu0, {"NOP"});
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Maximum code address is exceeded!", 16, "Error 1010"}));
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"8090 0000 HLT", "8091 0001 L:", "8091 0001 PSH #1"}));
}

TEST_F(InstructionList, TheListHoldsAtMost4096Rows) {
  CreateProgram(Cpu0, "P", 0);
  // NoLongUpdate puts off the layout, so one sort and one rebuild after the loop serve all 4094
  // rows. The two appends that follow bring the list to exactly 4096, the last count accepted.
  for (int i = 0; i < 4094; ++i)
    ASSERT_TRUE(Cpu0.Code.AddNewInstruction(0, "NOP", 6, false, 1, 0, {.NoLongUpdate = true}));
  Cpu0.Code.BubbleSortInstructionList();
  ASSERT_TRUE(Cpu0.Code.UpdateMemoryInstructions(true));
  AppendCode(Cpu0, {"NOP"});  // the 4095th
  EXPECT_TRUE(Platform.Boxes.empty());
  AppendCode(Cpu0, {"NOP"});  // the 4096th
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 4096);
  AppendCode(Cpu0, {"NOP"});
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Maximum code lines is exceeded!", 16, "Error 1080"}));
  Cpu0.MemoryListView.SetSelectedIndex(5);
  // Inserting has to respect the same row limit as appending, so it is tried separately on the
  // full list.
  Cpu0.Code.InsertAboveCommandClick("NOP", 6, 0, 1);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Maximum code lines is exceeded!", 16, "Error 1080"}));
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 4096);
}

TEST_F(InstructionList, InsertingShiftsTheProgramsLaterRowsOnEveryCpuSharingItsCode) {
  SimForm& cpu1 = *Sim.StartCpu();
  // CPU 1 started before this change and shares CPU 0's code; CPU 2 starts after it and gets its
  // own memory. Swapping these steps would change which windows show the inserted row.
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu2 = *Sim.StartCpu();
  ASSERT_EQ(Sim.CPUTable[2].LooselyCoupled, 1);
  CreateProgram(Cpu0, "P", 10);
  AppendCode(Cpu0, {"NOP", "HLT"});
  Cpu0.MemoryListView.SetSelectedIndex(1);
  Cpu0.Code.InsertAboveCommandClick("PSH R03", 0, 10, 3);
  // The 3-byte push takes logical 1 and moves HLT from 1 to 4, physical 10 + 4 = 14. The size
  // becomes 1 + 3 + 1 = 5.
  const std::vector<std::string> rows{"0010 0000 NOP", "0011 0001 PSH R03", "0014 0004 HLT"};
  EXPECT_EQ(MemoryRows(Cpu0), rows);
  EXPECT_EQ(MemoryRows(cpu1), rows);
  EXPECT_EQ(cpu2.ProgramInfoListView.Count(), 0);
  EXPECT_EQ(cpu2.MemoryListView.Count(), 0);
  EXPECT_EQ(Sim.ProcessTable[0].CodeSize, 5);
}

TEST_F(InstructionList, InsertingBelowTheLastRowOrALabelTwice) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "L:"});
  Cpu0.MemoryListView.SetSelectedIndex(1);
  Cpu0.Code.InsertBelowCommandClick("HLT", 6, 0, 1);
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 NOP", "0001 0001 L:", "0001 0001 HLT"}));
  Cpu0.MemoryListView.SetSelectedIndex(0);
  // A label is inserted by its bare name, with type -1 and no bytes; the colon appears only in the
  // displayed row. The clash is found although the existing label lies further down.
  Cpu0.Code.InsertAboveCommandClick("L", -1, 0, 0);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Unable to insert the label: It is already present", 16, "Error 3056"}));
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 3);
}

TEST_F(InstructionList, AnInsertionMayNotMoveTheLastRowToTheEndOfCodeMemory) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP"});
  CreateProgram(Cpu0, "B", 8090);
  AppendCode(Cpu0, {"NOP", "NOP"});  // the last row at 8091
  SelectProgram(Cpu0, 0);
  Cpu0.MemoryListView.SetSelectedIndex(0);
  Cpu0.Code.InsertAboveCommandClick("PSH #1", 0, 0, 4);
  EXPECT_TRUE(Platform.Boxes.empty());
  // Only the stated size differs from the call before. The last row at 8091 plus 4 gives 8095,
  // which is accepted; plus 5 gives 8096, which is refused. That last row is B's, although the
  // insertion is in A.
  Cpu0.Code.InsertAboveCommandClick("PSH #1", 0, 0, 5);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Maximum code size is exceeded!", 16, "Error 1010"}));
}

TEST_F(InstructionList, EachProgramIsAssembledOnItsOwnAndKeepsItsOwnLabels) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP", "L:", "LOOP $L, R01"});
  CreateProgram(Cpu0, "B", 100);
  AppendCode(Cpu0, {"NOP", "L:", "JMP $L"});
  // A jump to a label further down goes in above it.
  SelectProgram(Cpu0, 0);
  Cpu0.MemoryListView.SetSelectedIndex(0);
  Cpu0.Code.InsertAboveCommandClick("JMP $L", 2, 0, 4);
  // The 4-byte jump pushes NOP to 4 and the label to 5. B's addresses do not change, and its own L
  // stays at logical 1.
  EXPECT_EQ(MemoryRows(Cpu0),
            (std::vector<std::string>{"0000 0000 JMP $L", "0004 0004 NOP", "0005 0005 L:", "0005 0005 LOOP $L, R01",
                                      "0100 0000 NOP", "0101 0001 L:", "0101 0001 JMP $L"}));
  // This is a reference into the process table, so the checks after the second insertion read the
  // rebuilt record, not an old copy.
  const ProcessRecord& a = Sim.ProcessTable[0];
  EXPECT_EQ(a.CodeSize, 11);
  EXPECT_EQ(a.CodeBytes.size(), 11u);
  // A jump is stored with its label's address in place of the name, and assembled with
  // the address the label has in this layout.
  EXPECT_EQ(a.StoredInstructions[0].Instruction, "JMP 5");
  EXPECT_EQ(a.StoredInstructions[3].Instruction, "LOOP 5, R01");
  EXPECT_EQ(a.CodeBytes[3], 5);
  // Stored jump targets are logical: B's label is at physical 101 but is stored as 1.
  EXPECT_EQ(Sim.ProcessTable[1].StoredInstructions[2].Instruction, "JMP 1");
  EXPECT_EQ(Cpu0.Code.DecodedAt(0).Opnd1.Val, "5");

  Cpu0.MemoryListView.SetSelectedIndex(1);
  // Three more bytes ahead of the label move it from 5 to 8. The jump's stored text, assembled
  // byte and decoded operand must all follow, even though the jump's own row did not move.
  Cpu0.Code.InsertAboveCommandClick("PSH R01", 0, 0, 3);
  EXPECT_EQ(a.StoredInstructions[0].Instruction, "JMP 8");
  EXPECT_EQ(a.CodeBytes[3], 8);
  EXPECT_EQ(Cpu0.Code.DecodedAt(0).Opnd1.Val, "8");
  EXPECT_EQ(Sim.ProcessTable[1].StoredInstructions[2].Instruction, "JMP 1");
}

TEST_F(InstructionList, TheRebuildRefusesCodeThatNoLongerVerifiesOrOverlaps) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"MOV #1, R20"});
  const std::vector<std::string> before = MemoryRows(Cpu0);
  // With 8 registers R20 no longer exists.
  Sim.RegisterCount = 8;
  EXPECT_FALSE(Cpu0.Code.UpdateMemoryInstructions());
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Bad instruction MOV #1, R20", 16, "Error 4010"}));
  EXPECT_EQ(MemoryRows(Cpu0), before);
  // The registers must be back before the overlap is tried, or the MOV would still be refused
  // first with the other error.
  Sim.RegisterCount = 32;

  // Code whose base lies inside the program before it.
  CreateProgram(Cpu0, "B", 10);
  AppendCode(Cpu0, {"HLT"});
  // A's MOV fills bytes 0 to 5, so a base of 4 falls inside it. The sort then puts this row
  // between A and B, where the rebuild meets the overlap.
  ASSERT_TRUE(Cpu0.Code.AddNewInstruction(-1, "NOP", 6, false, 1, 4, {.NoLongUpdate = true}));
  Cpu0.Code.BubbleSortInstructionList();
  EXPECT_FALSE(Cpu0.Code.UpdateMemoryInstructions());
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Addressing inconsistency at instruction NOP", 16, "Error 4000"}));
  // The list now holds three rows, but the refused rebuild leaves the view with the two it had.
  EXPECT_EQ(Cpu0.MemoryListView.Count(), 2);
}

// Rows of a base that no listed program owns are still laid out; no record is written.
TEST_F(InstructionList, RowsOfAnUnlistedBaseAreStillLaidOut) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP"});
  ASSERT_TRUE(Cpu0.Code.AddNewInstruction(-1, "HLT", 6, false, 1, 40, {.NoLongUpdate = true}));
  Cpu0.Code.BubbleSortInstructionList();
  ASSERT_TRUE(Cpu0.Code.UpdateMemoryInstructions());
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 NOP", "0040 0000 HLT"}));
  EXPECT_EQ(Sim.ProcessTable[0].CodeSize, 1);
  EXPECT_EQ(Sim.ProcessTable[0].StoredInstructions.size(), 1u);
}

TEST_F(InstructionList, ABreakpointBelongsToItsCpuAndItsProgramsStoredCopy) {
  SimForm& cpu1 = *Sim.StartCpu();
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"NOP", "HLT"});
  const int16_t pc = Cpu0.Registers.PCRegisterVirtual;
  const int selected = Cpu0.MemoryListView.SelectedIndex();
  TickMemoryRowBox(Cpu0, 2);  // the click that goes with the tick selects nothing
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, pc);
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), selected);
  // The tick counts rows from 1 and BreakPointAt from 0, so ticked row 2 is index 1, the HLT.
  EXPECT_TRUE(Cpu0.Code.BreakPointAt(1));
  EXPECT_TRUE(Sim.ProcessTable[0].StoredInstructions[1].BreakPoint);
  EXPECT_FALSE(cpu1.Code.BreakPointAt(1));
  EXPECT_FALSE(cpu1.MemoryListView.Item(1).Checked);
  // It stays with the row through a rebuild.
  Cpu0.MemoryListView.SetSelectedIndex(0);
  Cpu0.Code.InsertAboveCommandClick("NOP", 6, 0, 1);
  // The insertion above row 0 moved HLT from index 1 to 2, and its tick went with it.
  EXPECT_TRUE(Cpu0.MemoryListView.Item(2).Checked);
}

TEST_F(InstructionList, DeletingALabelRowFreesItsLabelButDeletingAJumpKeepsIt) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"L:", "JMP $L", "M:"});
  std::string name = "L";
  int16_t slot = 0;
  ASSERT_TRUE(Cpu0.Labels.IsValidProgramLabel(name, 0, nullptr, &slot));
  // Rows count from 1 here, so 2 is the jump. Once it is gone, M: becomes row 2, which is why the
  // next deletion uses the same number.
  EXPECT_TRUE(Cpu0.Code.DeleteMemInstruction(2, 0));
  EXPECT_TRUE(Cpu0.Labels.IsValidProgramLabel(name, 0));
  EXPECT_TRUE(Cpu0.Code.DeleteMemInstruction(2, 0));  // M
  name = "M";
  EXPECT_FALSE(Cpu0.Labels.IsValidProgramLabel(name, 0));
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 L:"}));
}

}  // namespace
}  // namespace pentavore
