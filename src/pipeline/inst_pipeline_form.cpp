/*
 * Builds the window of one instruction pipeline, wires its controls and turns the pipeline's
 * totals into the text of the statistics boxes. Construction lays the controls out, binds their
 * clicks, sets the starting ticks and last derives which options are enabled. The clock advances
 * the running totals; a snapshot of them is taken from time to time, and a refresh writes that
 * snapshot, not the totals themselves, to the boxes. The CPU window must be attached before a
 * flush can reach the stage registers. Buttons that change those registers first wait for a point
 * between two instructions.
 */
#include "pipeline/inst_pipeline_form.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "pipeline/jpredict_table_form.h"

namespace pentavore {
namespace {

constexpr int kBoxHeight = 315;

}  // namespace

// The tie rule is that of nearbyint in the default rounding mode: 0.125 becomes 12.5, then 12, and
// gives 0.12, while 0.375 becomes 37.5, then 38, and gives 0.38.
double RoundToHundredths(double Value) { return std::nearbyint(Value * 100.0) / 100.0; }

std::string StatisticText(double Value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", Value);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return Value < 0 ? text : " " + text;
}

InstPipelineForm::InstPipelineForm(Simulator& sim) : ToolForm(sim, "InstPipelineForm") {
  Resizable = false;
  ScaleWidth = 12600;
  ScaleHeight = 7800;
  DeclareControls();
  BindHandlers();
  // Taking a snapshot does not touch the boxes, so a window that becomes visible is brought up to
  // date here.
  Subscribe([this](Event What) {
    if (What == Event::Visibility && Visible()) RefreshDisplay();
  });
  // The window starts with the pipeline off and nothing recorded; UpdatePipelineOptions below then
  // brings the enabled states into line with these ticks.
  NoInstPipelineCheck.SetValue(1);
  NoHistoryCheck.SetValue(1);
  OutOfSeqCheck.SetVisible(false);
  OutOfSeqCheck.SetEnabled(false);
  JPredictCommand.SetEnabled(false);
  SoundOn = EnableSoundCheck.Ticked();
  UpdatePipelineOptions();
}

void InstPipelineForm::DeclareControls() {
  Add(ChartFrame).Move(120, 60, 12360, 3660);
  Add(InstructionsHeading, &ChartFrame).Move(120, 120, 2400, 255);
  Add(TimeSlotsHeading, &ChartFrame).Move(2640, 120, 2400, 255);
  Add(PipelineChartBox, &ChartFrame).Move(120, 420, 12120, 3120);

  Add(StatisticsFrame).Move(120, 3780, 3600, 2040);
  ClockCyclesText.Caption = "Clocks";
  InstructionsText.Caption = "Inst.";
  InstructionsText.ToolTipText = "Instruction count";
  CPIText.Caption = "CPI";
  CPIText.ToolTipText = "Clocks Per Instruction";
  SFText.Caption = "SF";
  SFText.ToolTipText = "Speed-up Factor";
  BusyStagesText.Caption = "Busy Stages";
  DataHazardsText.Caption = "Data Hazards";
  ControlHazardsText.Caption = "Control Hazards";
  InstSyncsText.Caption = "Inst. Syncs";
  AddArranged(StatisticsFrame,
              {&ClockCyclesText, &BusyStagesText, &InstructionsText, &DataHazardsText, &CPIText, &ControlHazardsText,
               &SFText, &InstSyncsText},
              2, kBoxHeight);
  for (TextBox* box : {&ClockCyclesText, &InstructionsText, &CPIText, &SFText, &BusyStagesText, &DataHazardsText,
                       &ControlHazardsText, &InstSyncsText})
    box->Locked = true;

  Add(KeyFrame).Move(3840, 3780, 3000, 2040);
  Add(KeyBox, &KeyFrame).Move(120, 240, 2760, 1680);

  Add(OptimizationsFrame).Move(6960, 3780, 2700, 2040);
  AddArranged(OptimizationsFrame, {&JumpPredCheck, &OpndFwdCheck, &OutOfSeqCheck, &JPredictCommand}, 1, kBoxHeight);

  Add(ControlFrame).Move(9780, 3780, 2700, 3420);
  PipelineStagesCombo.Caption = "Pipeline stages";
  AddArranged(ControlFrame,
              {&StayOnTopCheck, &NoBubblesCheck, &NoInstPipelineCheck, &NoHistoryCheck, &EnableSoundCheck,
               &PipelineStagesCombo, &FlushCommand, &SaveImageCommand},
              1, kBoxHeight);
  Add(HistoryFrame).Move(120, 5940, 6720, 900);
  UpHistoryCommand.ToolTipText = "Move back in history";
  DownHistoryCommand.ToolTipText = "Move forward in history";
  ToStartCommand.ToolTipText = "Go to start of history";
  ToEndCommand.ToolTipText = "Go to end of history";
  ResetCommand.ToolTipText = "Clear history";
  AddArranged(HistoryFrame, {&ToStartCommand, &UpHistoryCommand, &DownHistoryCommand, &ToEndCommand, &ResetCommand}, 5,
              375);
  // There is nothing to browse until a stopped run has left enough records.
  for (Button* button : {&UpHistoryCommand, &DownHistoryCommand, &ToStartCommand, &ToEndCommand, &ResetCommand})
    button->SetEnabled(false);
  AddWindowControls(false);
}

void InstPipelineForm::BindHandlers() {
  EnableSoundCheck.Click = [this] { EnableSoundCheckClick(); };
  JumpPredCheck.Click = [this] { JumpPredCheckClick(); };
  NoBubblesCheck.Click = [this] { NoBubblesCheckClick(); };
  NoInstPipelineCheck.Click = [this] { UpdatePipelineOptions(); };
  JPredictCommand.Click = [this] { JPredictCommandClick(); };
  PipelineStagesCombo.Click = [this] { PipelineStagesComboClick(); };
  FlushCommand.Click = [this] { FlushCommandClick(); };
  SaveImageCommand.Click = [this] { SaveImageCommandClick(); };
  StayOnTopCheck.Click = [this] { StayOnTopCheckClicked(); };
  UpHistoryCommand.Click = [this] { UpHistoryCommandClick(); };
  DownHistoryCommand.Click = [this] { DownHistoryCommandClick(); };
  ToStartCommand.Click = [this] { ToStartCommandClick(); };
  ToEndCommand.Click = [this] { ToEndCommandClick(); };
  ResetCommand.Click = [this] { ResetCommandClick(); };
}

// SimFrm is null until this is called, so the methods that use it test it first. The window keeps
// a plain pointer and does not own the CPU window.
void InstPipelineForm::SetProcessorNo(SimForm& MySimForm, int16_t CPUNo, int16_t PipelineNo) {
  SimFrm = &MySimForm;
  MyProcessorNo = CPUNo;
  MyPipelineNo = PipelineNo;
}

// ---------------------------------------------------------------------------
// Options

// Forwarding and prediction are offered only with the pipeline on and bubbles allowed;
// the history, sounds, bubbles and stages only with the pipeline on.
void InstPipelineForm::UpdatePipelineOptions() {
  const bool pipelined = Pipelined();
  // OutOfSeqCheck is hidden, but its enabled state carries the shared condition: the next two
  // lines read it back, so it must be set first. NoHistoryCheck serves the loop below in the same
  // way.
  OutOfSeqCheck.SetEnabled(!NoBubblesCheck.Ticked() && pipelined);
  OpndFwdCheck.SetEnabled(OutOfSeqCheck.Enabled());
  JumpPredCheck.SetEnabled(OutOfSeqCheck.Enabled());
  NoHistoryCheck.SetEnabled(pipelined);
  for (Control* control : std::initializer_list<Control*>{&EnableSoundCheck, &NoBubblesCheck, &PipelineStagesCombo})
    control->SetEnabled(NoHistoryCheck.Enabled());
}

// Pipelined() need not be tested here, because UpdatePipelineOptions enables this box only with
// the pipeline on.
void InstPipelineForm::NoBubblesCheckClick() {
  const bool bubbles = !NoBubblesCheck.Ticked();
  OpndFwdCheck.SetEnabled(bubbles);
  JumpPredCheck.SetEnabled(bubbles);
  OutOfSeqCheck.SetEnabled(bubbles);
}

void InstPipelineForm::JPredictCommandClick() {
  if (!SimFrm || !SimFrm->JPredictTableFrm) return;
  SimFrm->JPredictTableFrm->Show();
  Sim.Host().BringToForeground(*SimFrm->JPredictTableFrm);
}

// Without a CPU window no instruction can be under way, so the change may go ahead. On false the
// caller must leave the pipeline as it is.
bool InstPipelineForm::BetweenInstructions() { return !SimFrm || SimFrm->WaitBetweenInstructions(); }

void InstPipelineForm::PipelineStagesComboClick() {
  if (!BetweenInstructions()) return;
  const std::string stages = PipelineStagesCombo.Text();
  // An empty choice keeps the present stage count, but the flush below still takes place.
  if (!stages.empty()) CurrentPipelineStages = static_cast<int16_t>(std::atoi(stages.c_str()));
  FlushPipeline();
}

void InstPipelineForm::StayOnTopCheckClicked() {
  StayOnTopCheckClick();
  if (SimFrm && SimFrm->JPredictTableFrm) SimFrm->JPredictTableFrm->StayOnTopCheck.SetValue(StayOnTopCheck.Value());
}

// ---------------------------------------------------------------------------
// Flushing and the chart

void InstPipelineForm::FlushPipeline() {
  // The CPU side is flushed before the chart's rows, and the refresh comes last so that the boxes
  // and the chart show the state after both.
  if (SimFrm) SimFrm->FlushInstPipeline(MyPipelineNo);
  Chart.FlushRows();
  RefreshDisplay();
}

void InstPipelineForm::ClearStatistics() {
  Chart.ClearPipelineStageBoxes();
  Chart.ClearPipelineInstructionBoxes();
  InstPipelineCycle = 0;
  InstructionsExecuted = 0;
  TotalClocks = TotalInstructions = 0;
  // This also clears Shown, so the next refresh blanks the total boxes instead of showing zeros.
  Statistics = {};
  // Drops the counts of a browsed record, so that the boxes go back to the chart's own counts.
  ShownBubbles.reset();
  // While this flag is set the execute step only draws stage-busy bubbles. Left over from a jump
  // that was dropped, it would hold up the instructions fetched afterwards.
  JumpDecisionPending = false;
  Registers.InvalidateMemWritePendingAddrBuffer();
}

void InstPipelineForm::FlushCommandClick() {
  if (!BetweenInstructions()) return;
  FlushPipeline();
  Chart.ResetCounters();
  // The refresh inside FlushPipeline ran before the counters were reset, so a second one is
  // needed.
  RefreshDisplay();
}


// The running totals go on growing between snapshots: 30 clocks into a run the boxes still stand
// at 24, and the next regular snapshot takes 48.
void InstPipelineForm::TakeStatistics() {
  Statistics.Shown = true;
  Statistics.Clocks = TotalClocks;
  Statistics.Instructions = TotalInstructions;
}

void InstPipelineForm::RefreshDisplay() {
  if (Statistics.Shown) {
    ClockCyclesText.SetText(StatisticText(Statistics.Clocks));
    InstructionsText.SetText(StatisticText(Statistics.Instructions));
    // With no instruction yet, CPI and SF keep what they showed.
    if (Statistics.Instructions > 0) {
      // The cast keeps the fraction that integer division would lose: 24 clocks for 7 instructions
      // give 3.43, not 3. The speed-up is worked out from this rounded value, so with 5 stages it
      // is 5 / 3.43, shown as 1.46.
      const double cpi = RoundToHundredths(static_cast<double>(Statistics.Clocks) / Statistics.Instructions);
      CPIText.SetText(StatisticText(cpi));
      const double stages = CurrentPipelineStages == 5 ? 5.0 : 7.0;
      // The rounded CPI can be 0, for instance with no clocks counted; the box is then emptied
      // instead of dividing by zero.
      SFText.SetText(cpi > 0 ? StatisticText(RoundToHundredths(stages / cpi)) : std::string());
    }
  } else {
    for (TextBox* box : {&ClockCyclesText, &InstructionsText, &CPIText, &SFText}) box->SetText({});
  }
  // Unlike the totals, the bubble counts do not wait for a snapshot. While a history record is
  // browsed, its own counts take their place.
  const BubbleCounts bubbles = ShownBubbles ? *ShownBubbles : Bubbles();
  BusyStagesText.SetText(std::to_string(bubbles.BusyStages));
  DataHazardsText.SetText(std::to_string(bubbles.DataHazards));
  ControlHazardsText.SetText(std::to_string(bubbles.ControlHazards));
  InstSyncsText.SetText(std::to_string(bubbles.InstSyncs));
  PipelineChartBox.Changed(Change::Items);
}

void InstPipelineForm::SaveImageCommandClick() {
  FileDialogRequest request;
  request.Title = "Save Image";
  request.Filter = "Bitmap (*.bmp)|*.bmp";
  request.DefaultExt = ".bmp";
  request.AskBeforeOverwrite = true;
  // The stay-on-top state is toggled for the time of the dialog. The second toggle has to come
  // before the test for a cancelled dialog, or cancelling would leave the windows switched over.
  Sim.ToggleStayOnTopWindows();
  const std::optional<FileDialogChoice> choice = Sim.Host().ShowSaveDialog(request);
  Sim.ToggleStayOnTopWindows();
  if (!choice) return;
  Sim.SaveWindowImage(*this, choice->FileName);
}

}  // namespace pentavore
