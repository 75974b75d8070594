// Aborting a deadlocked process that is running, on two CPUs that share one OS.

#include "os/monitor/resources_form.h"
#include "os/os_session_fixture.h"

namespace pentavore {
namespace {

class DaRunningAbort : public OSSession {
 protected:
  DaRunningAbort() : Resources(*Sim.ResourcesFrm) { Sim.StartCpu(); }
  // The person types the pid into the resources window and presses the resource's Allocate.
  void Allocate(int16_t Pid, int Resource) {
    Resources.SetProcessId(Pid);
    Resources.Resource[static_cast<size_t>(Resource)].AllocateCommand.RaiseClick();
  }
  std::string UsedBy(int r) const { return Resources.Resource[static_cast<size_t>(r)].UsedByText.Text(); }
  ResourcesForm& Resources;
};

// A holds R1 and asks for R2 while B holds R2; B then asks for R1, closing the cycle, while
// the person has A's RUNNING entry selected. The abort kills B, not the selected A.
TEST_F(DaRunningAbort, KillsTheDeadlockedProcessNotTheSelectedOne) {
  LoadEndlessProgram();
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  Resources.AbortProcessesCheck.SetValue(1);
  Start();
  ASSERT_TRUE(RunUntil([&] { return OS.Running.Count() == 2; }));
  const int16_t cpuOfA = Sim.ProcessTable[a].RunningCPU, cpuOfB = Sim.ProcessTable[b].RunningCPU;
  ASSERT_NE(cpuOfA, cpuOfB);

  Allocate(a, 1);
  Allocate(b, 2);
  Allocate(a, 2);
  OS.RProcessListView.SetSelectedIndex(OS.Running.Find(a));
  Allocate(b, 1);

  EXPECT_FALSE(Sim.ProcessTable[b].InUse);
  EXPECT_GE(LogLineAt(Named("B", b) + "  killed"), 0);
  EXPECT_EQ(Sim.CPUTable[static_cast<size_t>(cpuOfB)].CurrentProcess, -1);
  EXPECT_FALSE(Sim.CPUTable[static_cast<size_t>(cpuOfB)].Busy);
  EXPECT_EQ(Resources.RecoverStatsText[0].Text(), "1");

  EXPECT_TRUE(Sim.ProcessTable[a].InUse);
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{a});
  EXPECT_EQ(Sim.ProcessTable[a].RunningCPU, cpuOfA);
  EXPECT_EQ(Sim.CPUTable[static_cast<size_t>(cpuOfA)].CurrentProcess, a);
  EXPECT_EQ(UsedBy(1), std::to_string(a));
  EXPECT_EQ(UsedBy(2), std::to_string(a));
  EXPECT_FALSE(Sim.ProcessTable[a].ForceWaitPending);  // it holds all it asked for
  RunCycles(5);
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{a});
  EXPECT_TRUE(OS.Waiting.Empty());
}

}  // namespace
}  // namespace pentavore
