#pragma once
// The window of one instruction pipeline of a CPU ("Instruction Pipeline n: CPU m"). It
// holds the pipeline's machine state (the stage registers and pending memory writes) and
// shows the pipeline as a chart of instructions against clocks, with the clock and
// instruction totals, clocks per instruction, the speed-up factor and the bubble counts.
// Its check boxes are the pipeline's options, which the CPU reads.

#include <cstdint>
#include <optional>
#include <string>

#include "pipeline/pipeline_chart.h"
#include "pipeline/pipeline_history.h"
#include "pipeline/pipeline_registers.h"
#include "shell/tool_form.h"

namespace pentavore {

class Simulator;
class SimForm;

// The totals the statistics boxes show: taken every 24 clocks and when a run stops.
struct PipelineStatistics {
  bool Shown = false;
  int32_t Clocks = 0;
  int32_t Instructions = 0;
};

// A number as the statistics boxes show it: a blank in the sign's place, no trailing zeros.
std::string StatisticText(double Value);
// Rounded to two decimals, a half going to the even neighbour.
double RoundToHundredths(double Value);

class InstPipelineForm : public ToolForm {
 public:
  explicit InstPipelineForm(Simulator& sim);

  // ---- Controls ----
  Frame ChartFrame{"ChartFrame"};
  Label InstructionsHeading{"InstructionsHeading", "Instructions"};
  Label TimeSlotsHeading{"TimeSlotsHeading", "Time slots"};
  PictureBox PipelineChartBox{"PipelineChartBox"};
  Frame StatisticsFrame{"StatisticsFrame", "Statistics"};
  TextBox ClockCyclesText{"ClockCyclesText"};
  TextBox InstructionsText{"InstructionsText"};
  TextBox CPIText{"CPIText"};
  TextBox SFText{"SFText"};
  TextBox BusyStagesText{"BusyStagesText", "0"};
  TextBox DataHazardsText{"DataHazardsText", "0"};
  TextBox ControlHazardsText{"ControlHazardsText", "0"};
  TextBox InstSyncsText{"InstSyncsText", "0"};
  Frame KeyFrame{"KeyFrame", "Key"};
  PictureBox KeyBox{"KeyBox"};
  Frame OptimizationsFrame{"OptimizationsFrame", "Optimizations"};
  CheckBox JumpPredCheck{"JumpPredCheck", "Enable jump prediction"};
  CheckBox OpndFwdCheck{"OpndFwdCheck", "Enable operand forwarding"};
  CheckBox OutOfSeqCheck{"OutOfSeqCheck", "Allow out of inst. seq. sync."};
  Button JPredictCommand{"JPredictCommand", "SHOW JUMP TABLE..."};
  Frame ControlFrame{"ControlFrame", "Control"};
  CheckBox NoBubblesCheck{"NoBubblesCheck", "Do not insert bubbles"};
  CheckBox NoInstPipelineCheck{"NoInstPipelineCheck", "No instruction pipeline "};
  CheckBox NoHistoryCheck{"NoHistoryCheck", "No history recording"};
  CheckBox EnableSoundCheck{"EnableSoundCheck", "Enable hazard sounds"};
  Button FlushCommand{"FlushCommand", "FLUSH"};
  Button SaveImageCommand{"SaveImageCommand", "SAVE IMAGE..."};
  ComboBox PipelineStagesCombo{"PipelineStagesCombo", {"5"}};
  Frame HistoryFrame{"HistoryFrame", "History"};
  Button UpHistoryCommand{"UpHistoryCommand", "<<"};
  Button DownHistoryCommand{"DownHistoryCommand", ">>"};
  Button ToStartCommand{"ToStartCommand", "<<|"};
  Button ToEndCommand{"ToEndCommand", "|>>"};
  Button ResetCommand{"ResetCommand", "R"};

  // ---- The pipeline's state ----
  PipelineRegisters Registers;
  PipelineChart Chart;
  int16_t StartPipelineStage = 0;
  bool LastInstDecoded = false;
  int32_t InstPipelineCycle = 0;
  int16_t StageUnitReserved = 0;
  int32_t InstructionsExecuted = 0;
  bool JumpDecisionPending = false;
  int16_t CurrentPipelineStages = 5;
  // Whether the stages overlap ("No instruction pipeline " is not ticked).
  bool Pipelined() const { return !NoInstPipelineCheck.Ticked(); }
  SimForm* SimFrm = nullptr;
  int16_t MyProcessorNo = -1;
  int16_t MyPipelineNo = 0;
  // The running totals since the last flush, and what the statistics boxes show of them.
  int32_t TotalClocks = 0;
  int32_t TotalInstructions = 0;
  PipelineStatistics Statistics;
  bool SoundOn = false;
  // The run's history, and while it is browsed the bubble counts of the record shown.
  PipelineHistory History;
  bool Replaying = false;
  std::optional<BubbleCounts> ShownBubbles;

  // ---- Operations ----
  void SetProcessorNo(SimForm& MySimForm, int16_t CPUNo, int16_t PipelineNo);
  int16_t GetNextStatus(int16_t StageNo) const { return Registers.Stage(StageNo).NextStatus; }
  int16_t GetInstAddr(int16_t StageNo) const { return Registers.Stage(StageNo).InstAddr; }
  int16_t SetMemWritePendingAddr(int16_t Addr, int16_t Value) { return Registers.SetMemWritePendingAddr(Addr, Value); }
  void ResetMemWritePendingAddr(int16_t Addr) { Registers.ResetMemWritePendingAddr(Addr); }
  bool IsMemWritePendingAtAddr(int16_t Addr, int16_t& Value) const {
    return Registers.IsMemWritePendingAtAddr(Addr, Value);
  }
  // Flushes this pipeline through its CPU window and restarts the chart.
  void FlushPipeline();
  // The chart and the statistics start again with a flush.
  void ClearStatistics();
  // ---- The chart's drawing, recorded in the history while a run is recorded ----
  // A fetched instruction takes a new row; returns its row id.
  int16_t ShowFetchPipelineStage(InternedText Instruction, int16_t Addr, int32_t TimeSlot);
  // A stage's box in its key colour: a further fetch clock, decode, operands, execute, write.
  void ShowStagePipelineStage(uint32_t StageColour, int16_t Addr, int32_t TimeSlot);
  void ShowEmptyPipelineStage(int16_t Addr, int32_t TimeSlot);
  // Draws a bubble, counts it and sounds it when hazard sounds are on.
  void ShowBubblePipelineStage(uint32_t BubbleColour, int16_t Addr, int32_t TimeSlot);
  // Takes the totals for the statistics boxes.
  void TakeStatistics();
  // A new recording: no record, no button, bubble counts at 0.
  void InitPipelineHistory();
  // The run stopped: with more than eight records the history can be browsed.
  void StopPipelineHistory();
  // The latest record takes the totals and bubble counts at the end of the run.
  void UpdateEndStageStats();
  // Shows eight records of the history, one further back (Up) or forward.
  void ReplayHistory(bool Up);
  void UpdatePipelineOptions();
  // The boxes follow the model: the totals, CPI, SF and the bubble counts; the chart box
  // tells its view to draw the chart again.
  void RefreshDisplay();

  // ---- Event handlers ----
  void EnableSoundCheckClick() { SoundOn = EnableSoundCheck.Ticked(); }
  void JumpPredCheckClick() { JPredictCommand.SetEnabled(JumpPredCheck.Ticked()); }
  void NoBubblesCheckClick();
  void JPredictCommandClick();
  void PipelineStagesComboClick();
  void FlushCommandClick();
  void SaveImageCommandClick();
  void StayOnTopCheckClicked();
  void UpHistoryCommandClick() { ReplayHistory(true); }
  void DownHistoryCommandClick() { ReplayHistory(false); }
  void ToStartCommandClick();
  void ToEndCommandClick();
  void ResetCommandClick() { InitPipelineHistory(); }

 private:
  bool Recording() const { return !Replaying && !NoHistoryCheck.Ticked(); }
  BubbleCounts Bubbles() const;
  void SetHistoryButtons(bool Back, bool Forward);
  // A change of the stage registers a person asks for comes between two instructions of
  // the CPU; false when it is not to be made any more.
  bool BetweenInstructions();
  void DeclareControls();
  void BindHandlers();
};

}  // namespace pentavore
