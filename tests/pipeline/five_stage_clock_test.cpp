// The five-status clock as its chart shows it: the stages of overlapping instructions,
// the waits and their bubbles, completion, emptying after a jump and the statistics.

#include "pipeline/pipeline_fixture.h"

namespace pentavore {
namespace {

using FiveStageClock = PipelineFixture;

TEST_F(FiveStageClock, OverlappingInstructionsMoveOneStageAClock) {
  UsePipeline(false);
  LoadCode({"MOV #1, R01", "MOV #2, R02", "MOV #3, R03", "HLT"});
  // After an emptying the first clock only fetches, and each clock fills one more register.
  Clock();
  EXPECT_EQ(ChartRow(0), "F...........");
  EXPECT_EQ(ChartRow(1), "............");
  Clocks(7);
  EXPECT_EQ(ChartRow(0), "FDOEW.......");
  EXPECT_EQ(ChartRow(1), ".FDOEW......");
  EXPECT_EQ(ChartRow(2), "..FDOEW.....");
  EXPECT_EQ(ChartRow(3), "...FDsEW....");  // HLT has nothing to read
  EXPECT_TRUE(Cpu0.HaltInstruction);
  EXPECT_EQ(Reg(3), 3);
  EXPECT_EQ(Pipeline().Chart.InstSyncs, 1);
}

TEST_F(FiveStageClock, WithoutThePipelineOneInstructionPassesAllStagesBeforeTheNext) {
  LoadCode({"MOV #1, R01", "MOV #2, R02", "HLT"});
  Clocks(12);
  EXPECT_EQ(ChartRow(0), "FDOEW.......");
  EXPECT_EQ(ChartRow(1), ".....FDOEW..");
  EXPECT_EQ(ChartRow(2), "..........FD");
}

TEST_F(FiveStageClock, ExtraExecuteClocksHoldTheStageBusyForTheNext) {
  UsePipeline(false);
  LoadCode({"MUL #3, R03", "MOV #2, R02", "HLT"});
  Clocks(12);
  EXPECT_EQ(ChartRow(0), "FDOEEEEEEW..");
  EXPECT_EQ(ChartRow(1), ".FDObbbbbEW.");
  EXPECT_EQ(ChartRow(2), "..FDsbbbbbEW");
  EXPECT_EQ(Pipeline().Chart.BusyStages, 10);
}

TEST_F(FiveStageClock, AResultIsWaitedForOrForwarded) {
  for (const bool forwarding : {false, true}) {
    UsePipeline(forwarding);
    LoadCode({"MOV #1, R01", "ADD R01, R02", "HLT"});
    Clocks(9);
    EXPECT_EQ(ChartRow(1), forwarding ? ".FDOEW......" : ".FDdOEW.....");
    EXPECT_EQ(Reg(2), 1);
  }
}

// The register view's forwarding column shows an executed result until it is written back.
TEST_F(FiveStageClock, TheRegisterViewShowsAForwardedResultUntilItIsWritten) {
  UsePipeline(true);
  LoadCode({"MOV #7, R01", "HLT"});
  Clocks(4);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(1, "GHOSTVALUE"), "7");
  EXPECT_EQ(Reg(1), 0);
  Clock();
  EXPECT_EQ(Cpu0.RegSetListView.Cell(1, "GHOSTVALUE"), "");
  EXPECT_EQ(Cpu0.RegSetListView.Cell(1, "REGVALUE"), "7");
}

// Instructions complete in program order: a NOP behind a store that waits for memory goes on
// to the write-result stage and waits there, so the HLT behind it cannot finish first.
TEST_F(FiveStageClock, AnInstructionBehindAStoreWaitingForMemoryCompletesAfterIt) {
  UsePipeline(false);
  Cpu0.NewInstructionFrm->MemWriteCyclesCombo.SetListIndex(2);
  LoadCode({"STW R01, 20", "NOP", "HLT"});
  Clocks(11);
  EXPECT_EQ(ChartRow(0), "FDOEEEWWW...");
  EXPECT_EQ(ChartRow(1), ".FDsbbEbbs..");
  EXPECT_EQ(ChartRow(2), "..FDsbbEbbW.");
  EXPECT_TRUE(Cpu0.HaltInstruction);
}

TEST_F(FiveStageClock, AConditionalJumpWaitsForTheFlagsOfAnOlderInstruction) {
  UsePipeline(false);
  LoadCode({"CMP #1, R01", "JEQ $L", "HLT", "L:", "HLT"});
  Clocks(8);
  EXPECT_EQ(ChartRow(1), ".FDcOEW.....");
  EXPECT_EQ(Pipeline().Chart.ControlHazards, 1);
}

// A taken jump that was not followed drops what came in behind it; in the same clock the
// register after it fetches the target.
TEST_F(FiveStageClock, ATakenJumpEmptiesThePipelineAndFetchesItsTarget) {
  UsePipeline(false);
  LoadCode({"JMP $T", "MOV #1, R01", "MOV #2, R02", "T:", "MOV #3, R03", "HLT"});
  Clocks(10);
  EXPECT_EQ(ChartRow(0), "FDOEW.......");
  EXPECT_EQ(ChartRow(1), ".FDO........");
  EXPECT_EQ(ChartRow(4), "....FDOEW...");
  EXPECT_EQ(Reg(1), 0);
  EXPECT_EQ(Reg(3), 3);
}

// With forwarding a jump sends fetching to its target at operand read; the address of the
// next instruction to complete follows only when the jump completes, after the NOP before it.
TEST_F(FiveStageClock, AJumpTakenAtOperandReadMovesTheCompletedAddressWhenItCompletes) {
  UsePipeline(true);
  LoadCode({"NOP", "JMP $T", "MOV #1, R01", "T:", "HLT"});
  Clocks(4);
  EXPECT_EQ(Cpu0.PCRegister, 1);  // the NOP is done; the jump is not
  Clocks(2);
  EXPECT_EQ(Cpu0.PCRegister, 11);
  Clocks(4);
  EXPECT_TRUE(Cpu0.HaltInstruction);
  EXPECT_EQ(Reg(1), 0);
}

TEST_F(FiveStageClock, AnInstructionWithNothingToWriteCompletesAtExecute) {
  UsePipeline(false);
  LoadCode({"NOP", "NOP", "HLT"});
  std::string completed;
  for (int i = 0; i < 7; ++i) completed += Clock() ? '1' : '0';
  EXPECT_EQ(completed, "0001101");
  EXPECT_EQ(ChartRow(0), "FDsE........");
  EXPECT_TRUE(Pipeline().Registers.Stage(0).Empty);
}

TEST_F(FiveStageClock, EmptyingLeavesNothingInFlight) {
  UsePipeline(false);
  LoadCode({"MOV #1, R01", "STW R01, 20", "ADD #1, R02", "HLT"});
  Clocks(4);
  Cpu0.Registers.PCRegisterVirtual = 6;
  Cpu0.EmptyInstPipeline(0);
  EXPECT_EQ(Cpu0.PCRegister, 6);
  EXPECT_EQ(Pipeline().StageUnitReserved, -1);
  EXPECT_TRUE(Pipeline().LastInstDecoded);
  EXPECT_FALSE(Pipeline().JumpDecisionPending);
  for (const PipelineStageRecord& reg : Pipeline().Registers.Stages) {
    EXPECT_TRUE(reg.Empty);
    EXPECT_EQ(reg.NextStatus, 0);
  }
  for (const MemWritePendingEntry& slot : Pipeline().Registers.PendingWrites) EXPECT_FALSE(slot.Valid);
  for (int16_t r = 0; r < 32; ++r) EXPECT_EQ(Cpu0.Registers.AccessWord(r), 0);
  // The next clock fetches at the new fetch address.
  Clock();
  EXPECT_EQ(Pipeline().Registers.Stage(0).InstAddr, 6);
}

// The register list loses the marks and the forwarded result of the dropped instructions.
TEST_F(FiveStageClock, EmptyingClearsTheMarksTheRegisterListShows) {
  UsePipeline(true);
  Cpu0.ShowRegAccessStatusCheck.SetValue(1);
  LoadCode({"MOV #7, R01", "MOV #5, R02", "ADD #1, R03", "HLT"});
  Clocks(4);
  ASSERT_EQ(Cpu0.RegSetListView.Cell(1, "GHOSTVALUE"), "7");
  ASSERT_EQ(Cpu0.RegSetListView.Item(2).IconKey, "REG_WRITE_FLAG");
  Cpu0.EmptyInstPipeline(0);
  Cpu0.RefreshMachineDisplay();
  for (int16_t r = 0; r < 32; ++r) {
    const ListItem& row = Cpu0.RegSetListView.Item(r);
    EXPECT_EQ(row.Tag, "0") << r;
    EXPECT_EQ(row.IconKey, "") << r;
    EXPECT_EQ(Cpu0.RegSetListView.Cell(r, "GHOSTVALUE"), "") << r;
  }
}

// Every 24 clocks, and when a run stops, the totals show with CPI and the speed-up factor.
TEST_F(FiveStageClock, TheStatisticsShowClocksInstructionsCPIAndSpeedUp) {
  InstPipelineForm& window = Pipeline();
  struct Case {
    int32_t Clocks, Instructions;
    const char *CPI, *SF;
  };
  for (const Case& c : {Case{10, 4, " 2.5", " 2"}, Case{7, 3, " 2.33", " 2.15"}, Case{24, 24, " 1", " 5"}}) {
    window.TotalClocks = c.Clocks;
    window.TotalInstructions = c.Instructions;
    window.TakeStatistics();
    window.RefreshDisplay();
    EXPECT_EQ(window.CPIText.Text(), c.CPI);
    EXPECT_EQ(window.SFText.Text(), c.SF);
    EXPECT_EQ(window.ClockCyclesText.Text(), " " + std::to_string(c.Clocks));
  }
  // With no instruction yet, CPI and SF keep what they showed.
  window.TotalInstructions = 0;
  window.TakeStatistics();
  window.RefreshDisplay();
  EXPECT_EQ(window.CPIText.Text(), " 1");

  UsePipeline(false);
  LoadCode({"L:", "JMP $L"});
  Clocks(23);
  EXPECT_EQ(window.InstPipelineCycle, 23);
  EXPECT_EQ(window.ClockCyclesText.Text(), "");
  Clock();
  EXPECT_EQ(window.InstPipelineCycle, 0);
  EXPECT_EQ(window.ClockCyclesText.Text(), " 24");
}

TEST_F(FiveStageClock, BubblesSoundWhenHazardSoundsAreOn) {
  UsePipeline(false);
  Pipeline().EnableSoundCheck.SetValue(1);
  LoadCode({"MOV #1, R01", "ADD R01, R02", "HLT"});
  Clocks(9);
  // The data hazard of ADD, then HLT finding the read unit held for it.
  EXPECT_EQ(Platform.Beeps, (std::vector<std::pair<int, int>>{{300, 20}, {700, 20}}));
  Pipeline().EnableSoundCheck.SetValue(0);
  Platform.Beeps.clear();
  LoadCode({"MOV #1, R01", "ADD R01, R02", "HLT"});
  Clocks(9);
  EXPECT_TRUE(Platform.Beeps.empty());
  // The chart's first row after the flush starts a new recording with the counts at 0.
  EXPECT_EQ(Pipeline().Chart.DataHazards, 1);
}

}  // namespace
}  // namespace pentavore
