// Two OS sessions side by side for minutes, as a lesson leaves them: CPU 0 and a loosely
// coupled CPU 1, each OS with its own "Auto Random Run" workload drawn from the standard
// variates. The two share main memory, and each lets the other's timers run while it
// animates a move or pauses between the pages of a swap. Whatever interleaves, every
// process stays where its state says, and neither OS stops for thrashing while memory can
// hold what one process needs.

#include <sstream>

#include "os/kernel/os_log_form.h"
#include "os/two_sessions_fixture.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

struct LessonMix {
  const char* Name;
  int MaxPages;      // the largest process the generators make
  int StartDelayMs;  // moves the seeds of the workload: each mix is one draw sequence
};

class LessonSessions : public TwoSessions, public ::testing::WithParamInterface<LessonMix> {
 protected:
  LessonSessions() {
    for (OSUserForm* os : {OS0, OS1}) {
      os->UniformVariates = MakeStandardVariates();
      os->ExponentialVariates = MakeStandardVariates();
      os->UniformVariates->Configure("uniform(0,1)");
      os->ExponentialVariates->Configure("exponential(1,0)");
      os->MaxAutoPagesComboBox.SetListIndex(GetParam().MaxPages - 1);
      os->AllowResourceAllocCheck.SetValue(1);
    }
  }

  // What is wrong with where the processes stand, empty when nothing is.
  std::string Misplaced() const {
    std::ostringstream wrong;
    for (const OSUserForm* os : {OS0, OS1}) {
      const std::pair<const ProcessQueue*, int16_t> queues[] = {
          {&os->Ready, ProcessStates::Ready}, {&os->Running, ProcessStates::Running}, {&os->Waiting, ProcessStates::Waiting}};
      for (const auto& [queue, state] : queues)
        for (int row = 0; row < queue->Count(); ++row) {
          const int16_t pid = queue->Entry(row).Pid;
          const int16_t actual = Sim.ProcessTable[pid].ProcessState;
          const bool blocked = state == ProcessStates::Waiting && actual == ProcessStates::BlockedWaiting;
          if (actual != state && !blocked) wrong << " pid " << pid << " is in a queue of state " << state << " but in state " << actual << ";";
          int listed = 0;
          for (const auto& [other, _] : queues) listed += other->Find(pid) >= 0 ? 1 : 0;
          if (listed != 1) wrong << " pid " << pid << " is in " << listed << " queues;";
        }
      for (const int16_t pid : os->ReadyQueueFrm->ReadyQueuePids())
        if (os->Ready.Find(pid) < 0 && os->ReadyQueueFrm->AnimatedPid() == -1)
          wrong << " the view of OS " << os->OSNo() << " queues pid " << pid << " that READY does not hold;";
    }
    for (int16_t cpu = 0; cpu < 2; ++cpu) {
      const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(cpu)];
      if (entry.Busy && Sim.ProcessTable[entry.CurrentProcess].ProcessState != ProcessStates::Running)
        wrong << " CPU " << cpu << " runs pid " << entry.CurrentProcess << " which is not RUNNING;";
    }
    return wrong.str();
  }

  // The log lines that say a process was dispatched.
  int Dispatches() const {
    const std::string& log = Sim.OSLogFrm->LogTextBox.Text();
    int count = 0;
    for (size_t at = log.find("to RUNNING state"); at != std::string::npos; at = log.find("to RUNNING state", at + 1)) ++count;
    return count;
  }
};

TEST_P(LessonSessions, EveryProcessStaysWhereItsStateSaysAndNeitherOSThrashes) {
  Platform.Advance(GetParam().StartDelayMs);
  StartShown(*OS1);
  StartShown(*OS0);
  int dispatchesAMinuteAgo = 0;
  for (int tenth = 1; tenth <= 1800; ++tenth) {
    Platform.Advance(100);
    ASSERT_EQ(Misplaced(), "") << "after " << tenth * 100 << " ms";
    ASSERT_EQ(Platform.Boxes, std::vector<Notice>{}) << "after " << tenth * 100 << " ms, the log reads:\n"
                                                     << Sim.OSLogFrm->LogTextBox.Text();
    if (tenth % 600 == 0) {
      EXPECT_GT(Dispatches(), dispatchesAMinuteAgo + 10) << "the sessions stalled in minute " << tenth / 600;
      dispatchesAMinuteAgo = Dispatches();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Mixes, LessonSessions,
                         ::testing::Values(LessonMix{"TwoPages", 2, 0}, LessonMix{"TwoPagesLater", 2, 37},
                                           LessonMix{"ThreePages", 3, 222}, LessonMix{"FourPages", 4, 74}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace pentavore
