/*
 * Tests the window that lists compiler variables, first from a table filled by hand and then from
 * the table a real compile leaves behind. PopulateVariablesView turns entries into rows of text
 * cells, which Row reads back for comparison. A small check of the linked list node follows.
 */
#include "app/variables_list_form.h"

#include <gtest/gtest.h>

#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/linked_list.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// Cells come back in the order of the column headers, so a fixed index such as 10 in the tests
// below is a column position.
std::vector<std::string> Row(const ListView& list, int row) {
  std::vector<std::string> cells;
  for (const auto& column : list.ColumnHeaders()) cells.push_back(list.Cell(row, column.Key));
  return cells;
}

TEST(VariablesListing, ListsTheVariablesInUseWithTheirRegisterOrAddress) {
  std::vector<VariableListingEntry> table(300);
  table[1] = {true, "COUNT", 5, "R05", -1, "DEMO", true, false, 0, 0, 0, 2, 3};
  table[2] = {true, "TEXT", -1, "", 42, "DEMO_WHILE_57", false, true, -5, 6, 74, 3, 1};
  // This slot has a name but is not marked as in use, so it gets no row.
  table[3].Name = "FREED";
  // The last slot is marked as in use and still stays out of the listing, which ends with two
  // rows.
  table[299] = {true, "BEYOND", -1, "", 0, "", false, false, 0, 0, 0, 2, 0};
  Form1 window;
  window.ListView1.AddItem("stale");
  window.PopulateVariablesView(table);

  ASSERT_EQ(window.ListView1.Count(), 2);
  EXPECT_EQ(Row(window.ListView1, 0), (std::vector<std::string>{"1", "COUNT", "R05", "", "DEMO", "Y", "N", "0000",
                                                                 "0000", "0000", "OTHER", "3"}));
  // Numbers are padded to four digits with the sign in front, so -5 becomes -0005. A register or
  // address of -1 leaves its cell empty, and type 3 reads STRING where type 2 reads OTHER.
  EXPECT_EQ(Row(window.ListView1, 1), (std::vector<std::string>{"2", "TEXT", "", "0042", "DEMO_WHILE_57", "N", "Y",
                                                                 "-0005", "0006", "0074", "STRING", "1"}));
}

TEST(VariablesListing, TheTwoWindowsDifferOnlyInSizeAndListCorner) {
  Form1 first;
  Form2 second;
  EXPECT_EQ(first.Caption(), "Form1");
  EXPECT_EQ(second.Caption(), "Form2");
  EXPECT_EQ(first.ScaleWidth, 13005);
  EXPECT_EQ(second.ScaleHeight, 7575);
  EXPECT_EQ(first.ListView1.Left, 15);
  EXPECT_EQ(first.ListView1.Top, 75);
  EXPECT_EQ(second.ListView1.Left, 0);
  EXPECT_EQ(first.ListView1.ColumnHeaders().size(), 12u);
}

using CompiledVariablesListing = SimulatorFixture;

// The listing of what the compiler compiled last: a variable in memory with its address
// and end, a STRING, and a variable given a known value.
TEST_F(CompiledVariablesListing, ShowsTheCompilersVariableTable) {
  const std::string source = "PROGRAM P\r\nVAR A INTEGER\r\nVAR S STRING(10)\r\nA = 7\r\nEND\r\n";
  Sim.CompilerUserFrm->CurrentSourceBox().SetText(source);
  SourceCompiler(Sim).CompileProgram(source, false, 0);
  Form1 window;
  window.PopulateVariablesView(VariableListing(Sim.Compiler.VariableTable));
  std::vector<std::vector<std::string>> named;
  for (int row = 0; row < window.ListView1.Count(); ++row)
    if (window.ListView1.Cell(row, "VARIABLE") == "A" || window.ListView1.Cell(row, "VARIABLE") == "S")
      named.push_back(Row(window.ListView1, row));
  // Stops the test here if a name is missing, since both entries are indexed next.
  ASSERT_EQ(named.size(), 2u);
  const auto& a = named[0];
  const auto& s = named[1];
  EXPECT_EQ(a[1], "A");
  EXPECT_EQ(a[10], "OTHER");
  EXPECT_EQ(a[5], "Y");
  EXPECT_EQ(s[10], "STRING");
  // In memory, a variable shows its address and the end of its data; in a register its
  // register instead.
  for (const auto* row : {&a, &s}) {
    if ((*row)[2].empty()) {
      // stoi reads base ten, so the leading zeros do no harm.
      EXPECT_GT(std::stoi((*row)[9]), std::stoi((*row)[3])) << (*row)[1];
    } else {
      EXPECT_EQ((*row)[3], "") << (*row)[1];
    }
  }
}

TEST(LinkedListNode, HoldsItsValueAndStartsWithoutANext) {
  LinkedList first, second;
  EXPECT_EQ(first.pNext, nullptr);
  first.SetRBit(-7);
  // The link is a plain pointer to a node on the stack.
  first.pNext = &second;
  EXPECT_EQ(first.RBit(), -7);
  EXPECT_EQ(first.pNext->RBit(), 0);
}

}  // namespace
}  // namespace pentavore
