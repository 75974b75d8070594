// A compiled program that waits with WAIT under the OS goes on after the wait, with and
// without the pipeline.

#include <algorithm>

#include "os/library_calls_fixture.h"
#include "pipeline/inst_pipeline_form.h"

namespace pentavore {
namespace {

class CompiledWait : public LibraryCallSession, public ::testing::WithParamInterface<bool> {};

TEST_P(CompiledWait, TheProgramGoesOnAfterItsWait) {
  InstPipelineForm& pipeline = *Cpu0.Pipelines[0].Window;
  pipeline.NoInstPipelineCheck.SetValue(GetParam() ? 0 : 1);
  pipeline.OpndFwdCheck.SetValue(GetParam() ? 1 : 0);
  const int16_t pid =
      StartProcessOf({"PROGRAM W", "SUB SHOW", "WRITE(2)", "END SUB", "WRITE(1)", "WAIT(1)", "CALL SHOW", "END"});
  ASSERT_GE(pid, 0);
  ASSERT_TRUE(RunToTheEnd(4000));
  EXPECT_EQ(Console(), "12");
  EXPECT_GE(LogLineAt(Named("P1", pid) + "  terminated normally"), 0);
}

// Two processes of one program share the CPU in slices of 5 and each counts in its own data
// memory.
TEST_P(CompiledWait, TwoProcessesInRoundRobinEachPrintTheirOwnCount) {
  InstPipelineForm& pipeline = *Cpu0.Pipelines[0].Window;
  pipeline.NoInstPipelineCheck.SetValue(GetParam() ? 0 : 1);
  pipeline.OpndFwdCheck.SetValue(GetParam() ? 1 : 0);
  CompileAndLoad({"PROGRAM A", "VAR N INTEGER", "FOR N = 1 TO 6", "WRITE(N)", "NEXT", "WAIT(1)", "FOR N = 7 TO 9",
                  "WRITE(N)", "NEXT", "END"});
  Choose(OS.RROptionButton);
  OS.TimeSlotComboBox.SetListIndex(4);
  ASSERT_GE(CreateProcess("P1"), 0);
  ASSERT_GE(CreateProcess("P2"), 0);
  Start();
  ASSERT_TRUE(RunToTheEnd(20000));
  std::string printed = Console();
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(printed, "112233445566778899") << Console();
}

INSTANTIATE_TEST_SUITE_P(Pipeline, CompiledWait, ::testing::Bool());

}  // namespace
}  // namespace pentavore
