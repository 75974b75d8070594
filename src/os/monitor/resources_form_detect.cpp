// The "Detect" frame: when detection runs on its own.

#include <cstdlib>

#include "os/monitor/resources_form.h"

namespace pentavore {

// Falls back to checking after every allocation when none of the other three options is chosen.
int16_t ResourcesForm::SelectedOptionMode() const {
  if (EveryOption.Value()) return DetectionModes::Periodic;
  if (RandomOption.Value()) return DetectionModes::Randomly;
  if (CPUUtilOption.Value()) return DetectionModes::LowUtilisation;
  return DetectionModes::EveryAllocation;
}

void ResourcesForm::DetectFlagCheckClick() {
  const bool detect = !DetectFlagCheck.Ticked();
  for (Control* option : std::initializer_list<Control*>{&EveryAllocDeallocOption, &EveryOption, &RandomOption,
                                                         &CPUUtilOption, &EverySecsCombo, &UtilPrcentCombo, &SecLabel})
    option->SetEnabled(detect);
  Table.DoNotDetect = !detect;
  if (!detect) {
    DeadlockCheckTimer.SetEnabled(false);
    // The option buttons keep their choice while the mode is Never, and SelectedOptionMode reads
    // it back when the tick is removed.
    Table.DetectionMode = DetectionModes::Never;
    return;
  }
  // The timer resumes with the interval it had; the seconds box is not read again.
  if (EveryOption.Value()) DeadlockCheckTimer.SetEnabled(true);
  Table.DetectionMode = SelectedOptionMode();
}

// The period is taken at this click only.
void ResourcesForm::EveryOptionClick() {
  Table.DetectionMode = DetectionModes::Periodic;
  if (!EveryOption.Value()) {
    DeadlockCheckTimer.SetEnabled(false);
    return;
  }
  // " 5" becomes 5 and so 5000 ms.
  DeadlockCheckTimer.SetInterval(std::atoi(EverySecsCombo.Text().c_str()) * 1000);
  DeadlockCheckTimer.SetEnabled(true);
}

void ResourcesForm::DeadlockCheckTimerTick() {
  // Choosing another option does not stop the timer, so ticks outside periodic mode are dropped
  // here.
  if (Table.DetectionMode == DetectionModes::Periodic) Table.CheckForDeadLockedProcesses();
}

// Three low reports in a row, from any CPUs, run detection.
void ResourcesForm::CheckDeadLockOnCPUUtilLevel(int16_t CPUNo, int16_t UtilLevel) {
  (void)CPUNo;
  if (Table.DetectionMode != DetectionModes::LowUtilisation) return;
  // A level equal to the limit is not low. With a limit of 50, reports of 49, 49, 50 start the
  // count again, while 49, 49, 49 run detection.
  if (std::atoi(UtilPrcentCombo.Text().c_str()) <= UtilLevel) {
    LowUtilReadings = 0;
    return;
  }
  if (++LowUtilReadings < 3) return;
  LowUtilReadings = 0;
  Table.CheckForDeadLockedProcesses();
}

}  // namespace pentavore
