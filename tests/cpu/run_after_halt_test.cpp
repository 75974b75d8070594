// A run that follows a HLT, of the same program or of another chosen since, is a run of its
// own: STOPped, it ends as a run that did not halt, with its pipeline figures shown.

#include <cstdlib>

#include "cpu/running_fixture.h"
#include "support/program_code.h"

namespace pentavore {
namespace {

class RunAfterHalt : public RunningFixture {
 protected:
  // A row of the program list clicked, as the list hands the click on.
  void Choose(int Row) {
    ListView& list = Cpu0.ProgramInfoListView;
    list.SetSelectedIndex(Row);
    if (list.ItemClick) list.ItemClick(Row);
    list.RaiseClick();
  }
  static int Shown(const TextBox& Box) { return std::atoi(Box.Text().c_str()); }
};

TEST_F(RunAfterHalt, AStoppedRunAfterAnotherProgramsHaltShowsItsOwnFigures) {
  UsePipeline(true);
  LoadCode({"MOV #3, R01", "HLT"});
  Run();
  ASSERT_TRUE(Cpu0.HaltInstruction);
  ASSERT_EQ(Pipeline().InstructionsText.Text(), " 2");

  CreateProgram(Cpu0, "LOOP", 100);
  AppendCode(Cpu0, {"L:", "INC R02", "JMP $L"});
  Choose(1);
  ASSERT_EQ(Cpu0.BaseAddress, 100);
  Cpu0.RunCommand.RaiseClick();
  // Fewer clocks than the pipeline window takes its figures after by itself.
  Platform.Advance(30);
  Cpu0.StopCommandButton.RaiseClick();
  Platform.Advance(1);
  ASSERT_TRUE(Cpu0.StopRun);
  ASSERT_GT(Reg(2), 0);
  EXPECT_FALSE(Cpu0.HaltInstruction) << "the loop never halts";
  EXPECT_GE(Shown(Pipeline().InstructionsText), Reg(2));
  EXPECT_GT(Shown(Pipeline().ClockCyclesText), 0);
}

}  // namespace
}  // namespace pentavore
