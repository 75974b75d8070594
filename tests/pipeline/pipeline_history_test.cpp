// The history of a run: recorded while the chart runs, browsed eight rows at a time
// after the run, with bubbles drawn again but not counted.

#include "pipeline/pipeline_fixture.h"

namespace pentavore {
namespace {

class PipelineHistoryTest : public PipelineFixture {
 protected:
  void Recording() {
    UsePipeline(false);
    Pipeline().NoHistoryCheck.SetValue(0);
    Pipeline().EnableSoundCheck.SetValue(1);
    Pipeline().EnableSoundCheckClick();
  }
  // Instructions Count MOVs long, each waiting on the one before it (a data hazard each).
  void LoadChain(int Count) {
    std::vector<std::string> code{"MOV #1, R01"};
    for (int i = 1; i < Count; ++i) code.push_back("ADD R01, R01");
    code.push_back("HLT");
    LoadCode(code);
  }
  bool Enabled(Button& B) { return B.Enabled(); }
};

TEST_F(PipelineHistoryTest, EightRecordsOrFewerLeaveTheButtonsDisabled) {
  Recording();
  LoadChain(7);  // seven instructions and HLT: eight records
  Run();
  InstPipelineForm& window = Pipeline();
  EXPECT_EQ(window.History.HistoryCount(), 8);
  EXPECT_FALSE(Enabled(window.UpHistoryCommand));
  EXPECT_FALSE(Enabled(window.ResetCommand));
  window.ReplayHistory(true);
  EXPECT_FALSE(window.Replaying);
  EXPECT_EQ(window.History.ViewStart, 8);
}

TEST_F(PipelineHistoryTest, BrowsingShowsEightRecordsAtATimeAndRedrawsTheirBoxes) {
  Recording();
  LoadChain(11);  // twelve records
  Run();
  InstPipelineForm& window = Pipeline();
  ASSERT_EQ(window.History.HistoryCount(), 12);
  EXPECT_TRUE(Enabled(window.UpHistoryCommand));
  EXPECT_TRUE(Enabled(window.ToStartCommand));
  EXPECT_TRUE(Enabled(window.ResetCommand));
  EXPECT_FALSE(Enabled(window.DownHistoryCommand));
  // The live chart, as the first "<<" must show it again.
  std::vector<std::string> live;
  for (int row = 0; row < kChartRows; ++row) live.push_back(window.Chart.RowInstruction(row) + ChartRow(row, 24));
  const std::string dataHazards = window.DataHazardsText.Text();
  ASSERT_NE(dataHazards, "0");
  const size_t beeps = Platform.Beeps.size();
  ASSERT_GT(beeps, 0u);

  window.UpHistoryCommand.RaiseClick();
  EXPECT_EQ(window.History.ViewStart, 4);
  for (int row = 0; row < kChartRows; ++row)
    EXPECT_EQ(window.Chart.RowInstruction(row) + ChartRow(row, 24), live[row]) << row;
  for (Button* b : {&window.UpHistoryCommand, &window.DownHistoryCommand, &window.ToStartCommand, &window.ToEndCommand})
    EXPECT_TRUE(b->Enabled());
  // Replayed bubbles are neither counted nor sounded; the boxes show the record's counts.
  EXPECT_EQ(window.DataHazardsText.Text(), dataHazards);
  EXPECT_EQ(Platform.Beeps.size(), beeps);

  window.UpHistoryCommand.RaiseClick();
  EXPECT_EQ(window.History.ViewStart, 3);
  EXPECT_EQ(window.Chart.RowInstruction(0), "ADD R01, R01");

  window.ToStartCommand.RaiseClick();
  EXPECT_EQ(window.History.ViewStart, 0);
  EXPECT_EQ(window.Chart.RowInstruction(0), "MOV #1, R01");
  EXPECT_EQ(window.Chart.RowAddressText(0), "0000");
  EXPECT_FALSE(window.UpHistoryCommand.Enabled());
  EXPECT_TRUE(window.ToEndCommand.Enabled());
  // The totals are those of the last record shown.
  EXPECT_EQ(window.InstructionsText.Text(), StatisticText(window.History.Record(7).Instructions));

  window.ToEndCommand.RaiseClick();
  EXPECT_EQ(window.History.ViewStart, 4);
  EXPECT_FALSE(window.DownHistoryCommand.Enabled());
  EXPECT_TRUE(window.UpHistoryCommand.Enabled());
  EXPECT_EQ(window.Chart.RowInstruction(7), "HLT");

  window.ResetCommand.RaiseClick();
  EXPECT_EQ(window.History.HistoryCount(), 0);
  EXPECT_FALSE(window.UpHistoryCommand.Enabled());
}

TEST_F(PipelineHistoryTest, NoHistoryRecordingRecordsNothing) {
  UsePipeline(false);
  LoadChain(11);
  Run();
  EXPECT_EQ(Pipeline().History.HistoryCount(), 0);
  EXPECT_FALSE(Pipeline().UpHistoryCommand.Enabled());
}

TEST(PipelineHistoryBound, PastItsCapTheOldestRecordsGo) {
  PipelineHistory history;
  for (int32_t i = 0; i < PipelineHistory::kMaxRecords + 5; ++i) {
    PipelineHistoryRecord record;
    record.TimeSlot = i;
    record.RowId = static_cast<int16_t>(i % kChartRows);
    history.Append(std::move(record));
    if (i >= kChartRows) history.ChartScrolled();
    // Each record gets its fetch box; a record that reuses a dropped one's storage starts empty.
    history.RecordStageEvent(static_cast<int16_t>(i % kChartRows), i, StageEventKind::FetchAgain, 0);
  }
  EXPECT_EQ(history.HistoryCount(), PipelineHistory::kMaxRecords);
  EXPECT_EQ(history.Record(0).TimeSlot, 5);
  EXPECT_EQ(history.ViewStart, PipelineHistory::kMaxRecords);
  // The records on the chart are still the last eight: an event finds its own.
  EXPECT_EQ(history.FirstShownRecord, PipelineHistory::kMaxRecords - kChartRows);
  history.RecordStageEvent(static_cast<int16_t>((PipelineHistory::kMaxRecords + 4) % kChartRows), 1,
                           StageEventKind::Decode, 0);
  const PipelineHistoryRecord& latest = history.Record(history.HistoryCount() - 1);
  ASSERT_EQ(latest.Events.size(), 2u);
  EXPECT_EQ(latest.Events[0].TimeSlot, PipelineHistory::kMaxRecords + 4);
  EXPECT_EQ(latest.Events[1].Kind, StageEventKind::Decode);
  EXPECT_EQ(history.Record(0).Events.size(), 1u);
}

}  // namespace
}  // namespace pentavore
