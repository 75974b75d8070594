#pragma once
// The instruction statistics window: how often each instruction occurs in the program the
// binary code window shows, and in all programs counted since start, with percentages. The
// binary code window fills its list (BinaryCodeForm::DisplayInstructionStats); the window
// keeps only how the list is sorted. Rows are sorted by the text of one column, as they
// are added.

#include <string>
#include <vector>

#include "shell/tool_form.h"

namespace pentavore {

class InstructionStatsForm : public ToolForm {
 public:
  explicit InstructionStatsForm(Simulator& sim);

  ListView InstructionStatsListView{"InstructionStatsListView",
                                    {{"INST", "Instruction", 1440},
                                     {"COUNT", "Count", 1080},
                                     {"TOTAL", "Total", 1080},
                                     {"PERCENTALL", "% of All", 1200}}};
  CheckBox ShowTotalCheck{"ShowTotalCheck", "Show total count"};

  // The column whose text orders the rows, and in which direction.
  std::string SortKey = "COUNT";
  bool SortDescending = true;
  bool Sorted = true;

  // Adds a row where the sort puts it: after the rows whose key it does not precede.
  void AddSortedRow(std::vector<std::string> Cells);

  void InstructionStatsListViewColumnClick(int Column);
  void ShowTotalCheckClick();
};

}  // namespace pentavore
