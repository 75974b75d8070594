// After an OS session, the program a person chooses in a CPU's list is the program RUN
// runs, with its own registers, base and PC: whether the CPU's last process ended by its
// HLT or by KILL, on the CPU itself or on a tightly coupled one, and on a CPU started
// during the session. No choice copies an ended process's state into another program, nor
// into a process that runs elsewhere.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class ChosenProgram : public SimulatorFixture {
 protected:
  // CPU 0, with a tightly coupled CPU 1 when asked, sharing programs A (its processes end
  // by HLT or run until killed), B and C.
  void SetUpPrograms(bool Endless, bool CoupledCpu) {
    std::vector<SimForm*> cpus{&Cpu0};
    if (CoupledCpu) {
      Cpu0.CouplingTightOption.SetValue(true);
      Press(Cpu0, Cpu0.NewCPUCommand);
      Cpu1 = Sim.Cpu(1);
      ASSERT_NE(Cpu1, nullptr);
      cpus.push_back(Cpu1);
    }
    A = CreateProgram(Cpu0, "A", 0);
    if (Endless)
      AppendCode(Cpu0, {"MOV #11, R01", "MOV #12, R02", "L:", "NOP", "JMP $L"});
    else
      AppendCode(Cpu0, {"MOV #11, R01", "MOV #12, R02", "HLT"});
    B = CreateProgram(Cpu0, "B", 200);
    AppendCode(Cpu0, {"MOV #21, R03", "MOV #22, R04", "HLT"});
    C = CreateProgram(Cpu0, "C", 400);
    AppendCode(Cpu0, {"ADD #31, R05", "HLT"});
    for (SimForm* cpu : cpus) {
      cpu->SpeedSlider.SetValue(1);
      cpu->OSUserFrm->SpeedSlider.SetValue(10);
      cpu->OSUserFrm->UseSingleProcCheck.SetValue(1);
    }
    // Each program starts afresh on every CPU, as before a lesson: its state is its start.
    for (const int16_t pid : {B, C, A}) {
      Choose(Cpu0, pid);
      for (SimForm* cpu : cpus) Press(*cpu, cpu->ResetCommandButton);
    }
  }
  // CREATE NEW PROCESS of program A on the OS's window; the new pid.
  int16_t MakeProcessOfA(OSUserForm& OS) {
    for (int row = 0; row < OS.ProgramsListView.Count(); ++row)
      if (OS.ProgramsListView.Item(row).Text() == "A") OS.ProgramsListView.SetSelectedIndex(row);
    OS.LoadProgramButton.RaiseClick();
    return OS.Ready.Empty() ? int16_t{-1} : OS.Ready.Entry(OS.Ready.Count() - 1).Pid;
  }
  // The person presses a button: the click runs as a task, as the application runs it.
  void Press(Form& Window, Button& Which) {
    Window.Perform(&Platform.Tasks(), [&Which] { Which.RaiseClick(); });
  }
  // The person clicks the row of record Pid in the CPU's program list.
  void Choose(SimForm& Cpu, int16_t Pid) {
    ListView& list = Cpu.ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row) {
      if (list.Item(row).Tag != std::to_string(Pid)) continue;
      Cpu.Perform(&Platform.Tasks(), [&list, row] {
        list.SetSelectedIndex(row);
        list.Click();
      });
      return;
    }
    ADD_FAILURE() << "CPU " << Cpu.MyProcessorNo << " lists no record " << Pid;
  }
  bool AdvanceUntil(const std::function<bool()>& Done, int Limit = 30000) {
    for (int ms = 0; ms < Limit && !Done(); ms += 10) Platform.Advance(10);
    return Done();
  }
  // RUN, and time until the run has stopped by itself.
  void RunToItsEnd(SimForm& Cpu) {
    Press(Cpu, Cpu.RunCommand);
    ASSERT_FALSE(Cpu.StopRun) << "RUN did not start";
    ASSERT_TRUE(AdvanceUntil([&Cpu] { return Cpu.StopRun && !Cpu.StepUnderway(); })) << "the run never stopped";
  }
  static std::vector<std::string> RegisterRows(const SimForm& Cpu, std::initializer_list<int> Numbers) {
    std::vector<std::string> values;
    for (const int r : Numbers) values.push_back(Cpu.RegSetListView.Cell(r, "REGVALUE"));
    return values;
  }
  // The notices that tell of a fault: an error box or a run-time error.
  std::vector<std::string> Faults() const {
    std::vector<std::string> faults;
    for (const Notice& notice : Platform.Boxes)
      if (notice.Text.find("Run time = ") == std::string::npos) faults.push_back(notice.Text);
    return faults;
  }

  SimForm* Cpu1 = nullptr;
  int16_t A = -1, B = -1, C = -1;
};

// A process of A runs on one CPU until it ends; the person then chooses B (perhaps C first)
// in a CPU's list and presses RUN on the CPU that ran the process. B comes in with its own
// state, and runs to its own HLT with its own results.
struct Road {
  const char* Name;
  bool Killed;      // ended by KILL, else by its HLT
  bool CoupledCpu;  // ran on CPU 1, chosen on CPU 0's list, else all on CPU 0
  bool OtherFirst;  // C chosen before B
};

class ChosenAfterAnEnd : public ChosenProgram, public ::testing::WithParamInterface<Road> {};

TEST_P(ChosenAfterAnEnd, BComesInAndRunsToItsOwnEnd) {
  const Road& road = GetParam();
  SetUpPrograms(road.Killed, road.CoupledCpu);
  SimForm& ran = road.CoupledCpu ? *Cpu1 : Cpu0;
  OSUserForm& os = *ran.OSUserFrm;
  const int16_t process = MakeProcessOfA(os);
  ASSERT_GE(process, 0);
  Press(os, os.StartCommandButton);
  if (road.Killed) {
    ASSERT_TRUE(AdvanceUntil([&] { return Sim.ProcessTable[process].BurstTicks >= 3; })) << "the process never ran";
    os.RProcessListView.SetSelectedIndex(os.Running.Find(process));
    Press(os, os.KillCommandButton);
  }
  ASSERT_TRUE(AdvanceUntil([&] { return os.StopOS && !Sim.CPUTable[ran.MyProcessorNo].TakenOver; }))
      << "the session never ended";
  // The CPU still holds the ended process's registers.
  ASSERT_EQ(ran.Registers.PeekRegisterValue(1), 11);
  ASSERT_EQ(ran.Registers.PeekRegisterValue(2), 12);

  if (road.OtherFirst) Choose(Cpu0, C);
  Choose(Cpu0, B);
  EXPECT_EQ(ran.BaseRegTextBox.Text(), "200") << "B did not come in";
  EXPECT_EQ(ran.PCRegTextBox.Text(), "0");
  EXPECT_EQ(RegisterRows(ran, {1, 2, 3, 4}), (std::vector<std::string>{"0", "0", "0", "0"}))
      << "B starts from a stranger's state";

  RunToItsEnd(ran);
  EXPECT_TRUE(ran.HaltInstruction) << "B did not run to its HLT";
  EXPECT_EQ(ran.BaseRegTextBox.Text(), "200");
  EXPECT_EQ(RegisterRows(ran, {1, 2, 3, 4}), (std::vector<std::string>{"0", "0", "21", "22"}));
  EXPECT_EQ(Faults(), std::vector<std::string>{});
  EXPECT_TRUE(Sim.ProcessTable[B].InUse);
  EXPECT_EQ(Sim.ProcessTable[B].ProcessState, ProcessStates::Loaded);
  if (road.OtherFirst) {
    EXPECT_EQ(Sim.ProcessTable[C].SavedRegisters[1].Value, 0) << "C took the ended process's state";
    EXPECT_EQ(Sim.ProcessTable[C].SavedBaseAddress, 400);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, ChosenAfterAnEnd,
                         ::testing::Values(Road{"HaltOnOneCpu", false, false, false},
                                           Road{"KillOnOneCpu", true, false, false},
                                           Road{"HaltOnTheCoupledCpu", false, true, false},
                                           Road{"KillOnTheCoupledCpu", true, true, false},
                                           Road{"KillOnTheCoupledCpuThenAnotherFirst", true, true, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Before the session the person chooses C and changes its R05 to 100 by hand; during the
// session the person clicks C in CPU 0's list (refused: the session holds the CPU). Once the
// process has ended, RUN alone runs C on from its own state (R05 = 100 + 31), while RESET
// PROGRAM or a double click first starts it afresh (R05 = 31); either way C keeps the state
// of its run when the person chooses another.
enum class Before { Nothing, ResetProgram, DoubleClick };  // what the person does before RUN

class ChosenDuringTheSession : public ChosenProgram, public ::testing::WithParamInterface<Before> {};

TEST_P(ChosenDuringTheSession, RunsWithItsOwnStateOnceTheSessionEnds) {
  SetUpPrograms(false, false);
  OSUserForm& os = *Cpu0.OSUserFrm;
  const int16_t process = MakeProcessOfA(os);
  ASSERT_GE(process, 0);
  Choose(Cpu0, C);
  Cpu0.RegSetListView.SetSelectedIndex(5);
  Cpu0.RegValTextBox.SetText("100");
  Press(Cpu0, Cpu0.ChangeCommandButton);
  Choose(Cpu0, B);
  Press(os, os.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return Sim.CPUTable[0].CurrentProcess == process; })) << "the process never ran";
  Choose(Cpu0, C);
  ASSERT_TRUE(AdvanceUntil([&] { return os.StopOS && !Sim.CPUTable[0].TakenOver; })) << "the session never ended";
  Platform.Boxes.clear();

  if (GetParam() == Before::ResetProgram) Press(Cpu0, Cpu0.ResetCommandButton);
  if (GetParam() == Before::DoubleClick) Cpu0.Perform(&Platform.Tasks(), [this] { Cpu0.ProgramInfoListView.DblClick(); });
  RunToItsEnd(Cpu0);
  const std::string r05 = GetParam() == Before::Nothing ? "131" : "31";
  EXPECT_EQ(Cpu0.BaseRegTextBox.Text(), "400");
  EXPECT_EQ(RegisterRows(Cpu0, {1, 2, 5}), (std::vector<std::string>{"0", "0", r05}));
  EXPECT_TRUE(Cpu0.HaltInstruction);
  EXPECT_EQ(Faults(), std::vector<std::string>{});

  Choose(Cpu0, B);
  EXPECT_EQ(RegisterRows(Cpu0, {1, 5}), (std::vector<std::string>{"0", "0"})) << "B took another's state";
  EXPECT_EQ(std::to_string(Sim.ProcessTable[C].SavedRegisters[5].Value), r05) << "C did not keep its own state";
  EXPECT_EQ(Sim.ProcessTable[B].SavedRegisters[1].Value, 0) << "B took the ended process's state";
}

std::string NameOf(const ::testing::TestParamInfo<Before>& Info) {
  switch (Info.param) {
    case Before::ResetProgram: return "ResetProgramThenRun";
    case Before::DoubleClick: return "DoubleClickThenRun";
    default: return "RunAlone";
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, ChosenDuringTheSession,
                         ::testing::Values(Before::Nothing, Before::ResetProgram, Before::DoubleClick), NameOf);

// CPU 0 runs a process of A under its OS, and its list's selection is on that process's row
// (the person's click there was refused while the session held the CPU). A CPU started
// from CPU 0 now takes a program as its current one, not the process; the person's choice
// there runs with its own state, and the process's saved state is left as it was.
TEST_F(ChosenProgram, ACpuStartedDuringASessionTakesAProgramNotAProcess) {
  SetUpPrograms(true, false);
  OSUserForm& os = *Cpu0.OSUserFrm;
  const int16_t process = MakeProcessOfA(os);
  ASSERT_GE(process, 0);
  Press(os, os.StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return Sim.ProcessTable[process].BurstTicks >= 3; })) << "the process never ran";
  Choose(Cpu0, process);
  ASSERT_EQ(Cpu0.ProgramInfoListView.Item(Cpu0.ProgramInfoListView.SelectedIndex()).Tag, std::to_string(process));
  Platform.Boxes.clear();  // the refusal of that click

  Cpu0.CouplingTightOption.SetValue(true);
  Press(Cpu0, Cpu0.NewCPUCommand);
  SimForm* started = Sim.Cpu(1);
  ASSERT_NE(started, nullptr);
  started->SpeedSlider.SetValue(1);
  const int16_t current = Sim.CPUTable[1].CurrentProcess;
  ASSERT_TRUE(IsValidPid(Sim.ProcessTable, current)) << "the new CPU has no current program";
  EXPECT_EQ(Sim.ProcessTable[current].ProcessState, ProcessStates::Loaded) << "the new CPU took a process";
  const int selected = started->ProgramInfoListView.SelectedIndex();
  ASSERT_GE(selected, 0);
  EXPECT_EQ(started->ProgramInfoListView.Item(selected).Tag, std::to_string(current));

  const ProcessRecord before = Sim.ProcessTable[process];
  Choose(*started, B);
  EXPECT_EQ(started->BaseRegTextBox.Text(), "200");
  RunToItsEnd(*started);
  EXPECT_EQ(RegisterRows(*started, {1, 3, 4}), (std::vector<std::string>{"0", "21", "22"}));
  Choose(*started, C);
  const ProcessRecord& after = Sim.ProcessTable[process];
  EXPECT_EQ(after.SavedPC, before.SavedPC);
  EXPECT_EQ(after.SavedBaseAddress, before.SavedBaseAddress);
  EXPECT_EQ(after.SavedRegisters[3].Value, before.SavedRegisters[3].Value) << "the process took a save from CPU 1";
  EXPECT_EQ(after.ProcessState, ProcessStates::Running);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, process) << "the process left CPU 0";
  EXPECT_EQ(Faults(), std::vector<std::string>{});

  os.RProcessListView.SetSelectedIndex(os.Running.Find(process));
  Press(os, os.KillCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return os.StopOS; })) << "the session never ended";
}

}  // namespace
}  // namespace pentavore
