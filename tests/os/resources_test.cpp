// The resource table through the "System Resources" window: allocation and release with
// their codes, the waiting lists and colours, the buttons and the OS notifications.

#include "os/resources_fixture.h"
#include "support/program_code.h"

namespace pentavore {
namespace {

using ResourceTableWindow = ResourcesFixture;

// Five requests for one resource, but only the three that change something reach the OS: state 0
// for the grant and 1 for each queued request. A resource is yellow while held with nobody waiting
// and red once a request is queued.
TEST_F(ResourceTableWindow, AskingAgainForAHeldOrRequestedResourceChangesNothing) {
  const auto pids = Admit(3);
  const int16_t p = pids[0], q = pids[1], s = pids[2];
  EXPECT_EQ(Table.AllocateResource(p, 0, false, false), ResourceCodes::Granted);
  EXPECT_EQ(UsedBy(0), std::to_string(p));
  EXPECT_EQ(ShapeColour(0), kYellow);
  EXPECT_EQ(Table.AllocateResource(q, 0, false, false), ResourceCodes::Queued);
  EXPECT_EQ(ShapeColour(0), kRed);
  EXPECT_EQ(Table.AllocateResource(q, 0, false, false), ResourceCodes::AlreadyRequested);
  EXPECT_EQ(Table.AllocateResource(p, 0, false, false), ResourceCodes::AlreadyAllocated);
  EXPECT_EQ(RequestedBy(0), (std::vector<std::string>{std::to_string(q)}));
  // A NoBlock request is queued like any other but keeps the process out of the waiting.
  EXPECT_EQ(Table.AllocateResource(s, 0, true, false), ResourceCodes::Queued);
  EXPECT_EQ(RequestedBy(0), (std::vector<std::string>{std::to_string(q), std::to_string(s)}));
  // The list's text follows the newest requester, not the one first in line.
  EXPECT_EQ(Resources.Resource[0].ProcessListCombo.Text(), std::to_string(s));
  EXPECT_TRUE(Table.HasResourcePending(q));
  EXPECT_FALSE(Table.HasResourcePending(s));
  EXPECT_EQ(Os.Events, (std::vector<ResourceEvent>{{p, 0, 0}, {q, 0, 1}, {s, 0, 1}}));
}

// The waiters are tried in list order. The first is no longer in use, so it is passed over but
// stays listed; the second gets the resource and leaves the list; the third keeps waiting, which
// is why the colour stays red.
TEST_F(ResourceTableWindow, ReleaseOffersTheResourceToTheFirstWaiterThatCanHaveIt) {
  const auto pids = Admit(4);
  const int16_t holder = pids[0], gone = pids[1], second = pids[2], third = pids[3];
  Table.AllocateResource(holder, 1, false, false);
  for (const int16_t waiter : {gone, second, third}) Table.AllocateResource(waiter, 1, false, false);
  Sim.ProcessTable[static_cast<size_t>(gone)].InUse = false;  // ended without leaving the list
  // Drops the events of the setup, so the list checked below holds just the release, state 2,
  // followed by the grant to the new holder, state 0.
  Os.Clear();
  EXPECT_EQ(Table.ReleaseResource(holder, 1, false), ResourceCodes::Granted);
  EXPECT_EQ(UsedBy(1), std::to_string(second));
  EXPECT_EQ(RequestedBy(1), (std::vector<std::string>{std::to_string(gone), std::to_string(third)}));
  EXPECT_EQ(Resources.Resource[1].ProcessListCombo.Text(), std::to_string(gone));
  EXPECT_EQ(ShapeColour(1), kRed);
  EXPECT_EQ(Os.Events, (std::vector<ResourceEvent>{{holder, 1, 2}, {second, 1, 0}}));
  EXPECT_TRUE(Sim.ProcessTable[static_cast<size_t>(second)].ResourcesAllocated[1]);
  // A grant moves the process from requested to allocated. Were the request flag left set, it
  // would seem to wait for what it holds.
  EXPECT_FALSE(Sim.ProcessTable[static_cast<size_t>(second)].ResourcesRequested[1]);
  // Releasing what is not held.
  EXPECT_EQ(Table.ReleaseResource(holder, 1, false), ResourceCodes::Invalid);
  EXPECT_EQ(UsedBy(1), std::to_string(second));
}

// Total ordering is switched on after the request was queued, so the rule is applied again when
// the resource is handed over. The release itself still succeeds, and the resource shows green
// although its list is not empty.
TEST_F(ResourceTableWindow, AReleasedResourceWhoseWaitersAreAllRefusedStaysFree) {
  const auto pids = Admit(3);
  Table.AllocateResource(pids[0], 1, false, false);
  Table.AllocateResource(pids[1], 1, false, false);
  Table.AllocateResource(pids[2], 4, false, false);
  Resources.TotalOrderingCheck.SetValue(1);
  EXPECT_EQ(Table.ReleaseResource(pids[0], 1, false), ResourceCodes::Granted);
  EXPECT_EQ(UsedBy(1), "");
  EXPECT_EQ(ShapeColour(1), kGreen);
  EXPECT_EQ(RequestedBy(1), (std::vector<std::string>{std::to_string(pids[1])}));
}

TEST_F(ResourceTableWindow, OperationsRefuseWhatNamesNoProcessOrResource) {
  const int16_t p = Admit(1)[0];
  // Each pair has one bad half, so each half is checked by itself. Resources run from 0 to 5,
  // which makes 6 the first index past the end.
  for (const auto& [pid, resource] : std::vector<std::pair<int16_t, int16_t>>{{-1, 0}, {999, 0}, {p, 6}, {p, -1}}) {
    EXPECT_EQ(Table.AllocateResource(pid, resource, false, false), ResourceCodes::Invalid);
    EXPECT_EQ(Table.ReleaseResource(pid, resource, false), ResourceCodes::Invalid);
  }
  for (int r = 0; r < Resources.GetResourceCount(); ++r) EXPECT_EQ(UsedBy(r), "");
  EXPECT_TRUE(Os.Events.empty());
}

// The buttons act for the process chosen with SetProcessId, and each refusal code has its own
// notice. The first click on resource 2 succeeds silently and the second is refused because the
// process already holds it.
TEST_F(ResourceTableWindow, AllocateButtonShowsTheNoticeOfEachRefusal) {
  const auto pids = Admit(2);
  Resources.SetProcessId(pids[0]);
  EXPECT_EQ(Resources.ProcessIdText.Text(), std::to_string(pids[0]));
  Resources.Resource[2].AllocateCommand.RaiseClick();
  Resources.Resource[2].AllocateCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"This resource is already allocated to this process", 48}));
  Resources.SetProcessId(pids[1]);
  // With the box cleared the click makes a NoBlock request, which is queued and remembered per
  // resource in RequestNoBlock.
  Resources.Resource[2].BlockCheck.SetValue(0);
  Resources.Resource[2].AllocateCommand.RaiseClick();
  EXPECT_TRUE(Sim.ProcessTable[static_cast<size_t>(pids[1])].RequestNoBlock[2]);
  Resources.Resource[2].AllocateCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"This resource is already requested by this process", 48}));
  Resources.TotalOrderingCheck.SetValue(1);
  // Resource 0 is free, so only the ordering rule can refuse it: this process has already asked
  // for resource 2, which ranks higher.
  Resources.Resource[0].AllocateCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Circular waits are not allowed", 48}));
}

TEST_F(ResourceTableWindow, AllocateForAnEndedProcessShowsTheNotValidNoticeAndForgetsIt) {
  const int16_t p = Admit(1)[0];
  Resources.SetProcessId(p);
  Sim.ProcessTable[static_cast<size_t>(p)].InUse = false;
  Resources.Resource[3].AllocateCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(),
            (Notice{"Resource allocation failed - process " + std::to_string(p) + " is not valid", 48}));
  EXPECT_EQ(Resources.ProcessIdText.Text(), "");
  EXPECT_EQ(Resources.SelectedPid, -1);
  // With the selection gone, a second click must do nothing at all. Clearing the earlier notice
  // makes an empty list prove that.
  Platform.Boxes.clear();
  Resources.Resource[3].AllocateCommand.RaiseClick();
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(UsedBy(3), "");
}

// With its only waiter gone, each resource drops from red to yellow, since it is still held. The
// call changes the lists and colours but not the process record, so ResourcesRequested stays set.
TEST_F(ResourceTableWindow, RemovingARequesterTakesItOutOfEveryListAndKeepsItsFlags) {
  const auto pids = Admit(2);
  Table.AllocateResource(pids[0], 1, false, false);
  Table.AllocateResource(pids[0], 4, false, false);
  Table.AllocateResource(pids[1], 1, false, false);
  Table.AllocateResource(pids[1], 4, false, false);
  Table.RemoveFromRequestedComboList(pids[1]);
  EXPECT_TRUE(RequestedBy(1).empty());
  EXPECT_TRUE(RequestedBy(4).empty());
  EXPECT_EQ(ShapeColour(1), kYellow);
  EXPECT_EQ(ShapeColour(4), kYellow);
  EXPECT_TRUE(Sim.ProcessTable[static_cast<size_t>(pids[1])].ResourcesRequested[1]);
}

// Each release hands the resource to a waiter, so one release per resource is not enough. Resource
// 0 passes from the first process to the second and then the third, and resource 1 from the second
// to the third, before both are free.
TEST_F(ResourceTableWindow, ReleaseAllFreesEveryResourceThroughChainedWaiters) {
  const auto pids = Admit(3);
  Table.AllocateResource(pids[0], 0, false, false);
  Table.AllocateResource(pids[1], 1, false, false);
  Table.AllocateResource(pids[1], 0, false, false);
  Table.AllocateResource(pids[2], 0, false, false);
  Table.AllocateResource(pids[2], 1, false, false);
  Resources.ReleaseAllCommand.RaiseClick();
  for (int r = 0; r < Resources.GetResourceCount(); ++r) EXPECT_EQ(UsedBy(r), "") << r;
  for (int r = 0; r < Resources.GetResourceCount(); ++r) EXPECT_EQ(ShapeColour(r), kGreen) << r;
}

// ReleaseResource refuses a process that is not in use, so this resource can never become free.
// Repeating until everything is free would loop forever; the command has to stop and leave the
// holder shown.
TEST_F(ResourceTableWindow, ReleaseAllEndsWhenAHolderIsNoLongerAProcess) {
  const int16_t p = Admit(1)[0];
  Table.AllocateResource(p, 5, false, false);
  Sim.ProcessTable[static_cast<size_t>(p)].InUse = false;
  Resources.ReleaseAllCommand.RaiseClick();  // must return
  EXPECT_EQ(UsedBy(5), std::to_string(p));
}

// Resources go in index order, R2 before R4, with one log line each. R2 has no waiter and becomes
// free, while R4 passes straight to the process waiting for it.
TEST_F(ResourceTableWindow, PreemptingAProcessReleasesAndLogsEachResourceInGreen) {
  const auto pids = Admit(2);
  Table.AllocateResource(pids[0], 2, false, false);
  Table.AllocateResource(pids[0], 4, false, false);
  Table.AllocateResource(pids[1], 4, false, false);
  Resources.ReleaseAllocatedProcessResources(pids[0], true);
  EXPECT_EQ(UsedBy(2), "");
  EXPECT_EQ(UsedBy(4), std::to_string(pids[1]));
  const std::string p = std::to_string(pids[0]);
  EXPECT_EQ(GraphLog(),
            (std::vector<std::string>{"Deadlock resolution: Pre-empted resource R2 from process " + p,
                                      "Deadlock resolution: Pre-empted resource R4 from process " + p}));
  // Character 0 belongs to the time stamp, so the stamp is coloured along with the message.
  EXPECT_EQ(Graph.AllocInfoText.CharFormat(0).Colour, kGreen);
}

// A running process that asked for a busy resource was told to wait; granted it before
// its instruction ends, it must not go on to wait for what it holds.
TEST_F(ResourceTableWindow, AGrantBeforeTheForcedWaitCancelsIt) {
  const auto pids = Admit(2);
  ProcessRecord& asker = Sim.ProcessTable[static_cast<size_t>(pids[1])];
  // Plays the part of the OS: a queued request leaves a forced wait pending on the asker. The
  // comma keeps both assignments under the if, so a grant or a release sets neither.
  Os.React = [this](int16_t Pid, int16_t, int16_t State) {
    ProcessRecord& record = Sim.ProcessTable[static_cast<size_t>(Pid)];
    if (State == ResourceStates::Queued) record.ForceWaitPending = true, record.ForceWaitEvent = 1;
    return false;
  };
  // Admitted processes are only ready, so the running state is set by hand.
  asker.ProcessState = ProcessStates::Running;
  Table.AllocateResource(pids[0], 3, false, false);
  Table.AllocateResource(pids[1], 3, false, false);
  // Without a pending wait here, the last check would pass even if the grant cancelled nothing.
  ASSERT_TRUE(asker.ForceWaitPending);
  Table.ReleaseResource(pids[0], 3, false);
  EXPECT_TRUE(asker.ResourcesAllocated[3]);
  EXPECT_FALSE(asker.ForceWaitPending);
}

// The arrays are indexed by resource number, so a record with a shorter one would be read past its
// end. Programs and processes are created by different calls, and both must size all five.
TEST_F(ResourceTableWindow, EveryNewRecordHasAFlagPerResourceInAllFiveArrays) {
  const int16_t process = Admit(1)[0];
  const int16_t program = CreateProgram(Cpu0, "B", 64);
  // A failed creation gives a negative id, which the cast to size_t would turn into a huge index,
  // so the test stops here first.
  ASSERT_GE(process, 0);
  ASSERT_GE(program, 0);
  for (const int16_t pid : {program, process}) {
    const ProcessRecord& record = Sim.ProcessTable[static_cast<size_t>(pid)];
    for (const std::vector<bool>* flags : {&record.ResourcesAllocated, &record.ResourcesAllocatedWork,
                                           &record.ResourcesRequested, &record.RequestNoBlock, &record.DeadlockMarks})
      EXPECT_EQ(flags->size(), static_cast<size_t>(Resources.GetResourceCount())) << pid;
  }
}

TEST_F(ResourceTableWindow, ClosingFromTheFrameHidesAndForgetsTheProcess) {
  const int16_t p = Admit(1)[0];
  Resources.Show();
  Resources.SetProcessId(p);
  Resources.QueryClose();
  EXPECT_FALSE(Resources.Visible());
  EXPECT_EQ(Resources.SelectedPid, -1);
  // Closing forgets the selection but leaves the old pid in the text box, unlike a refused
  // allocation for an ended process, which empties both. The text alone therefore does not show
  // that a process is selected.
  EXPECT_EQ(Resources.ProcessIdText.Text(), std::to_string(p));
  Resources.Command1.RaiseClick();
  EXPECT_EQ(Platform.Foreground, &Graph);
}

}  // namespace
}  // namespace pentavore
