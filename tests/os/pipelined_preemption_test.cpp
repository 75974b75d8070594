// Processes taken off their CPU in mid-run and brought back, with the pipeline on: each
// goes on from the next instruction of its own, none runs twice or is skipped.

#include <algorithm>
#include <cctype>
#include <string>

#include "cpu/io_device_form.h"
#include "os/os_session_fixture.h"
#include "pipeline/inst_pipeline_form.h"

namespace pentavore {
namespace {

struct PreemptionSetting {
  const char* Name;
  bool Pipeline;
  bool Forwarding;
  int SlotIndex;  // "ticks" list: 0 is one instruction a slice
};

const PreemptionSetting kPreemptionSettings[] = {
    {"no pipeline, slices of 1", false, false, 0},  {"no pipeline, slices of 3", false, false, 2},
    {"pipeline, slices of 1", true, false, 0},       {"pipeline, slices of 2", true, false, 1},
    {"pipeline and forwarding, slices of 1", true, true, 0}, {"pipeline and forwarding, slices of 3", true, true, 2},
};

class PipelinedPreemption : public OSSession, public ::testing::WithParamInterface<PreemptionSetting> {
 protected:
  PipelinedPreemption() { SetLogDetail(3); }
  void SetPipeline(const PreemptionSetting& Setting) {
    InstPipelineForm& pipeline = *Cpu0.Pipelines[0].Window;
    pipeline.NoInstPipelineCheck.SetValue(Setting.Pipeline ? 0 : 1);
    pipeline.OpndFwdCheck.SetValue(Setting.Forwarding ? 1 : 0);
  }
  long LinesEndingWith(const std::string& Text) const {
    const std::vector<std::string> lines = LogTexts();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& Line) { return Line.ends_with(Text); });
  }
  // The processes the log says have ended by themselves, and the slices that ran out.
  long Ended() const { return LinesEndingWith(" terminated normally"); }
  long Slices() const { return LinesEndingWith("STOP_RRTIMEOUT"); }
};

// Two processes of a counting loop share the CPU in round robin: each prints 1 to 5 once,
// in order, and both end.
TEST_P(PipelinedPreemption, ProcessesResumeWhereTheyWereStopped) {
  const PreemptionSetting& setting = GetParam();
  LoadProgram("COUNT", 0, {"MOV #0, R03", "L:", "ADD #1, R03", "OUT R03, 0", "CMP #5, R03", "JNE $L", "HLT"});
  SetPipeline(setting);
  Choose(OS.RROptionButton);
  OS.TimeSlotComboBox.SetListIndex(setting.SlotIndex);
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  Start();
  ASSERT_TRUE(RunToTheEnd(2000));
  std::string printed = Sim.IODeviceFrm->OutputTextBox.Text();
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(printed, "1122334455");
  EXPECT_EQ(Ended(), 2);
  EXPECT_GT(Slices(), 2);
  EXPECT_EQ(OS.Running.Count() + OS.Ready.Count() + OS.Waiting.Count(), 0);
}

// A process that waits through its own system call goes on after the call when it wakes.
TEST_P(PipelinedPreemption, AProcessWokenFromATimedWaitGoesOnAfterTheCall) {
  SetPipeline(GetParam());
  LoadProgram("NAP", 0, {"MOV #0, R03", "L:", "ADD #1, R03", "OUT R03, 0", "PSH #1", "SWI 6", "CMP #3, R03", "JNE $L",
                         "HLT"});
  ASSERT_GE(CreateProcess("N"), 0);
  Start();
  ASSERT_TRUE(RunToTheEnd(4000));
  EXPECT_EQ(Sim.IODeviceFrm->OutputTextBox.Text(), "123");
  EXPECT_EQ(LinesEndingWith("STOP_WAITCMD: 1"), 3);
  EXPECT_EQ(Ended(), 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, PipelinedPreemption, ::testing::ValuesIn(kPreemptionSettings),
                         [](const ::testing::TestParamInfo<PreemptionSetting>& Info) {
                           std::string name = Info.param.Name;
                           std::erase_if(name, [](char C) { return !std::isalnum(static_cast<unsigned char>(C)); });
                           return name;
                         });

}  // namespace
}  // namespace pentavore
