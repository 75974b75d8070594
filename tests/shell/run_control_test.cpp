// RUN, STOP, STEP, RESET PROGRAM, the speed slider and the manual phase buttons, as a
// person uses them: what stops a run and what the notices say.

#include "cache/inst_cache_form.h"
#include "cpu/io_device_form.h"
#include "cpu/running_fixture.h"
#include "programs/new_instruction_form.h"
#include "support/program_code.h"

namespace pentavore {
namespace {

using RunControlTest = RunningFixture;

TEST_F(RunControlTest, ARunStopsAtTheEndOfTheCodeWithBothNotices) {
  LoadCode({"MOV #1, R01", "INC R01"});
  Run();
  ASSERT_EQ(Platform.Boxes.size(), 2u);
  EXPECT_EQ(Platform.Boxes[0], (Notice{"CPU 0: End of code reached at address 9", 16, "Error 2012"}));
  EXPECT_EQ(WithoutTime(Platform.Boxes[1].Text), "CPU 0: Run time = ");
  EXPECT_EQ(Platform.Boxes[1].Style, 64);
  EXPECT_EQ(Reg(1), 2);
  EXPECT_TRUE(Cpu0.RunCommand.Enabled());
  EXPECT_FALSE(Cpu0.StopCommandButton.Enabled());
  EXPECT_FALSE(Cpu0.CPUCycleTimer.Enabled());
}

// A breakpoint box ticked with the mouse on a row away from the PC leaves the current
// instruction, the selected row and the PC arrow where they were; STEP goes past nothing
// and RUN runs until the PC reaches the ticked row, stopping before its instruction. A run
// started there stops again at once, until the box is unticked.
TEST_F(RunControlTest, ATickedBoxStopsTheRunOnlyWhereThePCReachesIt) {
  LoadCode({"MOV #1, R01", "INC R01", "INC R01", "INC R01"});
  const int16_t ticked = Cpu0.Code.Record(2).LogicalAddress();
  TickMemoryRowBox(Cpu0, 3);
  EXPECT_TRUE(Cpu0.Code.Record(2).BreakPoint);
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), 0);
  EXPECT_EQ(Cpu0.MemoryListView.Item(0).IconKey, "RED_RIGHT_ARROW");
  EXPECT_EQ(Cpu0.MemoryListView.Item(2).IconKey, "");
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "0");

  Cpu0.StepCommand.RaiseClick();
  EXPECT_EQ(Reg(1), 1);
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
  EXPECT_EQ(Cpu0.MemoryListView.Item(1).IconKey, "RED_RIGHT_ARROW");

  for (int run = 0; run < 2; ++run) {
    Platform.Boxes.clear();
    Run();
    ASSERT_EQ(Platform.Boxes.size(), 1u);
    EXPECT_EQ(WithoutTime(Platform.LastNotice().Text), "CPU 0: Run time =  - Stopped at instruction breakpoint (Addr=" +
                                                           SupportModule::PaddedNumber(ticked, 4) + ")");
    EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, ticked);
    EXPECT_EQ(Reg(1), 2);  // the rows before it have run, the ticked row's own has not
  }

  TickMemoryRowBox(Cpu0, 3);
  EXPECT_FALSE(Cpu0.Code.Record(2).BreakPoint);
  Platform.Boxes.clear();
  Run();
  ASSERT_FALSE(Platform.Boxes.empty());
  const int16_t end = Cpu0.Code.Record(3).LogicalAddress() + Cpu0.Code.ByteSizeAt(3);
  EXPECT_EQ(Platform.Boxes[0].Text, "CPU 0: End of code reached at address " + std::to_string(end));
  EXPECT_EQ(Reg(1), 4);
}

// A box ticked on the PC's row stops RUN and STEP at once, before its instruction.
TEST_F(RunControlTest, ATickOnThePCsRowStopsRunAndStepAtOnce) {
  LoadCode({"MOV #1, R01", "INC R01"});
  TickMemoryRowBox(Cpu0, 1);
  for (Button* command : {&Cpu0.RunCommand, &Cpu0.StepCommand}) {
    Platform.Boxes.clear();
    command->RaiseClick();
    for (int tick = 0; tick < 100 && !Cpu0.StopRun; ++tick) Platform.Advance(1);
    ASSERT_EQ(Platform.Boxes.size(), 1u) << command->Name();
    EXPECT_EQ(WithoutTime(Platform.LastNotice().Text),
              "CPU 0: Run time =  - Stopped at instruction breakpoint (Addr=0000)")
        << command->Name();
    EXPECT_EQ(Reg(1), 0) << command->Name();
    EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 0) << command->Name();
  }
}

TEST_F(RunControlTest, AnOverflowWithoutAHandlerStopsTheRunWithTheFlagsItLeft) {
  for (const bool pipelined : {false, true}) {
    if (pipelined) UsePipeline(true);
    Platform.Boxes.clear();
    LoadCode({"MOV #32767, R01", "ADD #1, R01"});
    Run();
    EXPECT_EQ(SR(), 4);
    EXPECT_EQ(Cpu0.SRRegTextBox.Text(), "4");
    EXPECT_EQ(Reg(1), 32767);
    EXPECT_EQ(Platform.Boxes.front(), (Notice{"Exception: Integer overflow", 16}));
  }
  Platform.Boxes.clear();
  LoadCode({"DIV R02, R01"});
  Run();
  EXPECT_EQ(Platform.Boxes.front(), (Notice{"Exception: Integer divide by 0", 16}));
}

TEST_F(RunControlTest, SixtyFourPushesFillTheStackAndTheNextStopsTheRun) {
  LoadCode({"L:", "PSH #1", "JMP $L"});
  Run(20000);
  EXPECT_EQ(Cpu0.SPRegTextBox.Text(), "8224");
  EXPECT_EQ(Cpu0.StackValues.size(), 64u);
  EXPECT_EQ(Platform.Boxes.front(),
            (Notice{"Stack overflow, i.e. stack memory is full!", 16, "Error 2500 - CPU 0: Runtime Error"}));
}

// An error raised outside the execute stage, here by a handler's entry that finds no room
// for its frame, gets the run-time error box as well.
TEST_F(RunControlTest, AnErrorOfTheRunStepIsReportedTwiceAndStopsTheRun) {
  Program().InterruptVectors[4] = 0;
  LoadCode({"L:", "PSH #1", "JMP $L"});
  for (int i = 0; i < 40; ++i) Cpu0.PushToStack(0);
  Cpu0.IntVectorsFrm->TriggerInt5(0);
  Run();
  ASSERT_EQ(Platform.Boxes.size(), 3u);
  EXPECT_EQ(Platform.Boxes[0], (Notice{"Stack overflow, i.e. stack memory is full!", 16, "Error 2500"}));
  EXPECT_EQ(Platform.Boxes[1],
            (Notice{"CPU 0: 14 Runtime error 2500 - Stack overflow, i.e. stack memory is full!", 48}));
  EXPECT_EQ(WithoutTime(Platform.Boxes[2].Text), "CPU 0: Run time = ");
}

// A jump table without its TABE entry ends the walk with a numbered error, wherever the
// walk runs out: into HLT or past the last row.
TEST_F(RunControlTest, AJumpTableWithoutItsEndStopsTheRunWithAnError) {
  const std::vector<std::vector<std::string>> programs = {
      {"MOV #9, R01", "JSEL $TAB, R01", "HLT", "TAB:", "TABI $A, #1", "HLT", "A:", "HLT"},
      {"A:", "MOV #9, R01", "JSEL $TAB, R01", "HLT", "TAB:", "TABI $A, #1"}};
  for (const std::vector<std::string>& program : programs) {
    Platform.Boxes.clear();
    LoadCode(program);
    Run();
    ASSERT_FALSE(Platform.Boxes.empty());
    EXPECT_EQ(Platform.Boxes.front(), (Notice{"Jump table has no TABE entry at address 20", 16,
                                              "Error 2070 - CPU 0: Runtime Error"}))
        << program.size();
    EXPECT_TRUE(Cpu0.RunCommand.Enabled());
  }
}

TEST_F(RunControlTest, HaltEndsTheRunQuietly) {
  UsePipeline(true);
  LoadCode({"MOV #3, R01", "HLT", "MOV #4, R01"});
  Run();
  EXPECT_TRUE(Cpu0.HaltInstruction);
  EXPECT_EQ(Reg(1), 3);
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(WithoutTime(Platform.LastNotice().Text), "CPU 0: Run time = ");
  // The pipeline window shows the run's figures.
  EXPECT_EQ(Pipeline().InstructionsText.Text(), " 2");
}

TEST_F(RunControlTest, StopEndsARunAtTheNextTickAndMarksTheRow) {
  LoadCode({"L:", "INC R01", "JMP $L"});
  Cpu0.RunCommand.RaiseClick();
  Platform.Advance(50);
  EXPECT_FALSE(Cpu0.StopRun);
  EXPECT_FALSE(Cpu0.ResetCommandButton.Enabled());
  Cpu0.ResetCommandButtonClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Stop currently running program first, before selecting another", 64}));
  Cpu0.StopCommandButton.RaiseClick();
  EXPECT_EQ(Cpu0.MemoryListView.Item(Cpu0.MemoryListView.SelectedIndex()).IconKey, "RED_RIGHT_ARROW");
  Platform.Advance(1);
  EXPECT_FALSE(Cpu0.CPUCycleTimer.Enabled());
  EXPECT_EQ(WithoutTime(Platform.LastNotice().Text), "CPU 0: Run time = ");
  EXPECT_GT(Reg(1), 0);
  EXPECT_EQ(Cpu0.RegSetListView.Cell(1, "REGVALUE"), std::to_string(Reg(1)));
}

TEST_F(RunControlTest, AStepRunsOneInstructionOrOneClock) {
  UsePipeline(true);
  LoadCode({"MOV #1, R01", "MOV #2, R02", "MOV #3, R03"});
  Cpu0.ByInstOption.SetValue(true);
  Cpu0.StepCommand.RaiseClick();
  EXPECT_EQ(Reg(1), 1);
  EXPECT_EQ(Reg(2), 0);
  const int32_t clocks = Pipeline().TotalClocks;
  Cpu0.ByClkOption.SetValue(true);
  Cpu0.StepCommand.RaiseClick();
  EXPECT_EQ(Pipeline().TotalClocks, clocks + 1);
  EXPECT_TRUE(Cpu0.StopRun);
  EXPECT_FALSE(Cpu0.StepRun);
}

TEST_F(RunControlTest, TheSliderSetsTheTimersPeriod) {
  Cpu0.SpeedSlider.SetValue(1);
  EXPECT_EQ(Cpu0.CPUCycleTimer.Interval(), 1);
  Cpu0.SpeedSlider.SetValue(500);
  EXPECT_EQ(Cpu0.CPUCycleTimer.Interval(), 500);
}

// RUN and STEP say that a program is to be chosen first, and neither starts.
TEST_F(RunControlTest, RunAndStepNeedASelectedProgram) {
  LoadCode({"MOV #1, R01"});
  Cpu0.ProgramInfoListView.SetSelectedIndex(-1);
  for (Button* command : {&Cpu0.RunCommand, &Cpu0.StepCommand}) {
    Platform.Boxes.clear();
    command->RaiseClick();
    ASSERT_EQ(Platform.Boxes.size(), 1u) << command->Caption();
    EXPECT_EQ(Platform.Boxes[0].Text, "Select a program first");
    EXPECT_EQ(Platform.Boxes[0].Style, 48);
    EXPECT_TRUE(Cpu0.StopRun);
    EXPECT_FALSE(Cpu0.CPUCycleTimer.Enabled());
  }
  EXPECT_EQ(Reg(1), 0);
}

// The view's selection lost, RUN and STEP start from the row at the PC; a PC that no row
// holds is reported, not stepped over in silence.
TEST_F(RunControlTest, RunAndStepStartAtThePCsRowWhateverTheViewSelects) {
  LoadCode({"MOV #1, R01", "MOV #2, R02"});
  Cpu0.MemoryListView.SetSelectedIndex(-1);
  Cpu0.StepCommand.RaiseClick();
  EXPECT_EQ(Reg(1), 1);
  Cpu0.MemoryListView.SetSelectedIndex(-1);
  Run();
  EXPECT_EQ(Reg(2), 2);

  Platform.Boxes.clear();
  Cpu0.MemoryListView.SetSelectedIndex(-1);
  Cpu0.Registers.PCRegisterVirtual = 3;
  Cpu0.StepCommand.RaiseClick();
  ASSERT_FALSE(Platform.Boxes.empty());
  EXPECT_EQ(Platform.Boxes[0], (Notice{"CPU 0: Bad instruction address 3", 16, "Error 2001"}));
  EXPECT_TRUE(Cpu0.StopRun);
}

// Without memory waits each phase button is one phase of an instruction.
TEST_F(RunControlTest, FetchDecodeAndExecuteShowTheInstructionTakenApart) {
  Cpu0.NewInstructionFrm->MemReadCyclesCombo.SetListIndex(0);
  LoadCode({"MOV #5, R01", "ADD R01, R02"});
  Cpu0.FetchCommand.RaiseClick();
  EXPECT_EQ(Cpu0.FetchInstTextBox.Text(), "MOV #5, R01");
  EXPECT_FALSE(Cpu0.FetchCommand.Enabled());
  EXPECT_TRUE(Cpu0.DecodeCommand.Enabled());
  Cpu0.DecodeCommand.RaiseClick();
  EXPECT_EQ(Cpu0.OpCodeTextBox.Text(), "MOV");
  EXPECT_EQ(Cpu0.Opnd1TextBox.Text(), "5");
  EXPECT_TRUE(Cpu0.Opnd1Option[0].Value());
  EXPECT_EQ(Cpu0.Opnd1ValTextBox.Text(), "");
  EXPECT_EQ(Cpu0.Opnd2TextBox.Text(), "R01");
  EXPECT_TRUE(Cpu0.ExecuteCommand.Enabled());
  Cpu0.ExecuteCommand.RaiseClick();
  EXPECT_EQ(Reg(1), 5);
  EXPECT_TRUE(Cpu0.FetchCommand.Enabled());
  EXPECT_FALSE(Cpu0.ExecuteCommand.Enabled());

  Cpu0.FetchCommand.RaiseClick();
  Cpu0.DecodeCommand.RaiseClick();
  EXPECT_EQ(Cpu0.GetOpCode(), "ADD");
  EXPECT_EQ(Cpu0.Opnd1TextBox.Text(), "R01");
  EXPECT_EQ(Cpu0.Opnd1ValTextBox.Text(), "5");
  EXPECT_TRUE(Cpu0.Opnd1Option[1].Value());
  EXPECT_TRUE(Cpu0.Opnd2Option[1].Value());
  // Before its execute step an instruction is not named in error texts.
  EXPECT_EQ(Cpu0.GetInstDataFields(), "");
}

// The instruction register shows the text fetched last, whether it came from the code
// memory's row or from the instruction cache.
TEST_F(RunControlTest, TheInstructionRegisterShowsTheInstructionFetchedLast) {
  for (const bool cached : {false, true}) {
    Cpu0.InstCacheFrm->NoCacheCheck.SetValue(cached ? 0 : 1);
    // The last JNE is fetched a second time: from the cache when it is on.
    LoadCode({"MOV #2, R01", "L:", "DEC R01", "JNE $L"});
    Run();
    EXPECT_EQ(Cpu0.IRRegTextBox.Text(), "JNE $L") << cached;
    EXPECT_EQ(Cpu0.InstCacheFrm->CacheHits(), cached ? 4 : 0);
  }
}

// An instruction is named once it is past its operand read.
TEST_F(RunControlTest, ErrorTextsOfDataMemoryNameTheInstructionBeingExecuted) {
  LoadCode({"MOV #3, R01", "STB R01, 20", "LDW 20, R02"});
  Run();
  EXPECT_EQ(Platform.Boxes.front().Text, "Data descriptor error: expected 2, read 3(Page 0 Addr 20) []");
  Platform.Boxes.clear();
  LoadCode({"MOV #3, R01", "STB R01, 20", "TAS 20, R02"});
  Run();
  EXPECT_EQ(Platform.Boxes.front().Text,
            "Data descriptor error: expected 2, read 3(Page 0 Addr 20) [TAS 20 R02 at address 12]");
}

TEST_F(RunControlTest, ConsoleKeysComeInAndValuesGoOut) {
  LoadCode({"IN 0, R01", "OUT R01, 0", "HLT"});
  Sim.IODeviceFrm->GetKeyPressedVal(65);
  Run();
  EXPECT_EQ(Reg(1), 65);
  EXPECT_NE(Sim.IODeviceFrm->OutputTextBox.Text().find("65"), std::string::npos);
}

}  // namespace
}  // namespace pentavore
