// Splitting instruction texts, the label-jump check, and putting a program's stored
// instructions into a CPU's instruction list.

#include "loader/instruction_transfer.h"

#include "loader_fixture.h"
#include "programs/jump_label_check.h"
#include "programs/program_assembly.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

using InstructionTransfer = LoaderFixture;

// The expected texts fix the blank handling: with a comma the first operand keeps its blanks ("
// R02 ") while the second is trimmed ("R03"); without a comma the single operand is trimmed too,
// so "PSH  R01 " gives "R01". A missing operand comes back as an empty string.
TEST(DisectInstruction, SplitsMnemonicAndOperandsKeepingTheFirstAsWrittenBeforeAComma) {
  struct Case {
    std::string Text, OpCode, Opnd1, Opnd2;
  };
  for (const Case& c : std::vector<Case>{{"ADD  R02 , R03", "ADD", " R02 ", "R03"},
                                         {"MOV #5, R01", "MOV", "#5", "R01"},
                                         {"JMP $LOOP", "JMP", "$LOOP", ""},
                                         {"PSH  R01 ", "PSH", "R01", ""},
                                         {"HLT", "HLT", "", ""}}) {
    const InstructionParts parts = DisectInstruction(c.Text);
    EXPECT_EQ(parts.OpCode, c.OpCode) << c.Text;
    EXPECT_EQ(parts.Opnd1, c.Opnd1) << c.Text;
    EXPECT_EQ(parts.Opnd2, c.Opnd2) << c.Text;
  }
}

TEST_F(InstructionTransfer, OnlyAJumpToALabelCountsAndAMissingLabelIsError5010) {
  // Passes on just the IsJumpWithLabel flag of the result; noError decides whether a label that is
  // not found throws or is let through.
  auto check = [&](const std::string& text, bool noError) {
    return IsJumpInstructionWithLabel(Sim.OpcodeTable, Cpu0.Labels, text, 0, noError).IsJumpWithLabel;
  };
  // FAIL returns from the test, so when nothing is thrown the expectations after the try block are
  // not reached.
  try {
    check("JNE $DONE", false);
    FAIL() << "no error";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 5010);
    EXPECT_EQ(error.Description, "$DONE is not a valid jump instruction label");
  }
  // With noError set, the unknown label still counts: the flag tells the form of the instruction,
  // not that the label exists.
  EXPECT_TRUE(check("JNE $DONE", true));
  // Each of these fails one half of the condition: a jump to a plain number, then a $ operand on
  // an instruction that is no jump. Errors are on, so a label lookup that threw would fail the
  // test as well.
  EXPECT_FALSE(check("JMP 40", false));
  EXPECT_FALSE(check("MOV $X, R01", false));
}

// A program of Rows one-byte instructions at Base; the memory view's rebuild keeps its
// stored copy.
class FullList : public InstructionTransfer {
 protected:
  int16_t Program(const std::string& Name, int16_t Base, int Rows) {
    const int16_t pid = CreateProgram(Cpu0, Name, Base);
    ProcessRecord& record = Sim.ProcessTable[pid];
    for (int i = 0; i < Rows; ++i)
      EXPECT_TRUE(Cpu0.Code.AddNewInstruction(pid, "NOP", 0, false, 1, Base, {.NoLongUpdate = true}));
    // The size is set before the rebuild below, so the record already agrees with the rows just
    // added.
    record.CodeSize = static_cast<int16_t>(Rows);
    EXPECT_TRUE(Cpu0.Code.UpdateMemoryInstructions(true));
    return pid;
  }
  // A program with its stored instructions only, its code not in the list yet.
  int16_t Waiting(int Rows, int16_t Base) {
    // Zero rows give a record with CodeSize 0 and nothing in the list. The stored instructions are
    // filled in afterwards, once Program's rebuild is over.
    const int16_t pid = Program("NEW", Base, 0);
    Sim.ProcessTable[pid].StoredInstructions.assign(static_cast<size_t>(Rows), StoredInstruction{.Instruction = "NOP"});
    return pid;
  }
};

TEST_F(FullList, AProgramThatFillsTheListExactlyGoesInWithoutSwapping) {
  const int16_t old = Program("OLD", 0, 4000);
  // 4000 + 96 = 4096 rows, the most the list takes, so nothing has to leave and the program keeps
  // its own base of 5000.
  const int16_t pid = Waiting(96, 5000);
  ASSERT_TRUE(TransferProcessInstToMem(Cpu0, pid, {}));
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 4096);
  EXPECT_FALSE(Sim.ProcessTable[old].SwappedOut);
  EXPECT_EQ(Sim.ProcessTable[pid].BaseAddress, 5000);
}

TEST_F(FullList, OneMoreSwapsOutTheFirstRootWithEnoughRowsAndTakesItsBase) {
  const int16_t small = Program("SMALL", 0, 50);     // too few rows to qualify
  const int16_t big = Program("BIG", 100, 3950);
  // 50 + 3950 + 97 = 4097, one row too many. SMALL would free only 50 of the 97 rows needed, so
  // BIG goes and its base 100 replaces 6000.
  const int16_t pid = Waiting(97, 6000);
  ASSERT_TRUE(TransferProcessInstToMem(Cpu0, pid, {}));
  EXPECT_FALSE(Sim.ProcessTable[small].SwappedOut);
  EXPECT_TRUE(Sim.ProcessTable[big].SwappedOut);
  EXPECT_EQ(Sim.ProcessTable[pid].BaseAddress, 100);
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 50 + 97);
  // The new program's row shows the base it took.
  const ListView& list = Cpu0.ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row) {
    if (PidOfRow(Cpu0, row) == pid) {
      EXPECT_EQ(list.Cell(row, "BASEADDRESS"), "0100");
    }
  }
}

// A load while CPU 0 runs the one program big enough to make room: its code stays under the
// run, and the load finds no space.
TEST_F(FullList, ALoadBesideARunningCpuNeverTakesAwayTheCodeItRuns) {
  // 4095 rows leave a single free one, so the compiled program could go in only if BIG were
  // swapped out.
  const int16_t big = Program("BIG", 0, 4095);
  Cpu0.ProgramInfoListView.SetSelectedIndex(0);
  Cpu0.ProgramInfoListView.RaiseClick();
  Cpu0.RunCommand.RaiseClick();
  // The case depends on the CPU being busy: an idle one would not show that running code is
  // protected.
  ASSERT_TRUE(Cpu0.MachineBusy());
  CompileSmall();
  PressLoad();
  EXPECT_TRUE(Shown(Notice{"Cannot find space for P", 48}));
  EXPECT_FALSE(Sim.ProcessTable[big].SwappedOut);
  EXPECT_TRUE(Cpu0.MachineBusy());
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 4095);
}

TEST_F(FullList, WithoutRoomOrWithoutSwappingTheNoticeSaysSoAndNothingGoesIn) {
  Program("OLD", 0, 4000);
  // Again 4097 rows in total. OLD has enough rows to make room, so it is NoSwapOut that makes the
  // transfer fail.
  const int16_t pid = Waiting(97, 5000);
  EXPECT_FALSE(TransferProcessInstToMem(Cpu0, pid, {.NoSwapOut = true, .NewBaseAddress = std::nullopt}));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Cannot find space for NEW", 48}));
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 4000);
}

TEST_F(InstructionTransfer, AFailedCheckAddsNothingAndSelectsTheCodeListRow) {
  Compile({"PROGRAM P", "VAR A INTEGER", "A = 5", "END"});
  ListView& code = *Window.CodeListView[0];
  const int row = code.AddItem("0009");
  code.SetCell(row, "INSTRUCTION", "FOO R01");
  // Clearing the selection means that the row found selected at the end was chosen by the
  // transfer.
  code.SetSelectedIndex(-1);
  const int16_t pid = CreateProgram(Cpu0, "P", 500);
  // The valid NOP stands before the bad instruction, so an empty list afterwards shows that all of
  // them are checked before the first is added.
  Sim.ProcessTable[pid].StoredInstructions = {StoredInstruction{.Instruction = "NOP"},
                                              StoredInstruction{.Instruction = "FOO R01"}};
  // Drops the notices of the compilation, so that the first box left is the transfer's own.
  Platform.Boxes.clear();
  EXPECT_FALSE(TransferProcessInstToMem(Cpu0, pid, {}));
  EXPECT_EQ(Cpu0.Code.InstListPtr(), 0);
  EXPECT_EQ(code.SelectedIndex(), row);
  ASSERT_FALSE(Platform.Boxes.empty());
  EXPECT_EQ(Platform.Boxes.front().Title, "Error 2010");
}

}  // namespace
}  // namespace pentavore
