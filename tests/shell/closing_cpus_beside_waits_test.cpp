// Closing a CPU while something waits. The closed CPU stops at once: its windows are hidden,
// take no action and tick no more. It goes as soon as its own waits have returned, whatever
// waits elsewhere, and its number is free for a new CPU only then.

#include "cache/inst_cache_form.h"
#include "os/monitor/ready_queue_form.h"
#include "os/two_sessions_fixture.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// The person's action on a window, run as the application runs it.
void Act(FakePlatform& Platform, Form& Window, std::function<void()> Action) {
  Window.Perform(&Platform.Tasks(), std::move(Action));
}

// The person closes Cpu's window and answers every question Yes (or OK).
void CloseCpu(FakePlatform& Platform, SimForm& Cpu) {
  if (Cpu.CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
  Platform.ScriptAnswer(Answer::Yes);
  Act(Platform, Cpu, [&Cpu] { Cpu.QueryClose(); });
}

// OS 0 stops on its first dispatch and waits for RESUME while OS 1 runs "Auto Random Run".
class CcUnrelatedWait : public TwoSessions {
 protected:
  void StopOS0OnDispatch() {
    OS0->SuspendOnRunCheckBox.SetValue(1);
    Act(Platform, *OS0, [this] { OS0->StartCommandButton.RaiseClick(); });
    for (int step = 0; step < 500 && !(OS0->SuspendRun && OS0->NestedWaits > 0); ++step) Platform.Advance(10);
    ASSERT_TRUE(OS0->SuspendRun && OS0->NestedWaits > 0) << "OS 0 never stopped";
  }
};

TEST_F(CcUnrelatedWait, AClosedCpuGoesAtOnceWhileAnotherOSIsStoppedAndThatOSGoesOnLater) {
  StopOS0OnDispatch();
  Act(Platform, *OS1, [this] { StartShown(*OS1); });
  for (int step = 0; step < 300 && OS1->TickCount == 0; ++step) Platform.Advance(100);
  ASSERT_GT(OS1->TickCount, 0) << "OS 1 never ran";
  const std::set<Form*> cpu1Windows{Cpu1, OS1, OS1->ReadyQueueFrm.get()};

  CloseCpu(Platform, *Cpu1);
  EXPECT_EQ(Platform.LastNotice().Text, "Stopping CPU 1. Do you wish to continue?");
  Platform.Advance(0);  // the answer is taken
  for (Form* window : cpu1Windows)
    EXPECT_TRUE(LiveWindows.count(window) == 0 || !window->Visible()) << "a window of CPU 1 stayed on the screen";
  // OS 1's own move, if one was under way, ends; OS 0's stop does not hold CPU 1.
  for (int step = 0; step < 100 && LiveWindows.count(Cpu1) > 0; ++step) Platform.Advance(10);
  for (Form* window : cpu1Windows) EXPECT_EQ(LiveWindows.count(window), 0u) << "a window of CPU 1 stayed";
  EXPECT_EQ(Sim.CPUTable[1].CPUWindow, nullptr);
  EXPECT_EQ(Cpu0->CPUListCombo.List(), (std::vector<std::string>{"0: Tightly coupled"}));

  // Nothing of CPU 1 ticks any more, and OS 0 waits for its RESUME as before.
  Platform.Advance(5000);
  EXPECT_TRUE(OS0->SuspendRun && OS0->NestedWaits > 0);
  const int32_t ran = OS0->TickCount;
  OS0->SuspendOnRunCheckBox.SetValue(0);
  Act(Platform, *OS0, [this] { OS0->SuspendCommand.RaiseClick(); });
  Platform.Advance(2000);
  EXPECT_GT(OS0->TickCount, ran);
}

// CPU 1 runs a program whose every data access waits for slow memory.
class CcOwnWait : public SimulatorFixture {
 protected:
  CcOwnWait() {
    Cpu0.CouplingLooseOption.SetValue(true);
    Act(Platform, Cpu0, [this] { Cpu0.NewCPUCommand.RaiseClick(); });
    Cpu1 = Sim.Cpu(1);
    CreateProgram(*Cpu1, "SLOW", 0);
    AppendCode(*Cpu1, {"L:", "STB R01, 10", "LDB 10, R02", "JMP $L"});
    Cpu1->SpeedSlider.SetValue(1);
    Cpu1->InstCacheFrm->SlowRAMOption.SetValue(true);
  }
  // RUN, then time passes until a run step waits on a data access.
  void RunUntilAStepWaits() {
    Act(Platform, *Cpu1, [this] { Cpu1->RunCommand.RaiseClick(); });
    for (int step = 0; step < 1000 && !Cpu1->TickInProgress; ++step) Platform.Advance(1);
    ASSERT_TRUE(Cpu1->TickInProgress) << "no run step waited";
  }
  // START NEW CPU on CPU 0's window; the new CPU's number, from its caption.
  int16_t StartNewCpu() {
    std::vector<SimForm*> before;
    for (int16_t number = 0; number < kMaxCPUs; ++number) before.push_back(Sim.Cpu(number));
    Act(Platform, Cpu0, [this] { Cpu0.NewCPUCommand.RaiseClick(); });
    for (int16_t number = 0; number < kMaxCPUs; ++number) {
      SimForm* cpu = Sim.Cpu(number);
      if (cpu && cpu != before[static_cast<size_t>(number)])
        return static_cast<int16_t>(cpu->Caption().at(std::string("CPU Simulator: CPU ").size()) - '0');
    }
    return -1;
  }
  SimForm* Cpu1 = nullptr;
};

TEST_F(CcOwnWait, AClosedCpuStopsAtOnceAndItsNumberIsFreeOnlyOnceItsRunStepHasReturned) {
  RunUntilAStepWaits();
  CloseCpu(Platform, *Cpu1);
  Platform.Advance(0);  // the answers are taken
  EXPECT_EQ(Sim.Cpu(1), nullptr);
  ASSERT_TRUE(Cpu1->TickInProgress) << "the run step returned before the test could look";
  // Still there for its run step, but hidden, and deaf to the person.
  for (Form* window : Cpu1->OwnWindows()) EXPECT_FALSE(window->Visible()) << window->Caption();
  bool acted = false;
  Act(Platform, *Cpu1->OSUserFrm, [&] { acted = true; });
  EXPECT_FALSE(acted);
  EXPECT_FALSE(Cpu1->CPUCycleTimer.Enabled());

  EXPECT_EQ(StartNewCpu(), 2) << "a new CPU took the number of a CPU still on its way out";
  Platform.Advance(500);
  EXPECT_EQ(StartNewCpu(), 1) << "the closed CPU never went";
}

}  // namespace
}  // namespace pentavore
