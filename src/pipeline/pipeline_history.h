#pragma once
// The history of a pipeline chart: every instruction fetched during a run, with every box
// drawn for it, so that the run can be shown again eight rows at a time after it stopped.
// The history is bounded: past its cap the oldest records go, and the positions that
// point into it move with them.

#include <array>
#include <cstdint>
#include <vector>

#include "shell/interned_text.h"

namespace pentavore {

// What a box drawn for an instruction after its fetch was.
enum class StageEventKind : int16_t {
  FetchAgain = -1,
  Decode = 0,
  ReadOperands = 1,
  Execute = 2,
  WriteResult = 3,
  Empty = 4,
  Bubble = 5,
};

struct PipelineStageEvent {
  int32_t TimeSlot = 0;
  uint32_t Colour = 0;  // a bubble's colour; 0 for the other kinds
  StageEventKind Kind = StageEventKind::Decode;
};

struct BubbleCounts {
  int32_t DataHazards = 0;
  int32_t ControlHazards = 0;
  int32_t BusyStages = 0;
  int32_t InstSyncs = 0;
};

struct PipelineHistoryRecord {
  int32_t TimeSlot = 0;
  int16_t Addr = 0;
  InternedText Instruction;
  int16_t RowId = 0;
  // The running totals and bubble counts, brought up to date while it is the latest record.
  int32_t Instructions = 0;
  int32_t Clocks = 0;
  BubbleCounts Bubbles;
  std::vector<PipelineStageEvent> Events;
};

class PipelineHistory {
 public:
  static constexpr int32_t kMaxRecords = 32767;

  void Clear();
  // Past the cap, the record that goes gives its storage to the new one, so a long run
  // records without allocating.
  void Append(PipelineHistoryRecord Record);
  // Appends an empty record for the instruction on chart row RowId and returns it to be
  // filled in; its event list keeps the storage of the record it reuses.
  PipelineHistoryRecord& AppendRecord(int16_t RowId);
  // The event goes to the record shown on the chart with that row id; none: nothing.
  void RecordStageEvent(int16_t RowId, int32_t TimeSlot, StageEventKind Kind, uint32_t Colour);
  // The chart scrolled: its top row shows the next record.
  void ChartScrolled() { ++FirstShownRecord; }

  int32_t HistoryCount() const { return static_cast<int32_t>(Records_.size()); }
  const PipelineHistoryRecord& Record(int32_t Index) const { return Records_.at(Slot(Index)); }
  PipelineHistoryRecord* Latest() { return Records_.empty() ? nullptr : &Records_[Slot(HistoryCount() - 1)]; }

  int32_t FirstShownRecord = 0;  // the record in chart row 0 while recording
  int32_t ViewStart = 0;         // the first record shown when replaying; HistoryCount while recording

 private:
  // The record appended last for each row id, counted from the first record ever appended
  // since Clear (Dropped_ of them have gone past the cap).
  std::array<int64_t, 8> LatestOfRowId_{-1, -1, -1, -1, -1, -1, -1, -1};
  int64_t Dropped_ = 0;
  // Every record since Clear took the row id after the one before it.
  bool RowIdsInTurn_ = true;
  // The records in a ring: once the cap is reached the oldest is at Head_ and the next
  // record takes its place.
  std::vector<PipelineHistoryRecord> Records_;
  size_t Head_ = 0;
  size_t Slot(int32_t Index) const {
    const size_t slot = Head_ + static_cast<size_t>(Index);
    return slot < Records_.size() ? slot : slot - Records_.size();
  }
  PipelineHistoryRecord& At(int32_t Index) { return Records_[Slot(Index)]; }
};

}  // namespace pentavore
