// The routine profile a process builds while it runs under the OS: calls and instructions
// counted for the routine that runs them.

#include "compiler/window/compiler_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "os/os_session_fixture.h"

namespace pentavore {
namespace {

// Run without the pipeline, or through it with operand forwarding (the parameter).
class PfProcessProfile : public OSSession, public ::testing::WithParamInterface<bool> {
 protected:
  PfProcessProfile() {
    InstPipelineForm& pipeline = *Cpu0.Pipelines[0].Window;
    pipeline.NoInstPipelineCheck.SetValue(GetParam() ? 0 : 1);
    pipeline.OpndFwdCheck.SetValue(GetParam() ? 1 : 0);
  }
  // Compiles the lines with profiling required and loads the program into CPU 0's memory;
  // returns its pid.
  int16_t CompileAndLoad(const std::vector<std::string>& Lines) {
    CompilerUserForm& compiler = *Sim.CompilerUserFrm;
    std::string source;
    for (const std::string& line : Lines) (source += line) += "\r\n";
    compiler.CurrentSourceBox().SetText(source);
    EXPECT_TRUE(compiler.CompileCurrentSource());
    compiler.ProfilingReqCheck.SetValue(1);
    compiler.TransferCommandButton.RaiseClick();
    const int row = Cpu0.ProgramInfoListView.SelectedIndex();
    return row < 0 ? int16_t{-1} : static_cast<int16_t>(std::atoi(Cpu0.ProgramInfoListView.Item(row).Tag.c_str()));
  }
  // The number of instructions from the row at Start to the first RET after it, RET included.
  int RoutineLength(int16_t Start) const {
    const ListView& view = Cpu0.MemoryListView;
    int length = 0;
    bool inside = false;
    for (int row = 0; row < view.Count(); ++row) {
      inside = inside || std::atoi(view.Cell(row, "LOGICALADDR").c_str()) == Start;
      if (!inside || view.Cell(row, "INSTRUCTION").empty()) continue;
      ++length;
      if (view.Cell(row, "INSTRUCTION").rfind("RET", 0) == 0) break;
    }
    return length;
  }
};

TEST_P(PfProcessProfile, ACalledRoutineCountsItsCallsAndItsOwnInstructions) {
  const int16_t program =
      CompileAndLoad({"PROGRAM PROF", "VAR X INTEGER", "SUB WORK PROFILE", "X = X + 1", "END SUB", "CALL WORK", "CALL WORK",
                      "CALL WORK", "ASM", "SPIN: NOP", "JMP $SPIN", "END", "END"});
  ASSERT_GE(program, 0);
  // The names stay in the program's table; each process counts in its own.
  const std::vector<RoutineProfile> names = Sim.ProcessTable[program].Subroutines;
  size_t b = 0;
  for (size_t i = 1; i < names.size(); ++i)
    if (names[i].Name.rfind("WORK", 0) == 0) b = i;
  ASSERT_GT(b, 0u);

  ASSERT_TRUE(OS.DispProfileOnExitCheck.Enabled());
  OS.DispProfileOnExitCheck.SetValue(1);
  const int16_t p = CreateProcess("P1");
  ASSERT_GE(p, 0);
  Start();
  RunCycles(200);
  const ProcessRecord& process = Sim.ProcessTable[p];
  ASSERT_TRUE(process.ProfilingOn);
  ASSERT_GT(process.Subroutines.size(), b);
  const RoutineProfile& routine = process.Subroutines[b];
  const RoutineProfile& main = process.Subroutines[0];
  EXPECT_EQ(routine.CallCount, 3);
  const int length = RoutineLength(names[b].StartAddress);
  ASSERT_GT(length, 1);
  EXPECT_EQ(routine.InstructionCount, 3 * length);
  // Main has every other instruction and none of WORK's.
  EXPECT_EQ(main.InstructionCount, process.BurstTicks - 3 * length);
  EXPECT_EQ(process.RoutineDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Pipeline, PfProcessProfile, ::testing::Bool());

}  // namespace
}  // namespace pentavore
