// After an OS session, the program a person chooses in a CPU's list is the program RUN
// runs, with its own registers, base and PC: whether the CPU's last process ended by its
// HLT or by KILL, on the CPU itself or on a tightly coupled one, and on a CPU started
// during the session. No choice copies an ended process's state into another program, nor
// into a process that runs elsewhere. On tightly coupled CPUs each CPU's registers, PC and
// program are its own: a choice, STEP, RUN or RESET PROGRAM on one leaves the other as it
// was, and a program chosen again comes back as this CPU left it, or at its start.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/io_device_form.h"
#include "os/kernel/os_user_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"
#include "support/tight_cpus_fixture.h"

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
      for (SimForm* cpu : cpus) {
        Choose(*cpu, pid);
        Press(*cpu, cpu->ResetCommandButton);
      }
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
// in that CPU's list and presses RUN there. B comes in with its own state, and runs to its
// own HLT with its own results.
struct Road {
  const char* Name;
  bool Killed;      // ended by KILL, else by its HLT
  bool CoupledCpu;  // ran on CPU 1, chosen in CPU 1's list, else all on CPU 0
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

  if (road.OtherFirst) Choose(ran, C);
  Choose(ran, B);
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

// Two tightly coupled CPUs sharing SUMT (prints 1 + 2 + ... + 30 = 465) and DBL (prints 42).
class OwnProgram : public TightCpusFixture {
 protected:
  OwnProgram() {
    for (SimForm* cpu : {&Cpu0, Cpu1}) cpu->SpeedSlider.SetValue(1);
    Sumt = CreateProgram(Cpu0, "SUMT", 0);
    AppendCode(Cpu0, {"MOV #0, R01", "MOV #0, R02", "L:", "ADD #1, R01", "ADD R01, R02", "CMP #30, R01", "JNE $L",
                      "OUT R02, 0", "HLT"});
    Dbl = CreateProgram(Cpu0, "DBL", 200);
    AppendCode(Cpu0, {"MOV #21, R01", "ADD R01, R01", "OUT R01, 0", "HLT"});
  }
  // What the person reads of a CPU: its program, base, PC and registers R01 and R02.
  static std::string Shown(const SimForm& Cpu) {
    const ListView& list = Cpu.ProgramInfoListView;
    const int row = list.SelectedIndex();
    return (row < 0 ? std::string("-") : list.Item(row).Text()) + " BR " + Cpu.BaseRegTextBox.Text() + " PC " +
           Cpu.PCRegTextBox.Text() + " R01 " + Cpu.RegSetListView.Cell(1, "REGVALUE") + " R02 " +
           Cpu.RegSetListView.Cell(2, "REGVALUE");
  }
  void Steps(SimForm& Cpu, int Count) {
    for (int i = 0; i < Count; ++i) {
      Press(Cpu, Cpu.StepCommand);
      ASSERT_TRUE(AdvanceUntil([&Cpu] { return Cpu.StopRun && !Cpu.StepUnderway(); })) << "the step never ended";
    }
  }
  // RESET PROGRAM, then RUN until the run stops by itself; what the console printed meanwhile.
  std::string ResetAndRun(SimForm& Cpu) {
    Press(Cpu, Cpu.ResetCommandButton);
    return Run(Cpu);
  }
  std::string Run(SimForm& Cpu) {
    const size_t before = Printed().size();
    Press(Cpu, Cpu.RunCommand);
    EXPECT_TRUE(AdvanceUntil([&Cpu] { return Cpu.StopRun && !Cpu.StepUnderway(); })) << "the run never stopped";
    return Printed().substr(std::min(before, Printed().size()));
  }
  std::string Printed() const { return Sim.IODeviceFrm->OutputTextBox.Text(); }
  // The notices that tell of a fault: an error box or a run-time error.
  std::vector<std::string> Faults() const {
    std::vector<std::string> faults;
    for (const Notice& notice : Platform.Boxes)
      if (notice.Text.find("Run time = ") == std::string::npos) faults.push_back(notice.Text);
    return faults;
  }

  int16_t Sumt = -1, Dbl = -1;
};

// CPU 1 steps SUMT part of the way while CPU 0 runs it to its end; CPU 0 then chooses DBL
// and SUMT again. Each CPU's choices, steps, runs and resets leave the other as it was, and
// each CPU's SUMT prints 465. Rows: which CPU chooses SUMT first.
class OwnProgramByOrder : public OwnProgram, public ::testing::WithParamInterface<int> {};

TEST_P(OwnProgramByOrder, ChoicesStepsRunsAndResetsOnOneCpuLeaveTheOtherAsItWas) {
  SimForm& first = GetParam() == 0 ? Cpu0 : *Cpu1;
  SimForm& second = GetParam() == 0 ? *Cpu1 : Cpu0;
  ChooseProgram(second, "DBL");
  Press(second, second.ResetCommandButton);
  Steps(second, 1);
  const std::string secondOnDbl = Shown(second);
  ASSERT_EQ(secondOnDbl.substr(0, 11), "DBL BR 200 ");
  ASSERT_NE(secondOnDbl.find("R01 21 R02 0"), std::string::npos) << secondOnDbl;
  ChooseProgram(first, "SUMT");
  EXPECT_EQ(Shown(second), secondOnDbl) << "the choice reached the other CPU";
  EXPECT_EQ(Sim.CPUTable[second.MyProcessorNo].CurrentProcess, Dbl);
  ChooseProgram(second, "SUMT");

  Press(*Cpu1, Cpu1->ResetCommandButton);
  Steps(*Cpu1, 13);
  const std::string cpu1Stepped = Shown(*Cpu1);
  ASSERT_EQ(cpu1Stepped.substr(0, 10), "SUMT BR 0 ");
  ASSERT_NE(cpu1Stepped, "SUMT BR 0 PC 0 R01 0 R02 0") << "CPU 1 never stepped";

  EXPECT_EQ(ResetAndRun(Cpu0), "465");
  const std::string cpu0Ended = Shown(Cpu0);
  EXPECT_EQ(cpu0Ended.substr(0, 10), "SUMT BR 0 ");
  EXPECT_NE(cpu0Ended.find("R01 30 R02 465"), std::string::npos) << cpu0Ended;
  EXPECT_EQ(Shown(*Cpu1), cpu1Stepped) << "CPU 0's RESET or RUN reached CPU 1";

  ChooseProgram(Cpu0, "DBL");
  EXPECT_EQ(Shown(*Cpu1), cpu1Stepped) << "CPU 0's choice reached CPU 1";
  ChooseProgram(Cpu0, "SUMT");
  EXPECT_EQ(Shown(Cpu0), cpu0Ended) << "SUMT did not come back as CPU 0 left it";
  EXPECT_EQ(Shown(*Cpu1), cpu1Stepped);

  EXPECT_EQ(Run(*Cpu1), "465") << "CPU 1 did not go on from where it was";
  EXPECT_EQ(Shown(Cpu0), cpu0Ended) << "CPU 1's RUN reached CPU 0";
  EXPECT_EQ(ResetAndRun(Cpu0), "465");
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Orders, OwnProgramByOrder, ::testing::Values(0, 1),
                         [](const auto& Info) { return Info.param == 0 ? "Cpu0First" : "Cpu1First"; });

// CPU 0 leaves SUMT part of the way; CPU 1 then takes SUMT up, runs it to its end and
// turns to DBL. CPU 0's SUMT comes back at its start, not in CPU 1's state, and runs to
// its own 465; CPU 1's SUMT, left last by CPU 1, comes back as CPU 1 left it.
TEST_F(OwnProgram, AProgramLeftSinceByTheOtherCpuComesBackAtItsStart) {
  ChooseProgram(Cpu0, "SUMT");
  Press(Cpu0, Cpu0.ResetCommandButton);
  Steps(Cpu0, 6);
  const std::string cpu0Stepped = Shown(Cpu0);
  ChooseProgram(Cpu0, "DBL");
  ChooseProgram(Cpu0, "SUMT");
  ASSERT_EQ(Shown(Cpu0), cpu0Stepped) << "SUMT did not come back as CPU 0 left it";
  ChooseProgram(Cpu0, "DBL");

  ChooseProgram(*Cpu1, "SUMT");
  EXPECT_EQ(ResetAndRun(*Cpu1), "465");
  const std::string cpu1Ended = Shown(*Cpu1);
  ChooseProgram(*Cpu1, "DBL");

  ChooseProgram(Cpu0, "SUMT");
  EXPECT_EQ(Shown(Cpu0), "SUMT BR 0 PC 0 R01 0 R02 0") << "CPU 0 took up the state CPU 1 left";
  EXPECT_EQ(Run(Cpu0), "465");
  ChooseProgram(*Cpu1, "SUMT");
  EXPECT_EQ(Shown(*Cpu1), cpu1Ended) << "SUMT did not come back as CPU 1 left it";
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pentavore
