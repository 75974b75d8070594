/*
 * Shows one CPU's jump prediction table and hands its two reset commands to the CPU window. The
 * constructor lays out the controls and fills the list with one row per slot; after that, calls
 * from the pipeline change rows by set and entry, which RowOf turns into a row number. The counts
 * of correct predictions per row live here beside their text cells, so the two must change
 * together. SetProcessorNo has to run before a reset command can reach the table.
 */
#include "pipeline/jpredict_table_form.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "app/sim_form.h"
#include "app/simulator.h"

namespace pentavore {

// Rounds to tenths of a percent before printing: 2 of 3 gives 666.67, then 667, then "66.7%". A
// whole result loses its ".0", so 1 of 2 gives "50%". The early return also keeps the division
// away from zero.
std::string JumpPredictPercentText(int32_t JCount, int32_t JPredCount) {
  if (JCount <= 0) return "0%";
  const double percent = std::nearbyint(static_cast<double>(JPredCount) / JCount * 1000.0) / 10.0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", percent);
  std::string text = buffer;
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text + "%";
}

JPredictTableForm::JPredictTableForm(Simulator& sim) : ToolForm(sim, "JPredictTableForm") {
  Resizable = false;
  ScaleWidth = 5400;
  ScaleHeight = 6300;
  Add(PredictTableListView).Move(120, 120, 5160, 3600);
  Add(JumpsFrame).Move(120, 3840, 5160, 1320);
  JumpInstCountText.Caption = "Total:";
  JumpPredCountText.Caption = "Correct predictions:";
  for (TextBox* box : {&JumpInstCountText, &JumpPredCountText}) {
    box->Locked = true;
    box->Alignment = 1;
  }
  Add(JumpInstCountText, &JumpsFrame).Move(1800, 240, 1200, 315);
  Add(JumpPredCountText, &JumpsFrame).Move(1800, 660, 1200, 315);
  Add(JPredictPercent, &JumpsFrame).Move(3240, 660, 1200, 315);
  Add(ClearCommand).Move(120, 5280, 1500, 375);
  Add(ResetCommand).Move(1740, 5280, 1500, 375);
  AddWindowControls(true);
  ClearCommand.Click = [this] { ClearCommandClick(); };
  ResetCommand.Click = [this] { ResetCommandClick(); };
  // The rows must exist before the first SetCell, because the update methods write to rows and
  // never add one.
  Initialize();
}

// Keeps a plain pointer that this form never deletes, so the CPU window must outlive its use here.
void JPredictTableForm::SetProcessorNo(SimForm& simForm, int16_t CPUNo) {
  MySimForm = &simForm;
  MyProcessorNo = CPUNo;
}

// Set 2, entry 1 is row 2 x 3 + 1 = 7. The check matters because set 0, entry 4 would otherwise
// land on row 4, which belongs to set 1.
int JPredictTableForm::RowOf(int16_t Index, int16_t Entry) {
  if (Index < 0 || Index >= kJumpPredictSets || Entry < 0 || Entry >= kJumpPredictEntries)
    throw std::out_of_range("no jump table row for set " + std::to_string(Index) + ", entry " + std::to_string(Entry));
  return Index * kJumpPredictEntries + Entry;
}

void JPredictTableForm::Initialize() {
  PredictTableListView.Clear();
  for (int16_t index = 0; index < kJumpPredictSets; ++index)
    for (int16_t entry = 0; entry < kJumpPredictEntries; ++entry) {
      ListItem row;
      // The values follow the column order of the header. The last two columns have width 0 and
      // carry the entry and set for ResetCommandClick.
      row.SubItems = {"0", "", "", "", "", std::to_string(entry), std::to_string(index)};
      PredictTableListView.AddListItem(std::move(row));
    }
  Counts_.fill(0);
}

void JPredictTableForm::ResetPredictJumpTableData() {
  if (MySimForm) MySimForm->ResetPredictJumpTableData();
  JumpInstCountText.SetText("0");
  JumpPredCountText.SetText("0");
  JPredictPercent.SetCaption("");
}

void JPredictTableForm::MakeTableEntry(int16_t Index, int16_t Entry, int16_t JInstAddr, int16_t TargetAddr) {
  const int row = RowOf(Index, Entry);
  ListView& list = PredictTableListView;
  list.SetCell(row, "VALIDBIT", "1");
  list.SetCell(row, "JUMPINSTADDR", std::to_string(JInstAddr));
  list.SetCell(row, "JUMPTARGET", std::to_string(TargetAddr));
  list.SetCell(row, "PREDICTSTATUS", "0");
  list.SetCell(row, "COUNT", "0");
  // The slot may have served another jump before: addresses 10 and 61 both map to set 10, entry 1.
  // Its count therefore starts again.
  Counts_[row] = 0;
  PredictTableListView.EnsureVisible(row);
}

void JPredictTableForm::SetTableEntryPredictStatus(int16_t Index, int16_t Entry, uint8_t PredictStatus) {
  const int row = RowOf(Index, Entry);
  PredictTableListView.SetCell(row, "PREDICTSTATUS", std::to_string(PredictStatus));
  PredictTableListView.EnsureVisible(row);
}

// A row that never counted keeps showing its last status.
void JPredictTableForm::InvalidateTableEntry(int16_t Index, int16_t Entry) {
  const int row = RowOf(Index, Entry);
  // The address and target cells keep their old text, so the V column alone tells that they no
  // longer count.
  PredictTableListView.SetCell(row, "VALIDBIT", "0");
  if (Counts_[row] > 0) {
    PredictTableListView.SetCell(row, "PREDICTSTATUS", "0");
    PredictTableListView.SetCell(row, "COUNT", "0");
    PredictTableListView.EnsureVisible(row);
  }
  Counts_[row] = 0;
}

void JPredictTableForm::IncrementPredictCount(int16_t Index, int16_t Entry) {
  const int row = RowOf(Index, Entry);
  PredictTableListView.SetCell(row, "COUNT", std::to_string(++Counts_[row]));
  PredictTableListView.EnsureVisible(row);
}

void JPredictTableForm::UpdateJumpStats(int32_t JCount, int32_t JPredCount) {
  JumpInstCountText.SetText(std::to_string(JCount));
  JumpPredCountText.SetText(std::to_string(JPredCount));
  JPredictPercent.SetCaption(JumpPredictPercentText(JCount, JPredCount));
}

void JPredictTableForm::ResetCommandClick() {
  const int row = PredictTableListView.SelectedIndex();
  if (row < 0 || !MySimForm) return;
  // Set and entry come from the hidden cells of the row. The reset then goes through the CPU
  // window, since changing the row alone would leave the table's entry valid.
  const auto index = static_cast<int16_t>(std::stoi(PredictTableListView.Cell(row, "TBLINDEX")));
  const auto entry = static_cast<int16_t>(std::stoi(PredictTableListView.Cell(row, "BLKENTRY")));
  MySimForm->ResetPredictJumpTableEntry(index, entry);
}

}  // namespace pentavore
