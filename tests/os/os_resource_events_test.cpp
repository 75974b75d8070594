// The OS's side of the resources: programs that request and free resources, waiting and
// waking on grants and releases, and the recoveries from a deadlock.

#include "os/monitor/ready_queue_form.h"
#include "os/monitor/resource_alloc_graph_form.h"
#include "os/monitor/resources_form.h"
#include "os/os_session_fixture.h"

namespace pentavore {
namespace {

class OSResourceEvents : public OSSession {
 protected:
  OSResourceEvents() : Resources(*Sim.ResourcesFrm), Graph(*Sim.ResourceAllocGraphFrm) {}
  // Dispatches the head of READY (Pid) and puts it to wait for a resource, as the end of
  // its instruction does after a queued request.
  void MakeWaitForResource(int16_t Pid) {
    bool noProcessCPU = false;
    ASSERT_TRUE(OS.ReadyToRunningState(0, noProcessCPU));
    ASSERT_GE(OS.Running.Find(Pid), 0);
    OS.Running.Select(OS.Running.Find(Pid));
    OS.ForceToWaitingState(0, 1);
    ASSERT_GE(OS.Waiting.Find(Pid), 0);
  }
  // a holds R1 and waits for R2; b holds R2 and asks for R1.
  void MakeDeadlockedPair(int16_t a, int16_t b) {
    Resources.AllocateResource(a, 1, false, false);
    Resources.AllocateResource(b, 2, false, false);
    Resources.AllocateResource(a, 2, false, false);
    MakeWaitForResource(a);
    Resources.AllocateResource(b, 1, false, false);
  }
  std::string UsedBy(int r) const { return Resources.Resource[static_cast<size_t>(r)].UsedByText.Text(); }
  std::vector<std::string> RequestedBy(int r) const {
    return Resources.Resource[static_cast<size_t>(r)].ProcessListCombo.List();
  }
  const QueueEntry& EntryOf(const ProcessQueue& Queue, int16_t Pid) const { return Queue.Entry(Queue.Find(Pid)); }
  int GraphLogCount(const std::string& Text) const {
    const std::string& log = Graph.AllocInfoText.Text();
    int count = 0;
    for (size_t at = log.find(Text); at != std::string::npos; at = log.find(Text, at + 1)) ++count;
    return count;
  }
  ResourcesForm& Resources;
  ResourceAllocGraphForm& Graph;
};

struct ResourceCallCase {
  int16_t Call, Index;
  bool Waits;
};

class ResourceCallTable : public OSResourceEvents, public ::testing::WithParamInterface<ResourceCallCase> {};

// The caller asks for R1 (or a resource that is not there) while another process holds R1.
TEST_P(ResourceCallTable, ABlockingRequestForABusyResourceWaitsAtTheEndOfItsInstruction) {
  const ResourceCallCase& c = GetParam();
  LoadProgram("A", 0, {"PSH #" + std::to_string(c.Index), "SWI " + std::to_string(c.Call), "MOV #1, R09", "L:", "NOP",
                       "JMP $L"});
  const int16_t caller = CreateProcess("C");
  const int16_t holder = CreateProcess("H");
  Resources.AllocateResource(holder, 1, false, false);
  Start();
  ASSERT_TRUE(RunUntil([&] {
    return OS.Waiting.Find(caller) >= 0 || Cpu0.Registers.RegisterValueText(9, false) == "1";
  }));
  const ProcessRecord& process = Sim.ProcessTable[caller];
  EXPECT_EQ(OS.Waiting.Find(caller) >= 0, c.Waits);
  EXPECT_EQ(UsedBy(1), std::to_string(holder));
  if (c.Waits) {
    EXPECT_EQ(process.WaitReason, 1);
    EXPECT_EQ(EntryOf(OS.Waiting, caller).IconKey, "BLUE_R_LETTER");
    EXPECT_EQ(EntryOf(OS.Waiting, caller).Tag, "0");
    // Freed, R1 goes to the waiter, which has nothing left to wait for.
    Resources.ReleaseResource(holder, 1, false);
    EXPECT_EQ(UsedBy(1), std::to_string(caller));
    EXPECT_LT(OS.Waiting.Find(caller), 0);
    EXPECT_EQ(process.ProcessState == ProcessStates::Ready || process.ProcessState == ProcessStates::Running, true);
  } else {
    EXPECT_FALSE(process.ForceWaitPending);
    EXPECT_EQ(process.ProcessState, ProcessStates::Running);
    for (int r = 2; r < 6; ++r) EXPECT_EQ(UsedBy(r), "") << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, ResourceCallTable,
                         ::testing::Values(ResourceCallCase{12, 1, true}, ResourceCallCase{13, 1, false},
                                           ResourceCallCase{12, 6, false}, ResourceCallCase{14, 6, false}));

TEST_F(OSResourceEvents, AProcessEndingWhileHoldingR0GivesItToItsFirstWaiter) {
  LoadLoopProgram("A", 0);
  const int16_t holder = CreateProcess("H"), first = CreateProcess("W"), second = CreateProcess("V");
  Resources.AllocateResource(holder, 0, false, false);
  Resources.AllocateResource(first, 0, false, false);
  Resources.AllocateResource(second, 0, false, false);
  EXPECT_TRUE(Sim.ProcessTable[first].ForceWaitPending);  // it waits once it runs

  bool noProcessCPU = false;
  ASSERT_TRUE(OS.ReadyToRunningState(0, noProcessCPU));
  OS.Running.Select(OS.Running.Find(holder));
  OS.ForceToKillState();
  EXPECT_EQ(UsedBy(0), std::to_string(first));
  EXPECT_EQ(RequestedBy(0), std::vector<std::string>{std::to_string(second)});
  // Granted before it ever waited, it must not wait for what it now holds.
  EXPECT_FALSE(Sim.ProcessTable[first].ForceWaitPending);
  EXPECT_TRUE(Sim.ProcessTable[second].ForceWaitPending);
}

TEST_F(OSResourceEvents, AbortRemovesOneOfTheDeadlockedPairAndTheOtherGoesOn) {
  LoadLoopProgram("A", 0);
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  Resources.AbortProcessesCheck.SetValue(1);
  MakeDeadlockedPair(a, b);
  EXPECT_EQ(Resources.RecoverStatsText[0].Text(), "1");
  const int aborted = GraphLogCount("Deadlock resolution: Aborted process " + std::to_string(a)) +
                      GraphLogCount("Deadlock resolution: Aborted process " + std::to_string(b));
  EXPECT_EQ(aborted, 1);
  const int16_t survivor = Sim.ProcessTable[a].InUse ? a : b;
  const int16_t victim = survivor == a ? b : a;
  EXPECT_FALSE(Sim.ProcessTable[victim].InUse);
  EXPECT_LT(OS.Waiting.Find(victim) + OS.Ready.Find(victim), -1);
  EXPECT_EQ(UsedBy(1), std::to_string(survivor));
  EXPECT_EQ(UsedBy(2), std::to_string(survivor));
  EXPECT_GE(OS.Ready.Find(survivor), 0);
  EXPECT_FALSE(Sim.ProcessTable[survivor].ForceWaitPending);
}

TEST_F(OSResourceEvents, PreemptionTakesTheResourcesButLeavesTheProcessInItsQueue) {
  LoadLoopProgram("A", 0);
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  Resources.PreemptResourceCheck.SetValue(1);
  MakeDeadlockedPair(a, b);
  EXPECT_EQ(Resources.RecoverStatsText[1].Text(), "1");
  EXPECT_EQ(GraphLogCount("Deadlock resolution: Pre-empted resource R"), 1);
  EXPECT_TRUE(Sim.ProcessTable[a].InUse);
  EXPECT_TRUE(Sim.ProcessTable[b].InUse);
  EXPECT_EQ(OS.Waiting.Count() + OS.Ready.Count(), 2);
}

TEST_F(OSResourceEvents, WithoutRecoveryTheProcessesAreMarkedUntilADetectionNoLongerFindsThem) {
  LoadLoopProgram("A", 0);
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  MakeDeadlockedPair(a, b);
  EXPECT_EQ(EntryOf(OS.Waiting, a).IconKey, "RED_D_LETTER");
  EXPECT_EQ(EntryOf(OS.Waiting, a).ToolTipText, "Deadlocked");
  EXPECT_EQ(EntryOf(OS.Ready, b).IconKey, "RED_D_LETTER");
  EXPECT_EQ(Sim.DeadlockedPidCount, 2);

  // b frees R2: a gets it and wakes; the detection that follows takes both marks off.
  Resources.ReleaseResource(b, 2, false);
  EXPECT_EQ(Resources.CheckForDeadLockedProcesses(), 0);
  EXPECT_GE(OS.Ready.Find(a), 0);
  EXPECT_FALSE(Sim.ProcessTable[a].ResourceStarved);
  EXPECT_EQ(EntryOf(OS.Ready, b).IconKey, "NOTHING");
  EXPECT_EQ(Sim.DeadlockedPidCount, 0);
}

// CLEAR under READY with Animate on: H's removal gives R1 to the waiter W, whose walk to READY
// lets the person press CLEAR again, which removes W as well. R1, which W held by then, is
// free once both have gone, and nobody is left waiting for it.
TEST_F(OSResourceEvents, AWaiterRemovedDuringItsWakeUpLeavesItsResourceFree) {
  LoadLoopProgram("A", 0);
  const int16_t waiter = CreateProcess("W"), holder = CreateProcess("H");
  Resources.AllocateResource(holder, 1, false, false);
  Resources.AllocateResource(waiter, 1, false, false);
  bool noProcessCPU = false;
  ASSERT_TRUE(OS.ReadyToRunningState(0, noProcessCPU));
  OS.Running.Select(OS.Running.Find(waiter));
  OS.ForceToWaitingState(0, 1);
  ASSERT_GE(OS.Waiting.Find(waiter), 0);
  ASSERT_GE(OS.Ready.Find(holder), 0);

  OS.ReadyQueueFrm->AnimateCheck.SetValue(1);
  const auto press = [this](Button& Which) { Platform.Tasks().Start([&Which] { Which.RaiseClick(); }); };
  press(OS.ClearCommand);
  for (int ms = 0; ms < 5000 && OS.Ready.Find(waiter) < 0; ++ms) Platform.Advance(1);
  ASSERT_GE(OS.Ready.Find(waiter), 0) << "the waiter never came to READY";
  ASSERT_GT(Platform.Tasks().WaitingCount(), 0u) << "the wake-up did not wait";
  press(OS.ClearCommand);
  for (int ms = 0; ms < 30000 && Platform.Tasks().WaitingCount() > 0; ++ms) Platform.Advance(1);
  ASSERT_EQ(Platform.Tasks().WaitingCount(), 0u);

  EXPECT_TRUE(OS.Ready.Empty());
  EXPECT_FALSE(Sim.ProcessTable[waiter].InUse);
  EXPECT_EQ(UsedBy(1), "");
  EXPECT_TRUE(RequestedBy(1).empty());
  EXPECT_FALSE(Resources.Table.AnyResourceHeld());
}

// With "Randomly" chosen no detection follows the releases: processes marked "Deadlocked"
// that the person clears from WAITING and READY take their marks with them, so that a later
// detection never unmarks a pid in the name of a process that takes the slot afterwards.
TEST_F(OSResourceEvents, ClearedDeadlockedProcessesLeaveNoMarkBehind) {
  LoadLoopProgram("A", 0);
  const int16_t a = CreateProcess("A"), b = CreateProcess("B");
  MakeDeadlockedPair(a, b);
  ASSERT_EQ(Sim.DeadlockedPidCount, 2);
  Resources.RandomOption.SetValue(true);
  ASSERT_EQ(Resources.Table.DetectionMode, DetectionModes::Randomly);

  OS.WClearCommand.RaiseClick();
  OS.ClearCommand.RaiseClick();
  ASSERT_TRUE(OS.Waiting.Empty());
  ASSERT_TRUE(OS.Ready.Empty());
  EXPECT_FALSE(Resources.Table.AnyResourceHeld());
  EXPECT_EQ(Sim.DeadlockedPidCount, 0);
  EXPECT_FALSE(Sim.ProcessTable[a].ResourceStarved);
  EXPECT_FALSE(Sim.ProcessTable[b].ResourceStarved);
}

}  // namespace
}  // namespace pentavore
