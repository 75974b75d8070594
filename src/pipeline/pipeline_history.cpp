#include "pipeline/pipeline_history.h"

#include <algorithm>
#include <utility>

namespace pentavore {

void PipelineHistory::Clear() {
  Records_.clear();
  FirstShownRecord = 0;
  ViewStart = 0;
}

void PipelineHistory::Append(PipelineHistoryRecord Record) {
  if (HistoryCount() == kMaxRecords) {
    Records_.pop_front();
    FirstShownRecord = std::max(0, FirstShownRecord - 1);
  }
  Records_.push_back(std::move(Record));
  ViewStart = HistoryCount();
}

// The records from the first shown on are the at most eight on the chart, whose row ids differ.
void PipelineHistory::RecordStageEvent(int16_t RowId, int32_t TimeSlot, StageEventKind Kind, uint32_t Colour) {
  for (int32_t k = std::max(0, FirstShownRecord); k < HistoryCount(); ++k) {
    PipelineHistoryRecord& record = Records_[k];
    if (record.RowId != RowId) continue;
    record.Events.push_back({TimeSlot, Colour, Kind});
    return;
  }
}

}  // namespace pentavore
