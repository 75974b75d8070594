// Detection: the reduction, the wait cycles, the marks sent to the OS, the triggers and
// the blinking warning.

#include "os/resources_fixture.h"

namespace pentavore {
namespace {

class DeadlockDetection : public ResourcesFixture {
 protected:
  // p holds R2 and requests R3, q holds R3 and requests R4, s holds R4 and requests R2.
  void MakeThreeCycle(int16_t p, int16_t q, int16_t s) {
    Table.AllocateResource(p, 2, false, false);
    Table.AllocateResource(q, 3, false, false);
    Table.AllocateResource(s, 4, false, false);
    Table.AllocateResource(p, 3, false, false);
    Table.AllocateResource(q, 4, false, false);
    Table.AllocateResource(s, 2, false, false);
  }
  void MakePair(int16_t a, int16_t b, int16_t ra, int16_t rb) {
    Table.AllocateResource(a, ra, false, false);
    Table.AllocateResource(b, rb, false, false);
    Table.AllocateResource(a, rb, false, false);
    Table.AllocateResource(b, ra, false, false);
  }
  const std::vector<int16_t>& Marked() const { return Os.Marks; }
  bool DetectionRan() const { return !GraphLog().empty() && GraphLog().front() == "*** Deadlocked Processes:"; }
};

TEST_F(DeadlockDetection, AThreeProcessCycleIsFoundDrawnAndMarkedInItsOrder) {
  const auto pids = Admit(3);
  const int16_t p = pids[0], q = pids[1], s = pids[2];
  MakeThreeCycle(p, q, s);
  EXPECT_EQ(Marked(), (std::vector<int16_t>{q, s, p}));
  const auto P = [](int16_t pid) { return "P" + std::to_string(pid); };
  EXPECT_TRUE(Graph.Graph.Active(3));
  EXPECT_EQ((std::vector<std::string>{Graph.Graph.ResourceCaption(3, 1), Graph.Graph.ProcessCaption(3, 1),
                                      Graph.Graph.ResourceCaption(3, 2), Graph.Graph.ProcessCaption(3, 2),
                                      Graph.Graph.ResourceCaption(3, 3), Graph.Graph.ProcessCaption(3, 3)}),
            (std::vector<std::string>{"R3", P(q), "R4", P(s), "R2", P(p)}));
  std::vector<int16_t> list, cycle;
  EXPECT_EQ(Resources.TestForDeadLockedProcesses(list), 3);
  EXPECT_EQ(list, (std::vector<int16_t>{p, q, s}));
  EXPECT_TRUE(Table.ExtractDeadlockCycle(list, cycle));
  EXPECT_EQ(cycle, (std::vector<int16_t>{q, s, p, -1}));
  EXPECT_EQ(list, (std::vector<int16_t>{-1, -1, -1}));
  EXPECT_TRUE(Resources.DeadlockMsgBlinkTimer.Enabled());
}

TEST_F(DeadlockDetection, TheReductionFindsWhoCanNeverProceed) {
  const auto pids = Admit(4);
  std::vector<int16_t> list;
  EXPECT_EQ(Resources.TestForDeadLockedProcesses(list), 0);
  // A waiter on a holder that requests nothing can proceed.
  Table.AllocateResource(pids[3], 0, false, false);
  Table.AllocateResource(pids[2], 0, false, false);
  EXPECT_EQ(Resources.TestForDeadLockedProcesses(list), 0);
  EXPECT_FALSE(Resources.DeadlockMsgBlinkTimer.Enabled());
  Table.ReleaseResource(pids[3], 0, false);
  Table.ReleaseResource(pids[2], 0, false);
  // Two separate pairs: the lower pid's cycle is extracted and marked first.
  MakePair(pids[2], pids[3], 3, 4);
  MakePair(pids[0], pids[1], 1, 2);
  Os.Clear();
  EXPECT_EQ(Resources.CheckForDeadLockedProcesses(), 4);
  EXPECT_EQ(Marked(), (std::vector<int16_t>{pids[1], pids[0], pids[3], pids[2]}));
  EXPECT_TRUE(Graph.Graph.Active(2));
  EXPECT_EQ(Graph.DeadlockListCombo[0].List(), (std::vector<std::string>{"0", "1"}));
}

// From a waiter on a deadlocked pair the search meets the pair's own cycle, which does
// not pass through its start: the pair is then found from its own first member, and the
// waiter, on no cycle, is left.
TEST_F(DeadlockDetection, APairThatALowerWaiterLeadsIntoIsFoundFromItsOwnMember) {
  const auto pids = Admit(3);
  const int16_t waiter = pids[0];
  Table.AllocateResource(waiter, 5, false, false);  // holds something, asks for the pair's R1
  MakePair(pids[1], pids[2], 1, 2);
  Table.AllocateResource(waiter, 1, false, false);
  std::vector<int16_t> list, cycle;
  EXPECT_EQ(Resources.TestForDeadLockedProcesses(list), 3);
  EXPECT_TRUE(Table.ExtractDeadlockCycle(list, cycle));
  EXPECT_EQ(cycle, (std::vector<int16_t>{pids[2], pids[1], -1}));
  EXPECT_EQ(list, (std::vector<int16_t>{waiter, -1, -1}));
  EXPECT_FALSE(Table.ExtractDeadlockCycle(list, cycle));
  Os.Clear();
  EXPECT_EQ(Resources.CheckForDeadLockedProcesses(), 3);
  EXPECT_EQ(Marked(), (std::vector<int16_t>{pids[2], pids[1]}));
}

// A request for a resource whose holder can finish leads out of the deadlocked processes:
// it ends only its own branch, and the cycle through the process's next request is found.
TEST_F(DeadlockDetection, ACycleBehindARequestThatLeadsOutIsFound) {
  const auto pids = Admit(3);
  const int16_t p = pids[0], q = pids[1], z = pids[2];
  Table.AllocateResource(z, 0, false, false);
  Table.AllocateResource(p, 4, false, false);
  Table.AllocateResource(q, 2, false, false);
  Table.AllocateResource(p, 0, true, false);  // no block: p stands in R0's list
  Table.AllocateResource(p, 2, false, false);
  Os.Clear();
  Table.AllocateResource(q, 4, false, false);
  EXPECT_EQ(Marked(), (std::vector<int16_t>{q, p}));
}

TEST_F(DeadlockDetection, ARequestForAFreeResourceCountsAsDeadlockedWithoutACycle) {
  const auto pids = Admit(2);
  Resources.DisallowCWaitCheck.SetValue(1);
  Resources.TotalOrderingCheck.SetValue(1);
  Table.AllocateResource(pids[0], 4, false, false);
  // The cycle test passes and leaves the request flagged; total ordering then refuses it.
  EXPECT_EQ(Table.AllocateResource(pids[1], 2, false, false), ResourceCodes::Prevented);
  EXPECT_TRUE(Sim.ProcessTable[static_cast<size_t>(pids[1])].ResourcesRequested[2]);
  std::vector<int16_t> list, cycle;
  EXPECT_EQ(Resources.TestForDeadLockedProcesses(list), 1);
  EXPECT_FALSE(Table.ExtractDeadlockCycle(list, cycle));
  // Without total ordering the request closes no cycle and is granted.
  Resources.TotalOrderingCheck.SetValue(0);
  EXPECT_EQ(Table.AllocateResource(pids[1], 2, false, false), ResourceCodes::Granted);
}

TEST_F(DeadlockDetection, WithoutRecoveryTheMarkIsTakenOffByTheNextDetection) {
  const auto pids = Admit(2);
  Os.React = [this](int16_t Pid, int16_t, int16_t State) {
    if (State == ResourceStates::DeadlockMark && Sim.ProcessTable[static_cast<size_t>(Pid)].ResourceStarved)
      Table.AppendDeadlockedPid(Pid);
    return false;
  };
  MakePair(pids[0], pids[1], 0, 1);
  EXPECT_EQ(Sim.DeadlockedPidCount, 2);
  EXPECT_EQ(Sim.DeadlockedPids, (std::vector<int16_t>{pids[1], pids[0]}));
  Resources.DetectFlagCheck.SetValue(1);  // nothing is found from now on
  Os.Clear();
  Resources.Resource[1].ReleaseCommand.RaiseClick();
  EXPECT_EQ(Sim.DeadlockedPidCount, 0);
  EXPECT_FALSE(Sim.ProcessTable[static_cast<size_t>(pids[0])].ResourceStarved);
  std::vector<ResourceEvent> unmarks;
  for (const ResourceEvent& event : Os.Events)
    if (event.State == ResourceStates::DeadlockMark) unmarks.push_back(event);
  EXPECT_EQ(unmarks, (std::vector<ResourceEvent>{{pids[1], -1, 3}, {pids[0], -1, 3}}));
  EXPECT_FALSE(Resources.DeadlockMsgBlinkTimer.Enabled());
  EXPECT_FALSE(Resources.DeadlockMsgLabel.Visible());
}

// The OS aborts the first process marked: the warning follows the fresh test.
TEST_F(DeadlockDetection, AfterARecoveryTheWarningDoesNotBlinkForWhatIsGone) {
  const auto pids = Admit(2);
  Os.React = [this](int16_t Pid, int16_t, int16_t State) {
    if (State != ResourceStates::DeadlockMark || !Sim.ProcessTable[static_cast<size_t>(Pid)].ResourceStarved)
      return false;
    Resources.RemoveFromRequestedComboList(Pid);
    auto& record = Sim.ProcessTable[static_cast<size_t>(Pid)];
    record.ResourcesRequested.assign(record.ResourcesRequested.size(), false);
    Resources.ReleaseAllocatedProcessResources(Pid, true);
    Resources.IncrementAbortProcessCount();
    std::vector<int16_t> left;
    return Resources.TestForDeadLockedProcesses(left) == 0;
  };
  MakePair(pids[0], pids[1], 0, 1);
  EXPECT_EQ(Resources.RecoverStatsText[0].Text(), "1");
  EXPECT_FALSE(Resources.DeadlockMsgBlinkTimer.Enabled());
  Platform.Advance(2000);
  EXPECT_FALSE(Resources.DeadlockMsgLabel.Visible());
}

TEST_F(DeadlockDetection, TheWarningShowsForHalfASecondAndHidesForThreeTenths) {
  const auto pids = Admit(2);
  MakePair(pids[0], pids[1], 0, 1);
  EXPECT_FALSE(Resources.DeadlockMsgLabel.Visible());
  Platform.Advance(500);
  EXPECT_TRUE(Resources.DeadlockMsgLabel.Visible());
  Platform.Advance(499);
  EXPECT_TRUE(Resources.DeadlockMsgLabel.Visible());
  Platform.Advance(1);
  EXPECT_FALSE(Resources.DeadlockMsgLabel.Visible());
  Platform.Advance(300);
  EXPECT_TRUE(Resources.DeadlockMsgLabel.Visible());
}

TEST_F(DeadlockDetection, LowUtilisationRunsDetectionOnTheThirdLowReportInARow) {
  const auto pids = Admit(2);
  Choose(Resources.CPUUtilOption);
  Resources.UtilPrcentCombo.SetListIndex(3);  // "20"
  MakePair(pids[0], pids[1], 0, 1);
  EXPECT_FALSE(DetectionRan());
  for (const int16_t level : {15, 20, 10}) Resources.CheckDeadLockOnCPUUtilLevel(0, level);
  EXPECT_FALSE(DetectionRan());
  Resources.CheckDeadLockOnCPUUtilLevel(0, 25);  // at or above: the count starts again
  for (const int16_t level : {15, 10}) Resources.CheckDeadLockOnCPUUtilLevel(1, level);
  EXPECT_FALSE(DetectionRan());
  Resources.CheckDeadLockOnCPUUtilLevel(0, 5);
  EXPECT_TRUE(DetectionRan());
  EXPECT_EQ(Resources.LowUtilReadings, 0);
}

TEST_F(DeadlockDetection, EveryTakesItsPeriodWhenClicked) {
  const auto pids = Admit(2);
  Resources.EverySecsCombo.SetListIndex(1);  // " 5"
  Choose(Resources.EveryOption);
  Resources.EverySecsCombo.SetListIndex(4);  // "30" afterwards changes nothing
  MakePair(pids[0], pids[1], 0, 1);
  EXPECT_FALSE(DetectionRan());
  Platform.Advance(5000);
  EXPECT_TRUE(DetectionRan());
  EXPECT_EQ(Resources.DeadlockCheckTimer.Interval(), 5000);
}

TEST_F(DeadlockDetection, DoNotDetectStopsEveryTestAndUntickingRestoresTheMode) {
  const auto pids = Admit(2);
  Resources.DetectFlagCheck.SetValue(1);
  EXPECT_FALSE(Resources.EveryOption.Enabled());
  EXPECT_EQ(Table.DetectionMode, DetectionModes::Never);
  MakePair(pids[0], pids[1], 0, 1);
  std::vector<int16_t> list;
  EXPECT_EQ(Resources.TestForDeadLockedProcesses(list), 0);
  Resources.DetectFlagCheck.SetValue(0);
  EXPECT_EQ(Table.DetectionMode, DetectionModes::EveryAllocation);
  EXPECT_EQ(Resources.TestForDeadLockedProcesses(list), 2);
  Choose(Resources.RandomOption);  // inert: nothing runs detection
  EXPECT_EQ(Table.DetectionMode, DetectionModes::Randomly);
}

}  // namespace
}  // namespace pentavore
