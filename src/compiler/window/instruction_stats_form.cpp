#include "compiler/window/instruction_stats_form.h"

#include "app/simulator.h"
#include "compiler/window/binary_code_form.h"

namespace pentavore {

InstructionStatsForm::InstructionStatsForm(Simulator& sim) : ToolForm(sim, "InstructionStatsForm") {
  SetCaption("Instruction Statistics");
  ScaleWidth = 5400;
  ScaleHeight = 4800;
  Add(InstructionStatsListView).Move(120, 120, 5160, 3840);
  Add(ShowTotalCheck).Move(120, 4245, 2400, 315);
  AddWindowControls(false);
  InstructionStatsListView.ColumnClick = [this](int Column) { InstructionStatsListViewColumnClick(Column); };
  ShowTotalCheck.Click = [this] { ShowTotalCheckClick(); };
}

void InstructionStatsForm::AddSortedRow(std::vector<std::string> Cells) {
  ListView& list = InstructionStatsListView;
  const int column = list.ColumnIndex(SortKey);
  int at = list.Count();
  if (Sorted && column >= 0) {
    const std::string& key = Cells[static_cast<size_t>(column)];
    at = 0;
    // Texts compare character by character; an empty cell is the smallest text.
    while (at < list.Count()) {
      const std::string& other = list.Item(at).SubItems[static_cast<size_t>(column)];
      if (SortDescending ? key > other : key < other) break;
      ++at;
    }
  }
  const int row = list.InsertItem(at, Cells.front());
  for (size_t cell = 1; cell < Cells.size(); ++cell) list.SetCell(row, static_cast<int>(cell), std::move(Cells[cell]));
}

// The instruction column does not sort; any other switches the order, also when it is a
// different column from the last one.
void InstructionStatsForm::InstructionStatsListViewColumnClick(int Column) {
  const auto& columns = InstructionStatsListView.ColumnHeaders();
  if (Column <= 0 || Column >= static_cast<int>(columns.size())) return;
  SortDescending = !SortDescending;
  SortKey = columns[static_cast<size_t>(Column)].Key;
  Sorted = true;
  Sim.BinaryCodeWindow().DisplayInstructionStats();
}

void InstructionStatsForm::ShowTotalCheckClick() { Sim.BinaryCodeWindow().DisplayInstructionStats(); }

}  // namespace pentavore
