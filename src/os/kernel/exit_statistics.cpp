/*
 * Builds the closing report of a process from the counters in its record, which is only read. The
 * averages are worked out first from tick and entry counts, then each figure is set into its own
 * line of text.
 */
#include "os/kernel/exit_statistics.h"

#include "os/kernel/os_user_form.h"
#include "os/kernel/scheduler_session.h"
#include "programs/process_record.h"
#include "shell/number_text.h"

namespace pentavore::ExitStatistics {

int32_t AverageBurstPeriod(int16_t BurstTicks, int16_t BurstCount) {
  // The added 1 keeps the divisor from being zero at a count of 0: 100 ticks with 4 bursts counted
  // give 100 / 5 = 20.
  return static_cast<int32_t>(BurstTicks) / (static_cast<int32_t>(BurstCount) + 1);
}

std::vector<std::string> Lines(const ProcessRecord& Process, int16_t Pid, int32_t Now) {
  // Admission counts the first entry into READY; a record that never got there counts one.
  const int32_t readyEntries = Process.ReadyCount > 0 ? Process.ReadyCount : 1;
  // A negative FirstRunTime means no first run was recorded; the elapsed time then starts and ends
  // at Now.
  const int32_t firstRun = Process.FirstRunTime >= 0 ? Process.FirstRunTime : Now;
  return {
      "*** STATS FOR PROCESS " + Process.ProcessName + "(" + std::to_string(OSUserForm::GlobalToLocalPid(Pid)) +
          ") ***",
      "Elapsed Time = " + std::to_string(SupportModule::TicksSince(firstRun, Now)) + " msec",
      "Avg. Waiting Time = " + SchedulerSession::AverageWaitText(Process.ReadyWaitTime, readyEntries) + " sec",
      "Avg. Burst Period = " + std::to_string(AverageBurstPeriod(Process.BurstTicks, Process.BurstCount)),
      "Tick Count = " + std::to_string(Process.BurstTicks),
      "Memory Swap Count = " + std::to_string(Process.SwapCount),
  };
}

}  // namespace pentavore::ExitStatistics
