// A tightly coupled CPU closed while its process is in the middle of a library call: the
// process goes back to READY between two of its instructions, whole, and goes on on the CPU
// that stays exactly where it stood, with its call's stack items and its link to the
// library, with or without the pipeline. Closed while an instruction waits on the memory
// delay, the CPU lets that instruction end first; closed between two, the process leaves at
// once.

#include <utility>

#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "os/library_calls_fixture.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/pipeline_registers.h"

namespace pentavore {
namespace {

const SourceLines kMathsLibrary = {"LIBRARY MATHS", "FUN TWICE(X) EXPORT", "END FUN = X * 2", "END"};
const SourceLines kCaller = {"PROGRAM P", "FUN TWICE(X) FROM \"MATHS\" LIB END FUN", "WRITE(TWICE(21))", "END"};

struct CloseCase {
  bool Pipeline;
  // The caller's instructions done on CPU 1 when CPU 1 closes.
  int Instructions;
  // Closed while one of its instructions waits on the memory delay, else between two.
  bool MidInstruction;
};

void PrintTo(const CloseCase& Case, std::ostream* Out) {
  *Out << (Case.Pipeline ? "pipelined, " : "no pipeline, ") << Case.Instructions << " instructions done"
       << (Case.MidInstruction ? ", the next waiting on memory" : "");
}

class ClosedMidCall : public LibraryCallSession, public ::testing::WithParamInterface<CloseCase> {
 protected:
  // CPU 0 and a tightly coupled CPU 1 under CPU 0's OS, RAM slow, the pipeline on or off.
  ClosedMidCall() {
    Cpu0.CouplingTightOption.SetValue(true);
    Cpu0.NewCPUCommand.RaiseClick();
    Cpu1 = Sim.Cpu(1);
    Cpu0.InstCacheFrm->SlowRAMOption.SetValue(true);
    for (SimForm* cpu : {&Cpu0, Cpu1}) cpu->Pipelines[0].Window->NoInstPipelineCheck.SetValue(GetParam().Pipeline ? 0 : 1);
  }
  // The person closes CPU 1's window and answers every question Yes (or OK).
  void CloseCpu1() {
    if (Cpu1->CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
    Platform.ScriptAnswer(Answer::Yes);
    Cpu1->Perform(&Platform.Tasks(), [this] { Cpu1->QueryClose(); });
  }
  // Time passes a millisecond at a time until Done, for Limit milliseconds at the most.
  bool AdvanceUntil(const std::function<bool()>& Done, int Limit = 60000) {
    for (int ms = 0; ms < Limit && !Done(); ++ms) Platform.Advance(1);
    return Done();
  }
  std::vector<std::string> ErrorBoxes() const {
    std::vector<std::string> errors;
    for (const Notice& box : Platform.Boxes)
      if (box.Title.rfind("Error", 0) == 0 || box.Text.find("rror") != std::string::npos)
        errors.push_back(box.Title + ": " + box.Text);
    return errors;
  }

  // P1 and P2 of the program loaded last, and the session started.
  std::pair<int16_t, int16_t> StartTwoProcesses() {
    const int16_t first = CreateProcess("P1");
    const int16_t second = CreateProcess("P2");
    Start();
    return {first, second};
  }

  SimForm* Cpu1 = nullptr;
};

TEST_P(ClosedMidCall, TheCallerGoesOnWholeOnTheCpuThatStays) {
  const CloseCase& c = GetParam();
  CompileAndLoad(kMathsLibrary);
  CompileAndLoad(kCaller);
  const auto [first, second] = StartTwoProcesses();
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  const ProcessRecord& caller = Sim.ProcessTable[second];
  ASSERT_TRUE(AdvanceUntil([&] {
    return caller.RunningCPU == 1 && caller.BurstTicks >= c.Instructions &&
           Cpu1->InMiddleOfInstruction() == c.MidInstruction;
  })) << "P2 never stood there on CPU 1";

  CloseCpu1();
  ASSERT_TRUE(AdvanceUntil([&] { return OS.StopOS; })) << "the session never ended";
  EXPECT_EQ(Console(), "4242");
  EXPECT_GE(LogLineAt(Named("P1", first) + "  terminated normally"), 0);
  EXPECT_GE(LogLineAt(Named("P2", second) + "  terminated normally"), 0);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{});
}

// Past its sixth instruction the caller waits on memory no more on CPU 1; between two
// instructions it may stand anywhere in the call. Closed after one or three, it has not
// called yet: the other process ends first, and the caller links the library on CPU 0.
std::vector<CloseCase> Cases() {
  std::vector<CloseCase> cases;
  for (const bool pipeline : {false, true}) {
    for (int done = 0; done <= 5; ++done) cases.push_back({pipeline, done, true});
    for (const int done : {1, 3, 6, 9, 12}) cases.push_back({pipeline, done, false});
  }
  return cases;
}

// The bytes a process stored on CPU 1 under Write-Back stand in CPU 1's data cache alone
// until they go back to memory: closed, CPU 1 writes them back, and the process reads them
// on CPU 0 where it goes on.
const SourceLines kStorer = {"PROGRAM S",    "VAR A ARRAY(4) INTEGER", "VAR K INTEGER", "A(0) = 11",
                             "A(1) = 22",    "A(2) = 33",              "A(3) = 44",     "WHILE K < 6",
                             "K = K + 1",    "WEND",                   "WRITE(A(0))",   "WRITE(A(1))",
                             "WRITE(A(2))",  "WRITE(A(3))",            "END"};

TEST_P(ClosedMidCall, StoresHeldInTheDataCacheReachTheCpuThatStays) {
  const CloseCase& c = GetParam();
  if (c.MidInstruction) GTEST_SKIP() << "the stores are long done";
  for (SimForm* cpu : {&Cpu0, Cpu1}) cpu->DataCacheFrm->WriteBackOption.SetValue(true);
  CompileAndLoad(kStorer);
  const auto [first, second] = StartTwoProcesses();
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  const ProcessRecord& storer = Sim.ProcessTable[second];
  // Past its four stores, in its loop.
  ASSERT_TRUE(AdvanceUntil([&] {
    return storer.RunningCPU == 1 && storer.BurstTicks >= 24 + c.Instructions && !Cpu1->InMiddleOfInstruction();
  })) << "P2 never stood there on CPU 1";

  CloseCpu1();
  ASSERT_TRUE(AdvanceUntil([&] { return OS.StopOS; }, 600000)) << "the session never ended";
  EXPECT_EQ(Console(), "1122334411223344");
  EXPECT_GE(LogLineAt(Named("P2", second) + "  terminated normally"), 0);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{});
}

// Closed while a process's HLT has executed in CPU 1's pipeline and not yet written its
// result: the HLT completes before the process would leave, so the process ends there, once,
// with its output, and has nothing left to go back to READY with.
class ClosedAfterTheLastInstruction : public ClosedMidCall {};

TEST_P(ClosedAfterTheLastInstruction, TheProcessEndsOnceAndNothingGoesBackToReady) {
  CompileAndLoad({"PROGRAM W", "VAR A INTEGER", "A = 42", "WRITE(A)", "END"});
  const auto [first, second] = StartTwoProcesses();
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  const auto haltExecutedOnCpu1 = [&] {
    const int16_t current = Sim.CPUTable[1].CurrentProcess;
    if (current != first && current != second) return false;
    for (const PipelineStageRecord& reg : Cpu1->Pipelines[0].Window->Registers.Stages)
      if (!reg.Empty && reg.InstDataFields.OpCode.str() == "HLT" && reg.InstDataFields.Executed &&
          !reg.InstDataFields.ResultWritten)
        return true;
    return false;
  };
  ASSERT_TRUE(AdvanceUntil(haltExecutedOnCpu1)) << "no HLT ever waited for its result on CPU 1";
  const int16_t ending = Sim.CPUTable[1].CurrentProcess;

  CloseCpu1();
  ASSERT_TRUE(AdvanceUntil([&] { return OS.StopOS; })) << "the session never ended";
  EXPECT_EQ(Console(), "4242");
  const std::string name = Named(ending == first ? "P1" : "P2", ending);
  const std::string ended = name + "  terminated normally";
  const int at = LogLineAt(ended);
  EXPECT_GE(at, 0);
  EXPECT_EQ(LogLineAt(ended, at + 1), -1) << "ended twice";
  EXPECT_EQ(LogLineAt(name + "  moved from RUNNING to READY state", at), -1);
  EXPECT_EQ(OS.Running.Count() + OS.Ready.Count() + OS.Waiting.Count(), 0);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Pipelined, ClosedAfterTheLastInstruction, ::testing::Values(CloseCase{true, 0, false}));

std::string CaseName(const ::testing::TestParamInfo<CloseCase>& Info) {
  const CloseCase& c = Info.param;
  return std::string(c.Pipeline ? "Pipelined" : "NoPipeline") + "_" + std::to_string(c.Instructions) +
         (c.MidInstruction ? "_Waiting" : "");
}

INSTANTIATE_TEST_SUITE_P(Steps, ClosedMidCall, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace pentavore
