/*
 * Connects the controls of the resources window to the resource table, which holds the state and
 * decides each request. Clicks and timer ticks go down into the table, and the table reports back
 * through the display methods here, which repaint one resource, the counters or the deadlock
 * warning. The constructor lays out the controls, binds their handlers, hands the table its log,
 * random source and display, and resets the state last. The prevention and detection choices are
 * pushed into the table when their controls are clicked, so the table never reads a control
 * itself.
 */
#include "os/monitor/resources_form.h"

#include <algorithm>

#include "app/simulator.h"
#include "os/monitor/resource_alloc_graph_form.h"
#include "shell/force_fore.h"

namespace pentavore {
namespace {

// Byte order is 0x00BBGGRR, so these are green, yellow and red. The colour key in the layout
// repeats the same values and has to change with them.
constexpr uint32_t kAvailable = 0x00FF00, kAllocatedOnly = 0x00FFFF, kAllocatedRequested = 0x0000FF;
constexpr int kWarningShown = 500, kWarningHidden = 300;

}  // namespace

ResourcesForm::ResourcesForm(Simulator& sim, ResourceAllocGraphForm& GraphWindow)
    : ToolForm(sim, "ResourcesForm"),
      Table(sim.ProcessTable, sim.DeadlockedPids, sim.DeadlockedPidCount, ResourceCount),
      Graph(GraphWindow),
      Draw_(std::make_unique<GeneratorDraw<PseudoRandom>>(sim.Randomizer)) {
  SetCaption("System Resources");
  ScaleWidth = 11400;
  ScaleHeight = 7300;
  DeclareResourceList();
  DeclareOptionFrames();
  // The timers have no place on the form; attaching them to the host is what ties them to its
  // clock.
  for (Timer* timer : {&HoldAndWaitTimer, &DeadlockCheckTimer, &DeadlockMsgBlinkTimer}) {
    Add(*timer);
    timer->Attach(sim.Host());
  }
  BindHandlers();
  Table.Log = &Graph;
  // The form keeps ownership of the random source; the table only gets a plain pointer to it.
  Table.Draw = Draw_.get();
  Table.Display = this;
  InitializeResources();
}

// Controls declared after the table are destroyed before it, so the table is cut off from its
// display while they all still exist.
ResourcesForm::~ResourcesForm() { Table.Display = nullptr; }

void ResourcesForm::BindHandlers() {
  for (int i = 0; i < ResourceCount; ++i) {
    // The index is captured by value, since the loop variable is gone by the time a button is
    // clicked.
    Resource[static_cast<size_t>(i)].AllocateCommand.Click = [this, i] { AllocateCommandClick(i); };
    Resource[static_cast<size_t>(i)].ReleaseCommand.Click = [this, i] { ReleaseCommandClick(i); };
  }
  ReleaseAllCommand.Click = [this] { ReleaseAllCommandClick(); };
  Command1.Click = [this] { Command1Click(); };
  DisallowHandWCheck.Click = [this] { DisallowHandWCheckClick(); };
  DisallowCWaitCheck.Click = [this] { Table.DisallowCircularWait = DisallowCWaitCheck.Ticked(); };
  TotalOrderingCheck.Click = [this] { Table.UseTotalOrdering = TotalOrderingCheck.Ticked(); };
  PreventStatsResetCommand.Click = [this] { PreventStatsResetCommandClick(); };
  RecoverStatsResetCommand.Click = [this] { RecoverStatsResetCommandClick(); };
  DeadlockCntResetCommand.Click = [this] { DeadlockCntResetCommandClick(); };
  DetectFlagCheck.Click = [this] { DetectFlagCheckClick(); };
  // Only the mode changes here. A periodic timer that is already running goes on ticking, and its
  // tick handler checks the mode.
  EveryAllocDeallocOption.Click = [this] { Table.DetectionMode = DetectionModes::EveryAllocation; };
  EveryOption.Click = [this] { EveryOptionClick(); };
  RandomOption.Click = [this] { Table.DetectionMode = DetectionModes::Randomly; };
  CPUUtilOption.Click = [this] { Table.DetectionMode = DetectionModes::LowUtilisation; };
  HoldAndWaitTimer.Tick = [this] { Table.HoldAndWaitTick(); };
  DeadlockCheckTimer.Tick = [this] { DeadlockCheckTimerTick(); };
  DeadlockMsgBlinkTimer.Tick = [this] { DeadlockMsgBlinkTimerTick(); };
}

void ResourcesForm::InitializeResources() {
  SelectedPid = -1;
  Table.Clear();
  Table.Counters = ResourceCounters{};
  CountersChanged();
  EverySecsCombo.SetListIndex(0);
  UtilPrcentCombo.SetListIndex(0);
  LowUtilReadings = 0;
  EveryAllocDeallocOption.SetValue(true);
  // Written directly as well, so the mode does not depend on whether setting the option runs its
  // click handler.
  Table.DetectionMode = DetectionModes::EveryAllocation;
}

// ---------------------------------------------------------------------------
// What the table shows

void ResourcesForm::ResourceChanged(int16_t ResourceIndex) {
  if (ResourceIndex < 0 || ResourceIndex >= ResourceCount) return;
  const ResourceSlot& slot = Table.Slot(ResourceIndex);
  ResourceControls& r = Resource[static_cast<size_t>(ResourceIndex)];
  // A holder of -1 means the resource is free and leaves the box empty. The colour is worked out
  // from this box and the waiting list, so both are filled before UpdateResourceColour runs.
  r.UsedByText.SetText(slot.HolderPid == -1 ? std::string{} : std::to_string(slot.HolderPid));
  r.ProcessListCombo.Clear();
  for (const int16_t pid : slot.WaitingList) r.ProcessListCombo.AddItem(std::to_string(pid));
  // The selection is a position in the waiting list, so it can be set only after the list has been
  // refilled.
  r.ProcessListCombo.SetListIndex(slot.SelectedWaiter);
  UpdateResourceColour(ResourceIndex);
}

// Judges by the controls and not by the table. An empty holder box gives green; holder 4 with no
// waiters gives yellow; holder 4 with one waiter or more gives red.
void ResourcesForm::UpdateResourceColour(int16_t ResourceIndex) {
  const ResourceControls& r = Resource[static_cast<size_t>(ResourceIndex)];
  uint32_t colour = kAvailable;
  if (!r.UsedByText.Text().empty()) colour = r.ProcessListCombo.ListCount() == 0 ? kAllocatedOnly : kAllocatedRequested;
  Resource[static_cast<size_t>(ResourceIndex)].ResourceShape.SetBackColour(colour);
}

// Copies all six counters to their boxes. Code that changes Table.Counters directly has to call
// this afterwards, as the three reset buttons do.
void ResourcesForm::CountersChanged() {
  const ResourceCounters& c = Table.Counters;
  PreventStatsText[0].SetText(std::to_string(c.HoldAndWait));
  PreventStatsText[1].SetText(std::to_string(c.CircularWait));
  PreventStatsText[2].SetText(std::to_string(c.TotalOrdering));
  RecoverStatsText[0].SetText(std::to_string(c.AbortProcess));
  RecoverStatsText[1].SetText(std::to_string(c.PreemptResource));
  DeadlockCntText.SetText(std::to_string(c.Deadlock));
}

void ResourcesForm::HoldAndWaitTimerNeeded() {
  if (!HoldAndWaitTimer.Enabled()) HoldAndWaitTimer.SetEnabled(true);
}

void ResourcesForm::DeadlockWarning(bool Deadlocked) {
  if (Deadlocked) {
    // A blink already under way is left alone, so repeated warnings do not disturb its rhythm. The
    // label itself first appears at the next tick.
    if (!DeadlockMsgBlinkTimer.Enabled()) DeadlockMsgBlinkTimer.SetEnabled(true);
    return;
  }
  DeadlockMsgBlinkTimer.SetEnabled(false);
  // The last tick may have left the label showing, so stopping the timer is not enough.
  DeadlockMsgLabel.SetVisible(false);
}

// Shown for 500 ms, hidden for 300 ms.
void ResourcesForm::DeadlockMsgBlinkTimerTick() {
  const bool show = !DeadlockMsgLabel.Visible();
  DeadlockMsgLabel.SetVisible(show);
  DeadlockMsgBlinkTimer.SetInterval(show ? kWarningShown : kWarningHidden);
}

// ---------------------------------------------------------------------------
// The buttons

void ResourcesForm::SetProcessId(int16_t Pid) {
  SelectedPid = Pid;
  ProcessIdText.SetText(Pid < 0 ? std::string{} : std::to_string(Pid));
}

void ResourcesForm::AllocateCommandClick(int Index) {
  if (SelectedPid == -1) return;
  const int16_t pid = SelectedPid;
  // The process may have ended since it was selected. The range is tested before the slot is read,
  // and a stale selection is dropped so that the next click does nothing.
  if (pid < 0 || pid >= static_cast<int>(Sim.ProcessTable.size()) ||
      !Sim.ProcessTable[static_cast<size_t>(pid)].InUse) {
    Sim.ShowMessage("Resource allocation failed - process " + std::to_string(pid) + " is not valid",
                    MessageStyle::Exclamation);
    SetProcessId(-1);
    return;
  }
  // The check box says "Block" and the table takes the opposite: a ticked box passes false.
  const bool noBlock = !Resource[static_cast<size_t>(Index)].BlockCheck.Ticked();
  switch (Table.AllocateResource(pid, static_cast<int16_t>(Index), noBlock, false)) {
    case ResourceCodes::Prevented:
      Sim.ShowMessage("Circular waits are not allowed", MessageStyle::Exclamation);
      break;
    case ResourceCodes::AlreadyRequested:
      Sim.ShowMessage("This resource is already requested by this process", MessageStyle::Exclamation);
      break;
    case ResourceCodes::AlreadyAllocated:
      Sim.ShowMessage("This resource is already allocated to this process", MessageStyle::Exclamation);
      break;
    default:
      // Other results need no message.
      break;
  }
}

void ResourcesForm::ReleaseCommandClick(int Index) {
  // The holder comes from the table, not from the selected process, so the button works whoever
  // holds the resource.
  const int16_t holder = Table.Slot(static_cast<int16_t>(Index)).HolderPid;
  if (holder == -1) return;
  if (Table.ReleaseResource(holder, static_cast<int16_t>(Index), false) == ResourceCodes::Granted)
    Table.CheckForDeadLockedProcesses();
}

// Passes over every process and thread until no resource has a holder; a pass that frees
// nothing (a holder that is no process) ends it.
void ResourcesForm::ReleaseAllCommandClick() {
  for (;;) {
    bool released = false;
    for (size_t pid = 0; pid < Sim.ProcessTable.size(); ++pid) {
      const ProcessRecord& record = Sim.ProcessTable[pid];
      // Free slots and root programs are passed over, so a resource held under such a record is
      // not released by this loop.
      if (!record.InUse || record.RecordKind == RecordKinds::RootProgram) continue;
      for (int16_t r = 0; r < ResourceCount; ++r)
        if (FlagOf(Sim.ProcessTable[pid].ResourcesAllocated, r) &&
            Table.ReleaseResource(static_cast<int16_t>(pid), r, true) == ResourceCodes::Granted)
          released = true;
    }
    // Without the test for progress, a holder that no pass can free would keep the loop running
    // for ever.
    if (!Table.AnyResourceHeld() || !released) return;
    // Other handlers may run here and change the process table, so each pass starts again from
    // slot 0 and reads the size afresh.
    Sim.Host().DoEvents();
  }
}

void ResourcesForm::Command1Click() { ForceFore::ForceForegroundWindow(Sim.Host(), Graph); }

void ResourcesForm::DisallowHandWCheckClick() {
  Table.DisallowHoldAndWait = DisallowHandWCheck.Ticked();
  if (Table.DisallowHoldAndWait) {
    // The timed holds differ from run to run.
    Sim.Randomizer.Reseed(Sim.Host().TickCount());
    return;
  }
  // Unticking stops the timer before the holds it was counting are cancelled. Ticking does not
  // start it; HoldAndWaitTimerNeeded does that when the table asks.
  HoldAndWaitTimer.SetEnabled(false);
  Table.CancelTimedHolds();
}

void ResourcesForm::PreventStatsResetCommandClick() {
  // The recovery and deadlock counters keep their values; each group has its own reset.
  Table.Counters.HoldAndWait = Table.Counters.CircularWait = Table.Counters.TotalOrdering = 0;
  CountersChanged();
}

void ResourcesForm::RecoverStatsResetCommandClick() {
  Table.Counters.AbortProcess = Table.Counters.PreemptResource = 0;
  CountersChanged();
}

void ResourcesForm::DeadlockCntResetCommandClick() {
  Table.Counters.Deadlock = 0;
  CountersChanged();
}

// Closed from its frame the window forgets the process it allocated for.
void ResourcesForm::QueryClose() {
  // The form is hidden and not destroyed, so the table, the timers and the options stay in force.
  // With no process selected, Allocate does nothing until SetProcessId is called again.
  Hide();
  SelectedPid = -1;
}

void ResourcesForm::FormActivate() { Sim.StayOnTopOnActivate(StayOnTopCheck.Value(), *this); }

}  // namespace pentavore
