// The pipeline window's drawing of the chart, its recording of a run and the replay of
// what it recorded, eight rows at a time.

#include <algorithm>
#include <array>

#include "app/simulator.h"
#include "pipeline/inst_pipeline_form.h"

namespace pentavore {
namespace {

// Draws each pipeline event on the chart and, while recording, stores it in the history, from
// which eight instructions at a time can be drawn again. Live clocks and replay share the same
// drawing methods; the Replaying flag keeps a replay from clearing the history or counting
// bubbles. A fetch on an unused chart starts a new history, stopping a run enables browsing, and
// the history buttons move ViewStart before ReplayHistory redraws from there.
struct StageKey {
  uint32_t Colour;
  StageEventKind Kind;
};
// Entries follow the order of StageEventKind, which starts at -1, because the replay indexes this
// table by kind plus one.
constexpr std::array<StageKey, 5> kStageKeys{{
    {ChartColours::Fetch, StageEventKind::FetchAgain},
    {ChartColours::Decode, StageEventKind::Decode},
    {ChartColours::ReadOperands, StageEventKind::ReadOperands},
    {ChartColours::Execute, StageEventKind::Execute},
    {ChartColours::WriteResult, StageEventKind::WriteResult},
}};

}  // namespace

BubbleCounts InstPipelineForm::Bubbles() const {
  return {Chart.DataHazards, Chart.ControlHazards, Chart.BusyStages, Chart.InstSyncs};
}

int16_t InstPipelineForm::ShowFetchPipelineStage(InternedText Instruction, int16_t Addr, int32_t TimeSlot) {
  // Read before the chart takes the fetch, since that call can itself change whether the chart is
  // full.
  const bool scrolls = Chart.IsFull();
  if (!scrolls && Chart.RowsUsed() == 0 && !Replaying) InitPipelineHistory();
  const int16_t id = Chart.ShowFetchPipelineStage(Instruction, Addr, TimeSlot);
  if (scrolls) History.ChartScrolled();
  if (Recording()) {
    PipelineHistoryRecord& record = History.AppendRecord(id);
    record.TimeSlot = TimeSlot;
    record.Addr = Addr;
    record.Instruction = Instruction;
    record.Instructions = TotalInstructions;
    record.Clocks = TotalClocks;
    record.Bubbles = Bubbles();
  }
  return id;
}

void InstPipelineForm::ShowStagePipelineStage(uint32_t StageColour, int16_t Addr, int32_t TimeSlot) {
  Chart.ShowPipelineStage(StageColour, Addr, TimeSlot);
  if (!Recording()) return;
  // A colour that is not in the table is drawn but leaves no event.
  for (const StageKey& key : kStageKeys)
    if (key.Colour == StageColour) History.RecordStageEvent(Addr, TimeSlot, key.Kind, 0);
}

void InstPipelineForm::ShowEmptyPipelineStage(int16_t Addr, int32_t TimeSlot) {
  Chart.ShowEmptyPipelineStage(Addr, TimeSlot);
  if (Recording()) History.RecordStageEvent(Addr, TimeSlot, StageEventKind::Empty, 0);
}

// A replayed bubble is drawn in its colour, neither counted nor sounded.
void InstPipelineForm::ShowBubblePipelineStage(uint32_t BubbleColour, int16_t Addr, int32_t TimeSlot) {
  if (Replaying) {
    Chart.ShowPipelineStage(BubbleColour, Addr, TimeSlot);
    return;
  }
  // Without this check, a row id not on the chart would still add a bubble event to the history.
  if (!Chart.HasRow(Addr)) return;
  const BubbleSound sound = Chart.ShowBubblePipelineStage(BubbleColour, Addr, TimeSlot);
  if (SoundOn && sound.Frequency > 0) Sim.Host().Beep(sound.Frequency, sound.Milliseconds);
  if (!Recording()) return;
  // The counts are running totals, so they go to the newest record even when the bubble belongs to
  // an older instruction.
  if (PipelineHistoryRecord* latest = History.Latest()) latest->Bubbles = Bubbles();
  History.RecordStageEvent(Addr, TimeSlot, StageEventKind::Bubble, BubbleColour);
}

void InstPipelineForm::InitPipelineHistory() {
  History.Clear();
  History.ViewStart = 0;
  SetHistoryButtons(false, false);
  ResetCommand.SetEnabled(false);
  Chart.ResetCounters();
  ShownBubbles.reset();
  RefreshDisplay();
}

void InstPipelineForm::StopPipelineHistory() {
  // Up to eight records already fit on the chart, so browsing needs at least nine.
  const bool browsable = History.HistoryCount() > kChartRows && !NoHistoryCheck.Ticked();
  SetHistoryButtons(browsable, false);
  ResetCommand.SetEnabled(browsable);
}

void InstPipelineForm::UpdateEndStageStats() {
  if (!Recording()) return;
  PipelineHistoryRecord* latest = History.Latest();
  if (!latest) return;
  // The fetch stored these totals; refreshing them covers the clocks that pass before the next
  // record is appended.
  latest->Instructions = TotalInstructions;
  latest->Clocks = TotalClocks;
  latest->Bubbles = Bubbles();
}

void InstPipelineForm::SetHistoryButtons(bool Back, bool Forward) {
  UpHistoryCommand.SetEnabled(Back);
  ToStartCommand.SetEnabled(Back);
  DownHistoryCommand.SetEnabled(Forward);
  ToEndCommand.SetEnabled(Forward);
}

void InstPipelineForm::ToStartCommandClick() {
  History.ViewStart = 0;
  ReplayHistory(true);
}

void InstPipelineForm::ToEndCommandClick() {
  // This equals the last valid start, so the replay takes no further step and only turns the
  // forward buttons off.
  History.ViewStart = History.HistoryCount() - kChartRows;
  ReplayHistory(false);
}

void InstPipelineForm::ReplayHistory(bool Up) {
  const int32_t count = History.HistoryCount();
  if (count <= kChartRows) return;
  const int32_t last = count - kChartRows;  // the first record of the last eight
  int32_t& start = History.ViewStart;
  if (Up) {
    if (start <= 0) {
      SetHistoryButtons(false, true);
    } else {
      SetHistoryButtons(true, true);
      // After recording, ViewStart equals the count. With 20 records the first step up goes from
      // 20 to 12, showing records 12 to 19, and the next goes to 11.
      start = start == count ? last : start - 1;
      if (start == 0) SetHistoryButtons(false, true);
    }
  } else if (start < last) {
    SetHistoryButtons(true, true);
    if (++start == last) SetHistoryButtons(true, false);
  } else {
    SetHistoryButtons(true, false);
  }
  start = std::clamp(start, 0, last);
  Replaying = true;
  Chart.ClearPipelineStageBoxes();
  Chart.ClearPipelineInstructionBoxes();
  // Row ids continue from the recorded one: starting at 4, the rows get 4 to 7, then 0 to 3.
  Chart.RestartRows(History.Record(start).RowId);
  for (int32_t k = start; k < start + kChartRows; ++k) {
    const PipelineHistoryRecord& record = History.Record(k);
    const int16_t id = ShowFetchPipelineStage(record.Instruction, record.Addr, record.TimeSlot);
    // Each record overwrites the last, so the totals left showing are those of the bottom row.
    Statistics = {true, record.Clocks, record.Instructions};
    for (const PipelineStageEvent& event : record.Events) {
      switch (event.Kind) {
        case StageEventKind::Empty:
          ShowEmptyPipelineStage(id, event.TimeSlot);
          break;
        case StageEventKind::Bubble:
          ShowBubblePipelineStage(event.Colour, id, event.TimeSlot);
          break;
        default:
          // Decode is 0 and so picks entry 1; FetchAgain, -1, picks entry 0.
          ShowStagePipelineStage(kStageKeys.at(static_cast<int>(event.Kind) + 1).Colour, id, event.TimeSlot);
          break;
      }
    }
    ShownBubbles = record.Bubbles;
  }
  Replaying = false;
  RefreshDisplay();
}

}  // namespace pentavore
