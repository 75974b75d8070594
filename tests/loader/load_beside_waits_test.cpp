// A load waits (the memory delay on every data byte it writes, a yield after each
// literal), and a person may act meanwhile. Each case starts the load as the application
// does, acts while it waits, and then reads what the windows show once it has ended.

#include "cache/inst_cache_form.h"
#include "compiler/sample_programs.h"
#include "cpu/io_device_form.h"
#include "loader_fixture.h"
#include "pipeline/inst_pipeline_form.h"
#include "support/program_code.h"

namespace pentavore {
namespace {

class LoadBesideWaits : public LoaderFixture {
 protected:
  // Every data byte the load writes waits this long.
  void SlowMemory() { Sim.RamAccessDelay = 20; }
  void Act(const std::function<void()>& Action) { Platform.Tasks().Start(Action); }
  // LOAD IN MEMORY into CPU Number, as the click starts it; the load is waiting on return.
  void StartLoadInto(int Number) {
    Window.CPUXferListCombo.SetListIndex(Number);  // the CPUs in use are 0, 1, ... here
    Platform.Boxes.clear();
    Act([this] { Window.TransferCommandButton.RaiseClick(); });
    ASSERT_TRUE(Window.LoadingProgram) << "the load did not wait";
  }
  void FinishLoad() {
    for (int step = 0; step < 10000 && Window.LoadingProgram; ++step) Platform.Advance(10);
    ASSERT_FALSE(Window.LoadingProgram) << "the load never ended";
  }
  SimForm& StartCpu(bool Loose) {
    (Loose ? Cpu0.CouplingLooseOption : Cpu0.CouplingTightOption).SetValue(true);
    SimForm& cpu = *Sim.StartCpu();
    Cpu0.CouplingTightOption.SetValue(true);
    return cpu;
  }
};

// CPU 1 has memory of its own, CPU 2 shares CPU 0's. While the load into CPU 1 waits, the
// person picks CPU 0 and ticks "Show data dependencies", which asks for CPU 0's CPUs: the
// load still places the program on CPU 1 alone.
TEST_F(LoadBesideWaits, TheCpusLoadedAreThoseThatSharedTheTargetWhenTheLoadBegan) {
  SimForm& cpu1 = StartCpu(true);
  SimForm& cpu2 = StartCpu(false);
  ASSERT_EQ(Sim.CPUTable[1].LooselyCoupled, 1);
  ASSERT_EQ(Sim.CPUTable[2].LooselyCoupled, 0);
  CompileSmall("P");
  SlowMemory();
  StartLoadInto(1);
  Act([this] {
    Window.CPUXferListCombo.SetListIndex(0);
    Window.DependencyCheck.SetValue(1);
  });
  ASSERT_EQ(Sim.ScanEndCPUNo, 3);
  FinishLoad();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Code successfully loaded in memory", 64}));
  EXPECT_EQ(ProgramRows(cpu1).size(), 1u);
  EXPECT_TRUE(ProgramRows(Cpu0).empty());
  EXPECT_TRUE(ProgramRows(cpu2).empty());
  EXPECT_EQ(RecordsInUse(), 1);
}

// CREATE PROGRAM INSTANCE pressed while the load waits for its data memory gets a slot of
// its own: the record being loaded is neither taken nor overwritten.
TEST_F(LoadBesideWaits, AnInstanceMadeDuringTheLoadTakesAnotherSlot) {
  const int16_t old = CreateProgram(Cpu0, "OLD", 900);
  ASSERT_GE(old, 0);
  CompileSmall("P");
  SlowMemory();
  StartLoadInto(0);
  Act([this] { Cpu0.ShareCommandButton.RaiseClick(); });
  FinishLoad();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Code successfully loaded in memory", 64}));
  std::map<std::string, std::vector<int16_t>> pids;
  for (int row = 0; row < Cpu0.ProgramInfoListView.Count(); ++row)
    pids[Cpu0.ProgramInfoListView.Item(row).Text()].push_back(PidOfRow(Cpu0, row));
  ASSERT_EQ(pids["P"].size(), 1u);
  ASSERT_EQ(pids["OLD"].size(), 2u);
  const int16_t loaded = pids["P"][0], instance = pids["OLD"][1];
  EXPECT_NE(loaded, instance);
  EXPECT_EQ(Sim.ProcessTable[loaded].ProgramName, "P");
  EXPECT_EQ(Sim.ProcessTable[instance].ProgramName, "OLD");
  EXPECT_EQ(Sim.ProcessTable[instance].ParentIndex, old);
  ASSERT_NE(Sim.ProcessTable[loaded].DataMemoryWindow, nullptr);
  EXPECT_NE(Sim.ProcessTable[loaded].DataMemoryWindow, Sim.ProcessTable[instance].DataMemoryWindow);
  EXPECT_EQ(Sim.DataMemoryFrms.Count(), 3);
}

// The CPU loaded is closed while the load waits: the load takes its part back and fails,
// and the CPU goes once the load has let it go.
TEST_F(LoadBesideWaits, ACpuClosedDuringTheLoadGetsNothingAndGoesAfterIt) {
  SimForm& cpu1 = StartCpu(true);
  CompileSmall("P");
  SlowMemory();
  StartLoadInto(1);
  Platform.ScriptAnswer(Answer::Ok);   // "CPU is busy...": the load is placing a program there
  Platform.ScriptAnswer(Answer::Yes);  // "Stopping CPU 1..."
  Act([&cpu1] { cpu1.QueryClose(); });
  EXPECT_FALSE(Sim.CPUTable[1].InUse);
  FinishLoad();
  EXPECT_TRUE(Shown(ErrorBox(3006, "Program upload failed!")));
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Code failed to load in memory", 16}));
  EXPECT_EQ(RecordsInUse(), 0);
  for (int step = 0; step < 100 && Sim.CPUTable[1].CPUWindow; ++step) Platform.Advance(10);
  EXPECT_EQ(Sim.CPUTable[1].CPUWindow, nullptr) << "the closed CPU was never released";
  EXPECT_EQ(Sim.DataMemoryFrms.Count(), 0);
}

// An OS the user suspended before the load stays suspended throughout: the load neither
// resumes it for the transfer nor suspends it again afterwards.
TEST_F(LoadBesideWaits, AnOsSuspendedByTheUserStaysSuspendedThroughTheLoad) {
  OSUserForm& os = *Cpu0.OSUserFrm;
  os.StopOS = false;
  Act([&os] { os.SuspendCommand.RaiseClick(); });  // SUSPEND
  ASSERT_TRUE(os.SuspendRun);
  bool resumedDuringLoad = false;
  os.SuspendCommand.Subscribe([&](Control&, Change) { resumedDuringLoad |= Window.LoadingProgram && !os.SuspendRun; });
  CompileSmall("Q");
  SlowMemory();
  StartLoadInto(0);
  FinishLoad();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Code successfully loaded in memory", 64}));
  EXPECT_FALSE(resumedDuringLoad);
  EXPECT_TRUE(os.SuspendRun);
  EXPECT_EQ(os.SuspendCommand.Caption(), "RESUME");
  os.OSCycleTimer.SetEnabled(false);
  os.StopOS = true;
}

// CPU 1 runs and shares CPU 0's memory, so it pauses for the load; STOP pressed on it
// meanwhile is carried out as any STOP is, by the CPU's next tick, without waiting for the
// load: the run time is shown once, the stopped CPU's controls come back, and the load's end
// does not run it again.
TEST_F(LoadBesideWaits, ACpuStoppedDuringTheLoadStaysStopped) {
  SimForm& cpu1 = StartCpu(false);
  CreateProgram(cpu1, "R", 900);
  AppendCode(cpu1, {"L:", "JMP $L"});
  cpu1.RunCommand.RaiseClick();
  Platform.Advance(500);
  ASSERT_FALSE(cpu1.StopRun) << "CPU 1 does not run";
  CompileSmall("P");
  SlowMemory();
  StartLoadInto(0);
  ASSERT_FALSE(cpu1.CPUCycleTimer.Enabled());
  Act([&cpu1] { cpu1.StopCommandButton.RaiseClick(); });
  for (int ms = 0; ms < 1000 && cpu1.StopCommandButton.Enabled(); ++ms) Platform.Advance(1);
  EXPECT_TRUE(Window.LoadingProgram) << "the stop waited for the load's end";
  FinishLoad();
  Platform.Advance(500);
  EXPECT_TRUE(cpu1.StopRun);
  EXPECT_FALSE(cpu1.CPUCycleTimer.Enabled());
  EXPECT_TRUE(cpu1.RunCommand.Enabled());
  EXPECT_TRUE(cpu1.StepCommand.Enabled());
  EXPECT_FALSE(cpu1.StopCommandButton.Enabled());
  EXPECT_TRUE(cpu1.NewCPUCommand.Enabled());
  EXPECT_TRUE(cpu1.ResetCommandButton.Enabled());
  int runTimes = 0;
  for (const Notice& shown : Platform.Boxes) runTimes += shown.Text.rfind("CPU 1: Run time = ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(runTimes, 1);
  EXPECT_EQ(FaultNotices(Platform.Boxes), std::vector<std::string>{"Code successfully loaded in memory"});
}

// CPU 0 runs a pipelined program that stands in a read of slow memory when LOAD IN MEMORY
// is pressed for it, and STOP comes while the code goes in. The run's last step is still in
// the middle of its read: the loaded program is only listed, and once the read is over the
// person chooses it and RUN runs it to its end.
TEST_F(LoadBesideWaits, AProgramLoadedBesideAStoppedRunsLastReadRunsWhenChosen) {
  Cpu0.InstPipelineFrm->NoInstPipelineCheck.SetValue(0);
  CreateProgram(Cpu0, "R", 900);
  AppendCode(Cpu0, {"L:", "LDW 20, R01", "JMP $L"});
  Compile({"PROGRAM P", "SUB S", "WRITELN($\"hi\")", "END SUB", "CALL S", "END"});
  SlowMemory();
  Cpu0.RunCommand.RaiseClick();
  for (int ms = 0; ms < 1000 && !Cpu0.StepUnderway(); ++ms) Platform.Advance(1);
  ASSERT_TRUE(Cpu0.StepUnderway()) << "the run never stood in its read";
  StartLoadInto(0);
  Act([this] { Cpu0.StopCommandButton.RaiseClick(); });
  FinishLoad();
  Platform.Advance(500);
  ASSERT_TRUE(Cpu0.StopRun);
  ASSERT_FALSE(Cpu0.StepUnderway());
  ASSERT_EQ(ProgramRows(Cpu0).size(), 2u);
  EXPECT_EQ(Cpu0.ProgramInfoListView.SelectedIndex(), 0) << "the load chose P on a CPU still in R's read";
  Sim.RamAccessDelay = 0;

  Cpu0.ProgramInfoListView.SetSelectedIndex(1);
  Cpu0.ProgramInfoListView.RaiseClick();
  Cpu0.RunCommand.RaiseClick();
  for (int step = 0; step < 2000 && !Cpu0.StopRun; ++step) Platform.Advance(5);
  EXPECT_TRUE(Cpu0.StopRun) << "P never ended";
  EXPECT_EQ(Sim.IODeviceFrm->OutputTextBox.Text(), "hi\r\n");
  if (!Cpu0.StopRun) Cpu0.StopCommandButton.RaiseClick();
  Platform.Advance(500);
}

// CPU 1 is stopped during the load, and the person starts another of its programs before the
// load ends: that run is the person's, and the load's end leaves it on that program.
TEST_F(LoadBesideWaits, ARunBegunAfterAStopDuringTheLoadKeepsItsProgram) {
  SimForm& cpu1 = StartCpu(false);
  CreateProgram(cpu1, "R", 900);
  AppendCode(cpu1, {"L:", "JMP $L"});
  const int16_t other = CreateProgram(cpu1, "S", 1000);
  AppendCode(cpu1, {"M:", "JMP $M"});
  cpu1.ProgramInfoListView.SetSelectedIndex(0);
  cpu1.ProgramInfoListView.RaiseClick();
  cpu1.RunCommand.RaiseClick();
  Platform.Advance(500);
  CompileSmall("P");
  SlowMemory();
  StartLoadInto(0);
  Act([&cpu1] { cpu1.StopCommandButton.RaiseClick(); });
  for (int ms = 0; ms < 1000 && cpu1.StopCommandButton.Enabled(); ++ms) Platform.Advance(1);
  ASSERT_TRUE(Window.LoadingProgram);
  Act([&cpu1] {
    cpu1.ProgramInfoListView.SetSelectedIndex(1);
    cpu1.ProgramInfoListView.RaiseClick();
    cpu1.RunCommand.RaiseClick();
  });
  ASSERT_FALSE(cpu1.StopRun);
  FinishLoad();
  Platform.Advance(500);
  EXPECT_FALSE(cpu1.StopRun);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, other);
  EXPECT_EQ(cpu1.ProgramInfoListView.Item(cpu1.ProgramInfoListView.SelectedIndex()).Text(), "S");
  cpu1.StopCommandButton.RaiseClick();
  Platform.Advance(500);
}

// OS 0's session runs an endless process on CPU 0, which stands in a store to slow memory
// when LOAD IN MEMORY is pressed: the session pauses while the code goes in and drives on
// afterwards, and CPU 0 stays the session's, running that process and never cycles of its own.
TEST_F(LoadBesideWaits, ASessionsCpuStaysTheSessionsThroughTheLoad) {
  OSUserForm& os = *Cpu0.OSUserFrm;
  CreateProgram(Cpu0, "LOOP", 0);
  AppendCode(Cpu0, {"L:", "STB R01, 20", "JMP $L"});
  Cpu0.InstCacheFrm->SlowRAMOption.SetValue(true);
  os.SpeedSlider.SetValue(10);
  os.LoadProgramButton.RaiseClick();  // CREATE NEW PROCESS
  ASSERT_EQ(os.Ready.Count(), 1);
  const int16_t loop = os.Ready.Entry(0).Pid;
  CompileSmall("P");
  SlowMemory();
  Act([&os] { os.StartCommandButton.RaiseClick(); });
  for (int ms = 0; ms < 10000 && (Sim.CPUTable[0].CurrentProcess != loop || Cpu0.StopRun); ++ms) Platform.Advance(1);
  ASSERT_FALSE(Cpu0.StopRun) << "the process never stood in its store";
  StartLoadInto(0);
  EXPECT_EQ(os.SuspendCommand.Caption(), "RESUME") << "the session drove on while the code went in";
  FinishLoad();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Code successfully loaded in memory", 64}));
  EXPECT_EQ(os.SuspendCommand.Caption(), "SUSPEND");
  const int32_t ticks = os.TickCount;
  Platform.Advance(500);
  EXPECT_FALSE(Cpu0.CPUCycleTimer.Enabled()) << "CPU 0 runs on its own while the session holds it";
  EXPECT_TRUE(Sim.CPUTable[0].TakenOver);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, loop);
  EXPECT_EQ(os.Running.Find(loop), 0);
  EXPECT_GT(os.TickCount, ticks) << "the session did not drive on after the load";

  os.RProcessListView.SetSelectedIndex(0);
  Act([&os] { os.KillCommandButton.RaiseClick(); });
  for (int step = 0; step < 1000 && !os.StopOS; ++step) Platform.Advance(10);
  EXPECT_TRUE(os.StopOS) << "the session never ended";
}

// A tab opened while the load waits holds no code: the load's end leaves LOAD IN MEMORY off.
TEST_F(LoadBesideWaits, TheLoadButtonsEndAsTheTabShownAllows) {
  CompileSmall("P");
  SlowMemory();
  StartLoadInto(0);
  Act([this] { Window.NewCommand.RaiseClick(); });
  ASSERT_EQ(Window.CurrentSourceIndex, 1);
  FinishLoad();
  EXPECT_EQ(RecordsInUse(), 1);
  EXPECT_FALSE(Window.TransferCommandButton.Enabled());
  EXPECT_FALSE(Cpu0.TransferCommandButton.Enabled());
}

// RUN loads tab A's program; the person goes to tab B, with a program of its own, while the
// load waits. RUN still runs what it loaded, from that program's start.
TEST_F(LoadBesideWaits, RunRunsTheProgramItLoadedWhateverTabIsShownMeanwhile) {
  Compile({"PROGRAM A", "WRITELN(1)", "END"});
  Window.NewCommand.RaiseClick();
  Compile({"PROGRAM B", "VAR X INTEGER", "X = 3", "WRITELN(2)", "END"});
  Window.TabStrip1.SelectTab(1);
  ASSERT_EQ(Window.CurrentSourceIndex, 0);
  Window.RunCommandButton.SetEnabled(true);
  SlowMemory();
  Act([this] { Window.RunCommandButton.RaiseClick(); });
  ASSERT_TRUE(Window.LoadingProgram);
  Act([this] { Window.TabStrip1.SelectTab(2); });
  ASSERT_EQ(Sim.Compiler.ProgramName, "B");
  FinishLoad();
  for (int step = 0; step < 20000 && (Window.RunUnderWay || !Cpu0.StopRun); ++step) Platform.Advance(5);
  EXPECT_TRUE(Cpu0.StopRun);
  EXPECT_EQ(Sim.IODeviceFrm->OutputTextBox.Text(), "1\r\n");
}

// COMPILE, LOAD IN MEMORY and RUN pressed while a load waits are refused; the load ends as
// it began, with one program and one notice.
TEST_F(LoadBesideWaits, CompileLoadAndRunArrivingDuringALoadAreRefused) {
  struct Case {
    const char* Name;
    std::function<void(CompilerUserForm&)> Press;
  };
  const std::vector<Case> cases{
      {"COMPILE", [](CompilerUserForm& W) { W.CompileCommandButton.RaiseClick(); }},
      {"LOAD IN MEMORY", [](CompilerUserForm& W) { W.TransferCommandButton.RaiseClick(); }},
      {"RUN", [](CompilerUserForm& W) { W.RunCommandButton.RaiseClick(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CompileSmall(std::string("P") + c.Name[0]);
    Window.CompileCommandButton.SetEnabled(true);
    Window.RunCommandButton.SetEnabled(true);
    const int before = RecordsInUse();
    const std::string listed = Window.CodeListView[0]->Item(0).Text();
    SlowMemory();
    StartLoadInto(0);
    Window.TransferCommandButton.SetEnabled(true);
    Act([&] { c.Press(Window); });
    EXPECT_FALSE(Window.CompilingSourceCode);
    FinishLoad();
    Sim.RamAccessDelay = 0;
    EXPECT_EQ(RecordsInUse(), before + 1);
    EXPECT_EQ(Platform.Boxes, std::vector<Notice>{(Notice{"Code successfully loaded in memory", 64})});
    EXPECT_EQ(Window.CodeListView[0]->Item(0).Text(), listed);
    EXPECT_TRUE(Cpu0.StopRun);
  }
}

}  // namespace
}  // namespace pentavore
