// Two roads on which a thread of a correct program lost what it waited for. A synchronised
// thread tests its family's lock word and, finding it taken, makes its blocked wait: when the
// holder ends between the two (on another CPU, or while the tester is off its CPU) nobody
// waits yet to be woken, and the tester must still find the free lock. A thread's end call,
// held in the pipeline behind its last store while slow memory writes it, must end the thread
// whatever a person presses meanwhile. Each family writes its count and its parent ends.

#include <algorithm>

#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "os/compiled_process_fixture.h"
#include "pipeline/inst_pipeline_form.h"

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

// ---------------------------------------------------------------------------
// An end call held behind the thread's last store

// What a person does at a tick of the store's write: SUSPEND, and RESUME once the memory
// delay is over; SUSPEND, an OS STEP at once, and RESUME; or QUEUE or WAIT on the thread.
enum class HeldCallMove { SuspendResume, SuspendStepResume, Queue, Wait };
// The tick of the write at which the person acts: the first, one in the middle byte, the last.
enum class WriteTick { First, Middle, Last };

struct HeldEndCall {
  std::string Name;
  int16_t Stages;
  OptionButton InstCacheForm::*Ram;
  int DelayMs;  // what that RAM speed waits for each byte
  bool TwoCpus;
  HeldCallMove Move;
  WriteTick Tick;
};

void PrintTo(const HeldEndCall& Call, std::ostream* Out) { *Out << Call.Name; }

class HeldEndCallMoves : public FamilyOfQY, public ::testing::WithParamInterface<HeldEndCall> {
 protected:
  // The process whose CPU's run step stands inside the memory delay of a store, with a system
  // call fetched behind that store waiting to execute; -1 none.
  int16_t CallerWaitingOnAStoreBeingWritten() const {
    for (const CPUTableEntry& entry : Sim.CPUTable) {
      if (!entry.InUse || !entry.CPUWindow->InMiddleOfInstruction()) continue;
      const auto& stages = entry.CPUWindow->Pipelines[0].Window->Registers.Stages;
      for (const PipelineStageRecord& call : stages) {
        if (call.Empty || call.InstDataFields.OpcodeIndex != Opcode::SWI || call.InstDataFields.Executed) continue;
        for (const PipelineStageRecord& older : stages)
          if (!older.Empty && older.InstDataFields.FetchNumber < call.InstDataFields.FetchNumber &&
              !older.InstDataFields.ResultWritten)
            return entry.CurrentProcess;
      }
    }
    return -1;
  }
  void Act(const HeldEndCall& Run, int16_t Caller) {
    switch (Run.Move) {
      case HeldCallMove::SuspendResume:
      case HeldCallMove::SuspendStepResume:
        OS.SuspendCommand.RaiseClick();
        ASSERT_TRUE(OS.SuspendRun);
        if (Run.Move == HeldCallMove::SuspendStepResume) OS.StepCommand.RaiseClick();
        Platform.Advance(4 * Run.DelayMs);
        OS.SuspendCommand.RaiseClick();
        ASSERT_FALSE(OS.SuspendRun);
        return;
      case HeldCallMove::Queue:
        OS.RProcessListView.SetSelectedIndex(OS.Running.Find(Caller));
        return OS.QueueCommandButton.RaiseClick();
      case HeldCallMove::Wait:
        OS.WaitingTimeComboBox.SetListIndex(1);
        OS.RProcessListView.SetSelectedIndex(OS.Running.Find(Caller));
        return OS.WaitCommandButton.RaiseClick();
    }
  }
  static int TicksInto(const HeldEndCall& Run) {
    // A word's cell is three bytes, each written after the delay.
    switch (Run.Tick) {
      case WriteTick::First:
        return 0;
      case WriteTick::Middle:
        return Run.DelayMs + Run.DelayMs / 2;
      case WriteTick::Last:
        return 3 * Run.DelayMs - 1;
    }
    return 0;
  }
};

TEST_P(HeldEndCallMoves, TheEndCallEndsTheThreadWhateverThePersonPressesDuringTheStore) {
  const HeldEndCall& run = GetParam();
  if (run.TwoCpus) ASSERT_NO_FATAL_FAILURE(AddTightCpu());
  for (const CPUTableEntry& entry : Sim.CPUTable) {
    if (!entry.InUse) continue;
    InstPipelineForm& pipeline = *entry.CPUWindow->Pipelines[0].Window;
    pipeline.NoInstPipelineCheck.SetValue(0);
    // The window's list offers five stages only; four are the other clock's setting.
    pipeline.CurrentPipelineStages = run.Stages;
  }
  Choose(Cpu0.InstCacheFrm->*run.Ram);
  ASSERT_EQ(Sim.RamAccessDelay, run.DelayMs);
  OS.SpeedSlider.SetValue(OS.SpeedSlider.Min);
  CompileAndLoad({"PROGRAM QY", "VAR C INTEGER", "SUB W AS THREAD SYNCHRONISE", "C = C + 1", "END SUB", "CALL W",
                  "CALL W", "WAIT", "WRITE(C)", "END"});
  const int16_t parent = CreateProcess("QY1");
  ASSERT_GE(parent, 0);
  Start();
  ASSERT_TRUE(RunLongUntil([this] { return CallerWaitingOnAStoreBeingWritten() >= 0; }));
  Platform.Advance(TicksInto(run));
  const int16_t caller = CallerWaitingOnAStoreBeingWritten();
  ASSERT_GE(caller, 0);
  ASSERT_NO_FATAL_FAILURE(Act(run, caller));
  ASSERT_TRUE(RunLongToTheEnd()) << "the family never ended";
  EXPECT_EQ(Console(), "2");
  EXPECT_EQ(ParentEndLines(parent), 1);
}

std::vector<HeldEndCall> HeldEndCalls() {
  struct Setting {
    const char* Name;
    int16_t Stages;
    OptionButton InstCacheForm::*Ram;
    int DelayMs;
    bool TwoCpus;
  };
  const Setting fiveFast{"FiveStagesFastRam", 5, &InstCacheForm::FastRAMOption, 5, false};
  std::vector<HeldEndCall> calls;
  const auto add = [&calls](const Setting& S, HeldCallMove Move, const char* MoveName) {
    for (const auto& [tick, tickName] :
         {std::pair{WriteTick::First, "FirstTick"}, std::pair{WriteTick::Middle, "MiddleTick"},
          std::pair{WriteTick::Last, "LastTick"}}) {
      calls.push_back({std::string(S.Name) + (S.TwoCpus ? "TwoCpus" : "") + MoveName + tickName, S.Stages, S.Ram,
                       S.DelayMs, S.TwoCpus, Move, tick});
    }
  };
  for (const Setting& setting :
       {fiveFast, Setting{"FiveStagesNormalRam", 5, &InstCacheForm::NormalRAMOption, 10, false},
        Setting{"FourStagesFastRam", 4, &InstCacheForm::FastRAMOption, 5, false},
        Setting{"FourStagesNormalRam", 4, &InstCacheForm::NormalRAMOption, 10, false},
        Setting{"FiveStagesFastRam", 5, &InstCacheForm::FastRAMOption, 5, true}})
    add(setting, HeldCallMove::SuspendResume, "SuspendResume");
  add(fiveFast, HeldCallMove::SuspendStepResume, "SuspendStepResume");
  // Controls: a QUEUE or a WAIT is carried out once the instruction under way has ended.
  add(fiveFast, HeldCallMove::Queue, "Queue");
  add(fiveFast, HeldCallMove::Wait, "Wait");
  return calls;
}

INSTANTIATE_TEST_SUITE_P(Ticks, HeldEndCallMoves, ::testing::ValuesIn(HeldEndCalls()),
                         [](const ::testing::TestParamInfo<HeldEndCall>& info) { return info.param.Name; });

}  // namespace
}  // namespace pentavore
