/*
 * Ties the scheduling options of an OS window to their effects. The handlers bound to the options
 * set how READY sorts and which dependent controls can be used; the scheme text reads the same
 * options back when START logs them and, for round robin, also prepares the timer. Nothing is
 * stored here: the window's buttons, READY list and timers hold the state, so each function works
 * from what is selected at the time of the call.
 */
#include "os/kernel/scheduling_policy.h"

#include <cmath>
#include <cstdlib>

#include "os/kernel/os_user_form.h"

namespace pentavore::SchedulingPolicy {
namespace {

bool PriorityModeChosen(const OSUserForm& OS) { return OS.PPEOptionButton.Value() || OS.PNPEOptionButton.Value(); }

// A priority scheme (static, dynamic or round robin) was chosen.
void PrioritySchemeChosen(OSUserForm& OS, bool RoundRobin) {
  // With neither mode selected READY stays unsorted, until choosing a mode turns the sorting on.
  OS.Ready.SetSorting(PriorityModeChosen(OS));
  EnableRoundRobinControls(OS, RoundRobin);
  EnablePriorityControls(OS, true);
}

// "Pre-emptive" or "Non-preemptive" was chosen: READY sorts by burst under SJF, else by priority.
void PriorityModeSelected(OSUserForm& OS) {
  OS.Ready.SetSorting(true, OS.SJFOptionButton.Value() ? kBurstKeyColumn : kPriorityColumn);
}

}  // namespace

void BindHandlers(OSUserForm& OS) {
  OS.FCFSOptionButton.Click = [&OS] {
    OS.Ready.SetSorting(false);
    EnableRoundRobinControls(OS, false);
    EnablePriorityControls(OS, false);
  };
  OS.SJFOptionButton.Click = [&OS] {
    if (!OS.SJFOptionButton.Value()) return;
    // SJF sorts by burst at once, without waiting for a priority mode to be chosen as the priority
    // schemes do.
    OS.Ready.SetSorting(true, kBurstKeyColumn);
    EnableRoundRobinControls(OS, false);
    EnablePriorityControls(OS, true);
  };
  OS.PriorityOptionButton.Click = [&OS] { PrioritySchemeChosen(OS, false); };
  OS.DynPriorityOptionButton.Click = [&OS] { PrioritySchemeChosen(OS, false); };
  OS.RROptionButton.Click = [&OS] { PrioritySchemeChosen(OS, true); };
  OS.NoPriorityOption.Click = [&OS] { OS.Ready.SetSorting(false); };
  OS.PPEOptionButton.Click = [&OS] {
    if (OS.PPEOptionButton.Value()) PriorityModeSelected(OS);
  };
  OS.PNPEOptionButton.Click = [&OS] {
    if (OS.PNPEOptionButton.Value()) PriorityModeSelected(OS);
  };
  OS.TimePeriodOption.Click = [&OS] { SetRoundRobinPeriod(OS); };
  OS.SpeedSlider.ChangeEvent = [&OS] { OS.OSCycleTimer.SetInterval(OS.SpeedSlider.Value()); };
}

void EnableRoundRobinControls(OSUserForm& OS, bool Enabled) {
  for (Control* control : std::initializer_list<Control*>{&OS.RRFrame, &OS.InstSlotOption, &OS.TimeSlotComboBox,
                                                          &OS.TimePeriodOption, &OS.TimePeriodComboBox})
    control->SetEnabled(Enabled);
}

void EnablePriorityControls(OSUserForm& OS, bool Enabled) {
  for (Control* control :
       std::initializer_list<Control*>{&OS.PriorityFrame, &OS.NoPriorityOption, &OS.PPEOptionButton, &OS.PNPEOptionButton})
    control->SetEnabled(Enabled);
  // Enabling keeps the mode as it stands; only disabling resets it, so a mode chosen under an
  // earlier scheme does not carry over into FCFS.
  if (Enabled) return;
  OS.NoPriorityOption.SetValue(true);
  OS.Ready.SetSorting(false);
}

void SetRoundRobinPeriod(OSUserForm& OS) {
  const double seconds = std::atof(OS.TimePeriodComboBox.Text().c_str());
  // Text "1.5" gives 1500 ms, and text that does not start with a number gives 0. Rounding keeps a
  // product that falls just below a whole number from losing a millisecond.
  OS.RoundRobinTimer.SetInterval(static_cast<int>(std::lround(seconds * 1000)));
}

std::string SchemeText(OSUserForm& OS) {
  if (OS.FCFSOptionButton.Value()) return "First-Come-First-Served";
  std::string text = OS.SJFOptionButton.Value()          ? "Shortest-Job-First"
                     : OS.PriorityOptionButton.Value()   ? "Priority (static)"
                     : OS.DynPriorityOptionButton.Value() ? "Priority (dynamic)"
                                                          : "Round Robin";
  if (OS.PNPEOptionButton.Value())
    text += " with Non-preemptive priority";
  else if (OS.PPEOptionButton.Value())
    text += " with Pre-emptive priority";
  // Only round robin goes on to a period or slot count: pre-emptive with "2" in the seconds list
  // ends as "Round Robin with Pre-emptive priority: 2 secs".
  if (!OS.RROptionButton.Value()) return text;
  if (OS.TimePeriodOption.Value()) {
    SetRoundRobinPeriod(OS);
    return text + ": " + OS.TimePeriodComboBox.Text() + " secs";
  }
  OS.RoundRobinTimer.SetEnabled(false);
  return text + ": " + OS.TimeSlotComboBox.Text() + " slots";
}

}  // namespace pentavore::SchedulingPolicy
