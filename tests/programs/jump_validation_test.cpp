// Jumps follow their targets when rows are inserted, moved and deleted; jumps whose target
// is gone are flagged on the memory view and counted in a notice.

#include <gtest/gtest.h>

#include "programs/new_instruction_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

constexpr const char* kBadJumpNotice = "1 jump address discrepancy detected! Indicated on the code.";
constexpr const char* kBadLabelNotice = "1 jump label discrepancy detected! Indicated on the code.";

class JumpValidation : public SimulatorFixture {
 protected:
  // INSERT ABOVE... on row Row with the instruction composed in the dialog.
  void InsertAbove(int Row, const std::string& Text) {
    ClickMemoryRow(Cpu0, Row);
    Cpu0.InsertAboveCommand.RaiseClick();
    ASSERT_TRUE(Cpu0.NewInstructionFrm->DecodeInstruction(Text));
    Cpu0.NewInstructionFrm->ApplyCommand.RaiseClick();
  }
  void Delete(int Row, Answer Reply = Answer::Yes) {
    ClickMemoryRow(Cpu0, Row);
    Platform.ScriptAnswer(Reply);
    Cpu0.DeleteCommand.RaiseClick();
  }
  // The INSTRUCTION column of the rows of the program at Base (every row without one).
  std::vector<std::string> Texts(int Base = -1) const {
    std::vector<std::string> texts;
    const ListView& view = Cpu0.MemoryListView;
    for (int row = 0; row < view.Count(); ++row)
      if (Base < 0 || std::stoi(view.Cell(row, "BASEADDRESS")) == Base) texts.push_back(view.Cell(row, "INSTRUCTION"));
    return texts;
  }
  // The number of rows before the first row of the program at Base.
  int FirstRowOf(int Base) const {
    int row = 0;
    while (std::stoi(Cpu0.MemoryListView.Cell(row, "BASEADDRESS")) != Base) ++row;
    return row;
  }
  const ListItem& Row(int Number) const { return Cpu0.MemoryListView.Item(Number - 1); }
};

struct RetargetCase {
  const char* Name;
  std::vector<std::string> Lines;
  int InsertRow;  // within the program
  const char* Inserted;
  std::vector<std::string> After;
};

// Jumps and their targets are logical: the same program at base 0 and at base 200 behaves
// alike. Each case is a program of its own, the first at the base itself.
class JumpRetargeting : public JumpValidation, public ::testing::WithParamInterface<int16_t> {};

TEST_P(JumpRetargeting, JumpsFollowTheirTargetsWhenRowsAreInsertedBefore) {
  const std::vector<RetargetCase> cases = {
      {"direct", {"JMP 10", "MOV #1, R01", "INC R01", "HLT"}, 2, "INC R02",
       {"JMP 13", "INC R02", "MOV #1, R01", "INC R01", "HLT"}},
      {"hexadecimal, predicted taken", {"JNE &H0A", "MOV #1, R01", "INC R01", "HLT"}, 2, "INC R02",
       {"JNE &HD", "INC R02", "MOV #1, R01", "INC R01", "HLT"}},
      {"backward", {"INC R01", "INC R02", "JMP -6"}, 2, "PSH R03", {"INC R01", "PSH R03", "INC R02", "JMP -9"}},
      {"loop", {"INC R02", "LOOP -3, R01"}, 2, "NOP", {"INC R02", "NOP", "LOOP -4, R01"}},
      // Both the jump and its target move; the row now where the target was is another
      // jump's target and must not catch this one.
      {"forward, both moved", {"JMP +6", "NOP", "NOP", "NOP", "INC R01", "HLT", "JMP 9"}, 1, "PSH R03",
       {"PSH R03", "JMP +6", "NOP", "NOP", "NOP", "INC R01", "HLT", "JMP 12"}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const RetargetCase& c = cases[k];
    const auto base = static_cast<int16_t>(GetParam() + 1000 * k);
    SCOPED_TRACE(std::string(c.Name) + " at base " + std::to_string(base));
    const int16_t pid = CreateProgram(Cpu0, c.Name, base);
    for (const std::string& line : c.Lines) AppendCode(Cpu0, {line});
    const int first = FirstRowOf(base);
    Platform.Boxes.clear();
    InsertAbove(first + c.InsertRow, c.Inserted);
    EXPECT_EQ(Texts(base), c.After);
    EXPECT_TRUE(Platform.Boxes.empty());
    if (k == 0) {
      EXPECT_EQ(Row(4).SubItems[1], "0013");
      EXPECT_EQ(Cpu0.MemoryListView.Cell(3, "JUMPADDRMARKER"), "0013:");
      EXPECT_EQ(HexBytes(Sim.ProcessTable[pid].CodeBytes).substr(0, 11), "1D 02 00 0D");
      EXPECT_EQ(Row(1).Text(), base == 0 ? "0000" : "0200");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, JumpRetargeting, ::testing::Values(int16_t{0}, int16_t{200}));

// A jump by a distance that no longer fits a byte becomes a jump to an address, a byte
// longer; the rows behind it move, and the jumps to them follow.
TEST_F(JumpValidation, AJumpTooFarForADistanceBecomesAJumpToAnAddress) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"JMP +127"});
  for (int n = 0; n < 124; ++n) AppendCode(Cpu0, {"NOP"});
  AppendCode(Cpu0, {"HLT", "JMP 127"});
  Platform.Boxes.clear();
  InsertAbove(2, "MOV #1, R01");
  const std::vector<std::string> texts = Texts();
  EXPECT_EQ(texts.front(), "JMP 134");
  EXPECT_EQ(texts.back(), "JMP 134");
  const int halt = Cpu0.MemoryListView.Count() - 1;
  EXPECT_EQ(Row(halt).SubItems[1], "0134");
  EXPECT_EQ(Row(halt).SubItems[2], "HLT");
  EXPECT_EQ(Cpu0.Code.Record(0).InstBytes, 4);
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(JumpValidation, AJumpWhoseTargetIsGoneIsFlaggedAndCountedOnce) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"JMP 10", "MOV #1, R01", "INC R01", "HLT"});
  Platform.Boxes.clear();
  Delete(3);  // the target: whatever starts at 10 afterwards is the jump's target
  EXPECT_EQ(Platform.LastNotice().Text,
            "There are jump instructions to this instruction! Do you really wish to delete the selected instruction?");
  EXPECT_EQ(Platform.LastNotice().Style, MessageStyle::YesNo + MessageStyle::Critical);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"JMP 10", "MOV #1, R01", "HLT"}));
  EXPECT_EQ(Platform.Boxes.size(), 1u);

  Delete(3);  // nothing starts at 10 now
  EXPECT_EQ(Platform.LastNotice().Text, kBadJumpNotice);
  EXPECT_EQ(Platform.LastNotice().Style, MessageStyle::Exclamation);
  EXPECT_EQ(Row(1).IconKey, "RED_X");
  EXPECT_EQ(Row(1).ToolTipText, "Bad jump address");
  const size_t boxes = Platform.Boxes.size();
  Cpu0.ValidateJumpAddresses(0);
  EXPECT_EQ(Platform.Boxes.size(), boxes);  // the same bad jump is not counted again
  EXPECT_EQ(Row(1).IconKey, "RED_X");

  Cpu0.UndoCommand.RaiseClick();  // the HLT comes back at 10
  EXPECT_EQ(Row(1).IconKey, "");
  EXPECT_FALSE(Cpu0.Code.Record(0).BadJumpTarget);
  EXPECT_EQ(Platform.Boxes.size(), boxes);
}

TEST_F(JumpValidation, DeleteShowsTheJumpsToARowAndNoKeepsEverything) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"JMP 8", "JEQ 8", "HLT", "NOP"});
  std::vector<int16_t> rows;
  EXPECT_TRUE(Cpu0.Code.FindJumpsToAddress(8, 0, rows));
  EXPECT_EQ(rows, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(Row(1).IconKey, "RED_RIGHT_ARROW");
  EXPECT_EQ(Row(2).IconKey, "RED_RIGHT_ARROW");
  EXPECT_FALSE(Cpu0.Code.FindJumpsToAddress(9, 0, rows));

  const std::vector<std::string> before = MemoryRows(Cpu0);
  const int16_t undo = Sim.UndoStackCount;
  Delete(3, Answer::No);
  EXPECT_EQ(MemoryRows(Cpu0), before);
  EXPECT_EQ(Row(1).IconKey, "");
  EXPECT_EQ(Row(2).IconKey, "");
  EXPECT_EQ(Sim.UndoStackCount, undo);

  Delete(4);  // no jump leads there: the plain question
  EXPECT_EQ(Platform.LastNotice().Text, "Do you really wish to delete the selected instruction?");
  EXPECT_EQ(Platform.LastNotice().Style, MessageStyle::YesNo + MessageStyle::Exclamation);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"JMP 8", "JEQ 8", "HLT"}));
  EXPECT_EQ(Sim.UndoStackCount, undo + 1);
}

TEST_F(JumpValidation, JumpsToALabelStayGoodWhileALabelRowIsThere) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"a:", "b:", "NOP", "JMP $a"});
  Platform.Boxes.clear();
  Delete(1);
  EXPECT_EQ(Platform.Boxes.front().Text,
            "There are jump labels to this label! Do you really wish to delete the selected label?");
  EXPECT_EQ(Platform.Boxes.size(), 1u);  // label b stands where a was
  EXPECT_NE(Row(3).IconKey, "RED_X");  // the jump stays good

  Delete(1);
  EXPECT_EQ(Platform.LastNotice().Text, kBadLabelNotice);
  EXPECT_EQ(Row(2).IconKey, "RED_X");
}

// A moved label row may come back in another slot of the label table; the jumps that name
// it follow it by its name.
TEST_F(JumpValidation, AMovedLabelKeepsItsJumps) {
  const int16_t pid = CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "NOP", "top:", "INC R01", "JMP $top", "other:", "x:"});
  Delete(7);  // a free label slot above the others, for "top" to come back in
  Platform.Boxes.clear();
  ClickMemoryRow(Cpu0, 3);
  Cpu0.MoveUpCommand.RaiseClick();
  Cpu0.MoveUpCommand.RaiseClick();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"top:", "NOP", "NOP", "INC R01", "JMP $top", "other:"}));
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(HexBytes(Sim.ProcessTable[pid].CodeBytes), "34 34 16 01 01 1D 02 00 00");
}

// A conditional jump marked predicted taken still names its label when the rows move.
TEST_F(JumpValidation, APredictedTakenJumpToALabelKeepsItsLabel) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "top:", "INC R01", "JNE &$top", "HLT"});
  InsertAbove(2, "NOP");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"NOP", "NOP", "top:", "INC R01", "JNE &$top", "HLT"}));
}

}  // namespace
}  // namespace pentavore
