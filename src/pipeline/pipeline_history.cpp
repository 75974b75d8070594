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
  Head_ = 0;
  LatestOfRowId_.fill(-1);
  Dropped_ = 0;
  RowIdsInTurn_ = true;
  FirstShownRecord = 0;
  ViewStart = 0;
}

PipelineHistoryRecord& PipelineHistory::AppendRecord(int16_t RowId) {
  const auto rowIds = static_cast<int16_t>(LatestOfRowId_.size());
  if (const PipelineHistoryRecord* last = Latest(); last && RowId != (last->RowId + 1) % rowIds)
    RowIdsInTurn_ = false;
  PipelineHistoryRecord* record = nullptr;
  if (HistoryCount() == kMaxRecords) {
    // The oldest record goes; the new one takes its place at the end of the ring.
    record = &Records_[Head_];
    Head_ = Head_ + 1 == Records_.size() ? 0 : Head_ + 1;
    ++Dropped_;
    FirstShownRecord = std::max(0, FirstShownRecord - 1);
    std::vector<PipelineStageEvent> events = std::move(record->Events);
    *record = PipelineHistoryRecord{};
    events.clear();
    record->Events = std::move(events);
  } else {
    record = &Records_.emplace_back();
  }
  if (record->Events.capacity() == 0) record->Events.reserve(kEventsReserved);
  record->RowId = RowId;
  if (RowId >= 0 && RowId < rowIds) LatestOfRowId_[RowId] = Dropped_ + HistoryCount() - 1;
  ViewStart = HistoryCount();
  return *record;
}

void PipelineHistory::Append(PipelineHistoryRecord Record) {
  PipelineHistoryRecord& record = AppendRecord(Record.RowId);
  if (Record.Events.capacity() == 0) Record.Events = std::move(record.Events);
  record = std::move(Record);
  if (record.Events.capacity() == 0) record.Events.reserve(kEventsReserved);
}

// The records from the first shown on are the at most eight on the chart, whose row ids differ.
void PipelineHistory::RecordStageEvent(int16_t RowId, int32_t TimeSlot, StageEventKind Kind, uint32_t Colour) {
  const int32_t first = std::max(0, FirstShownRecord);
  if (RowIdsInTurn_ && RowId >= 0 && RowId < static_cast<int16_t>(LatestOfRowId_.size())) {
    // Row ids are handed out in turn, so within eight records of the first shown the row
    // id's latest record is the only one that carries it.
    const int64_t latest = LatestOfRowId_[RowId] - Dropped_;
    const auto rowIds = static_cast<int64_t>(LatestOfRowId_.size());
    if (latest >= first && latest - first < rowIds && latest < HistoryCount() &&
        At(static_cast<int32_t>(latest)).RowId == RowId) {
      At(static_cast<int32_t>(latest)).Events.push_back({TimeSlot, Colour, Kind});
      return;
    }
  }
  for (int32_t k = first; k < HistoryCount(); ++k) {
    PipelineHistoryRecord& record = At(k);
    if (record.RowId != RowId) continue;
    record.Events.push_back({TimeSlot, Colour, Kind});
    return;
  }
}

}  // namespace pentavore
