// Programs of the teaching language whose system calls wake or admit a process that may take
// the caller's CPU: under every policy, on one CPU and on two tightly coupled ones, each call
// completes before its caller leaves the CPU, so the program writes its result and ends
// normally. A thread family on two CPUs, its data caches on, guards its count and loses no
// add of it. Deadlocks formed by two programs end, under each detection trigger, recovery and
// prevention, with every process not aborted writing its result.

#include <algorithm>

#include "cache/data_cache_form.h"
#include "os/compiled_process_fixture.h"
#include "os/monitor/resources_form.h"
#include "pipeline/inst_pipeline_form.h"

namespace pentavore {
namespace {

enum class Policy { Fcfs, PriorityPreemptive, PriorityNonPreemptive, SjfPreemptive, RoundRobin };

const char* PolicyName(Policy Which) {
  switch (Which) {
    case Policy::Fcfs:
      return "Fcfs";
    case Policy::PriorityPreemptive:
      return "PriorityPreemptive";
    case Policy::PriorityNonPreemptive:
      return "PriorityNonPreemptive";
    case Policy::SjfPreemptive:
      return "SjfPreemptive";
    case Policy::RoundRobin:
      return "RoundRobin";
  }
  return "";
}

// One process of a program: its source, the name and priority it is created with.
struct Part {
  std::vector<std::string> Source;
  std::string Name;
  int Priority;
};

struct Service {
  const char* Name;
  // The programs, made in this order; "@0" in a line stands for the first process's pid.
  std::vector<Part> Parts;
  std::string Printed;  // the console, characters sorted (the order varies by policy)
  // A family's threads on two CPUs run at once: there the same calls, with every add to the
  // count inside ENTER and LEAVE.
  std::vector<Part> Guarded = {};
};

const std::vector<Service>& Services() {
  static const std::vector<Service> services{
      // A thread of higher priority than its creator: the CALL admits it.
      {"ThreadCreation",
       {{{"PROGRAM HT1", "VAR C INTEGER", "SUB H AS THREAD PRIORITY 1", "C = C + 1", "END SUB", "CALL H", "WAIT",
          "WRITE(C)", "END"},
         "HT1",
         3}},
       "1"},
      // The parent waits for its threads; the last to end wakes it, of higher priority.
      {"ChildEndWakesParent",
       {{{"PROGRAM HT2", "VAR C INTEGER", "SUB H AS THREAD PRIORITY 5", "C = C + 1", "END SUB", "CALL H", "CALL H",
          "WAIT", "WRITE(C)", "END"},
         "HT2",
         1}},
       "2",
       {{{"PROGRAM HT2", "VAR C INTEGER", "SUB H AS THREAD PRIORITY 5", "ENTER", "C = C + 1", "LEAVE", "END SUB",
          "CALL H", "CALL H", "WAIT", "WRITE(C)", "END"},
         "HT2",
         1}}},
      // A low thread's SIGNAL wakes a high one waiting on the semaphore.
      {"SemaphoreSignal",
       {{{"PROGRAM SEM", "VAR S INTEGER", "VAR C INTEGER", "SUB A AS THREAD PRIORITY 1", "SEMAPHORE(WAIT, S)",
          "C = C + 10", "END SUB", "SUB B AS THREAD PRIORITY 5", "C = C + 1", "SEMAPHORE(SIGNAL, S)", "C = C + 100",
          "END SUB", "CALL A", "CALL B", "WAIT", "WRITE(C)", "END"},
         "SEM",
         3}},
       "111",
       {{{"PROGRAM SEM", "VAR S INTEGER", "VAR C INTEGER", "SUB A AS THREAD PRIORITY 1", "SEMAPHORE(WAIT, S)",
          "ENTER", "C = C + 10", "LEAVE", "END SUB", "SUB B AS THREAD PRIORITY 5", "ENTER", "C = C + 1", "LEAVE",
          "SEMAPHORE(SIGNAL, S)", "ENTER", "C = C + 100", "LEAVE", "END SUB", "CALL A", "CALL B", "WAIT", "WRITE(C)",
          "END"},
         "SEM",
         3}}},
      // A low thread's LEAVE wakes a high one waiting to ENTER.
      {"LeaveWakesEnter",
       {{{"PROGRAM CR", "VAR C INTEGER", "SUB L AS THREAD PRIORITY 5", "ENTER", "C = C + 1", "WAIT(10)", "LEAVE",
          "C = C + 100", "END SUB", "SUB H AS THREAD PRIORITY 1", "WAIT(5)", "ENTER", "C = C + 10", "LEAVE",
          "END SUB", "CALL L", "CALL H", "WAIT", "WRITE(C)", "END"},
         "CR",
         3}},
       "111",
       {{{"PROGRAM CR", "VAR C INTEGER", "SUB L AS THREAD PRIORITY 5", "ENTER", "C = C + 1", "WAIT(10)", "LEAVE",
          "ENTER", "C = C + 100", "LEAVE", "END SUB", "SUB H AS THREAD PRIORITY 1", "WAIT(5)", "ENTER", "C = C + 10",
          "LEAVE", "END SUB", "CALL L", "CALL H", "WAIT", "WRITE(C)", "END"},
         "CR",
         3}}},
      // A low thread's FREE grants the resource to a high one waiting for it.
      {"FreeGrantsAWaiter",
       {{{"PROGRAM RES", "VAR C INTEGER", "SUB L AS THREAD PRIORITY 5", "RESOURCE(2, ALLOCATE)", "C = C + 1",
          "WAIT(10)", "RESOURCE(2, FREE)", "C = C + 100", "END SUB", "SUB H AS THREAD PRIORITY 1", "WAIT(5)",
          "RESOURCE(2, ALLOCATE)", "C = C + 10", "RESOURCE(2, FREE)", "END SUB", "CALL L", "CALL H", "WAIT",
          "WRITE(C)", "END"},
         "RES",
         3}},
       "111",
       {{{"PROGRAM RES", "VAR C INTEGER", "SUB L AS THREAD PRIORITY 5", "RESOURCE(2, ALLOCATE)", "ENTER",
          "C = C + 1", "LEAVE", "WAIT(10)", "RESOURCE(2, FREE)", "ENTER", "C = C + 100", "LEAVE", "END SUB",
          "SUB H AS THREAD PRIORITY 1", "WAIT(5)", "RESOURCE(2, ALLOCATE)", "ENTER", "C = C + 10", "LEAVE",
          "RESOURCE(2, FREE)", "END SUB", "CALL L", "CALL H", "WAIT", "WRITE(C)", "END"},
         "RES",
         3}}},
      // A SEND wakes a receiver of higher priority waiting in RECEIVE.
      {"SendWakesReceiver",
       {{{"PROGRAM RCV", "REGVAR P INTEGER", "VAR S INTEGER", "VAR M STRING(8)", "P = 4", "IPC(OPEN, IN, P)",
          "IPC(RECEIVE, P, S, M)", "WRITE($M)", "END"},
         "RCV",
         1},
        {{"PROGRAM SND", "REGVAR P INTEGER", "VAR M STRING(8)", "WAIT(10)", "P = 4", "IPC(OPEN, OUT, P)", "M = \"ab\"",
          "IPC(SEND, @0, P, M)", "WRITE($\"c\")", "END"},
         "SND",
         3}},
       "abc"},
      // A RECEIVE wakes a sender of higher priority waiting behind its unread message.
      {"ReceiveWakesSender",
       {{{"PROGRAM RCV", "REGVAR P INTEGER", "VAR S INTEGER", "VAR M STRING(8)", "P = 4", "IPC(OPEN, IN, P)",
          "WAIT(20)", "IPC(RECEIVE, P, S, M)", "WRITE($M)", "IPC(RECEIVE, P, S, M)", "WRITE($M)", "END"},
         "RCV",
         3},
        {{"PROGRAM SND", "REGVAR P INTEGER", "VAR M STRING(8)", "WAIT(10)", "P = 4", "IPC(OPEN, OUT, P)", "M = \"a\"",
          "IPC(SEND, @0, P, M)", "M = \"b\"", "IPC(SEND, @0, P, M, BLOCK)", "WRITE($\"c\")", "END"},
         "SND",
         1}},
       "abc"},
  };
  return services;
}

std::string Sorted(std::string Text) {
  std::sort(Text.begin(), Text.end());
  return Text;
}

std::string WithPid(std::string Line, int16_t Pid) {
  if (const size_t at = Line.find("@0"); at != std::string::npos) Line.replace(at, 2, std::to_string(Pid));
  return Line;
}

// The notices that report a fault of a run: a killed process, a stack emptied.
std::vector<std::string> FaultNotices(const FakePlatform& Platform) {
  std::vector<std::string> faults;
  for (const Notice& notice : Platform.Boxes)
    if (notice.Text.find("rror") != std::string::npos || notice.Text.find("xception") != std::string::npos)
      faults.push_back(notice.Text);
  return faults;
}

// The write policy both CPUs' data caches are given; none leaves them as they start.
struct CachePolicy {
  const char* Name;
  OptionButton DataCacheForm::*Option;
};

constexpr CachePolicy kAsStarted{"", nullptr};
constexpr CachePolicy kWriteThrough{"WriteThrough", &DataCacheForm::WriteThroughOption};
constexpr CachePolicy kWriteBack{"WriteBack", &DataCacheForm::WriteBackOption};

class WholeCalls : public CompiledProcesses {
 protected:
  WholeCalls() { SetLogDetail(3); }
  // COMPILE and load the part's program, then CREATE NEW PROCESS of it with its priority.
  int16_t MakeProcess(const Part& Which, int16_t FirstPid) {
    std::vector<std::string> lines;
    for (const std::string& line : Which.Source) lines.push_back(WithPid(line, FirstPid));
    CompileAndLoad(lines);
    return CreateProcess(Which.Name, Which.Priority);
  }
  void ChoosePolicy(Policy Which) {
    switch (Which) {
      case Policy::Fcfs:
        return Choose(OS.FCFSOptionButton);
      case Policy::PriorityPreemptive:
        Choose(OS.PriorityOptionButton);
        return Choose(OS.PPEOptionButton);
      case Policy::PriorityNonPreemptive:
        Choose(OS.PriorityOptionButton);
        return Choose(OS.PNPEOptionButton);
      case Policy::SjfPreemptive:
        Choose(OS.SJFOptionButton);
        return Choose(OS.PPEOptionButton);
      case Policy::RoundRobin:
        Choose(OS.RROptionButton);
        return OS.TimeSlotComboBox.SetListIndex(0);
    }
  }
  // A second CPU, tightly coupled to CPU 0 and served by its OS.
  void AddTightCpu() {
    Cpu0.CouplingTightOption.SetValue(true);
    Cpu0.NewCPUCommand.RaiseClick();
    ASSERT_EQ(Sim.CountActiveCPUs(), 2);
  }
  // The write policy chosen in each CPU's data cache window, the cache left on.
  void UseDataCaches(const CachePolicy& Which) {
    for (const CPUTableEntry& entry : Sim.CPUTable) {
      if (!entry.InUse) continue;
      Choose(entry.DataCacheWindow->*Which.Option);
      ASSERT_TRUE(entry.DataCacheWindow->CacheEnabled());
    }
  }
  void UsePipeline() {
    for (int16_t cpu = 0; cpu < kMaxCPUs; ++cpu)
      if (Sim.CPUTable[static_cast<size_t>(cpu)].InUse)
        Sim.CPUTable[static_cast<size_t>(cpu)].CPUWindow->Pipelines[0].Window->NoInstPipelineCheck.SetValue(0);
  }
  int EndLines(const std::string& Name, int16_t Pid, const std::string& End) const {
    const std::vector<std::string> texts = LogTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), Named(Name, Pid) + End));
  }
};

struct CallsCase {
  const Service* Which;
  Policy Scheme;
  bool TwoCpus;
  bool Pipelined;
  CachePolicy Cache = kAsStarted;
};

class WholeCallsTable : public WholeCalls, public ::testing::WithParamInterface<CallsCase> {};

TEST_P(WholeCallsTable, EveryCallCompletesBeforeItsCallerLeavesTheCPU) {
  const CallsCase& run = GetParam();
  if (run.TwoCpus) AddTightCpu();
  if (run.Pipelined) UsePipeline();
  if (run.Cache.Option) UseDataCaches(run.Cache);
  ChoosePolicy(run.Scheme);
  const std::vector<Part>& parts = run.TwoCpus && !run.Which->Guarded.empty() ? run.Which->Guarded : run.Which->Parts;
  std::vector<int16_t> pids;
  for (const Part& part : parts) {
    pids.push_back(MakeProcess(part, pids.empty() ? int16_t{-1} : pids.front()));
    ASSERT_GE(pids.back(), 0);
  }
  Start();
  ASSERT_TRUE(RunLongToTheEnd()) << "the session never ended";
  EXPECT_EQ(Sorted(Console()), run.Which->Printed);
  for (size_t i = 0; i < pids.size(); ++i)
    EXPECT_EQ(EndLines(parts[i].Name, pids[i], "  terminated normally"), 1) << parts[i].Name;
  EXPECT_EQ(FaultNotices(Platform), std::vector<std::string>{});
}

std::vector<CallsCase> CallsCases() {
  std::vector<CallsCase> cases;
  // Threads that add to one count unguarded race under round robin: on one CPU a family
  // runs without slices. On two CPUs its threads run at once, and its guarded calls run
  // under every policy, with the data caches writing through and writing back.
  const auto family = [](const Service& S) { return !S.Guarded.empty(); };
  for (const Service& service : Services())
    for (Policy scheme : {Policy::Fcfs, Policy::PriorityPreemptive, Policy::PriorityNonPreemptive,
                          Policy::SjfPreemptive, Policy::RoundRobin}) {
      if (!family(service)) {
        for (bool twoCpus : {false, true}) cases.push_back({&service, scheme, twoCpus, false});
        continue;
      }
      if (scheme != Policy::RoundRobin) cases.push_back({&service, scheme, false, false});
      for (const CachePolicy& cache : {kWriteThrough, kWriteBack}) cases.push_back({&service, scheme, true, false, cache});
    }
  // With the pipeline on, under the policy that pre-empts on every wake-up.
  for (const Service& service : Services()) {
    cases.push_back({&service, Policy::PriorityPreemptive, false, true});
    cases.push_back({&service, Policy::PriorityPreemptive, true, true, family(service) ? kWriteBack : kAsStarted});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Services, WholeCallsTable, ::testing::ValuesIn(CallsCases()),
                         [](const ::testing::TestParamInfo<CallsCase>& info) {
                           return std::string(info.param.Which->Name) + PolicyName(info.param.Scheme) +
                                  (info.param.TwoCpus ? "TwoCpus" : "OneCpu") +
                                  (info.param.Pipelined ? "Pipelined" : "") + info.param.Cache.Name;
                         });

// The smallest case: the CALL of a thread of higher priority pre-empts its caller only once
// the call is over, and the caller's stack and program counter are whole when it comes back.
TEST_F(WholeCalls, AThreadOfHigherPriorityTakesTheCPUOnceTheCallIsOver) {
  ChoosePolicy(Policy::PriorityPreemptive);
  const int16_t caller = MakeProcess(Services().front().Parts.front(), -1);
  Start();
  ASSERT_TRUE(RunLongToTheEnd());
  EXPECT_EQ(Console(), "1");
  EXPECT_GE(LogLineAt(Named("HT1", caller) + " STOP_PEPRIORITY"), 0);
  EXPECT_EQ(Sim.ProcessTable[caller].PreemptPending, false);
}

// A thread's last store is still in the pipeline when it ends with its system call: the
// call waits for it, so the parent reads both adds, whatever the pipeline's settings.
struct PipelineSetting {
  bool Forwarding;
  bool JumpPrediction;
};

class ThreadEndInPipeline : public WholeCalls, public ::testing::WithParamInterface<PipelineSetting> {};

TEST_P(ThreadEndInPipeline, TheThreadsLastStoreReachesItsParent) {
  UsePipeline();
  InstPipelineForm& pipeline = *Cpu0.Pipelines[0].Window;
  pipeline.OpndFwdCheck.SetValue(GetParam().Forwarding ? 1 : 0);
  pipeline.JumpPredCheck.SetValue(GetParam().JumpPrediction ? 1 : 0);
  ChoosePolicy(Policy::Fcfs);
  const int16_t parent = MakeProcess(
      {{"PROGRAM PRIO", "VAR C INTEGER", "SUB H AS THREAD PRIORITY 1", "C = C + 1", "END SUB",
        "SUB L AS THREAD PRIORITY 6", "C = C + 10", "END SUB", "CALL H", "CALL L", "WAIT", "WRITE(C)", "END"},
       "PRIO",
       3},
      -1);
  ASSERT_GE(parent, 0);
  Start();
  ASSERT_TRUE(RunLongToTheEnd());
  EXPECT_EQ(Console(), "11");
}

INSTANTIATE_TEST_SUITE_P(Settings, ThreadEndInPipeline,
                         ::testing::Values(PipelineSetting{false, false}, PipelineSetting{true, false},
                                           PipelineSetting{true, true}),
                         [](const ::testing::TestParamInfo<PipelineSetting>& info) {
                           return std::string(info.param.Forwarding ? "Forwarding" : "NoForwarding") +
                                  (info.param.JumpPrediction ? "JumpPrediction" : "");
                         });

// ---------------------------------------------------------------------------
// Deadlocks formed by two programs

enum class Trigger { EveryAllocation, EverySecond };
enum class Remedy { None, Abort, Preempt, NoCircularWait, TotalOrdering, NoHoldAndWait };

struct DeadlockCase {
  const char* Name;
  Trigger When;
  Remedy How;
  bool NoBlock;  // the second requests do not block
};

class WholeDeadlocks : public WholeCalls, public ::testing::WithParamInterface<DeadlockCase> {
 protected:
  ResourcesForm& Resources() { return *Sim.ResourcesFrm; }
  void Set(const DeadlockCase& Run) {
    ResourcesForm& resources = Resources();
    if (Run.When == Trigger::EverySecond) {
      resources.EverySecsCombo.SetListIndex(0);
      Choose(resources.EveryOption);
    } else {
      Choose(resources.EveryAllocDeallocOption);
    }
    switch (Run.How) {
      case Remedy::None:
        return;
      case Remedy::Abort:
        return resources.AbortProcessesCheck.SetValue(1);
      case Remedy::Preempt:
        return resources.PreemptResourceCheck.SetValue(1);
      case Remedy::NoCircularWait:
        return resources.DisallowCWaitCheck.SetValue(1);
      case Remedy::TotalOrdering:
        return resources.TotalOrderingCheck.SetValue(1);
      case Remedy::NoHoldAndWait:
        resources.DisallowHandWCheck.SetValue(1);
        return resources.DisallowHandWCheck.RaiseClick();
    }
  }
  // Takes First, waits three seconds, takes Second, writes Mark and frees both.
  static std::vector<std::string> Taker(const std::string& Name, int First, int Second, bool NoBlock, int Mark) {
    const std::string second = "RESOURCE(" + std::to_string(Second) + (NoBlock ? ", ALLOCATE NOBLOCK)" : ", ALLOCATE)");
    return {"PROGRAM " + Name,
            "RESOURCE(" + std::to_string(First) + ", ALLOCATE)",
            "WAIT(3)",
            second,
            "WRITE(" + std::to_string(Mark) + ")",
            "RESOURCE(" + std::to_string(Second) + ", FREE)",
            "RESOURCE(" + std::to_string(First) + ", FREE)",
            "END"};
  }
};

TEST_P(WholeDeadlocks, EveryProcessNotAbortedFinishesWithItsResult) {
  const DeadlockCase& run = GetParam();
  Set(run);
  ChoosePolicy(Policy::Fcfs);
  const int16_t a = MakeProcess({Taker("TA", 0, 3, run.NoBlock, 1), "A", 3}, -1);
  const int16_t b = MakeProcess({Taker("TB", 3, 0, run.NoBlock, 2), "B", 3}, -1);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  Start();
  ASSERT_TRUE(RunLongToTheEnd()) << "the session never ended";
  std::string expected;
  for (const auto& [name, pid, mark] : {std::tuple{"A", a, '1'}, std::tuple{"B", b, '2'}}) {
    if (EndLines(name, pid, "  terminated normally") == 1)
      expected += mark;
    else
      EXPECT_EQ(run.How, Remedy::Abort) << name << " did not end normally";
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(Sorted(Console()), expected);
  for (const std::string& fault : FaultNotices(Platform)) EXPECT_EQ(fault.find("Stack underflow"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Remedies, WholeDeadlocks,
    ::testing::Values(DeadlockCase{"EveryAllocationAbort", Trigger::EveryAllocation, Remedy::Abort, false},
                      DeadlockCase{"EveryAllocationPreempt", Trigger::EveryAllocation, Remedy::Preempt, false},
                      DeadlockCase{"EveryAllocationNoCircularWait", Trigger::EveryAllocation, Remedy::NoCircularWait,
                                   false},
                      DeadlockCase{"EveryAllocationTotalOrdering", Trigger::EveryAllocation, Remedy::TotalOrdering,
                                   false},
                      DeadlockCase{"EveryAllocationNoHoldAndWait", Trigger::EveryAllocation, Remedy::NoHoldAndWait,
                                   false},
                      DeadlockCase{"EverySecondAbort", Trigger::EverySecond, Remedy::Abort, false},
                      DeadlockCase{"EverySecondPreempt", Trigger::EverySecond, Remedy::Preempt, false},
                      DeadlockCase{"EverySecondNoCircularWait", Trigger::EverySecond, Remedy::NoCircularWait, false},
                      DeadlockCase{"EverySecondTotalOrdering", Trigger::EverySecond, Remedy::TotalOrdering, false},
                      DeadlockCase{"EverySecondNoHoldAndWait", Trigger::EverySecond, Remedy::NoHoldAndWait, false},
                      DeadlockCase{"NoBlockEveryAllocation", Trigger::EveryAllocation, Remedy::None, true},
                      DeadlockCase{"NoBlockEverySecond", Trigger::EverySecond, Remedy::None, true},
                      DeadlockCase{"NoBlockEveryAllocationPreempt", Trigger::EveryAllocation, Remedy::Preempt, true},
                      DeadlockCase{"NoBlockEverySecondPreempt", Trigger::EverySecond, Remedy::Preempt, true}),
    [](const ::testing::TestParamInfo<DeadlockCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace pentavore
