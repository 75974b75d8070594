#include "pipeline/pipeline_history.h"

#include <algorithm>
#include <utility>

namespace pentavore {

namespace {

// Enough for the boxes of an instruction that goes through the pipeline without long waits.
constexpr size_t kEventsReserved = 8;

}  // namespace

void PipelineHistory::Clear() {
  Records_.clear();
  LatestOfRowId_.fill(-1);
  Dropped_ = 0;
  RowIdsInTurn_ = true;
  FirstShownRecord = 0;
  ViewStart = 0;
}

void PipelineHistory::Append(PipelineHistoryRecord Record) {
  if (HistoryCount() == kMaxRecords) {
    if (Record.Events.capacity() == 0) {
      Record.Events = std::move(Records_.front().Events);
      Record.Events.clear();
    }
    Records_.pop_front();
    ++Dropped_;
    FirstShownRecord = std::max(0, FirstShownRecord - 1);
  }
  if (Record.Events.capacity() == 0) Record.Events.reserve(kEventsReserved);
  const auto rowIds = static_cast<int16_t>(LatestOfRowId_.size());
  if (const PipelineHistoryRecord* last = Latest(); last && Record.RowId != (last->RowId + 1) % rowIds)
    RowIdsInTurn_ = false;
  if (Record.RowId >= 0 && Record.RowId < rowIds) LatestOfRowId_[Record.RowId] = Dropped_ + HistoryCount();
  Records_.push_back(std::move(Record));
  ViewStart = HistoryCount();
}

// The records from the first shown on are the at most eight on the chart, whose row ids differ.
void PipelineHistory::RecordStageEvent(int16_t RowId, int32_t TimeSlot, StageEventKind Kind, uint32_t Colour) {
  const int32_t first = std::max(0, FirstShownRecord);
  if (RowIdsInTurn_ && RowId >= 0 && RowId < static_cast<int16_t>(LatestOfRowId_.size())) {
    // Row ids are handed out in turn, so within eight records of the first shown the row
    // id's latest record is the only one that carries it.
    const int64_t latest = LatestOfRowId_[RowId] - Dropped_;
    const auto rowIds = static_cast<int64_t>(LatestOfRowId_.size());
    if (latest >= first && latest - first < rowIds && latest < HistoryCount() && Records_[latest].RowId == RowId) {
      Records_[latest].Events.push_back({TimeSlot, Colour, Kind});
      return;
    }
  }
  for (int32_t k = first; k < HistoryCount(); ++k) {
    PipelineHistoryRecord& record = Records_[k];
    if (record.RowId != RowId) continue;
    record.Events.push_back({TimeSlot, Colour, Kind});
    return;
  }
}

}  // namespace pentavore
