// Which OS drives a CPU: the OS that took it over (START, a dispatch, a drop) until it is
// handed back, and no other. An instruction reports to the OS that drove its CPU when it
// began, whatever another OS does while it waits; a run the person starts on a CPU that
// no session took over is nobody's, and follows the program the person chose.

#include <gtest/gtest.h>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/inst_cache_form.h"
#include "compiler/window/compiler_user_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/process_states_picture.h"
#include "os/monitor/ready_queue_form.h"
#include "programs/process_table.h"
#include "support/program_code.h"
#include "support/tight_cpus_fixture.h"

namespace pentavore {
namespace {

class CpuDriver : public TightCpusFixture {
 protected:
  // The log lines that end with Text, each with the OS (its CPU) that wrote it.
  std::vector<std::string> LogLinesEndingWith(const std::string& Text) const {
    std::vector<std::string> found;
    const std::string& log = Sim.OSLogFrm->LogTextBox.Text();
    for (size_t start = 0; start < log.size();) {
      size_t end = log.find("\r\n", start);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(start, end - start);
      if (line.size() >= Text.size() && line.compare(line.size() - Text.size(), Text.size(), Text) == 0) {
        const size_t os = line.find("[OS");
        found.push_back(os == std::string::npos ? line : line.substr(os, 4));
      }
      start = end + 2;
    }
    return found;
  }
  bool ProgramListed(const SimForm& Cpu, const std::string& Name) const {
    for (int row = 0; row < Cpu.ProgramInfoListView.Count(); ++row)
      if (Cpu.ProgramInfoListView.Item(row).Text() == Name) return true;
    return false;
  }

  // The controls a CPU has back once no OS holds it.
  static std::vector<bool> OwnControls(const SimForm& Cpu) {
    return {Cpu.RunCommand.Enabled(), Cpu.StepCommand.Enabled(), Cpu.ResetCommandButton.Enabled()};
  }
};

// Each OS runs on its own CPU ("Use Single CPU"). OS 1's process waits in the middle of an
// instruction (a store to slow memory, or the notice of its exception read slowly) while
// OS 0's cycles run: the instruction still reports to OS 1, which counts the lifetime down
// to the process's end, or kills the process and logs it.
struct BesideCase {
  const char* Name;
  std::vector<std::string> Code;
  const char* Lifetime;
  bool SlowMemory;
  const char* EndLine;
};

class CpuDriverBeside : public CpuDriver, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(CpuDriverBeside, TheInstructionReportsToTheOSThatDroveItsCpuWhenItBegan) {
  const BesideCase& run = GetParam();
  CreateProgram(Cpu0, "LOOP", 0);
  AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
  CreateProgram(*Cpu1, "OWN", 200);
  for (const std::string& line : run.Code) AppendCode(*Cpu1, {line});
  if (run.SlowMemory) Cpu0.InstCacheFrm->SlowRAMOption.SetValue(true);
  for (OSUserForm* os : {OS0, OS1}) os->UseSingleProcCheck.SetValue(1);
  const int16_t loop = MakeProcess(*OS0, "LOOP");
  OS1->LifeTimeText.SetText(run.Lifetime);
  const int16_t own = MakeProcess(*OS1, "OWN");
  ASSERT_GE(loop, 0);
  ASSERT_GE(own, 0);
  Press(*OS0, OS0->StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return Sim.CPUTable[0].CurrentProcess == loop; })) << "OS 0 never ran";
  // The person reads each notice while OS 0 runs five cycles.
  const int32_t ticks = OS0->TickCount;
  Platform.NoticeClosesWhen = [&] { return OS0->TickCount >= ticks + 5 || OS0->StopOS; };
  Press(*OS1, OS1->StartCommandButton);

  ASSERT_TRUE(AdvanceUntil([&] { return OS1->StopOS; })) << "OS 1's process never ended";
  EXPECT_EQ(LogLinesEndingWith(run.EndLine), std::vector<std::string>{"[OS1"});
  EXPECT_FALSE(Sim.ProcessTable[own].InUse);
  EXPECT_TRUE(Sim.ProcessTable[loop].InUse) << "OS 0's process was ended in OS 1's place";
  EXPECT_EQ(OS0->Running.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, CpuDriverBeside,
    ::testing::Values(
        BesideCase{"SlowStore", {"MOV #3, R01", "L:", "STB R01, 20", "JMP $L"}, "6", true, " killed"},
        BesideCase{"ExceptionNotice", {"MOV #3, R01", "DIV R02, R01", "HLT"}, "0", false, " killed"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// CPU 1 runs a program of its own when OS 0 starts, or is started from it during OS 0's
// session: no session takes it over, and OS 0's cycles only visit it. Its program list
// follows the person: the program chosen comes in, and RUN runs it to its HLT, during the
// session and after it. The run is nobody's: OS 0 counts none of its instructions, and
// its HLT only stops the CPU, so the program stays.
class CpuDriverOwnRun : public CpuDriver, public ::testing::WithParamInterface<bool> {
 protected:
  // The person chooses Name and presses RUN; whether the run stopped by itself at its HLT
  // with Name's code on the CPU.
  bool RunsToItsHalt(SimForm& Cpu, const std::string& Name, int16_t Base) {
    ChooseProgram(Cpu, Name);
    Press(Cpu, Cpu.RunCommand);
    EXPECT_FALSE(Cpu.StopRun) << "RUN did not start " << Name;
    return AdvanceUntil([&Cpu] { return Cpu.StopRun && !Cpu.StepUnderway(); }, 3000) && Cpu.BaseAddress == Base;
  }
};

TEST_P(CpuDriverOwnRun, TheProgramChosenRunsAsNobodysProcess) {
  const bool startedDuringSession = GetParam();
  CreateProgram(Cpu0, "LOOP", 0);
  AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
  const int16_t mine = CreateProgram(Cpu0, "MINE", 200);
  AppendCode(Cpu0, {"NOP", "NOP", "NOP", "HLT"});
  const int16_t other = CreateProgram(Cpu0, "OTHER", 400);
  AppendCode(Cpu0, {"NOP", "HLT"});
  for (SimForm* cpu : {&Cpu0, Cpu1}) cpu->SpeedSlider.SetValue(1);
  const int16_t process = MakeProcess(*OS0, "LOOP");
  ASSERT_GE(process, 0);
  ChooseProgram(*Cpu1, "LOOP");
  Press(*Cpu1, Cpu1->RunCommand);
  ASSERT_FALSE(Cpu1->StopRun);
  Press(*OS0, OS0->StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return Sim.CPUTable[0].CurrentProcess == process; })) << "OS 0 never ran";
  Press(*Cpu1, Cpu1->StopCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return !Cpu1->MachineBusy(); }));
  SimForm* cpu = Cpu1;
  if (startedDuringSession) {
    Press(*Cpu1, Cpu1->NewCPUCommand);
    cpu = Sim.Cpu(2);
    ASSERT_NE(cpu, nullptr) << "no CPU was started during the session";
    cpu->SpeedSlider.SetValue(1);
  }
  Platform.Advance(500);  // OS 0's cycles visit the CPU

  EXPECT_TRUE(RunsToItsHalt(*cpu, "MINE", 200)) << "the CPU did not run the program chosen during the session";
  EXPECT_EQ(OS0->TickCount, Sim.ProcessTable[process].BurstTicks) << "OS 0 counted an instruction of the run";
  EXPECT_EQ(Sim.ProcessTable[mine].BurstTicks, 0);
  EXPECT_TRUE(Sim.ProcessTable[mine].InUse) << "the HLT of the run ended the program as a process";
  EXPECT_TRUE(ProgramListed(Cpu0, "MINE"));
  EXPECT_TRUE(ProgramListed(*cpu, "MINE"));

  OS0->RProcessListView.SetSelectedIndex(0);
  Press(*OS0, OS0->KillCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return OS0->StopOS; })) << "OS 0's session never ended";
  EXPECT_TRUE(RunsToItsHalt(*cpu, "OTHER", 400)) << "the CPU did not run the program chosen after the session";
  EXPECT_TRUE(Sim.ProcessTable[other].InUse);
}

// The person stops CPU 1's own run and presses OS 0's START before CPU 1's next tick has
// carried the STOP out: the session leaves CPU 1 alone while its run still ticks, and a
// dispatch takes it over for the second process once the tick has stopped it.
TEST_F(CpuDriver, StartRightAfterAStopWaitsForTheStoppingTick) {
  CreateProgram(Cpu0, "LOOP", 0);
  AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
  for (SimForm* cpu : {&Cpu0, Cpu1}) cpu->SpeedSlider.SetValue(1);
  const int16_t first = MakeProcess(*OS0, "LOOP"), second = MakeProcess(*OS0, "LOOP");
  ASSERT_GE(second, 0);
  ChooseProgram(*Cpu1, "LOOP");
  Press(*Cpu1, Cpu1->RunCommand);
  ASSERT_FALSE(Cpu1->StopRun);
  Platform.Advance(50);
  Press(*Cpu1, Cpu1->StopCommandButton);
  Press(*OS0, OS0->StartCommandButton);
  const CPUTableEntry& entry = Sim.CPUTable[1];
  for (int ms = 0; ms < 3000 && Sim.CPUTable[1].CurrentProcess != second; ++ms) {
    ASSERT_FALSE(entry.TakenOver && Cpu1->CPUCycleTimer.Enabled()) << "CPU 1 ticks on its own, taken over, at " << ms;
    Platform.Advance(1);
  }
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, first);
  EXPECT_EQ(Sim.CPUTable[1].CurrentProcess, second) << "no dispatch took CPU 1 over once it had stopped";
  EXPECT_TRUE(entry.TakenOver);
}

INSTANTIATE_TEST_SUITE_P(Cpus, CpuDriverOwnRun, ::testing::Bool(), [](const auto& Info) {
  return std::string(Info.param ? "StartedDuringTheSession" : "RanOnItsOwnAtStart");
});

// OS 1 (CPU 1 tightly coupled) waits in START for its generator; meanwhile the person drops
// OS 1's READY process on CPU 0, which takes CPU 0 over, and closes CPU 1. No session
// follows: CPU 0 comes back to the person, idle and nobody's.
TEST_F(CpuDriver, ADropDuringStartsWaitIsHandedBackWhenNoSessionFollows) {
  CreateProgram(*Cpu1, "LOOP", 200);
  AppendCode(*Cpu1, {"L:", "NOP", "JMP $L"});
  const std::vector<bool> before = OwnControls(Cpu0);
  const int16_t pid = MakeProcess(*OS1, "LOOP");
  ASSERT_GE(pid, 0);
  OS1->AutoRunCheckBox.SetValue(1);
  Press(*OS1, OS1->StartCommandButton);
  ASSERT_GT(OS1->NestedWaits, 0) << "START did not wait for the generator";
  ReadyQueueForm& view = *OS1->ReadyQueueFrm;
  view.Perform(&Platform.Tasks(), [&] {
    view.ProcessShapeMouseDown(pid, 300, 500);
    const auto& cpu0 = ProcessStatesPicture::kRunningStateShape[0];
    view.PictureDragDrop(cpu0.Left + cpu0.Width / 2, cpu0.Top + cpu0.Height / 2);
  });
  ASSERT_EQ(Sim.CPUTable[0].CurrentProcess, pid) << "the drop did not put the process on CPU 0";
  ASSERT_FALSE(Cpu0.RunCommand.Enabled());

  CloseCpu1();
  ASSERT_TRUE(AdvanceUntil([this] { return Sim.CPUTable[1].CPUWindow == nullptr; })) << "CPU 1 never went";
  EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
  EXPECT_FALSE(Sim.CPUTable[0].Busy);
  EXPECT_FALSE(Sim.CPUTable[0].TakenOver);
  EXPECT_EQ(Cpu0.CurrentOSNo, -1);
  EXPECT_EQ(OwnControls(Cpu0), before);
}

// OS 0's session holds CPU 0, running an endless process, and CPU 1, idle once its process
// has ended, when a program is compiled and loaded into the shared memory: it is listed on
// both CPUs, and each stays the session's, with its current process and base as they were
// and RUN not offered.
TEST_F(CpuDriver, ALoadBesideASessionLeavesItsCpusToIt) {
  CreateProgram(Cpu0, "LOOP", 0);
  AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
  CreateProgram(Cpu0, "SHORT", 200);
  AppendCode(Cpu0, {"NOP", "HLT"});
  const int16_t loop = MakeProcess(*OS0, "LOOP"), once = MakeProcess(*OS0, "SHORT");
  ASSERT_GE(once, 0);
  Press(*OS0, OS0->StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return !Sim.ProcessTable[once].InUse && !Sim.CPUTable[1].Busy; }))
      << "SHORT never ended";
  ASSERT_EQ(Sim.CPUTable[0].CurrentProcess, loop);
  ASSERT_TRUE(Sim.CPUTable[1].TakenOver);
  const int16_t current[] = {Sim.CPUTable[0].CurrentProcess, Sim.CPUTable[1].CurrentProcess};
  const int16_t bases[] = {Cpu0.BaseAddress, Cpu1->BaseAddress};

  CompilerUserForm& compiler = *Sim.CompilerUserFrm;
  compiler.CurrentSourceBox().SetText("PROGRAM NEWP\r\nWRITELN(1)\r\nEND\r\n");
  ASSERT_TRUE(compiler.CompileCurrentSource());
  compiler.CPUXferListCombo.SetListIndex(0);
  Press(compiler, compiler.TransferCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return !compiler.LoadingProgram; }));
  ASSERT_EQ(Platform.LastNotice(), (Notice{"Code successfully loaded in memory", 64}));
  for (SimForm* cpu : {&Cpu0, Cpu1}) {
    const auto number = static_cast<size_t>(cpu->MyProcessorNo);
    SCOPED_TRACE(number);
    EXPECT_TRUE(ProgramListed(*cpu, "NEWP"));
    EXPECT_TRUE(Sim.CPUTable[number].TakenOver);
    EXPECT_EQ(Sim.CPUTable[number].CurrentProcess, current[number]);
    EXPECT_EQ(cpu->BaseAddress, bases[number]);
    EXPECT_FALSE(cpu->RunCommand.Enabled()) << "RUN is offered on a CPU the session holds";
  }

  OS0->RProcessListView.SetSelectedIndex(0);
  Press(*OS0, OS0->KillCommandButton);
  EXPECT_TRUE(AdvanceUntil([&] { return OS0->StopOS; })) << "OS 0's session never ended";
}

}  // namespace
}  // namespace pentavore
