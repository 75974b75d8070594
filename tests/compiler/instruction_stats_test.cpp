// The instruction statistics window as a person reads it: counts and percentages of the
// program the binary code window shows, totals since start, and sorting by a column.

#include "compiler/window/instruction_stats_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/window/binary_code_form.h"
#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

class InstructionStats : public CompilerFixture {
 protected:
  InstructionStats() { S.GeneratingCode = true; }

  BinaryCodeForm& Binary = Sim.BinaryCodeWindow();
  InstructionStatsForm& Stats = Sim.InstructionStatsWindow();
  ListView& List = Stats.InstructionStatsListView;

  // Shows a program of the given instructions (operands chosen to fit each).
  void Show(const std::vector<std::string>& Mnemonics, bool UpdateTotal = true) {
    S.CodeCount = 0;
    S.NextCodeAddress = 0;
    for (const std::string& mnemonic : Mnemonics) {
      if (mnemonic == "HLT" || mnemonic == "NOP")
        Compiler.Emitter.EmitInstruction(mnemonic);
      else
        Compiler.Emitter.EmitInstruction(mnemonic, "#1", "R01");
    }
    Binary.DisplayCodeData(UpdateTotal, S.NextCodeAddress);
  }
  // Each row as "INST COUNT TOTAL PERCENT", empty cells shown as "-".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < List.Count(); ++row) {
      std::string text;
      for (const std::string& cell : List.Item(row).SubItems) text += (text.empty() ? "" : " ") + (cell.empty() ? "-" : cell);
      rows.push_back(text);
    }
    return rows;
  }
  void ClickColumn(int Column) { List.ColumnClick(Column); }
};

TEST_F(InstructionStats, TheProgramShownIsCountedWithItsShareOfEveryInstruction) {
  Show({"ADD", "SUB", "ADD", "HLT"});
  EXPECT_EQ(Stats.Caption(), "Instruction Statistics");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"ADD 0002 - 50.00", "SUB 0001 - 25.00", "HLT 0001 - 25.00"}));
  EXPECT_EQ(Binary.ProgramInstructionCount, 4);
  EXPECT_EQ(Binary.TotalInstructionCount, 4);
}

TEST_F(InstructionStats, TotalsGrowOnlyWithDisplaysThatAddToThem) {
  Show({"ADD", "SUB", "ADD", "HLT"});
  Show({"ADD", "SUB", "ADD", "HLT"});
  Show({"MOV", "HLT"}, false);  // a tab made current again: counted, not added to the totals
  EXPECT_EQ(Binary.TotalInstructionCount, 8);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"MOV 0001 - 50.00", "HLT 0001 - 50.00"}));

  Stats.ShowTotalCheck.SetValue(1);
  // ADD was only in earlier programs: listed while the totals show, with no count.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"MOV 0001 - 00.00", "HLT 0001 0002 25.00", "ADD - 0004 50.00",
                                              "SUB - 0002 25.00"}));
}

TEST_F(InstructionStats, PercentagesRoundHalvesToTheEvenNeighbour) {
  // 1 of 32 is 3.125 %, 3 of 32 is 9.375 %.
  std::vector<std::string> program(28, "MOV");
  program.insert(program.end(), {"ADD", "SUB", "SUB", "SUB"});
  Show(program);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"MOV 0028 - 87.50", "SUB 0003 - 09.38", "ADD 0001 - 03.12"}));
}

TEST_F(InstructionStats, ColumnsSortByTheirTextAndEachClickTurnsTheOrder) {
  Show({"MOV", "MOV", "MOV", "ADD", "ADD", "HLT"});
  ClickColumn(1);  // the first click after creation sorts ascending
  EXPECT_EQ(Rows(), (std::vector<std::string>{"HLT 0001 - 16.67", "ADD 0002 - 33.33", "MOV 0003 - 50.00"}));
  ClickColumn(3);  // another column, the order turned again: descending
  EXPECT_EQ(Rows(), (std::vector<std::string>{"MOV 0003 - 50.00", "ADD 0002 - 33.33", "HLT 0001 - 16.67"}));
  ClickColumn(0);  // the instruction column does not sort
  EXPECT_EQ(Rows(), (std::vector<std::string>{"MOV 0003 - 50.00", "ADD 0002 - 33.33", "HLT 0001 - 16.67"}));
  EXPECT_EQ(Stats.SortKey, "PERCENTALL");
  EXPECT_TRUE(Stats.SortDescending);
}

TEST_F(InstructionStats, OneHundredSortsBelowNinetyNineInDescendingOrder) {
  // No program gives 100.00 beside 99.99: the rows are put in as the display would.
  Stats.SortKey = "PERCENTALL";
  Stats.AddSortedRow({"A", "", "", "99.99"});
  Stats.AddSortedRow({"B", "", "", "100.00"});
  Stats.AddSortedRow({"C", "", "", ""});
  EXPECT_EQ(List.Item(0).Text(), "A");
  EXPECT_EQ(List.Item(1).Text(), "B");
  EXPECT_EQ(List.Item(2).Text(), "C");
}

TEST_F(InstructionStats, TheButtonBringsTheWindowForward) {
  Binary.Command1.RaiseClick();
  EXPECT_TRUE(Stats.Visible());
  Stats.CloseCommand.RaiseClick();
  EXPECT_FALSE(Stats.Visible());
}

}  // namespace
}  // namespace pentavore::testing
