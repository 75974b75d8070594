// What a scheduler session takes (the count of running sessions, the CPUs it drives with
// their controls, the compiler's RUN and LOAD, the memory window's options) comes back on
// every road: the end of the session whatever other session still runs, and the close of
// the CPU whose OS runs it, at any point of that OS's life. The processes of a closed CPU's
// OS end with it, and give back their records, memory frames and resources.

#include <gtest/gtest.h>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "memory/memory_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/process_states_picture.h"
#include "os/monitor/ready_queue_form.h"
#include "os/monitor/resources_form.h"
#include "programs/process_table.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// CPU 0 and a second CPU, each with a program its OS can make processes of: CPU 0's ends
// after a few instructions, CPU 1's never does.
class ShTwoCpus : public SimulatorFixture {
 protected:
  void StartCpu1(bool Loosely) {
    (Loosely ? Cpu0.CouplingLooseOption : Cpu0.CouplingTightOption).SetValue(true);
    Cpu0.NewCPUCommand.RaiseClick();
    Cpu1 = Sim.Cpu(1);
    OS0 = Cpu0.OSUserFrm;
    OS1 = Cpu1->OSUserFrm;
    CreateProgram(Cpu0, "SHORT", 0);
    AppendCode(Cpu0, {"NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "HLT"});
    CreateProgram(*Cpu1, "LOOP", 200);
    AppendCode(*Cpu1, {"L:", "NOP", "JMP $L"});
    for (OSUserForm* os : {OS0, OS1}) os->SpeedSlider.SetValue(10);
    // A compilation has left the compiler's RUN and LOAD enabled.
    Sim.CompilerUserFrm->RunCommandButton.SetEnabled(true);
    Sim.CompilerUserFrm->TransferCommandButton.SetEnabled(true);
  }
  // CREATE NEW PROCESS of the program that OS lists by Name.
  static void MakeProcess(OSUserForm& OS, const std::string& Name) {
    for (int row = 0; row < OS.ProgramsListView.Count(); ++row)
      if (OS.ProgramsListView.Item(row).Text() == Name) OS.ProgramsListView.SetSelectedIndex(row);
    OS.LoadProgramButton.RaiseClick();
  }
  // The person presses a button: the click runs as a task, as the application runs it.
  void Press(Form& Window, Button& Which) {
    Window.Perform(&Platform.Tasks(), [&Which] { Which.RaiseClick(); });
  }
  // The person closes CPU 1's window and answers every question Yes (or OK).
  void CloseCpu1() {
    if (Cpu1->CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
    Platform.ScriptAnswer(Answer::Yes);
    Cpu1->Perform(&Platform.Tasks(), [this] { Cpu1->QueryClose(); });
  }
  bool AdvanceUntil(const std::function<bool()>& Done, int Limit = 30000) {
    for (int ms = 0; ms < Limit && !Done(); ms += 10) Platform.Advance(10);
    return Done();
  }
  // The controls a session takes from CPU 0, its OS, the compiler and the memory window,
  // each with its state.
  std::vector<std::pair<std::string, bool>> HeldControls() const {
    std::vector<std::pair<std::string, bool>> states;
    const auto note = [&states](const std::string& Owner, const Control& Which) {
      states.emplace_back(Owner + Which.Name(), Which.Enabled());
    };
    for (const Control* control :
         std::initializer_list<const Control*>{&Cpu0.RunCommand, &Cpu0.StepCommand, &Cpu0.ResetCommandButton,
                                               &Cpu0.AddNewCommand, &Cpu0.NewCPUCommand, &Cpu0.CPURegistersCombo})
      note("CPU 0's ", *control);
    for (const Control* control :
         std::initializer_list<const Control*>{&OS0->StartCommandButton, &OS0->LoadProgCommand})
      note("OS 0's ", *control);
    note("the compiler's ", Sim.CompilerUserFrm->RunCommandButton);
    note("the compiler's ", Sim.CompilerUserFrm->TransferCommandButton);
    note("the memory window's ", Sim.MemoryFrm->ManualPanel);
    note("the memory window's ", Sim.MemoryFrm->VMRequiredCheck);
    return states;
  }
  // OS 0 runs a session of a process that ends: CPU 0 is its own while it runs.
  void RunOS0Session() {
    MakeProcess(*OS0, "SHORT");
    Press(*OS0, OS0->StartCommandButton);
    ASSERT_TRUE(AdvanceUntil([this] { return OS0->TickCount > 0; })) << "OS 0 never ran";
    EXPECT_FALSE(Cpu0.RunCommand.Enabled()) << "OS 0 runs a process on CPU 0 beside CPU 0's own RUN";
    EXPECT_FALSE(Cpu0.NewCPUCommand.Enabled());
    EXPECT_FALSE(Sim.CompilerUserFrm->RunCommandButton.Enabled());
    ASSERT_TRUE(AdvanceUntil([this] { return OS0->StopOS; })) << "OS 0's session never ended";
  }
  // The rows of the process list (shown) whose process is of the program Name.
  int ListedProcessesOf(const std::string& Name) {
    ProcessListForm& list = Sim.ProcessListWindow();
    list.Show();
    list.DisplayProcessList();
    int rows = 0;
    for (int row = 0; row < list.ProcessListView.Count(); ++row)
      rows += list.ProcessListView.Item(row).SubItems.at(1) == Name;
    return rows;
  }
  // Records of processes and threads (not of programs) in use.
  int ProcessRecordsInUse() const {
    int records = 0;
    for (const ProcessRecord& record : Sim.ProcessTable)
      records += record.InUse && record.RecordKind != RecordKinds::RootProgram;
    return records;
  }
  int FreeFrames() const { return Sim.MemoryFrm->GetFreeMemoryPageCount(); }
  int StopNotices() const {
    int count = 0;
    for (const Notice& notice : Platform.Boxes) count += notice.Text.rfind("OS 1 scheduler is suspended", 0) == 0;
    return count;
  }

  SimForm* Cpu1 = nullptr;
  OSUserForm* OS0 = nullptr;
  OSUserForm* OS1 = nullptr;
};

// With CPU 1 having its own memory, OS 0 and OS 1 run sessions side by side, each on its
// own CPU, and OS 0's ends first: CPU 0 comes back at its end, CPU 1 at OS 1's.
TEST_F(ShTwoCpus, EachCpuComesBackWhenTheSessionsThatDriveItHaveEnded) {
  StartCpu1(true);
  const auto before = HeldControls();
  MakeProcess(*OS0, "SHORT");
  MakeProcess(*OS1, "LOOP");
  Press(*OS0, OS0->StartCommandButton);
  Press(*OS1, OS1->StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS1->TickCount > 0; })) << "OS 1 never ran";
  EXPECT_FALSE(Cpu1->RunCommand.Enabled()) << "OS 1 runs a process on CPU 1 beside CPU 1's own RUN";
  ASSERT_TRUE(AdvanceUntil([this] { return OS0->StopOS; })) << "OS 0's session never ended";
  EXPECT_EQ(Sim.ActiveSchedulerCount, 1);
  EXPECT_FALSE(Cpu1->RunCommand.Enabled());
  // The compiler's buttons stay with CPU 1, which OS 1 still drives.
  auto expected = before;
  for (auto& [name, enabled] : expected)
    if (name.rfind("the compiler's ", 0) == 0) enabled = false;
  EXPECT_EQ(HeldControls(), expected);

  OS1->RProcessListView.SetSelectedIndex(0);
  Press(*OS1, OS1->KillCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS1->StopOS; })) << "OS 1's session never ended";
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
  EXPECT_TRUE(Cpu1->RunCommand.Enabled());
  EXPECT_EQ(HeldControls(), before);
}

// OS STEP runs the last instruction of the last process: its cycle ends the session, and
// the STEP's end takes nothing back from CPU 0 or the compiler.
TEST_F(ShTwoCpus, AStepThatEndsTheSessionLeavesTheCpuAsTheEndGaveItBack) {
  StartCpu1(true);
  const auto before = HeldControls();
  OS0->SuspendOnRunCheckBox.SetValue(1);
  MakeProcess(*OS0, "SHORT");
  Press(*OS0, OS0->StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS0->SuspendRun && OS0->NestedWaits > 0; }));
  for (int step = 0; step < 50 && !OS0->StopOS; ++step) {
    Press(*OS0, OS0->StepCommand);
    Platform.Advance(200);
  }
  ASSERT_TRUE(OS0->StopOS) << "the session never ended";
  Platform.Advance(1000);
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
  EXPECT_EQ(HeldControls(), before);
}

// CPU 1 shares CPU 0's memory. The person drops the first of OS 0's three processes on
// CPU 1, which pins it there; round robin sends each back to READY after an instruction.
// Once CPU 1 has closed, the process is pinned to no CPU: it and those behind it run on CPU 0.
TEST_F(ShTwoCpus, AProcessPinnedToAClosedCpuRunsOnTheOthers) {
  StartCpu1(false);
  for (int process = 0; process < 3; ++process) MakeProcess(*OS0, "LOOP");
  const int16_t pinned = OS0->Ready.Entry(0).Pid, other = OS0->Ready.Entry(1).Pid;
  OS0->RROptionButton.SetValue(true);
  OS0->RROptionButton.RaiseClick();
  OS0->TimeSlotComboBox.SetListIndex(0);
  ReadyQueueForm& view = *OS0->ReadyQueueFrm;
  view.Perform(&Platform.Tasks(), [&] {
    view.ProcessShapeMouseDown(pinned, 300, 500);
    const auto& cpu1 = ProcessStatesPicture::kRunningStateShape[1];
    view.PictureDragDrop(cpu1.Left + cpu1.Width / 2, cpu1.Top + cpu1.Height / 2);
  });
  ASSERT_TRUE(AdvanceUntil([&] { return Sim.ProcessTable[pinned].BurstTicks > 2; })) << "the dropped process never ran";
  ASSERT_TRUE(AdvanceUntil([&] { return OS0->Ready.Find(pinned) >= 0; }));

  CloseCpu1();
  ASSERT_TRUE(AdvanceUntil([this] { return Sim.CPUTable[1].CPUWindow == nullptr; })) << "CPU 1 never went";
  const int16_t pinnedRan = Sim.ProcessTable[pinned].BurstTicks, otherRan = Sim.ProcessTable[other].BurstTicks;
  Platform.Advance(3000);
  EXPECT_GT(Sim.ProcessTable[pinned].BurstTicks, pinnedRan) << "the process pinned to CPU 1 never ran again";
  EXPECT_GT(Sim.ProcessTable[other].BurstTicks, otherRan) << "the process behind it never ran again";
}

// The points of OS 1's life at which the person closes CPU 1.
enum class OS1Point {
  Idle,
  Running,
  Animating,
  StoppedOnRunning,
  StoppedOnReady,
  StoppedOnWaiting,
  Suspended,
  ReadyStopTicked,
  InStartsWait
};

struct CloseCase {
  const char* Name;
  bool Loosely;
  OS1Point Point;
  bool OS0Runs;  // OS 0 runs a session of its own when CPU 1 closes
};

class ShCloseCpu1 : public ShTwoCpus, public ::testing::WithParamInterface<CloseCase> {
 protected:
  // OS 1 starts, with two endless processes on tightly coupled CPUs so that one runs on CPU 0.
  void StartOS1() {
    for (int process = 0; process < (GetParam().Loosely ? 1 : 2); ++process) MakeProcess(*OS1, "LOOP");
    Press(*OS1, OS1->StartCommandButton);
  }
  bool OS1Stopped() const { return OS1->SuspendRun && OS1->NestedWaits > 0; }
  // The running process is asked, through its queue's button, to move on.
  void PressOnRunning(Button& Which) {
    ASSERT_TRUE(AdvanceUntil([this] { return OS1->TickCount > 0; })) << "OS 1 never ran";
    OS1->RProcessListView.SetSelectedIndex(0);
    Press(*OS1, Which);
    ASSERT_TRUE(AdvanceUntil([this] { return OS1Stopped(); })) << "OS 1 never stopped";
  }
  void BringOS1ToItsPoint() {
    switch (GetParam().Point) {
      case OS1Point::Idle:
        MakeProcess(*OS1, "LOOP");
        break;
      case OS1Point::Running:
        StartOS1();
        ASSERT_TRUE(AdvanceUntil([this] { return OS1->TickCount > 0; })) << "OS 1 never ran";
        break;
      case OS1Point::Animating:
        OS1->ReadyQueueFrm->Show();
        OS1->ReadyQueueFrm->AnimateCheck.SetValue(1);
        StartOS1();
        ASSERT_TRUE(AdvanceUntil([this] { return OS1->ReadyQueueFrm->AnimatedPid() != -1; }))
            << "OS 1 never animated a move";
        break;
      case OS1Point::StoppedOnRunning:
        OS1->SuspendOnRunCheckBox.SetValue(1);
        StartOS1();
        ASSERT_TRUE(AdvanceUntil([this] { return OS1Stopped(); })) << "OS 1 never stopped";
        break;
      case OS1Point::StoppedOnReady:
        OS1->SuspendOnReadyCheckBox.SetValue(1);
        StartOS1();
        PressOnRunning(OS1->QueueCommandButton);
        break;
      case OS1Point::StoppedOnWaiting:
        OS1->SuspendOnWaitCheckBox.SetValue(1);
        StartOS1();
        PressOnRunning(OS1->WaitCommandButton);
        break;
      case OS1Point::Suspended:
        StartOS1();
        ASSERT_TRUE(AdvanceUntil([this] { return OS1->TickCount > 0; })) << "OS 1 never ran";
        Press(*OS1, OS1->SuspendCommand);
        ASSERT_TRUE(OS1->SuspendRun);
        break;
      case OS1Point::ReadyStopTicked:
        OS1->SuspendOnReadyCheckBox.SetValue(1);
        StartOS1();
        ASSERT_TRUE(AdvanceUntil([this] { return OS1->TickCount > 0; })) << "OS 1 never ran";
        break;
      case OS1Point::InStartsWait:
        OS1->AutoRunCheckBox.SetValue(1);
        Press(*OS1, OS1->StartCommandButton);
        ASSERT_GT(OS1->NestedWaits, 0) << "START did not wait for the generator";
        break;
    }
  }
};

// Whatever OS 1 was doing, once CPU 1 has gone nothing of its session is left: the count of
// sessions, CPU 0, the compiler's RUN and LOAD and the memory window's options are as they
// were, the closing OS stops on no change of state, and OS 0's next session takes CPU 0
// over and gives it back. No process of OS 1 is left either: no OS will ever run it, so it
// holds no record, no frame and no row of the process list.
TEST_P(ShCloseCpu1, NothingOfTheClosedCpusSessionOrProcessesStays) {
  StartCpu1(GetParam().Loosely);
  const auto before = HeldControls();
  const int freeFrames = FreeFrames();
  if (GetParam().OS0Runs) {
    MakeProcess(*OS0, "SHORT");
    Press(*OS0, OS0->StartCommandButton);
  }
  BringOS1ToItsPoint();
  if (HasFatalFailure()) return;
  const int stopNotices = StopNotices();

  CloseCpu1();
  ASSERT_TRUE(AdvanceUntil([this] { return Sim.CPUTable[1].CPUWindow == nullptr; })) << "CPU 1 never went";
  EXPECT_EQ(StopNotices(), stopNotices) << "the closing OS stopped on a change of state";
  if (GetParam().OS0Runs) {
    EXPECT_EQ(Sim.ActiveSchedulerCount, 1);
    ASSERT_TRUE(AdvanceUntil([this] { return OS0->StopOS; })) << "OS 0's session never ended";
  }
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
  EXPECT_FALSE(Sim.CPUTable[0].Busy) << "a process of the closed CPU's OS stayed on CPU 0";
  EXPECT_EQ(HeldControls(), before);
  EXPECT_EQ(ListedProcessesOf("LOOP"), 0) << "the process list shows a process no OS will run";
  EXPECT_EQ(ProcessRecordsInUse(), 0) << "a process of the closed CPU's OS keeps its record";
  EXPECT_EQ(FreeFrames(), freeFrames) << "a process of the closed CPU's OS keeps its memory";

  RunOS0Session();
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
  EXPECT_EQ(HeldControls(), before);
}

// A process of OS 1 holds R0 and OS 0's process waits for it: once CPU 1 has gone, R0 is
// OS 0's process's, and the resources window says so.
TEST_F(ShTwoCpus, AResourceHeldByAClosedCpusProcessGoesToItsNextWaiter) {
  StartCpu1(true);
  ResourcesForm& resources = Sim.ResourcesWindow();
  // The person clicks the process in READY, then ALLOCATE of R0, ticked to block.
  const auto allocate = [&](ListView& Ready) {
    Ready.SetSelectedIndex(0);
    Ready.ItemClick(0);
    resources.Resource[0].BlockCheck.SetValue(1);
    resources.Resource[0].AllocateCommand.RaiseClick();
  };
  MakeProcess(*OS1, "LOOP");
  MakeProcess(*OS0, "SHORT");
  allocate(OS1->QProcessListView);
  const int16_t holder = OS1->Ready.Entry(0).Pid, waiter = OS0->Ready.Entry(0).Pid;
  allocate(OS0->QProcessListView);
  ASSERT_EQ(resources.Resource[0].UsedByText.Text(), std::to_string(holder));

  CloseCpu1();
  ASSERT_TRUE(AdvanceUntil([this] { return Sim.CPUTable[1].CPUWindow == nullptr; })) << "CPU 1 never went";
  EXPECT_EQ(resources.Resource[0].UsedByText.Text(), std::to_string(waiter));
  EXPECT_EQ(ProcessRecordsInUse(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ShCloseCpu1,
    ::testing::Values(CloseCase{"Idle", true, OS1Point::Idle, false},
                      CloseCase{"Running", true, OS1Point::Running, false},
                      CloseCase{"RunningBesideOS0", true, OS1Point::Running, true},
                      CloseCase{"Animating", true, OS1Point::Animating, false},
                      CloseCase{"StoppedOnRunning", true, OS1Point::StoppedOnRunning, false},
                      CloseCase{"StoppedOnReady", true, OS1Point::StoppedOnReady, false},
                      CloseCase{"StoppedOnWaiting", true, OS1Point::StoppedOnWaiting, false},
                      CloseCase{"Suspended", true, OS1Point::Suspended, false},
                      CloseCase{"ReadyStopTicked", true, OS1Point::ReadyStopTicked, false},
                      CloseCase{"InStartsWait", true, OS1Point::InStartsWait, false},
                      CloseCase{"TightRunning", false, OS1Point::Running, false},
                      CloseCase{"TightReadyStopTicked", false, OS1Point::ReadyStopTicked, false},
                      CloseCase{"TightStoppedOnRunning", false, OS1Point::StoppedOnRunning, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace pentavore
