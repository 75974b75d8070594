/*
 * Appends four instructions to a program on CPU 0 and checks that each row of the code memory list
 * carries the explanation of its own instruction as its tip.
 */
#include <gtest/gtest.h>

#include "compiler/back/instruction_explanations.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore::testing {
namespace {

class MemoryViewHelp : public SimulatorFixture {
 protected:
  const std::string& RowTip(int Row) const { return Cpu0.MemoryListView.Item(Row).ToolTipText; }
};

// The pointer over a row of code memory shows the instruction's detailed explanation.
TEST_F(MemoryViewHelp, EachRowsTipIsItsInstructionsDetailedExplanation) {
  ASSERT_GE(CreateProgram(Cpu0, "HELP", 0), 0);
  AppendCode(Cpu0, {"MOV #5, R01", "LDW @R02, R03", "INC R01", "HLT"});
  ASSERT_EQ(Cpu0.MemoryListView.Count(), 4);
  EXPECT_EQ(RowTip(0),
            "Set the value of register R01 to #5 i.e R01 = #5\r\n#5 means literal value 5 and is part of this instruction");
  EXPECT_EQ(RowTip(1), ExplainInstruction("LDW", "@R02", "R03", true));
  // ExplainInstruction has no sentence for INC, so this tip shows the instruction's text followed
  // by a description of what it does.
  EXPECT_EQ(RowTip(2), "INC R01: Increments register value by 1");
  EXPECT_EQ(RowTip(3), "Halt the CPU and the simulator\r\nIMPORTANT: Must be the last instruction in a program");
}

}  // namespace
}  // namespace pentavore::testing
