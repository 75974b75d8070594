// What the OS counts after each instruction of its processes, the requests it carries
// out then, and its READY-time, waiting-timeout, lifetime and round-robin timers.

#include "os/os_fixture.h"

namespace pentavore {
namespace {

class InstructionAccounting : public OSFixture {
 protected:
  InstructionAccounting() { Log.LogDetailCombo.SetListIndex(3); }
  void Cycles(int Count) { OSCycles(Count); }
};

TEST_F(InstructionAccounting, EveryInstructionCountsForTheOSAndForItsProcess) {
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A");
  OS.StartCommandButton.RaiseClick();
  Cycles(15);
  EXPECT_GT(Sim.ProcessTable[a].BurstTicks, 0);
  EXPECT_EQ(OS.TickCount, Sim.ProcessTable[a].BurstTicks);
  // A CPU without a process only counts the tick.
  OS.EndOfInstructionCycleNotification(0, -1);
  EXPECT_EQ(OS.TickCount, Sim.ProcessTable[a].BurstTicks + 1);
}

TEST_F(InstructionAccounting, ARequestWaitsForItsProcessToRunUnderThisOS) {
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  OS.StartCommandButton.RaiseClick();
  Cycles(1);
  // B is in READY: its request stays until it has run an instruction.
  Sim.ProcessTable[b].QueuePending = true;
  OS.EndOfInstructionCycleNotification(0, b);
  EXPECT_TRUE(Sim.ProcessTable[b].QueuePending);
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{b});
  // A wait request goes before a requeue.
  ProcessRecord& process = Sim.ProcessTable[a];
  process.QueuePending = process.ForceWaitPending = true;
  process.ForceWaitTime = 0;
  process.ForceWaitEvent = 1;
  for (int cycle = 0; cycle < 20 && OS.Waiting.Empty(); ++cycle) Cycles(1);
  EXPECT_EQ(Pids(OS.Waiting), std::vector<int16_t>{a});
  EXPECT_TRUE(process.QueuePending);
  EXPECT_EQ(OS.Waiting.Entry(0).IconKey, "BLUE_R_LETTER");
  EXPECT_FALSE(OS.WaitingQTimeoutTimer.Enabled());
}

TEST_F(InstructionAccounting, ReadyTimeCountsWhileTheCycleRunsAndTheTimerStopsWhenReadyEmpties) {
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  Platform.Advance(50);
  EXPECT_EQ(Sim.ProcessTable[a].ReadyWaitTime, 0);  // no session: no waiting counted
  OS.StartCommandButton.RaiseClick();
  Cycles(1);
  const int32_t before = Sim.ProcessTable[b].ReadyWaitTime;
  Platform.Advance(10);
  EXPECT_EQ(Sim.ProcessTable[b].ReadyWaitTime, before + 10);
  OS.FindProcessAndRemoveFromListView(b);
  Platform.Advance(2);
  EXPECT_FALSE(OS.ReadyQRSTimer.Enabled());
  // A move into READY switches it on again.
  OS.Running.Select(0);
  OS.ForceToQueueState();
  EXPECT_TRUE(OS.ReadyQRSTimer.Enabled());
}

TEST_F(InstructionAccounting, TheLifetimeTimerStopsWithNothingRunningAndSecondsOnlyRunDownWhileRunning) {
  LoadEndlessProgram();
  OS.LifeTimeText.SetText("5");
  Choose(OS.LifeTimeSecsOption);
  const int16_t a = CreateProcess("A");
  Platform.Advance(1000);
  EXPECT_FALSE(OS.LifeTimeTimer.Enabled());
  EXPECT_EQ(Sim.ProcessTable[a].Lifetime, 5);  // a READY process does not age
  OS.StartCommandButton.RaiseClick();
  Cycles(1);
  EXPECT_TRUE(OS.LifeTimeTimer.Enabled());
  Platform.Advance(2000);
  EXPECT_EQ(Sim.ProcessTable[a].Lifetime, 3);
  OS.SuspendCommand.RaiseClick();
  Platform.Advance(1000);
  EXPECT_EQ(Sim.ProcessTable[a].Lifetime, 2);  // also while the OS is suspended
}

}  // namespace
}  // namespace pentavore
