// The pipeline window: its chart's rows, the bubble counts, the options it offers, FLUSH
// and the picture of the window.

#include "pipeline/jpredict_table_form.h"
#include "pipeline/pipeline_fixture.h"

namespace pentavore {
namespace {

using PipelineWindow = PipelineFixture;

// The chart holds eight rows, so a ninth fetch pushes the oldest row off the top and takes over
// its id. Rows are read by their place on screen, but later stages reach them by id, so the two
// must not be mixed up once the chart has scrolled.
TEST_F(PipelineWindow, TheNinthInstructionScrollsTheChartAndRowIdsComeRound) {
  PipelineChart chart;
  // The loop index serves as both address and time slot, so instruction 8 has address 8, is
  // fetched in slot 8 and gets id 8 % 8 = 0.
  for (int16_t i = 0; i < 9; ++i) EXPECT_EQ(chart.ShowFetchPipelineStage(InternedText("NOP"), i, i), i % 8);
  EXPECT_EQ(chart.RowAddressText(0), "0001");
  EXPECT_EQ(chart.RowAddressText(7), "0008");
  EXPECT_EQ(chart.RowId(7), 0);
  // The newest row has its fetch box in slot 8 and nothing in slot 7; the eighth instruction, now
  // one row higher, keeps its box in slot 7.
  EXPECT_EQ(chart.BoxColour(7, 8), ChartColours::Fetch);
  EXPECT_EQ(chart.BoxColour(7, 7), ChartColours::Background);
  EXPECT_EQ(chart.BoxColour(6, 7), ChartColours::Fetch);
  // A later stage of the ninth instruction goes to its row by its id.
  chart.ShowPipelineStage(ChartColours::Decode, 0, 9);
  EXPECT_EQ(chart.BoxColour(7, 9), ChartColours::Decode);
}

TEST_F(PipelineWindow, OnlyBubblesOfTheKeysColoursAreCounted) {
  PipelineChart chart;
  const int16_t row = chart.ShowFetchPipelineStage(InternedText("ADD R01, R02"), 0, 0);
  // Execute is no bubble colour: the box is painted all the same, but the frequency returned stays
  // 0.
  EXPECT_EQ(chart.ShowBubblePipelineStage(ChartColours::Execute, row, 1).Frequency, 0);
  EXPECT_EQ(chart.BoxColour(0, 1), ChartColours::Execute);
  chart.ShowBubblePipelineStage(ChartColours::ControlHazard, row, 2);
  chart.ShowBubblePipelineStage(ChartColours::InstSeqSync, 9, 3);  // no row has id 9
  EXPECT_EQ(chart.ControlHazards, 1);
  // An id that matches no row leaves both the count and the chart untouched.
  EXPECT_EQ(chart.InstSyncs, 0);
  EXPECT_EQ(chart.BoxColour(0, 3), ChartColours::Background);
}

TEST_F(PipelineWindow, ThePipelinesOptionsAreOfferedOnlyWithThePipeline) {
  InstPipelineForm& window = Pipeline();
  EXPECT_TRUE(window.NoInstPipelineCheck.Ticked());
  for (const Control* option : std::initializer_list<const Control*>{
           &window.OpndFwdCheck, &window.JumpPredCheck, &window.NoBubblesCheck, &window.NoHistoryCheck,
           &window.EnableSoundCheck, &window.PipelineStagesCombo})
    EXPECT_FALSE(option->Enabled()) << option->Name();
  EXPECT_FALSE(window.OutOfSeqCheck.Visible());

  window.NoInstPipelineCheck.SetValue(0);
  for (const Control* option : std::initializer_list<const Control*>{
           &window.OpndFwdCheck, &window.JumpPredCheck, &window.NoBubblesCheck, &window.NoHistoryCheck,
           &window.EnableSoundCheck, &window.PipelineStagesCombo})
    EXPECT_TRUE(option->Enabled()) << option->Name();

  // Ticking this option takes forwarding and prediction away again, though the pipeline stays on.
  window.NoBubblesCheck.SetValue(1);
  EXPECT_FALSE(window.OpndFwdCheck.Enabled());
  EXPECT_FALSE(window.JumpPredCheck.Enabled());

  EXPECT_FALSE(window.JPredictCommand.Enabled());
  window.NoBubblesCheck.SetValue(0);
  // The table's button needs prediction ticked, and that option is offered again only after the
  // no-bubbles tick is gone, hence this order.
  window.JumpPredCheck.SetValue(1);
  ASSERT_TRUE(window.JPredictCommand.Enabled());
  window.JPredictCommand.RaiseClick();
  EXPECT_TRUE(Cpu0.JPredictTableFrm->Visible());

  // The tick is passed on to the prediction table's window, which is already open here.
  window.StayOnTopCheck.SetValue(1);
  EXPECT_TRUE(Cpu0.JPredictTableFrm->StayOnTopCheck.Ticked());
}

// A flush blanks the figures and the chart; the FLUSH button also zeroes the bubble counts.
TEST_F(PipelineWindow, AFlushStartsTheFiguresAndTheChartAfresh) {
  UsePipeline(false);
  LoadCode({"MOV #1, R01", "ADD R01, R02", "HLT"});
  Cpu0.RunCommand.RaiseClick();
  // The run ends itself at HLT; the bound of 50 ticks keeps a run that never stops from hanging
  // the test.
  for (int tick = 0; tick < 50 && !Cpu0.StopRun; ++tick) Platform.Advance(1);
  InstPipelineForm& window = Pipeline();
  EXPECT_EQ(window.CPIText.Text(), " 2.67");  // 8 clocks, 3 instructions
  // ADD reads R01, which the MOV just before it writes, so one bubble is counted.
  EXPECT_EQ(window.DataHazardsText.Text(), "1");
  Cpu0.FlushAllPipelines();
  Cpu0.RefreshMachineDisplay();
  for (const TextBox* box : {&window.CPIText, &window.SFText, &window.InstructionsText, &window.ClockCyclesText})
    EXPECT_EQ(box->Text(), "") << box->Name();
  // The count has to outlive this flush, so that the 0 further down can come only from the button.
  EXPECT_EQ(window.DataHazardsText.Text(), "1");
  EXPECT_EQ(window.Chart.BoxColour(0, 0), ChartColours::Background);
  window.FlushCommand.RaiseClick();
  EXPECT_EQ(window.DataHazardsText.Text(), "0");
  EXPECT_EQ(window.Chart.RowsUsed(), 0);
}

TEST_F(PipelineWindow, SaveImageWritesABitmapOfTheWindow) {
  InstPipelineForm& window = Pipeline();
  // An empty choice plays a cancelled dialog: the request is still recorded, but no bitmap is
  // written.
  Platform.ScriptSaveDialog(std::nullopt);
  window.SaveImageCommand.RaiseClick();
  EXPECT_TRUE(Platform.SavedBitmaps.empty());
  ASSERT_EQ(Platform.FileRequests.size(), 1u);
  EXPECT_EQ(Platform.FileRequests[0].Filter, "Bitmap (*.bmp)|*.bmp");
  EXPECT_EQ(Platform.FileRequests[0].DefaultExt, ".bmp");

  Platform.ScriptSaveDialog(FileDialogChoice{"chart.bmp", 1});
  window.SaveImageCommand.RaiseClick();
  // Comparing the whole list also shows that the cancelled save added nothing to it.
  EXPECT_EQ(Platform.SavedBitmaps, (std::vector<std::string>{"chart.bmp"}));

  // A failed write must reach the user as a notice that names the chosen file.
  Platform.BitmapSavesFail = true;
  Platform.ScriptSaveDialog(FileDialogChoice{"locked.bmp", 1});
  window.SaveImageCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Image save error: Cannot write the file locked.bmp", 48}));
}

}  // namespace
}  // namespace pentavore
