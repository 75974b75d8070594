/*
 * Keeps the pipeline chart as a ring of rows, one per fetched instruction, with a coloured box per
 * time slot. ShowFetchPipelineStage claims a row and returns its id, which the other stage methods
 * take to paint later boxes. Scrolling moves Top_ instead of copying rows, and IdRow_ leads from
 * an id to its place in the ring. Ids repeat after kChartRows fetches, so an id must not be kept
 * longer than that.
 */
#include "pipeline/pipeline_chart.h"

#include "shell/number_text.h"

namespace pentavore {
namespace {

// Counter is a pointer to member, which lets one table name a different count of the chart for
// each colour.
struct BubbleRule {
  uint32_t Colour;
  int32_t PipelineChart::*Counter;
  int Frequency;
};

// Compared in this order; the first match counts.
constexpr std::array<BubbleRule, 4> kBubbleRules{{
    {ChartColours::DataHazard, &PipelineChart::DataHazards, 300},
    {ChartColours::ControlHazard, &PipelineChart::ControlHazards, 500},
    {ChartColours::StageBusy, &PipelineChart::BusyStages, 700},
    {ChartColours::InstSeqSync, &PipelineChart::InstSyncs, 0},
}};

}  // namespace

std::string PipelineChart::RowAddressText(int Row) const {
  const int16_t address = At(Row).Address;
  return address < 0 ? std::string() : SupportModule::PaddedNumber(address, 4);
}

int16_t PipelineChart::ShowFetchPipelineStage(InternedText Instruction, int16_t Addr, int32_t TimeSlot) {
  if (ChartFull_) ScrollInstructionRows();
  const int16_t id = NextRowId_;
  Row& row = At(RowsUsed_);
  row.RowId = id;
  // Stores the place in Rows_, not the displayed row, so the id still finds its row after a
  // scroll.
  IdRow_[id] = static_cast<int8_t>(&row - Rows_.data());
  row.Address = Addr;
  row.Instruction = Instruction;
  row.Boxes[ColumnOf(TimeSlot)] = ChartColours::Fetch;
  NextRowId_ = static_cast<int16_t>((NextRowId_ + 1) % kChartRows);
  // RowsUsed_ stops at the last row. The fetch that fills it sets ChartFull_, and the next one
  // scrolls first and then reuses that row.
  if (RowsUsed_ == kChartRows - 1)
    ChartFull_ = true;
  else
    ++RowsUsed_;
  return id;
}

// The top row goes; the others move up and the bottom row starts empty.
void PipelineChart::ScrollInstructionRows() {
  Top_ = (Top_ + 1) % kChartRows;
  At(kChartRows - 1).Boxes.fill(ChartColours::Background);
}

// Addr is a row id here. IdRow_ can be out of date, so the row must still carry the same id; after
// a restart at 5, row 0 holds id 5 and a lookup of id 0 gives null.
PipelineChart::Row* PipelineChart::RowWithId(int16_t Addr) {
  if (Addr < 0 || Addr >= kChartRows) return nullptr;
  Row& row = Rows_[IdRow_[Addr]];
  return row.RowId == Addr ? &row : nullptr;
}

void PipelineChart::ShowPipelineStage(uint32_t Colour, int16_t Addr, int32_t TimeSlot) {
  Row* row = RowWithId(Addr);
  if (!row) return;
  row->Boxes[ColumnOf(TimeSlot)] = Colour;
}

// A bubble whose row is gone is neither painted nor counted; a colour without a rule is painted
// but gives no sound.
BubbleSound PipelineChart::ShowBubblePipelineStage(uint32_t BubbleColour, int16_t Addr, int32_t TimeSlot) {
  Row* row = RowWithId(Addr);
  if (!row) return {};
  row->Boxes[ColumnOf(TimeSlot)] = BubbleColour;
  for (const BubbleRule& rule : kBubbleRules) {
    if (rule.Colour != BubbleColour) continue;
    ++(this->*rule.Counter);
    return {rule.Frequency};
  }
  return {};
}

void PipelineChart::ShowEmptyPipelineStage(int16_t Addr, int32_t TimeSlot) {
  ShowPipelineStage(At(0).Boxes[0], Addr, TimeSlot);
}

void PipelineChart::ClearPipelineStageBoxes() {
  for (Row& row : Rows_) row.Boxes.fill(ChartColours::Background);
}

void PipelineChart::ClearPipelineInstructionBoxes() {
  for (Row& row : Rows_) {
    row.RowId = -1;
    row.Address = -1;
    row.Instruction.clear();
  }
}

void PipelineChart::FlushRows() {
  ClearPipelineInstructionBoxes();
  ClearPipelineStageBoxes();
  // Top_ must be 0 before the loop, so that row, ring place and id agree.
  Top_ = 0;
  for (int row = 0; row < kChartRows; ++row) {
    At(row).RowId = static_cast<int16_t>(row);
    IdRow_[row] = static_cast<int8_t>(row);
  }
  RowsUsed_ = 0;
  ChartFull_ = false;
  NextRowId_ = 0;
}

void PipelineChart::RestartRows(int16_t FirstRowId) {
  Top_ = 0;
  RowsUsed_ = 0;
  ChartFull_ = false;
  // The double modulo brings a negative id into range, as it will index IdRow_: -1 becomes
  // kChartRows - 1.
  NextRowId_ = static_cast<int16_t>(((FirstRowId % kChartRows) + kChartRows) % kChartRows);
}

void PipelineChart::ResetCounters() {
  DataHazards = ControlHazards = BusyStages = InstSyncs = 0;
}

}  // namespace pentavore
