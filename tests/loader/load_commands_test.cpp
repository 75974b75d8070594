// The compiler window's LOAD IN MEMORY and RUN, and the CPU windows' load buttons: when a
// load runs, which CPUs pause meanwhile, and what RUN does with a program loaded already.

#include "compiler/sample_programs.h"
#include "cpu/io_device_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "loader_fixture.h"
#include "support/compiled_program_runner.h"

namespace pentavore {
namespace {

class LoadCommands : public LoaderFixture {
 protected:
  // Runs Action once, the first time the upload label shows Caption.
  void WhenUploadShows(const std::string& caption, std::function<void()> action) {
    Window.UploadMsgText.Subscribe([this, caption, action, done = false](Control&, Change) mutable {
      if (done || Window.UploadMsgText.Caption() != caption) return;
      done = true;
      action();
    });
  }
  int CountNotices(const Notice& Box) const {
    return static_cast<int>(std::count(Platform.Boxes.begin(), Platform.Boxes.end(), Box));
  }
};

TEST_F(LoadCommands, AChangedSourceIsRefusedAndTheSharingCpusLoadButtonsFollow) {
  SimForm& cpu1 = *Sim.StartCpu();
  Cpu0.CouplingLooseOption.SetValue(true);
  SimForm& cpu2 = *Sim.StartCpu();
  CompileSmall("P");
  for (SimForm* cpu : {&Cpu0, &cpu1, &cpu2}) cpu->TransferCommandButton.SetEnabled(true);
  Window.SourceTabs[static_cast<size_t>(Window.CurrentSourceIndex)].SourceChanged = true;
  PressLoad();
  EXPECT_EQ(Platform.Boxes, std::vector<Notice>{(Notice{"Source changed. Please re-compile.", 48})});
  EXPECT_FALSE(Window.TransferCommandButton.Enabled());
  EXPECT_FALSE(Cpu0.TransferCommandButton.Enabled());
  EXPECT_FALSE(cpu1.TransferCommandButton.Enabled());
  EXPECT_TRUE(cpu2.TransferCommandButton.Enabled());
  EXPECT_EQ(RecordsInUse(), 0);
}

TEST_F(LoadCommands, TheCpuWindowsButtonLoadsIntoItsOwnCpu) {
  SimForm& cpu1 = *Sim.StartCpu();
  CompileSmall("P");
  cpu1.TransferCommandButton.SetEnabled(true);
  cpu1.TransferCommandButton.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Code successfully loaded in memory", 64}));
  EXPECT_EQ(ProgramRows(cpu1).size(), 1u);
  EXPECT_EQ(ProgramRows(Cpu0).size(), 1u);  // the two share their memory
}

// CPUs 1 and 2 run and share memory with CPU 0: only CPU 1 pauses while the code goes in,
// and runs on afterwards.
TEST_F(LoadCommands, OnlyTheLowestRunningSharingCpuPausesDuringTheLoad) {
  SimForm& cpu1 = *Sim.StartCpu();
  SimForm& cpu2 = *Sim.StartCpu();
  const int16_t running = CreateProgram(cpu1, "R", 900);
  std::vector<std::string> timers;
  for (SimForm* cpu : {&cpu1, &cpu2}) {
    cpu->StopRun = false;
    cpu->CPUCycleTimer.SetInterval(100000);  // no tick falls due during the test
    cpu->CPUCycleTimer.SetEnabled(true);
    cpu->CPUCycleTimer.Subscribe([&timers, cpu](Control&, Change) {
      timers.push_back(std::to_string(cpu->MyProcessorNo) + (cpu->CPUCycleTimer.Enabled() ? " on" : " off"));
    });
  }
  Sim.CPUTable[1].CurrentProcess = running;
  bool pausedDuringLoad = false;
  WhenUploadShows("Uploading...", [&] { pausedDuringLoad = !cpu1.CPUCycleTimer.Enabled(); });
  CompileSmall("P");
  PressLoad();
  EXPECT_TRUE(pausedDuringLoad);
  EXPECT_EQ(timers, (std::vector<std::string>{"1 off", "1 on"}));

  // With no process of its own to go back to, the paused CPU stays paused.
  timers.clear();
  Sim.CPUTable[1].CurrentProcess = -1;
  CompileSmall("P2");
  PressLoad();
  EXPECT_EQ(timers, (std::vector<std::string>{"1 off"}));
  for (SimForm* cpu : {&cpu1, &cpu2}) {
    cpu->CPUCycleTimer.SetEnabled(false);
    cpu->StopRun = true;
  }
}

TEST_F(LoadCommands, ALoadOrRunArrivingDuringALoadIsRefused) {
  CompileSmall("P");
  WhenUploadShows("Uploading...", [&] {
    Window.TransferCommandButtonClick(nullptr, false, 0);
    Window.RunCommandButtonClick();
  });
  PressLoad();
  EXPECT_EQ(RecordsInUse(), 1);
  EXPECT_EQ(CountNotices(Notice{"Code successfully loaded in memory", 64}), 1);
  EXPECT_TRUE(Cpu0.StopRun);
}

TEST_F(LoadCommands, RunCompilesLoadsAndRunsAndASecondRunRunsTheSameCopy) {
  Window.CurrentSourceBox().SetText("PROGRAM R\r\nWRITELN(7)\r\nEND\r\n");
  Window.RunCommandButton.SetEnabled(true);
  Cpu0.SpeedSlider.SetValue(Cpu0.SpeedSlider.Min);
  for (int run = 0; run < 2; ++run) {
    Platform.Boxes.clear();
    Sim.IODeviceFrm->ClearCommandButtonClick();
    Window.RunCommandButton.RaiseClick();
    for (int tick = 0; tick < 20000 && !Cpu0.StopRun; ++tick) Platform.Advance(1);
    EXPECT_TRUE(Cpu0.StopRun);
    EXPECT_EQ(Sim.IODeviceFrm->OutputTextBox.Text(), "7\r\n") << run;
    EXPECT_EQ(CountNotices(Notice{"Code successfully loaded in memory", 64}), 0);
    EXPECT_EQ(CountNotices(Notice{"Code failed to load in memory", 16}), run);
    EXPECT_EQ(RecordsInUse(), 1);
  }
}

// RUN beside a program CPU 0 is running says so and starts nothing: the running program
// keeps its row, its PC and its run, and the compiled program is neither loaded nor run.
TEST_F(LoadCommands, RunWhileTheCpuRunsAnotherProgramIsRefusedAndRunsNothing) {
  CreateProgram(Cpu0, "Looping", 600);
  AppendCode(Cpu0, {"L1:", "INC R01", "JMP $L1"});
  Cpu0.SpeedSlider.SetValue(Cpu0.SpeedSlider.Min);
  Cpu0.RunCommand.RaiseClick();
  Platform.Advance(50);
  ASSERT_FALSE(Cpu0.StopRun);
  // A compilation that ends meanwhile gives RUN back.
  Compile({"PROGRAM Compiled", "WRITELN(1)", "END"});
  ASSERT_TRUE(Window.RunCommandButton.Enabled());
  const std::vector<std::string> rows = ProgramRows(Cpu0);
  const int selected = Cpu0.ProgramInfoListView.SelectedIndex();
  const int16_t pc = Cpu0.Registers.PCRegisterVirtual;
  const int16_t process = Sim.CPUTable[0].CurrentProcess;
  Platform.Boxes.clear();
  Window.RunCommandButton.RaiseClick();

  EXPECT_EQ(Platform.Boxes,
            std::vector<Notice>{(Notice{"Stop currently running program first, before selecting another", 64})});
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, pc);
  EXPECT_EQ(ProgramRows(Cpu0), rows);
  EXPECT_EQ(Cpu0.ProgramInfoListView.SelectedIndex(), selected);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, process);
  EXPECT_FALSE(Cpu0.StopRun);
  // The looping program runs on, and only it.
  const int16_t counted = Cpu0.Registers.PeekRegisterValue(1);
  Platform.Advance(200);
  EXPECT_NE(Cpu0.Registers.PeekRegisterValue(1), counted);
  EXPECT_EQ(ProgramRows(Cpu0), rows);
  Cpu0.StopCommandButton.RaiseClick();
  Platform.Advance(1000);
  EXPECT_TRUE(Cpu0.StopRun);
}

// After a program has run to its HLT, the program LOAD IN MEMORY puts in is the one RUN
// starts, from its start, with the last run's figures gone.
TEST_F(LoadCommands, RunRightAfterALoadRunsTheLoadedProgram) {
  for (const bool pipeline : {false, true}) {
    SCOPED_TRACE(pipeline);
    CreateProgram(Cpu0, "Hand" + std::to_string(pipeline), pipeline ? 400 : 0);
    AppendCode(Cpu0, {"MOV #5, R01", "HLT"});
    bool stopped = false;
    RunSelectedProgram(Sim, Platform, {.Pipeline = pipeline}, stopped);
    ASSERT_TRUE(stopped);
    InstPipelineForm& chart = *Cpu0.Pipelines[0].Window;
    ASSERT_GT(chart.TotalClocks, 0);

    Sim.IODeviceFrm->ClearCommandButtonClick();
    Compile({"PROGRAM Second" + std::to_string(pipeline), "WRITELN(2)", "END"});
    PressLoad();
    ASSERT_EQ(Platform.LastNotice(), (Notice{"Code successfully loaded in memory", 64}));
    EXPECT_EQ(chart.TotalClocks, 0);
    Cpu0.RunCommand.RaiseClick();
    for (int tick = 0; tick < 20000 && !Cpu0.StopRun; ++tick) Platform.Advance(1);
    EXPECT_TRUE(Cpu0.StopRun);
    EXPECT_EQ(Sim.IODeviceFrm->OutputTextBox.Text(), "2\r\n");
    if (!Cpu0.StopRun) {
      Cpu0.StopCommandButton.RaiseClick();
      Platform.Advance(1000);
    }
  }
}

TEST_F(LoadCommands, TheRunnerGivesASampleProgramsOutputWithAndWithoutThePipeline) {
  const auto& sample = testing::SamplePrograms().front();
  for (const bool pipeline : {false, true}) {
    const CompiledRun run = CompileLoadAndRun(Sim, Platform, testing::SourceOf(sample), {.Pipeline = pipeline});
    EXPECT_TRUE(run.Compiled && run.Loaded && run.Stopped) << pipeline;
    std::string console = run.Console;
    std::erase(console, '\r');
    EXPECT_EQ(console, sample.Output) << pipeline;
  }
}

}  // namespace
}  // namespace pentavore
