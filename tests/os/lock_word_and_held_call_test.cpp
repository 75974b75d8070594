// A synchronised thread tests its family's lock word and, finding it taken, makes its blocked
// wait: when the holder ends between the two (on another CPU, or while the tester is off its
// CPU) nobody waits yet to be woken, and the tester must still find the free lock. Each
// family writes its count and its parent ends.

#include <algorithm>

#include "cache/data_cache_form.h"
#include "os/compiled_process_fixture.h"

namespace pentavore {
namespace {

// A family of threads that each add Adds to C under Lock; after each CALL the parent runs
// Gap statements of its own, and at the end waits for its threads and writes C.
std::vector<std::string> LockedCountingFamily(const std::string& Lock, int Adds, int Threads, int Gap) {
  std::vector<std::string> lines{"PROGRAM QY", "VAR C INTEGER", "VAR D INTEGER", "SUB W AS THREAD " + Lock};
  for (int add = 0; add < Adds; ++add) lines.push_back("C = C + 1");
  lines.push_back("END SUB");
  for (int thread = 0; thread < Threads; ++thread) {
    lines.push_back("CALL W");
    for (int statement = 0; statement < Gap; ++statement) lines.push_back("D = D + 1");
  }
  lines.insert(lines.end(), {"WAIT", "WRITE(C)", "END"});
  return lines;
}

// H takes the lock and keeps it through a wait of five seconds; L, made next, then finds it
// taken.
const std::vector<std::string>& HolderAndTester() {
  static const std::vector<std::string> program{"PROGRAM QY",
                                                "VAR C INTEGER",
                                                "SUB H AS THREAD PRIORITY 1 SYNCHRONISE",
                                                "C = C + 1",
                                                "WAIT(5)",
                                                "END SUB",
                                                "SUB L AS THREAD PRIORITY 5 SYNCHRONISE",
                                                "C = C + 10",
                                                "END SUB",
                                                "CALL H",
                                                "CALL L",
                                                "WAIT",
                                                "WRITE(C)",
                                                "END"};
  return program;
}

// A family's program made into the process QY1, on one CPU or two tightly coupled ones.
class FamilyOfQY : public CompiledProcesses {
 protected:
  FamilyOfQY() { SetLogDetail(3); }
  void AddTightCpu() {
    Cpu0.CouplingTightOption.SetValue(true);
    Cpu0.NewCPUCommand.RaiseClick();
    ASSERT_EQ(Sim.CountActiveCPUs(), 2);
  }
  int ParentEndLines(int16_t Parent) const {
    const std::vector<std::string> texts = LogTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), Named("QY1", Parent) + "  terminated normally"));
  }
};

enum class LockScheme { Fcfs, RoundRobinThreeSlots, PriorityPreemptive };

// What a person does while the tester stands between its test and its blocked wait, at the
// push of its resume address. WAIT keeps it away for ten seconds; RESUME puts the holder,
// waiting with the lock, back in READY, where it pre-empts the tester under a pre-emptive
// scheme; QUEUE after that RESUME sends the tester behind it.
enum class TesterMove { Nobody, Wait, ResumeHolder, ResumeHolderThenQueue };

struct LockRace {
  const char* Name;
  bool TwoCpus;
  LockScheme Scheme;
  std::vector<std::string> Program;
  TesterMove Move;
  std::string Count;
  bool WriteBackCaches = false;  // each CPU's data cache on, writing back
};

void PrintTo(const LockRace& Race, std::ostream* Out) { *Out << Race.Name; }

class LockWordRace : public FamilyOfQY, public ::testing::WithParamInterface<LockRace> {
 protected:
  void ChooseScheme(LockScheme Scheme) {
    switch (Scheme) {
      case LockScheme::Fcfs:
        return Choose(OS.FCFSOptionButton);
      case LockScheme::RoundRobinThreeSlots:
        Choose(OS.RROptionButton);
        return OS.TimeSlotComboBox.SetListIndex(2);
      case LockScheme::PriorityPreemptive:
        Choose(OS.PriorityOptionButton);
        return Choose(OS.PPEOptionButton);
    }
  }
  // The addresses of the pushes of a resume address: each is the row before a blocked wait.
  std::vector<int16_t> ResumePushes() const {
    std::vector<int16_t> pushes;
    const ListView& view = Cpu0.MemoryListView;
    for (int row = 1; row < view.Count(); ++row)
      if (view.Cell(row, "INSTRUCTION") == "SWI 10")
        pushes.push_back(static_cast<int16_t>(std::atoi(view.Cell(row - 1, "LOGICALADDR").c_str())));
    return pushes;
  }
  // The running thread of Parent that stands at such a push, -1 none.
  int16_t TesterAtItsPush(int16_t Parent, const std::vector<int16_t>& Pushes) const {
    for (const QueueEntry& entry : OS.Running.Entries()) {
      const ProcessRecord& record = Sim.ProcessTable[entry.Pid];
      if (record.IsThread && record.ParentIndex == Parent &&
          std::find(Pushes.begin(), Pushes.end(), Cpu0.PCRegister) != Pushes.end())
        return entry.Pid;
    }
    return -1;
  }
  void Move(TesterMove What, int16_t Tester, int16_t Holder) {
    if (What == TesterMove::Wait) {
      OS.WaitingTimeComboBox.SetListIndex(10);
      OS.RProcessListView.SetSelectedIndex(OS.Running.Find(Tester));
      return OS.WaitCommandButton.RaiseClick();
    }
    OS.WProcessListView.SetSelectedIndex(OS.Waiting.Find(Holder));
    OS.ResumeCommandButton.RaiseClick();
    if (What != TesterMove::ResumeHolderThenQueue) return;
    OS.RProcessListView.SetSelectedIndex(OS.Running.Find(Tester));
    OS.QueueCommandButton.RaiseClick();
  }
};

TEST_P(LockWordRace, TheTesterFindsTheLockItsHolderFreedAndTheFamilyWritesItsCount) {
  const LockRace& run = GetParam();
  if (run.TwoCpus) ASSERT_NO_FATAL_FAILURE(AddTightCpu());
  if (run.WriteBackCaches)
    for (const CPUTableEntry& entry : Sim.CPUTable)
      if (entry.InUse) Choose(entry.DataCacheWindow->WriteBackOption);
  ChooseScheme(run.Scheme);
  CompileAndLoad(run.Program);
  const int16_t parent = CreateProcess("QY1");
  ASSERT_GE(parent, 0);
  Start();
  if (run.Move != TesterMove::Nobody) {
    const std::vector<int16_t> pushes = ResumePushes();
    ASSERT_TRUE(RunLongUntil([&] { return TesterAtItsPush(parent, pushes) >= 0; }));
    const int16_t tester = TesterAtItsPush(parent, pushes);
    const std::vector<int16_t> threads = ThreadsOf(parent);
    ASSERT_EQ(threads.size(), 2u);
    ASSERT_EQ(WordAt(parent, 0), 1) << "the holder keeps the lock";
    Move(run.Move, tester, threads[0] == tester ? threads[1] : threads[0]);
  }
  ASSERT_TRUE(RunLongToTheEnd()) << "the family never ended";
  EXPECT_EQ(Console(), run.Count);
  EXPECT_EQ(ParentEndLines(parent), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LockWordRace,
    ::testing::Values(
        // The holder ends on CPU 1 while the tester, on CPU 0, is between its test and its wait.
        LockRace{"TwoCpus", true, LockScheme::Fcfs, LockedCountingFamily("SYNCHRONISE", 3, 3, 2), TesterMove::Nobody,
                 "9"},
        LockRace{"TwoCpusWriteBackCaches", true, LockScheme::Fcfs, LockedCountingFamily("SYNCHRONISE", 3, 3, 2),
                 TesterMove::Nobody, "9", true},
        // The tester's slice ends after its test; the holder's next slice ends it.
        LockRace{"OneCpuSlice", false, LockScheme::RoundRobinThreeSlots, LockedCountingFamily("SYNCHRONISE", 1, 2, 0),
                 TesterMove::Nobody, "2"},
        LockRace{"OneCpuPreemption", false, LockScheme::PriorityPreemptive, HolderAndTester(), TesterMove::ResumeHolder,
                 "11"},
        LockRace{"OneCpuWait", false, LockScheme::Fcfs, HolderAndTester(), TesterMove::Wait, "11"},
        LockRace{"OneCpuQueue", false, LockScheme::Fcfs, HolderAndTester(), TesterMove::ResumeHolderThenQueue, "11"},
        // Controls, right before the mend too: nobody acting on one CPU, and a family that
        // spins on the word instead of waiting.
        LockRace{"OneCpuNobodyActing", false, LockScheme::Fcfs, HolderAndTester(), TesterMove::Nobody, "11"},
        LockRace{"TwoCpusBusyWait", true, LockScheme::Fcfs, LockedCountingFamily("SYNCHRONISE BUSYWAIT", 3, 3, 2),
                 TesterMove::Nobody, "9"}),
    [](const ::testing::TestParamInfo<LockRace>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace pentavore
