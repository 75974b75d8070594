#pragma once
// The jump prediction table window of one CPU ("Jump Predict Table: CPU n"): the 17 x 3
// entries of the CPU's table as 51 rows (set s, entry e in row s x 3 + e, counted from 0),
// how many conditional jumps there were and how many were predicted correctly. The rows
// follow the table as the pipeline clocks change it; each row counts its own correct
// predictions.

#include <array>
#include <cstdint>
#include <string>

#include "pipeline/jump_predict_table.h"
#include "shell/tool_form.h"

namespace pentavore {

class Simulator;
class SimForm;

// The percentage of correct predictions: one decimal at most, "0%" when there was no jump.
std::string JumpPredictPercentText(int32_t JCount, int32_t JPredCount);

class JPredictTableForm : public ToolForm {
 public:
  explicit JPredictTableForm(Simulator& sim);

  // ---- Controls ----
  ListView PredictTableListView{"PredictTableListView",
                                {{"VALIDBIT", "V", 600},
                                 {"JUMPINSTADDR", "JInstAddr", 1200},
                                 {"JUMPTARGET", "JTarget", 1200},
                                 {"PREDICTSTATUS", "PStat", 800},
                                 {"COUNT", "Count", 1200},
                                 {"BLKENTRY", "E", 0},
                                 {"TBLINDEX", "I", 0}}};
  Frame JumpsFrame{"JumpsFrame", "Conditional Jumps"};
  TextBox JumpInstCountText{"JumpInstCountText", "0"};
  TextBox JumpPredCountText{"JumpPredCountText", "0"};
  Label JPredictPercent{"JPredictPercent", ""};
  Button ClearCommand{"ClearCommand", "CLEAR ALL"};
  Button ResetCommand{"ResetCommand", "RESET ENTRY"};

  // ---- Operations ----
  // Resets every valid entry through the CPU window; both counts show "0", no percentage.
  void ResetPredictJumpTableData();
  void SetProcessorNo(SimForm& MySimForm, int16_t CPUNo);
  // The 51 rows, all invalid.
  void Initialize();
  void MakeTableEntry(int16_t Index, int16_t Entry, int16_t JInstAddr, int16_t TargetAddr);
  void SetTableEntryPredictStatus(int16_t Index, int16_t Entry, uint8_t PredictStatus);
  void InvalidateTableEntry(int16_t Index, int16_t Entry);
  void IncrementPredictCount(int16_t Index, int16_t Entry);
  void UpdateJumpStats(int32_t JCount, int32_t JPredCount);

  // ---- Event handlers ----
  void ClearCommandClick() { ResetPredictJumpTableData(); }
  void ResetCommandClick();

  // The row of an entry; an index or entry out of range is an error.
  static int RowOf(int16_t Index, int16_t Entry);
  int32_t RowCount(int Row) const { return Counts_.at(Row); }

  int16_t MyProcessorNo = -1;
  SimForm* MySimForm = nullptr;

 private:
  std::array<int32_t, kJumpPredictSets * kJumpPredictEntries> Counts_{};
};

}  // namespace pentavore
