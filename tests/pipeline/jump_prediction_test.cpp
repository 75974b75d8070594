// Jump prediction as the table window and the chart show it: the counter of a loop's
// closing jump, wrong predictions, shared slots, hinted jumps, the statistics and resets.

#include "app/sim_form.h"
#include "pipeline/jpredict_table_form.h"
#include "pipeline/pipeline_fixture.h"

namespace pentavore {
namespace {

class JumpPrediction : public PipelineFixture {
 protected:
  void PredictionOn() {
    UsePipeline(false);
    Pipeline().JumpPredCheck.SetValue(1);
  }
  JPredictTableForm& Table() { return *Cpu0.JPredictTableFrm; }
  std::string Cell(int16_t Address, const std::string& Key) {
    const JumpSlot slot = JumpPredictTable::SlotOf(Address);
    return Table().PredictTableListView.Cell(JPredictTableForm::RowOf(slot.Index, slot.Entry), Key);
  }
  // Clocks until the CPU halts (or Limit clocks).
  void ClockToHalt(int Limit = 400) {
    for (int i = 0; i < Limit && !Cpu0.HaltInstruction; ++i) Clock();
  }
  // A loop whose closing jump is taken Passes - 1 times, then falls through.
  void LoadLoop(int Passes) {
    LoadCode({"MOV #0, R02", "L:", "ADD #1, R02", "CMP #" + std::to_string(Passes) + ", R02", "JNE $L", "MOV #9, R03",
              "HLT"});
  }
  int16_t JumpAddress() { return Cpu0.Code.Record(4).Address; }
};

TEST_F(JumpPrediction, ALoopsClosingJumpClimbsToTakenAndAWrongPredictionResumesBehindIt) {
  PredictionOn();
  LoadLoop(4);  // taken, taken, taken, not taken
  ClockToHalt();
  ASSERT_TRUE(Cpu0.HaltInstruction);
  // The fall-through path ran once, after the wrong prediction, and the state is the
  // state of the program run without a pipeline.
  EXPECT_EQ(Reg(2), 4);
  EXPECT_EQ(Reg(3), 9);
  EXPECT_EQ(Cpu0.JumpPredictions.JumpCount, 4);
  EXPECT_EQ(Cpu0.JumpPredictions.JumpPredictedCount, 2);
  const int16_t jump = JumpAddress();
  EXPECT_EQ(Cell(jump, "VALIDBIT"), "1");
  EXPECT_EQ(Cell(jump, "JUMPINSTADDR"), std::to_string(jump));
  EXPECT_EQ(Cell(jump, "PREDICTSTATUS"), "1");  // 2, then lowered by the fall-through
  EXPECT_EQ(Cell(jump, "COUNT"), "2");
}

TEST_F(JumpPrediction, FromTheFourthPassThePredictedJumpNoLongerEmptiesThePipeline) {
  // Five passes: the fourth taken jump is predicted; the chart then shows the loop's first
  // instruction fetched right behind the jump's decode, with no clock lost.
  PredictionOn();
  LoadLoop(6);
  ClockToHalt();
  EXPECT_EQ(Reg(2), 6);
  EXPECT_EQ(Reg(3), 9);
  EXPECT_EQ(Cpu0.JumpPredictions.JumpCount, 6);
  EXPECT_EQ(Cpu0.JumpPredictions.JumpPredictedCount, 4);
  EXPECT_EQ(Cell(JumpAddress(), "COUNT"), "4");
}

TEST_F(JumpPrediction, AFollowedJumpMovesTheNextInstructionToCompleteOnlyWhenItCompletes) {
  // The instructions older than the jump still complete after its decode; once the jump
  // completes, the next to complete is the loop's first instruction (where an interrupt
  // taken at that moment returns to).
  PredictionOn();
  LoadLoop(6);
  const int16_t loopStart = Cpu0.Code.Record(2).Address;
  for (int i = 0; i < 400 && Cpu0.JumpPredictions.JumpPredictedCount < 3; ++i) Clock();
  ASSERT_EQ(Cpu0.JumpPredictions.JumpPredictedCount, 3);  // the first pass followed at decode
  EXPECT_EQ(Cpu0.PCRegister, loopStart);
}

TEST_F(JumpPrediction, WithPredictionOffATakenJumpLeavesTheTableAndCountersAlone) {
  UsePipeline(false);
  LoadLoop(3);
  ClockToHalt();
  EXPECT_EQ(Reg(2), 3);
  EXPECT_EQ(Cpu0.JumpPredictions.JumpCount, 0);
  EXPECT_EQ(Cell(JumpAddress(), "VALIDBIT"), "0");
  EXPECT_FALSE(Cpu0.JumpPredictions.At(JumpPredictTable::SlotOf(JumpAddress())).Valid);
}

TEST_F(JumpPrediction, AHintedJumpThatFallsThroughIsPutBackOnItsPath) {
  // Prediction off: "&" follows the target at once; the jump is not taken, so the
  // pipeline goes back behind it and the target's instruction never runs.
  UsePipeline(false);
  LoadCode({"CMP #1, R01", "JEQ &$T", "MOV #5, R04", "HLT", "T:", "MOV #7, R04", "HLT"});
  SetReg(1, 2);
  ClockToHalt();
  EXPECT_EQ(Reg(4), 5);
}

TEST_F(JumpPrediction, JumpsFiftyOneApartShareASlotAndTheLaterTakenOneReplacesTheFirst) {
  EXPECT_EQ(JPredictTableForm::RowOf(16, 2), 50);
  EXPECT_THROW(JPredictTableForm::RowOf(17, 0), std::out_of_range);
  // Taken jumps at 51 and at 102, to different targets: both fall in set 0, entry 0.
  PredictionOn();
  std::vector<std::string> code(51, "NOP");
  for (const std::string& line : {"JNE $A", "HLT", "A:"}) code.push_back(line);
  code.insert(code.end(), 46, "NOP");
  for (const std::string& line : {"JNE $B", "HLT", "B:", "MOV #1, R01", "HLT"}) code.push_back(line);
  LoadCode(code);
  ASSERT_EQ(Cpu0.Code.Record(51).Address, 51);
  ASSERT_EQ(Cpu0.Code.Record(100).Address, 102);
  ClockToHalt(1000);
  EXPECT_EQ(Reg(1), 1);
  const ListView& list = Table().PredictTableListView;
  EXPECT_EQ(list.Cell(0, "VALIDBIT"), "1");
  EXPECT_EQ(list.Cell(0, "JUMPINSTADDR"), "102");
  EXPECT_EQ(list.Cell(0, "JUMPTARGET"), std::to_string(Cpu0.Code.Record(103).Address));
  EXPECT_EQ(list.Cell(0, "PREDICTSTATUS"), "0");
}

TEST_F(JumpPrediction, StatisticsShowCountsAndAPercentage) {
  const struct {
    int32_t Count, Predicted;
    const char* Percent;
  } cases[] = {{0, 0, "0%"}, {3, 2, "66.7%"}, {4, 4, "100%"}, {2, 1, "50%"}};
  for (const auto& c : cases) {
    Table().UpdateJumpStats(c.Count, c.Predicted);
    EXPECT_EQ(Table().JumpInstCountText.Text(), std::to_string(c.Count));
    EXPECT_EQ(Table().JumpPredCountText.Text(), std::to_string(c.Predicted));
    EXPECT_EQ(Table().JPredictPercent.Caption(), c.Percent);
  }
}

TEST_F(JumpPrediction, RowsAreInvalidatedResetAndClearedThroughTheWindow) {
  JPredictTableForm& table = Table();
  ListView& list = table.PredictTableListView;
  ASSERT_EQ(list.Count(), 51);
  EXPECT_EQ(list.Cell(50, "TBLINDEX"), "16");
  EXPECT_EQ(list.Cell(50, "BLKENTRY"), "2");
  // A row that never counted keeps its status when invalidated; one that counted is zeroed.
  table.MakeTableEntry(1, 1, 52, 10);
  table.SetTableEntryPredictStatus(1, 1, 2);
  table.InvalidateTableEntry(1, 1);
  EXPECT_EQ(list.Cell(4, "VALIDBIT"), "0");
  EXPECT_EQ(list.Cell(4, "PREDICTSTATUS"), "2");
  table.IncrementPredictCount(2, 0);  // counts on an invalid row too
  EXPECT_EQ(list.Cell(6, "COUNT"), "1");
  table.InvalidateTableEntry(2, 0);
  EXPECT_EQ(list.Cell(6, "COUNT"), "0");
  // RESET ENTRY acts on the selected row only.
  JumpPredictEntry& entry = Cpu0.JumpPredictions.At({3, 2});
  entry = {true, 11, 20, 2, {}};
  table.MakeTableEntry(3, 2, 11, 20);
  table.ResetCommand.RaiseClick();
  EXPECT_TRUE(entry.Valid);
  list.SetSelectedIndex(3 * 3 + 2);
  table.ResetCommand.RaiseClick();
  EXPECT_FALSE(entry.Valid);
  EXPECT_EQ(list.Cell(11, "VALIDBIT"), "0");
  // CLEAR ALL resets the valid entries and leaves invalid rows as they are.
  Cpu0.JumpPredictions.At({0, 0}) = {true, 51, 3, 1, {}};
  table.MakeTableEntry(0, 0, 51, 3);
  list.SetCell(4, "JUMPTARGET", "stale");
  table.UpdateJumpStats(5, 3);
  table.ClearCommand.RaiseClick();
  EXPECT_EQ(list.Cell(0, "VALIDBIT"), "0");
  EXPECT_EQ(list.Cell(4, "JUMPTARGET"), "stale");
  EXPECT_EQ(table.JumpInstCountText.Text(), "0");
  EXPECT_EQ(table.JPredictPercent.Caption(), "");
}

TEST_F(JumpPrediction, TheEndOfARunShowsTheJumpStatistics) {
  PredictionOn();
  LoadLoop(4);
  Run();
  EXPECT_EQ(Table().JumpInstCountText.Text(), "4");
  EXPECT_EQ(Table().JumpPredCountText.Text(), "2");
  EXPECT_EQ(Table().JPredictPercent.Caption(), "50%");
}

}  // namespace
}  // namespace pentavore
