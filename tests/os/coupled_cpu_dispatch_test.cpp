// One OS serving several tightly coupled CPUs: a process dispatched to any of them runs to
// its end, also on a CPU started after an earlier session left CPU 0's program list without
// a selection; a session goes on while any process can run, and a CPU whose process finds
// no room waits quietly while memory stays as it is; room is never made from the pages of a
// family one of whose members runs; a stop shows each CPU where its process stands, also
// where a step under way at a SUSPEND ends; threads of one family on two CPUs see each
// other's writes through the data caches, a string move's included; and a process dispatched
// while another CPU's cache writes its family's data back is its CPU's own all along.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "compiler/compiler_state.h"
#include "memory/memory_form.h"
#include "os/compiled_process_fixture.h"
#include "os/monitor/ready_queue_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "programs/process_table.h"
#include "support/program_code.h"

namespace pentavore {
namespace {

struct CoupledCase {
  const char* Name;
  bool EarlierSession;
  int ExtraCPUs;
  bool RoundRobin;
};

// A click on the program's row of the OS window's program list.
void ClickOSProgramRow(OSUserForm& OS, const std::string& Name) {
  ListView& programs = OS.ProgramsListView;
  for (int row = 0; row < programs.Count(); ++row) {
    if (programs.Item(row).Text() != Name) continue;
    programs.SetSelectedIndex(row);
    programs.ItemClick(row);
    return;
  }
  ADD_FAILURE() << "no program " << Name << " in the OS window";
}

// The notices that report a fault of a run.
std::vector<std::string> RunFaultNotices(const FakePlatform& Platform) {
  std::vector<std::string> faults;
  for (const Notice& notice : Platform.Boxes)
    if (notice.Text.find("rror") != std::string::npos || notice.Text.find("Bad ") != std::string::npos ||
        notice.Text.find("End of code") != std::string::npos)
      faults.push_back(notice.Text);
  return faults;
}

class CoupledCpuDispatch : public CompiledProcesses, public ::testing::WithParamInterface<CoupledCase> {};

TEST_P(CoupledCpuDispatch, EveryProcessRunsToItsEndOnWhicheverCPUItIsGiven) {
  const CoupledCase& run = GetParam();
  PressCompileAndLoad({"PROGRAM A", "VAR I INTEGER", "I = 7", "WRITELN(I)", "END"});
  PressCompileAndLoad({"PROGRAM B", "VAR J INTEGER", "J = 5", "WRITELN(J)", "END"});
  if (run.EarlierSession) {
    ClickOSProgramRow(OS, "A");
    ASSERT_GE(CreateProcess(), 0);
    Start();
    ASSERT_TRUE(RunLongToTheEnd());
    ASSERT_EQ(Console(), "7");
  }
  for (int cpu = 0; cpu < run.ExtraCPUs; ++cpu) Cpu0.NewCPUCommand.RaiseClick();
  ASSERT_EQ(Sim.CountActiveCPUs(), 1 + run.ExtraCPUs);
  const std::string before = Console();

  ClickOSProgramRow(OS, "A");
  const int16_t first = CreateProcess();
  const int16_t second = CreateProcess();
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  if (run.RoundRobin) {
    Choose(OS.RROptionButton);
    OS.TimeSlotComboBox.SetListIndex(0);
  } else {
    Choose(OS.FCFSOptionButton);
  }
  Start();
  ASSERT_TRUE(RunLongToTheEnd()) << "the session never ended";
  EXPECT_EQ(Console(), before + "77");
  EXPECT_GE(LogLineAt(Named("P1", first) + "  terminated normally"), 0);
  EXPECT_GE(LogLineAt(Named("P2", second) + "  terminated normally"), 0);
  EXPECT_EQ(RunFaultNotices(Platform), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, CoupledCpuDispatch,
    ::testing::Values(CoupledCase{"OneExtraCpuFcfs", false, 1, false}, CoupledCase{"OneExtraCpuRoundRobin", false, 1, true},
                      CoupledCase{"AfterASessionOneExtraCpuFcfs", true, 1, false},
                      CoupledCase{"AfterASessionOneExtraCpuRoundRobin", true, 1, true},
                      CoupledCase{"ThreeExtraCpusFcfs", false, 3, false},
                      CoupledCase{"AfterASessionThreeExtraCpusFcfs", true, 3, false},
                      CoupledCase{"AfterASessionThreeExtraCpusRoundRobin", true, 3, true}),
    [](const ::testing::TestParamInfo<CoupledCase>& info) { return std::string(info.param.Name); });

// Processes of hand-made programs under the OS of CPU 0.
class DispatchedRows : public OSSession {
 protected:
  // A person clicks the program's row in CPU 0's program list.
  void ClickProgram(int16_t Pid) {
    ListView& list = Cpu0.ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row)
      if (list.Item(row).Tag == std::to_string(Pid)) list.SetSelectedIndex(row);
    list.RaiseClick();
  }
};

// A READY process whose program's code had to leave memory for another program's growth
// gets its code back when it is dispatched, and runs.
TEST_F(DispatchedRows, ADispatchBringsBackTheCodeOfAProgramSwappedOutMeanwhile) {
  const int16_t a = LoadProgram("A", 0, {"NOP", "NOP"});
  const int16_t b = LoadProgram("B", 4, {"NOP", "HLT"});
  ClickOSProgramRow(OS, "B");
  const int16_t process = CreateProcess("P1");
  ASSERT_GE(process, 0);
  ClickProgram(a);
  AppendCode(Cpu0, {"PSH #1"});  // reaches B's base: B leaves memory
  ASSERT_TRUE(Sim.ProcessTable[b].SwappedOut);
  Platform.Boxes.clear();
  Start();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_GE(LogLineAt(Named("P1", process) + "  terminated normally"), 0);
  EXPECT_EQ(RunFaultNotices(Platform), std::vector<std::string>{});
}

// A process whose PC runs past its code (no HLT) is ended with the reason: the OS does not
// go on giving it run steps that fetch nothing.
TEST_F(DispatchedRows, AProcessRunningPastItsCodeEndsWithTheEndOfCodeError) {
  LoadProgram("A", 0, {"NOP", "NOP"});
  ClickOSProgramRow(OS, "A");
  const int16_t process = CreateProcess("P1");
  Start();
  ASSERT_TRUE(RunToTheEnd()) << "the session never ended";
  EXPECT_EQ(RunFaultNotices(Platform),
            (std::vector<std::string>{"End of code reached at address 2",
                                      "CPU 0: 14 Runtime error 2012 - End of code reached at address 2"}));
  EXPECT_GE(LogLineAt(Named("P1", process) + "  killed"), 0);
}

// A CPU closed while it runs a process of the OS gives the process back to READY; another
// CPU, or the CPU started again, runs it to its end.
TEST_F(DispatchedRows, AProcessOnAClosedCPURunsToItsEndElsewhere) {
  LoadProgram("A", 0, {"NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "HLT"});
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm* cpu1 = Sim.Cpu(1);
  ASSERT_NE(cpu1, nullptr);
  ClickOSProgramRow(OS, "A");
  const int16_t first = CreateProcess("P1");
  const int16_t second = CreateProcess("P2");
  Start();
  ASSERT_TRUE(RunUntil([&] { return Sim.CPUTable[1].CurrentProcess == second; }));
  RunCycles(1);
  Platform.ScriptAnswer(Answer::Ok);  // the CPU is busy
  Platform.ScriptAnswer(Answer::Yes);
  cpu1->QueryClose();
  ASSERT_EQ(Sim.Cpu(1), nullptr);
  EXPECT_GE(OS.Ready.Find(second), 0);
  Cpu0.NewCPUCommand.RaiseClick();
  ASSERT_TRUE(RunToTheEnd()) << "the session never ended";
  EXPECT_GE(LogLineAt(Named("P1", first) + "  terminated normally"), 0);
  EXPECT_GE(LogLineAt(Named("P2", second) + "  terminated normally"), 0);
}

// ---------------------------------------------------------------------------
// Two tightly coupled CPUs


constexpr const char* kDspThrashing = "System is thrashing: Not enough memory space... Stopping!";

class DspTwoCpus : public CompiledProcesses {
 protected:
  DspTwoCpus() {
    Cpu0.NewCPUCommand.RaiseClick();
    Cpu1 = Sim.Cpu(1);
  }
  int Notices(const std::string& Beginning) const {
    int count = 0;
    for (const Notice& notice : Platform.Boxes) count += notice.Text.rfind(Beginning, 0) == 0;
    return count;
  }
  // CREATE NEW PROCESS of the program listed as Program in the OS window.
  int16_t CreateProcessOf(const std::string& Program, const std::string& Name) {
    for (int row = 0; row < OS.ProgramsListView.Count(); ++row)
      if (OS.ProgramsListView.Item(row).Text() == Program) OS.ProgramsListView.SetSelectedIndex(row);
    return CreateProcess(Name);
  }
  SimForm* Cpu1 = nullptr;
};

// ---------------------------------------------------------------------------
// Two processes that memory holds one at a time

struct DspRuleCase {
  const char* Name;
  CheckBox OSUserForm::*Rule;  // none: no CPU rule
  bool RoundRobin;             // by 25 slots: the two take turns, swapping each other out
  int CannotRunLines;          // how often the log says that the second cannot run, -1 any
};

void PrintTo(const DspRuleCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DspOneAtATime : public DspTwoCpus, public ::testing::WithParamInterface<DspRuleCase> {};

// The second process finds no room while the first runs: its CPU stays idle (or the rule
// leaves CPU 1 out) without trying again and again while nothing changes, the log says once
// that it cannot run, and it runs once the first has ended, also when the first ends on
// CPU 1 after CPU 0 has found no room in the same cycle.
TEST_P(DspOneAtATime, BothProcessesRunToTheirEndsWithoutAThrashingStop) {
  ASSERT_NE(Cpu1, nullptr);
  const DspRuleCase& run = GetParam();
  CompileAndLoad({"PROGRAM A", "VAR I INTEGER", "VAR S INTEGER", "FOR I = 1 TO 10", "S = S + I", "NEXT",
                  "WRITELN(S)", "END"});
  OS.SpeedSlider.SetValue(1);
  if (run.Rule) (OS.*run.Rule).SetValue(1);
  if (run.RoundRobin) {
    Choose(OS.RROptionButton);
    OS.TimeSlotComboBox.SetListIndex(8);
  }
  OS.MemoryPagesComboBox.SetListIndex(9);
  SetLogDetail(2);  // each swap-in that fails says so
  const int16_t first = CreateProcess("P1"), second = CreateProcess("P2");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_TRUE(Sim.ProcessTable[first].SwappedPageCount == 10 || Sim.ProcessTable[second].SwappedPageCount == 10)
      << "memory holds both processes";
  const std::string cannotRun = Named("P2", second) + "  cannot be run - searching for another ready process!";
  const std::string failedSwapIn = Named("P2", second) + "  memory failed to swap in";
  const auto count = [this](const std::string& Line) {
    const std::vector<std::string> texts = LogTexts();
    return std::count(texts.begin(), texts.end(), Line);
  };
  Start();
  if (run.CannotRunLines >= 0) {
    ASSERT_TRUE(RunLongUntil([&] { return Holds(OS.Running, first); }));
    RunCycles(10);
    const auto triedSoFar = count(failedSwapIn);
    RunCycles(100);
    ASSERT_TRUE(Holds(OS.Running, first)) << "the first process has ended too soon to tell";
    EXPECT_EQ(count(failedSwapIn), triedSoFar) << "the idle CPU keeps trying to bring the second in";
  }
  ASSERT_TRUE(RunLongToTheEnd()) << "the session never ended";
  if (run.CannotRunLines >= 0) EXPECT_EQ(count(cannotRun), run.CannotRunLines);
  EXPECT_EQ(Notices(kDspThrashing), 0);
  EXPECT_EQ(Console(), "5555");
  EXPECT_GE(LogLineAt(Named("P1", first) + "  terminated normally"), 0);
  EXPECT_GE(LogLineAt(Named("P2", second) + "  terminated normally"), 0);
  EXPECT_LT(LogLineAt("Failed to swap in any ready process - stopping the scheduler!"), 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, DspOneAtATime,
                         ::testing::Values(DspRuleCase{"NoRule", nullptr, false, 1},
                                           DspRuleCase{"UseSingleCpu", &OSUserForm::UseSingleProcCheck, false, 0},
                                           DspRuleCase{"CpuAffinity", &OSUserForm::CPUAffinityCheck, false, 1},
                                           DspRuleCase{"RoundRobin", nullptr, true, -1}),
                         [](const ::testing::TestParamInfo<DspRuleCase>& info) { return std::string(info.param.Name); });

class DspFamilyPages : public DspTwoCpus, public ::testing::WithParamInterface<bool> {
 protected:
  // A RUNNING record whose pages are not all in memory: a thread's are its process's.
  std::string RunningWithoutItsPages() const {
    for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
      const ProcessRecord& record = Sim.ProcessTable[pid];
      if (!record.InUse || record.ProcessState != ProcessStates::Running) continue;
      const ProcessRecord& owner = Sim.ProcessTable[RootThreadParentId(Sim.ProcessTable, pid)];
      if (owner.SwappedPageCount > 0)
        return record.ProcessName + " runs with " + std::to_string(owner.SwappedPageCount) + " of its pages out";
    }
    return {};
  }
};

// A process of eight pages finds seven frames free while a family of three pages works on
// the other CPU: the family's READY thread, and the family's process waiting for that thread
// once it runs, stand for the pages the running member uses, so room is not made from them.
// The big process runs once the family has left memory, and each writes its result.
TEST_P(DspFamilyPages, NoRoomIsMadeFromThePagesOfARunningFamily) {
  ASSERT_NE(Cpu1, nullptr);
  Sim.MemoryFrm->PagingCheck.SetValue(GetParam() ? 1 : 0);
  CompileAndLoad({"PROGRAM FAM", "VAR C INTEGER", "SUB H AS THREAD", "C = C + 1", "END SUB", "CALL H", "WAIT",
                  "WRITE(C)", "END"});
  CompileAndLoad({"PROGRAM BIG", "WRITE(5)", "END"});
  OS.MemoryPagesComboBox.SetListIndex(2);
  const int16_t family = CreateProcessOf("FAM", "P1");
  OS.MemoryPagesComboBox.SetListIndex(7);
  const int16_t big = CreateProcessOf("BIG", "P2");
  ASSERT_GE(family, 0);
  ASSERT_GE(big, 0);
  ASSERT_EQ(Sim.ProcessTable[big].SwappedPageCount, 8) << "memory should hold the family alone";
  Start();
  std::string fault;
  ASSERT_TRUE(RunLongUntil([&] { return !(fault = RunningWithoutItsPages()).empty() || OS.StopOS; }));
  EXPECT_EQ(fault, "");
  ASSERT_TRUE(RunLongToTheEnd()) << "the session never ended";
  std::string written = Console();
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, "15");
  EXPECT_GE(LogLineAt(Named("P1", family) + "  terminated normally"), 0);
  EXPECT_GE(LogLineAt(Named("P2", big) + "  terminated normally"), 0);
}

INSTANTIATE_TEST_SUITE_P(Swapping, DspFamilyPages, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Paging" : "WholeProcesses");
                         });

// A process that no CPU can bring in while nothing runs still stops the session, on two
// CPUs as on one.
TEST_F(DspTwoCpus, AProcessThatNoCpuCanBringInStopsTheSession) {
  CompileAndLoad({"PROGRAM A", "VAR I INTEGER", "I = 7", "WRITELN(I)", "END"});
  OS.MemoryPagesComboBox.SetListIndex(9);
  const int16_t process = CreateProcess("P1");
  ASSERT_GE(process, 0);
  Sim.MemoryFrm->VMRequiredCheck.SetValue(0);
  for (int16_t page = 0; page < 10; ++page) OS.SwapMemoryPageOut(process, page);
  MemoryForm& memory = *Sim.MemoryFrm;
  while (memory.GetFreeMemoryPageCount() > 0) memory.AllocateMemoryBlock(1);
  Start();
  ASSERT_TRUE(RunLongToTheEnd()) << "the session never ended";
  EXPECT_EQ(Notices(kDspThrashing), 1);
  EXPECT_GE(LogLineAt("Failed to swap in any ready process - stopping the scheduler!"), 0);
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{process});
  EXPECT_EQ(Console(), "");
}

// ---------------------------------------------------------------------------
// What a stop of the OS shows on each CPU

enum class DspStop { Breakpoint, StateChange, Suspend, Step };

struct DspStopCase {
  const char* Name;
  DspStop Kind;
};

void PrintTo(const DspStopCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DspStops : public DspTwoCpus {
 protected:
  // Each CPU that holds a process shows its PC, registers, flags and the arrow at its PC.
  // Without the pipeline a run step may end inside an instruction, the code view already on
  // the next row to fetch while the PC box shows the instruction under way: the arrow then
  // stands at the view's row.
  void ExpectEachCpuShowsWhereItsProcessStands(const std::string& When) {
    for (SimForm* cpu : {&Cpu0, Cpu1}) {
      SCOPED_TRACE(When + ", CPU " + std::to_string(cpu->MyProcessorNo));
      const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(cpu->MyProcessorNo)];
      ASSERT_TRUE(entry.Busy) << "the CPU holds no process";
      ++Checked;
      EXPECT_EQ(cpu->PCRegTextBox.Text(), std::to_string(cpu->PCShown()));
      for (int16_t reg = 0; reg < 4; ++reg)
        EXPECT_EQ(cpu->RegSetListView.Cell(reg, "REGVALUE"), cpu->Registers.RegisterValueText(reg, false)) << "R" << reg;
      EXPECT_EQ(cpu->SRRegTextBox.Text(), std::to_string(cpu->Registers.Flags.SR()));
      int arrow = -1;
      for (int row = 0; row < cpu->MemoryListView.Count(); ++row)
        if (cpu->MemoryListView.Item(row).IconKey == "RED_RIGHT_ARROW") arrow = row;
      ASSERT_GE(arrow, 0) << "no arrow in the code view";
      if (cpu->InstPipelineFrm && cpu->InstPipelineFrm->Pipelined())
        EXPECT_EQ(std::atoi(cpu->MemoryListView.Cell(arrow, "LOGICALADDR").c_str()), cpu->PCShown())
            << "the arrow is off the PC";
      else
        EXPECT_EQ(arrow, cpu->MemoryListView.SelectedIndex()) << "the arrow is off the view's row";
    }
  }
  int Checked = 0;
};

class DspStopShows : public DspStops, public ::testing::WithParamInterface<DspStopCase> {};

// Two endless processes run, one on each CPU, for a while; then the OS stops by the case's
// road and both CPUs are read as a person reads them at the stop.
TEST_P(DspStopShows, EachCpuShowsItsProcessAtTheStop) {
  ASSERT_NE(Cpu1, nullptr);
  LoadProgram("LOOP", 0, {"MOV #3, R01", "L:", "ADD #1, R02", "CMP #0, R02", "JMP $L"});
  LoadProgram("SHORT", 200, {"NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "NOP", "HLT"});
  const DspStop kind = GetParam().Kind;
  if (kind == DspStop::StateChange) ASSERT_GE(CreateProcessOf("SHORT", "S"), 0);
  ASSERT_GE(CreateProcessOf("LOOP", "P1"), 0);
  ASSERT_GE(CreateProcessOf("LOOP", "P2"), 0);
  Platform.BoxReader = [this](const Notice& Box) -> std::function<bool()> {
    ExpectEachCpuShowsWhereItsProcessStands(Box.Text);
    return [] { return true; };
  };
  Start();
  if (kind == DspStop::StateChange) {
    // The short process ends on CPU 0; the next one stops on its dispatch, while CPU 1 runs.
    ASSERT_TRUE(RunLongUntil([this] { return OS.Running.Count() == 2; }));
    OS.SuspendOnRunCheckBox.SetValue(1);
    ASSERT_TRUE(RunLongUntil([this] { return OS.SuspendRun; }));
  } else {
    RunCycles(60);
    ASSERT_EQ(OS.Running.Count(), 2);
    if (kind == DspStop::Breakpoint) {
      int add = -1;
      for (int row = 0; row < Cpu0.MemoryListView.Count(); ++row)
        if (Cpu0.MemoryListView.Cell(row, "INSTRUCTION").rfind("ADD", 0) == 0) add = row;
      ASSERT_GE(add, 0);
      TickMemoryRowBox(Cpu0, add + 1);
      ASSERT_TRUE(RunLongUntil([this] { return OS.SuspendRun; }));
      EXPECT_EQ(Platform.LastNotice().Text.rfind("Stopped at instruction breakpoint", 0), 0u);
    } else {
      OS.SuspendCommand.RaiseClick();
      ASSERT_TRUE(OS.SuspendRun);
      ExpectEachCpuShowsWhereItsProcessStands("at SUSPEND");
      for (int step = 0; kind == DspStop::Step && step < 5; ++step) {
        OS.StepCommand.RaiseClick();
        ExpectEachCpuShowsWhereItsProcessStands("after STEP " + std::to_string(step + 1));
      }
    }
  }
  EXPECT_GT(Checked, 0) << "no stop was read";
  EXPECT_EQ(Cpu1->RegSetListView.Cell(1, "REGVALUE"), "3") << "CPU 1's process set R01 long ago";
}

INSTANTIATE_TEST_SUITE_P(Stops, DspStopShows,
                         ::testing::Values(DspStopCase{"Breakpoint", DspStop::Breakpoint},
                                           DspStopCase{"StateChange", DspStop::StateChange},
                                           DspStopCase{"Suspend", DspStop::Suspend}, DspStopCase{"Step", DspStop::Step}),
                         [](const ::testing::TestParamInfo<DspStopCase>& info) { return std::string(info.param.Name); });

class DspSuspendInWalk : public DspStops, public ::testing::WithParamInterface<bool> {};

// SUSPEND while CPU 0's step walks the new thread of its call into READY: the call ends after
// the suspension, and CPU 0 then shows where the call left its process; CPU 1, which the
// cycle would have stepped next, runs nothing while the OS stands suspended.
TEST_P(DspSuspendInWalk, TheStepThatEndsAfterTheSuspensionIsShownAndNoOtherRuns) {
  ASSERT_NE(Cpu1, nullptr);
  for (SimForm* cpu : {&Cpu0, Cpu1}) cpu->Pipelines[0].Window->NoInstPipelineCheck.SetValue(GetParam() ? 0 : 1);
  CompileAndLoad({"PROGRAM T", "VAR C INTEGER", "SUB H AS THREAD", "C = C + 1", "END SUB", "CALL H", "WAIT",
                  "WRITE(C)", "END"});
  // A row after the jump: the fetch behind it stands on a row of the code.
  LoadProgram("LOOP", 600, {"MOV #3, R01", "L:", "ADD #1, R02", "CMP #0, R02", "JMP $L", "HLT"});
  const int16_t caller = CreateProcessOf("T", "P1"), looper = CreateProcessOf("LOOP", "P2");
  ASSERT_GE(caller, 0);
  ASSERT_GE(looper, 0);
  OS.ReadyQueueFrm->Show();
  OS.ReadyQueueFrm->AnimateCheck.SetValue(1);
  Start();
  const auto threadWalks = [&] {
    const std::vector<int16_t> threads = ThreadsOf(caller);
    return !threads.empty() && OS.ReadyQueueFrm->AnimatedPid() == threads.front();
  };
  ASSERT_TRUE(RunLongUntil(threadWalks)) << "the thread's creation never walked";
  ASSERT_EQ(Sim.ProcessTable[caller].RunningCPU, 0);
  ASSERT_EQ(Sim.ProcessTable[looper].RunningCPU, 1);
  OS.SuspendCommand.RaiseClick();
  ASSERT_TRUE(OS.SuspendRun);
  const int32_t loopClocks = Cpu1->Pipelines[0].Window->TotalClocks;
  ASSERT_TRUE(RunLongUntil([&] { return !threadWalks() && Platform.Tasks().WaitingCount() == 0; }))
      << "the walk never ended";
  ASSERT_TRUE(OS.SuspendRun);
  ExpectEachCpuShowsWhereItsProcessStands("once the walk has ended");
  EXPECT_EQ(Cpu1->Pipelines[0].Window->TotalClocks, loopClocks) << "CPU 1 ran on while the OS stood suspended";
}

INSTANTIATE_TEST_SUITE_P(Pipeline, DspSuspendInWalk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "On" : "Off");
                         });

// ---------------------------------------------------------------------------
// Threads of one family on both CPUs, data caches on

struct DspSharedCase {
  const char* Name;
  std::vector<std::string> Program;
  std::string Total;
};

void PrintTo(const DspSharedCase& Case, std::ostream* Out) { *Out << Case.Name; }

struct DspPolicyCase {
  const char* Name;
  OptionButton DataCacheForm::*Policy;
};

void PrintTo(const DspPolicyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DspSharedData : public DspTwoCpus,
                      public ::testing::WithParamInterface<std::tuple<DspSharedCase, DspPolicyCase>> {};

// Thread W adds to C Count times, each add guarded by Guard (before) and Release (after).
std::vector<std::string> DspCountingProgram(const std::string& Header, const std::vector<std::string>& Guard,
                                         const std::vector<std::string>& Release, int Count, int Threads,
                                         const std::vector<std::string>& Before = {}) {
  std::vector<std::string> lines{"PROGRAM CNT", "VAR C INTEGER", "VAR S INTEGER", Header};
  for (int add = 0; add < Count; ++add) {
    lines.insert(lines.end(), Guard.begin(), Guard.end());
    lines.push_back("C = C + 1");
    lines.insert(lines.end(), Release.begin(), Release.end());
  }
  lines.push_back("END SUB");
  lines.insert(lines.end(), Before.begin(), Before.end());
  for (int thread = 0; thread < Threads; ++thread) lines.push_back("CALL W");
  lines.insert(lines.end(), {"WAIT", "WRITE(C)", "END"});
  return lines;
}

TEST_P(DspSharedData, EveryAddOfEveryThreadCounts) {
  ASSERT_NE(Cpu1, nullptr);
  const auto& [shared, policy] = GetParam();
  for (SimForm* cpu : {&Cpu0, Cpu1}) {
    DataCacheForm& cache = *Sim.CPUTable[static_cast<size_t>(cpu->MyProcessorNo)].DataCacheWindow;
    Choose(cache.*policy.Policy);
    ASSERT_TRUE(cache.CacheEnabled());
  }
  Choose(OS.RROptionButton);
  OS.TimeSlotComboBox.SetListIndex(0);
  CompileAndLoad(shared.Program);
  const int16_t parent = CreateProcess("P1");
  ASSERT_GE(parent, 0);
  Start();
  bool bothCpusRanTheFamily = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        bool onCpu0 = false, onCpu1 = false;
        for (int16_t thread : ThreadsOf(parent)) {
          onCpu0 = onCpu0 || Sim.CPUTable[0].CurrentProcess == thread;
          onCpu1 = onCpu1 || Sim.CPUTable[1].CurrentProcess == thread;
        }
        bothCpusRanTheFamily = bothCpusRanTheFamily || (onCpu0 && onCpu1);
        return OS.StopOS;
      },
      40000))
      << "the session never ended";
  EXPECT_TRUE(bothCpusRanTheFamily) << "the threads never ran on both CPUs at once";
  EXPECT_EQ(Console(), shared.Total);
}

INSTANTIATE_TEST_SUITE_P(
    Guards, DspSharedData,
    ::testing::Combine(
        ::testing::Values(
            DspSharedCase{"EnterLeave", DspCountingProgram("SUB W AS THREAD", {"ENTER"}, {"LEAVE"}, 12, 3), "36"},
            DspSharedCase{"Semaphore",
                       DspCountingProgram("SUB W AS THREAD", {"SEMAPHORE(WAIT, S)"}, {"SEMAPHORE(SIGNAL, S)"}, 12, 3,
                                       {"S = 1"}),
                       "36"},
            DspSharedCase{"Synchronise", DspCountingProgram("SUB W AS THREAD SYNCHRONISE", {}, {}, 12, 3), "36"},
            // One thread spins on the word S until the other, on the other CPU, sets it.
            DspSharedCase{"SpinOnAWord",
                       {"PROGRAM SPIN", "VAR C INTEGER", "VAR S INTEGER", "SUB A AS THREAD", "WHILE S = 0", "WEND",
                        "C = C + 10", "END SUB", "SUB B AS THREAD", "C = C + 1", "C = C + 1", "S = 1", "END SUB",
                        "CALL A", "CALL B", "WAIT", "WRITE(C)", "END"},
                       "12"}),
        ::testing::Values(DspPolicyCase{"WriteThrough", &DataCacheForm::WriteThroughOption},
                          DspPolicyCase{"WriteBack", &DataCacheForm::WriteBackOption})),
    [](const ::testing::TestParamInfo<std::tuple<DspSharedCase, DspPolicyCase>>& info) {
      return std::string(std::get<0>(info.param).Name) + std::get<1>(info.param).Name;
    });

// Thread A, on one CPU, copies a shorter string over M with the string move; thread B, on
// the other, then writes M out. The data memory is bound to B's CPU, B being dispatched
// last: the copy's ending 0 must go through that CPU's cache with the bytes before it, or
// B reads the old string's tail and A's CPU keeps a dirty line that a later move drops.
TEST_F(DspTwoCpus, AStringMovedOnOneCpuIsReadWholeOnTheOther) {
  ASSERT_NE(Cpu1, nullptr);
  for (SimForm* cpu : {&Cpu0, Cpu1}) {
    DataCacheForm& cache = *Sim.CPUTable[static_cast<size_t>(cpu->MyProcessorNo)].DataCacheWindow;
    Choose(cache.WriteBackOption);
    ASSERT_TRUE(cache.CacheEnabled());
  }
  CompilerUserForm& compiler = *Sim.CompilerUserFrm;
  compiler.OptimizeCheck.SetValue(1);
  compiler.OptimiserOptionsListView.SetChecked(CompilerOption::StringMoveInstructions, true);
  compiler.OptimiserOptionsListView.ItemCheck(CompilerOption::StringMoveInstructions);
  CompileAndLoad({"PROGRAM STR", "VAR G INTEGER", "VAR F INTEGER", "VAR M STRING(8)", "SUB A AS THREAD",
                  "WHILE G = 0", "WEND", "M = \"ab\"", "F = 1", "END SUB", "SUB B AS THREAD", "G = 1", "WHILE F = 0",
                  "WEND", "WRITE($M)", "END SUB", "M = \"wxyz\"", "CALL A", "CALL B", "WAIT", "END"});
  bool moves = false;
  for (int row = 0; row < Cpu0.MemoryListView.Count(); ++row)
    moves = moves || Cpu0.MemoryListView.Cell(row, "INSTRUCTION").rfind("MVS", 0) == 0;
  ASSERT_TRUE(moves) << "the copy is not made by the string move";
  Choose(OS.FCFSOptionButton);
  const int16_t parent = CreateProcess("P1");
  ASSERT_GE(parent, 0);
  Start();
  int16_t writerCpu = -1, readerCpu = -1;
  ASSERT_TRUE(RunLongUntil([&] {
    const std::vector<int16_t> threads = ThreadsOf(parent);
    for (int16_t cpu = 0; cpu < 2 && threads.size() == 2; ++cpu) {
      if (Sim.CPUTable[static_cast<size_t>(cpu)].CurrentProcess == threads[0]) writerCpu = cpu;
      if (Sim.CPUTable[static_cast<size_t>(cpu)].CurrentProcess == threads[1]) readerCpu = cpu;
    }
    return OS.StopOS;
  })) << "the session never ended";
  ASSERT_GE(writerCpu, 0);
  ASSERT_GE(readerCpu, 0);
  EXPECT_NE(writerCpu, readerCpu) << "the threads did not run on both CPUs";
  EXPECT_EQ(Console(), "ab");
}

// ---------------------------------------------------------------------------
// A dispatch that waits while another CPU's cache writes the family's data back

// Where the OS window's RUNNING list and the CPUs disagree: a process shown RUNNING on a CPU
// whose current process is another (two rows on one CPU are one such row at least).
std::string DspRunningRowsOffTheirCpus(const Simulator& Sim, const OSUserForm& OS) {
  const ListView& running = OS.RProcessListView;
  for (int row = 0; row < running.Count(); ++row) {
    const std::string pid = running.Cell(row, "PID"), cpu = running.Cell(row, "PROCESSORNO");
    const int number = std::atoi(cpu.c_str());
    if (number < 0 || number >= kMaxCPUs) return "process " + pid + " is RUNNING on no CPU (" + cpu + ")";
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(number)];
    if (std::to_string(entry.CurrentProcess) != pid)
      return "process " + pid + " is RUNNING on CPU " + cpu + ", whose current process is " +
             std::to_string(entry.CurrentProcess) + (entry.Busy ? "" : " (the CPU counts as free)");
  }
  return {};
}

// Threads of a family run on CPU 1, whose data cache writes back, and leave dirty lines of
// the family's data there; a member dispatched to CPU 0 then has CPU 1 write those lines back
// at slow memory's pace. All along, each process the OS shows RUNNING is its CPU's current
// process, and the family ends with its count whole.
TEST_F(DspTwoCpus, AProcessIsItsCpusOwnWhileAnotherCpuWritesItsDataBack) {
  ASSERT_NE(Cpu1, nullptr);
  Choose(Cpu1->DataCacheFrm->WriteBackOption);
  ASSERT_TRUE(Cpu1->DataCacheFrm->CacheEnabled());
  PressCompileAndLoad({"PROGRAM SEMS", "VAR S INTEGER", "VAR C INTEGER", "SUB W AS THREAD", "SEMAPHORE(WAIT, S)",
                       "C = C + 1", "WAIT(1)", "C = C + 10", "SEMAPHORE(SIGNAL, S)", "END SUB", "S = 1", "CALL W",
                       "CALL W", "CALL W", "WAIT", "WRITE(C)", "END"});
  const int16_t parent = CreateProcessOf("SEMS", "P1");
  ASSERT_GE(parent, 0);
  Choose(Cpu0.InstCacheFrm->SlowRAMOption);
  Start();
  bool familyOnBothCpus = false;
  for (int ms = 5; ms <= 200000 && !OS.StopOS; ms += 5) {
    Platform.Advance(5);
    ASSERT_EQ(DspRunningRowsOffTheirCpus(Sim, OS), "") << "after " << ms << " ms";
    bool onCpu[2] = {false, false};
    for (int16_t member : ThreadsOf(parent))
      for (size_t cpu = 0; cpu < 2; ++cpu) onCpu[cpu] = onCpu[cpu] || Sim.CPUTable[cpu].CurrentProcess == member;
    familyOnBothCpus = familyOnBothCpus || (onCpu[0] && onCpu[1]);
  }
  ASSERT_TRUE(OS.StopOS) << "the session never ended";
  EXPECT_TRUE(familyOnBothCpus) << "the threads never ran on both CPUs at once";
  EXPECT_EQ(Console(), "33");
}

}  // namespace
}  // namespace pentavore
