// Every pipeline setting runs a program to the same end: the same registers, flags, stack
// and data memory as the CPU without a pipeline. The seven-status clocks differ from the
// five-status one only in what this state does not show: their jump update leaves the
// pending-status entries to the flag writes, and they show no jump statistics at the end.

#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "pipeline/cosimulation_machine.h"
#include "pipeline/jpredict_table_form.h"

namespace pentavore {
namespace {

const Setting kSettings[] = {
    {"pipeline off", false, false, false, 5},
    {"pipeline on", true, false, false, 5},
    {"forwarding", true, true, false, 5},
    {"prediction", true, false, true, 5},
    {"forwarding and prediction", true, true, true, 5},
    {"four stages", true, false, true, 4},
    {"seven stages", true, true, true, 7},
    {"pipeline off, memory waits", false, false, false, 5, 2},
    {"pipeline on, memory waits", true, false, false, 5, 2},
    {"forwarding and prediction, memory waits", true, true, true, 5, 2},
};

const std::vector<std::vector<std::string>> kCorpus = {
    // A counted loop that sums into memory.
    {"MOV #0, R01", "MOV #0, R02", "L:", "ADD #1, R01", "ADD R01, R02", "CMP #10, R01", "JNE $L", "STW R02, 20",
     "HLT"},
    // Nested loops, the inner closing jump hinted.
    {"MOV #0, R01", "MOV #0, R04", "O:", "MOV #0, R02", "I:", "ADD #1, R02", "ADD #2, R04", "CMP #3, R02", "JNE &$I",
     "ADD #1, R01", "CMP #3, R01", "JNE $O", "STW R04, 40", "HLT"},
    // The stack and a subroutine called in a loop.
    {"MOV #3, R08", "MOV #0, R05", "L:", "PSH R08", "MSF", "CAL $S", "POP R09", "ADD R09, R05", "LOOP $L, R08",
     "STW R05, 60", "HLT", "S:", "ADD #10, R05", "RET"},
    // Flags set a few instructions before the jumps that test them: once the loop's jump
    // is predicted, the loop's first instruction is fetched again while the jump is in
    // flight, at a lower address than the jump.
    {"MOV #5, R01", "T:", "SUB #1, R01", "NOP", "NOP", "NOP", "JNE $T", "CMP #0, R01", "NOP", "NOP", "JNE $X",
     "MOV #7, R06", "X:", "STW R06, 50", "HLT"},
    // NOPs behind a store that waits for memory: they reach the write-result stage while the
    // store is still there, and must not finish before it and the loop's jump.
    {"MOV #0, R01", "MOV #4, R02", "L:", "ADD R02, R01", "STW R01, 20", "NOP", "NOP", "LDW 20, R03", "ADD R03, R04",
     "LOOP $L, R02", "STW R04, 22", "HLT"},
};

TEST(PipelineCosimulation, EverySettingEndsInTheSameState) {
  for (size_t program = 0; program < kCorpus.size(); ++program) {
    Machine reference;
    const Machine::State expected = reference.RunUnder(kSettings[0], kCorpus[program]);
    ASSERT_TRUE(reference.Halted) << "program " << program;
    for (const Setting& setting : kSettings) {
      Machine machine;
      EXPECT_TRUE(machine.RunUnder(setting, kCorpus[program]) == expected) << "program " << program << ", " << setting.Name;
      EXPECT_TRUE(machine.Halted) << "program " << program << ", " << setting.Name;
    }
  }
}

// The loop of the corpus whose flags are set far from its jump: with prediction on, the
// jump is really predicted, and it neither waits for the flags of the instructions fetched
// behind it nor lets them go unwaited for on the next pass.
TEST(PipelineCosimulation, AJumpPredictedBackwardsWaitsOnlyForOlderFlags) {
  const std::vector<std::string>& code = kCorpus[3];
  Machine reference;
  const Machine::State expected = reference.RunUnder(kSettings[0], code);
  Machine machine;
  EXPECT_TRUE(machine.RunUnder(kSettings[3], code) == expected);
  EXPECT_TRUE(machine.Halted);
  EXPECT_GT(machine.Cpu0.JumpPredictions.JumpPredictedCount, 0);
}

// The seven-status clocks, chosen by the stage setting, draw the same seven-box row.
TEST(SevenStatusClocks, BothSettingsDrawFetchFetchDecodeOperandsExecuteExecuteWrite) {
  for (const int16_t stages : {int16_t{4}, int16_t{7}}) {
    Machine machine;
    machine.RunUnder({"", true, false, false, stages}, {"MOV #1, R01", "MOV #2, R02", "MOV #3, R03", "HLT"});
    InstPipelineForm& window = *machine.Cpu0.Pipelines[0].Window;
    std::string row0, row1;
    for (int column = 0; column < kChartSlots; ++column) {
      row0 += Machine::Letter(window.Chart.BoxColour(0, column));
      row1 += Machine::Letter(window.Chart.BoxColour(1, column));
    }
    const size_t first = row0.find('F');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(row0.substr(first, 7), "FFDOEEW") << stages;
    // With setting 4 the fetch unit stays with an instruction for two clocks: the next
    // instruction's row shows the clock it waited for it as a stage-busy bubble.
    EXPECT_EQ(row1.find('F'), first + (stages == 4 ? 2 : 1)) << stages;
    if (stages == 4) {
      EXPECT_EQ(row1.substr(first + 1, 8), "bFFDOEEW");
      EXPECT_NE(window.BusyStagesText.Text(), "0");
    } else {
      EXPECT_EQ(row1.find('b'), std::string::npos);
    }
    EXPECT_EQ(machine.Reg(3), 3);
    // The speed-up factor counts seven stages: CPI 2 gives 3.5.
    window.Statistics = {true, 14, 7};
    window.RefreshDisplay();
    EXPECT_EQ(window.SFText.Text(), " 3.5");
  }
}

// Every status takes one clock, whatever memory (a fetch that misses) or the execute
// clocks ask; with setting 7 an instruction with nothing to write completes in its second
// execute clock, with setting 4 at execute.
TEST(SevenStatusClocks, EveryStatusTakesOneClock) {
  const struct {
    int16_t Stages;
    const char* NopRow;
  } cases[] = {{4, "FFDsE.."}, {7, "FFDsEE."}};
  for (const auto& c : cases) {
    Machine machine;
    machine.Cpu0.NewInstructionFrm->MemReadCyclesCombo.SetListIndex(2);
    OpcodeTableType& opcodes = machine.Cpu0.Simulation().OpcodeTable;
    opcodes.SetExecuteClocks(opcodes.OpcodeOf("MOV"), 2);
    machine.RunUnder({"", true, false, false, c.Stages}, {"MOV #1, R01", "NOP", "HLT"});
    InstPipelineForm& window = *machine.Cpu0.Pipelines[0].Window;
    std::string row0, row1;
    for (int column = 0; column < kChartSlots; ++column) {
      row0 += Machine::Letter(window.Chart.BoxColour(0, column));
      row1 += Machine::Letter(window.Chart.BoxColour(1, column));
    }
    EXPECT_EQ(row0.substr(row0.find('F'), 7), "FFDOEEW") << c.Stages;
    EXPECT_EQ(row1.substr(row1.find('F'), 7), c.NopRow) << c.Stages;
    EXPECT_EQ(machine.Reg(1), 1);
  }
}

TEST(SevenStatusClocks, AtTheEndOfARunTheyShowNoJumpStatistics) {
  Machine machine;
  machine.RunUnder({"", true, false, true, 7},
                   {"MOV #0, R02", "L:", "ADD #1, R02", "CMP #3, R02", "JNE $L", "HLT"});
  EXPECT_EQ(machine.Reg(2), 3);
  EXPECT_EQ(machine.Cpu0.JumpPredictions.JumpCount, 3);
  EXPECT_EQ(machine.Cpu0.JPredictTableFrm->JumpInstCountText.Text(), "0");
}

}  // namespace
}  // namespace pentavore
