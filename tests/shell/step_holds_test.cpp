// A CPU's step (STEP, or a phase button) holds its CPU until it is over, its run-time
// notice read: its OS starts no session beside it, by START or by a drop on the
// process-states view, and the step's end gives back nothing that a session has taken.

#include <gtest/gtest.h>

#include "cache/inst_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/process_states_picture.h"
#include "os/monitor/ready_queue_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// CPU 0 with a program of its own and a process of it waiting in its OS's READY queue.
class StepHolds : public SimulatorFixture {
 protected:
  StepHolds() : OS(*Cpu0.OSUserFrm) {
    Program = CreateProgram(Cpu0, "A", 0);
    AppendCode(Cpu0, {"MOV #3, R01", "STB R01, 20", "MOV #4, R02", "HLT"});
    OS.ProgramsListView.SetSelectedIndex(0);
    OS.LoadProgramButton.RaiseClick();
    Process = OS.Ready.Entry(0).Pid;
    Sim.CompilerUserFrm->RunCommandButton.SetEnabled(true);
    Sim.CompilerUserFrm->TransferCommandButton.SetEnabled(true);
  }
  void Press(Form& Window, Button& Which) {
    Window.Perform(&Platform.Tasks(), [&Which] { Which.RaiseClick(); });
  }
  void Settle() {
    for (int ms = 0; ms < 5000 && Platform.Tasks().WaitingCount() > 0; ++ms) Platform.Advance(1);
    ASSERT_EQ(Platform.Tasks().WaitingCount(), 0u) << "an action never ended";
  }
  // What the step holds: CPU 0's RUN and STEP, its OS's commands, the compiler's RUN.
  void ExpectHeld(bool Held) {
    for (const Control* control : std::initializer_list<const Control*>{
             &Cpu0.RunCommand, &Cpu0.StepCommand, &OS.StartCommandButton, &OS.StepCommand, &OS.LoadProgCommand,
             &OS.RemoveProgCommand, &Sim.CompilerUserFrm->RunCommandButton})
      EXPECT_EQ(control->Enabled(), !Held) << control->Name();
  }
  // A breakpoint ticked on the row the CPU stands at.
  void TickBreakpointAtPC() { TickMemoryRowBox(Cpu0, Cpu0.MemoryListView.SelectedIndex() + 1); }

  OSUserForm& OS;
  int16_t Program = -1, Process = -1;
};

struct StepCase {
  const char* Name;
  std::vector<Button SimForm::*> LeadIn;  // phases pressed before the breakpoint is ticked
  Button SimForm::*Step;
};

class StepHoldsNotice : public StepHolds, public ::testing::WithParamInterface<StepCase> {};

// The step stops at a breakpoint: while its run-time notice is open, START, STEP, LOAD and
// REMOVE of the OS stay disabled and START pressed all the same starts nothing; once it is
// read, everything is as before.
TEST_P(StepHoldsNotice, TheOSStartsNothingWhileTheStepsNoticeIsOpen) {
  for (Button SimForm::*phase : GetParam().LeadIn) {
    Press(Cpu0, Cpu0.*phase);
    Settle();
  }
  bool read = false;
  Platform.NoticeClosesWhen = [&read] { return read; };
  TickBreakpointAtPC();
  Press(Cpu0, Cpu0.*GetParam().Step);
  ASSERT_NE(Platform.LastNotice().Text.find("Stopped at instruction breakpoint"), std::string::npos);
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 1u) << "the notice did not wait to be read";
  ExpectHeld(true);
  Press(OS, OS.StartCommandButton);
  Platform.Advance(500);
  EXPECT_TRUE(OS.StopOS) << "a session started beside the step";
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);

  read = true;
  Settle();
  ExpectHeld(false);
  EXPECT_TRUE(OS.StopOS);
  EXPECT_EQ(OS.Ready.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepHoldsNotice,
                         ::testing::Values(StepCase{"Step", {}, &SimForm::StepCommand},
                                           StepCase{"Fetch",
                                                    {&SimForm::FetchCommand, &SimForm::DecodeCommand,
                                                     &SimForm::ExecuteCommand},
                                                    &SimForm::FetchCommand}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// CPU 0's STEP waits on the memory. The head of READY dropped on a CPU would start the
// scheduler: on CPU 0, which steps, it is passed over as on a busy CPU; on CPU 1, which is
// free, it is refused, as START is.
TEST_F(StepHolds, ADropThatWouldStartTheSchedulerIsRefusedWhileAStepWaits) {
  Cpu0.NewCPUCommand.RaiseClick();
  Cpu0.InstCacheFrm->SlowRAMOption.SetValue(true);
  Press(Cpu0, Cpu0.StepCommand);  // MOV #3, R01
  Settle();
  Press(Cpu0, Cpu0.StepCommand);  // the store, which waits on the memory
  ASSERT_TRUE(Cpu0.StepUnderway());
  ReadyQueueForm& view = *OS.ReadyQueueFrm;
  for (int16_t cpuNo : {0, 1}) {
    view.Perform(&Platform.Tasks(), [&] {
      view.ProcessShapeMouseDown(Process, 300, 500);
      const auto& cpu = ProcessStatesPicture::kRunningStateShape[static_cast<size_t>(cpuNo)];
      view.PictureDragDrop(cpu.Left + cpu.Width / 2, cpu.Top + cpu.Height / 2);
    });
    EXPECT_EQ(view.StatusBar1.Text(), cpuNo == 0 ? "" : "*** ERROR: Illegal state transition!");
    EXPECT_TRUE(OS.StopOS) << "the drop on CPU " << cpuNo << " started the scheduler";
    EXPECT_FALSE(Sim.ProcessTable[Process].CPUPinned);
  }
  Settle();
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
  EXPECT_TRUE(OS.StartCommandButton.Enabled());
}

// CPU 1 shares CPU 0's memory, and its OS starts while CPU 0's step waits for its notice to
// be read: the session leaves CPU 0 alone until the step is over, then takes it over and
// gives it a process, and the step's end gave back nothing over it.
TEST_F(StepHolds, ASessionStartedDuringTheStepTakesTheCpuOnlyOnceTheStepIsOver) {
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm& cpu1 = *Sim.Cpu(1);
  OSUserForm& os1 = *cpu1.OSUserFrm;
  const int16_t loop = CreateProgram(Cpu0, "LOOP", 100);
  AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
  for (int process = 0; process < 2; ++process) {
    os1.ProgramsListView.SetSelectedIndex(os1.ProgramsListView.Count() - 1);
    os1.LoadProgramButton.RaiseClick();
  }
  ASSERT_EQ(os1.Ready.Count(), 2);
  Cpu0.ProgramInfoListView.SetSelectedIndex(Sim.ProcessTable[loop].ProgramListRows[0]);

  bool read = false;
  Platform.NoticeClosesWhen = [&read] { return read; };
  TickBreakpointAtPC();
  Press(Cpu0, Cpu0.StepCommand);
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 1u) << "the notice did not wait to be read";
  Press(cpu1, os1.StartCommandButton);
  Platform.Advance(2000);
  EXPECT_FALSE(Sim.CPUTable[0].Busy) << "the session put a process on CPU 0 during its step";

  read = true;
  for (int ms = 0; ms < 5000 && !Sim.CPUTable[0].Busy; ms += 10) Platform.Advance(10);
  ASSERT_TRUE(Sim.CPUTable[0].Busy) << "the session never took CPU 0 after the step";
  EXPECT_FALSE(Cpu0.RunCommand.Enabled());
  EXPECT_FALSE(Cpu0.StepCommand.Enabled());
  EXPECT_FALSE(Cpu0.NewCPUCommand.Enabled());
  EXPECT_FALSE(Sim.CompilerUserFrm->RunCommandButton.Enabled());
}

}  // namespace
}  // namespace pentavore
