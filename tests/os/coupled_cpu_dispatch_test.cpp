// One OS serving several tightly coupled CPUs: a process dispatched to any of them runs to
// its end, also on a CPU started after an earlier session left CPU 0's program list without
// a selection.

#include <algorithm>

#include "os/compiled_process_fixture.h"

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

class CoupledCpuDispatch : public CompiledProcesses, public ::testing::WithParamInterface<CoupledCase> {
 protected:
  // COMPILE, then LOAD IN MEMORY, in the compiler window.
  void PressCompileAndLoad(std::initializer_list<std::string> Lines) {
    const std::string source = SourceText(Lines);
    CompilerUserForm& compiler = *Sim.CompilerUserFrm;
    compiler.CurrentSourceBox().SetText(source);
    compiler.CompileCommandButton.RaiseClick();
    ASSERT_TRUE(compiler.TransferCommandButton.Enabled()) << source;
    compiler.TransferCommandButton.RaiseClick();
  }
};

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

}  // namespace
}  // namespace pentavore
