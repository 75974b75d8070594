// The "Prevent" options: total ordering, the circular-wait test and timed holds.

#include "os/resources_fixture.h"

namespace pentavore {
namespace {

using DeadlockPrevention = ResourcesFixture;

// The limit is the highest resource held by any process, not by the requester: the second process
// holds nothing, yet R4 in the first one's hands is enough to refuse it R2.
TEST_F(DeadlockPrevention, TotalOrderingRefusesRequestsBelowTheHighestHeldResource) {
  const auto pids = Admit(2);
  std::vector<int16_t> list;
  Resources.TotalOrderingCheck.SetValue(1);
  EXPECT_EQ(Table.AllocateResource(pids[0], 4, false, false), ResourceCodes::Granted);  // nothing held yet
  EXPECT_EQ(Table.AllocateResource(pids[1], 2, false, false), ResourceCodes::Prevented);
  EXPECT_EQ(Resources.PreventStatsText[2].Text(), "1");
  EXPECT_EQ(UsedBy(2), "");
  // A request equal to the highest held number passes the ordering, so R4 is queued behind its
  // holder; only lower numbers are refused. R5 lies above and is granted, even while the same
  // process waits for R4.
  EXPECT_EQ(Table.AllocateResource(pids[1], 4, false, false), ResourceCodes::Queued);
  EXPECT_EQ(Table.AllocateResource(pids[1], 5, false, false), ResourceCodes::Granted);
  EXPECT_EQ(GraphLog().front(), "Deadlock prevention: Request for resource R2 by process " + std::to_string(pids[1]) +
                                    " is disallowed as it breaks total ordering");
  EXPECT_EQ(Graph.AllocInfoText.CharFormat(0).Colour, kBlue);
  Resources.PreventStatsResetCommand.RaiseClick();
  EXPECT_EQ(Resources.PreventStatsText[2].Text(), "0");
}

TEST_F(DeadlockPrevention, CircularWaitRefusesTheRequestThatWouldCloseACycle) {
  const auto pids = Admit(2);
  const int16_t p = pids[0], q = pids[1];
  Resources.DisallowCWaitCheck.SetValue(1);
  Table.AllocateResource(p, 1, false, false);
  Table.AllocateResource(q, 5, false, false);
  EXPECT_EQ(Table.AllocateResource(p, 5, false, false), ResourceCodes::Queued);
  // p holds R1 and waits for R5, which q holds, so q waiting for R1 would close the cycle p, R5,
  // q, R1. The refusal must also take back the request: neither R1's list nor q's flag may keep
  // it.
  EXPECT_EQ(Table.AllocateResource(q, 1, false, false), ResourceCodes::Prevented);
  EXPECT_EQ(RequestedBy(1), std::vector<std::string>{});
  EXPECT_FALSE(Sim.ProcessTable[static_cast<size_t>(q)].ResourcesRequested[1]);
  EXPECT_EQ(Resources.PreventStatsText[1].Text(), "1");
  const std::vector<std::string> log = GraphLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Deadlock prevention: Process " + std::to_string(q) +
                                     " is disallowed from allocating resource 1 to prevent resource allocation cycle");
  // "Do not detect" switches the test off, and with it this option.
  Resources.DetectFlagCheck.SetValue(1);
  // The same request now joins R1's list, leaving p and q waiting on each other.
  EXPECT_EQ(Table.AllocateResource(q, 1, false, false), ResourceCodes::Queued);
}

TEST_F(DeadlockPrevention, ARequestPassingTheCycleTestButBreakingOrderStaysFlagged) {
  const auto pids = Admit(2);
  Resources.DisallowCWaitCheck.SetValue(1);
  Resources.TotalOrderingCheck.SetValue(1);
  Table.AllocateResource(pids[0], 1, false, false);
  Table.AllocateResource(pids[0], 3, false, false);
  // The first process waits for nothing, so no cycle closes, but R1 is below the held R3 and the
  // ordering refuses it. Unlike a refusal by the cycle test, this one leaves the request flag set.
  EXPECT_EQ(Table.AllocateResource(pids[1], 1, false, false), ResourceCodes::Prevented);
  EXPECT_TRUE(Sim.ProcessTable[static_cast<size_t>(pids[1])].ResourcesRequested[1]);
  EXPECT_EQ(RequestedBy(1), std::vector<std::string>{});
  // The flag alone decides this answer, since the process does not stand in R1's list.
  EXPECT_EQ(Table.AllocateResource(pids[1], 1, false, false), ResourceCodes::AlreadyRequested);
}

TEST_F(DeadlockPrevention, ATimedHoldEndsAndTheResourceGoesToItsFirstWaiter) {
  const auto pids = Admit(2);
  const int16_t p = pids[0], q = pids[1];
  Resources.DisallowHandWCheck.SetValue(1);
  // Ticking the option starts no timer; the first timed hold does.
  EXPECT_FALSE(Resources.HoldAndWaitTimer.Enabled());
  Draws.Values = {0.0};  // 3 seconds
  EXPECT_EQ(Table.AllocateResource(p, 3, false, false), ResourceCodes::Granted);
  EXPECT_TRUE(Resources.HoldAndWaitTimer.Enabled());
  EXPECT_EQ(Resources.PreventStatsText[0].Text(), "1");
  EXPECT_EQ(GraphLog().front(),
            "Deadlock prevention: Hold and wait of resource R3 for process " + std::to_string(p) + " is disallowed");
  Draws.Values = {0.0};  // q holds nothing either: its request restarts R3's count
  EXPECT_EQ(Table.AllocateResource(q, 3, false, false), ResourceCodes::Queued);
  Platform.Advance(2999);
  EXPECT_EQ(UsedBy(3), std::to_string(p));
  // The draw has to be in place before the last millisecond, because the handover to q and its new
  // draw both happen inside that advance.
  Draws.Values = {0.99};
  Platform.Advance(1);
  EXPECT_EQ(UsedBy(3), std::to_string(q));
  // The new holder held nothing: it starts a timed hold of its own, 7 seconds.
  EXPECT_EQ(Table.Slot(3).HoldTimeLeft, 7);
  // Three holds were counted: p's grant, q's queued request and q's grant on the handover.
  EXPECT_EQ(Resources.PreventStatsText[0].Text(), "3");
  // A process that holds something gets no timed hold.
  EXPECT_EQ(Table.AllocateResource(q, 4, false, false), ResourceCodes::Granted);
  EXPECT_EQ(Table.Slot(4).HoldTimeLeft, -1);
}

TEST_F(DeadlockPrevention, UntickingHoldAndWaitCancelsTheCount) {
  const int16_t p = Admit(1)[0];
  Resources.DisallowHandWCheck.SetValue(1);
  Table.AllocateResource(p, 2, false, false);
  Resources.DisallowHandWCheck.SetValue(0);
  EXPECT_FALSE(Resources.HoldAndWaitTimer.Enabled());
  // Ten seconds outlast even the 7 that a draw of 0.99 gives, so a count still running would have
  // taken R2 from p.
  Platform.Advance(10000);
  EXPECT_EQ(UsedBy(2), std::to_string(p));
}

}  // namespace
}  // namespace pentavore
