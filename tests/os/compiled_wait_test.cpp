// A compiled program that waits with WAIT under the OS goes on after the wait, with and
// without the pipeline.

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

INSTANTIATE_TEST_SUITE_P(Pipeline, CompiledWait, ::testing::Bool());

}  // namespace
}  // namespace pentavore
