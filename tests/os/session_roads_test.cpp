// Every road out of a scheduler session gives every CPU back: the thrashing stop and what
// the person does after it, the close of a CPU while a process walks (to READY, to WAITING,
// to the bin, onto a CPU), a session ended by STEP, and a session whose cycles visit a CPU
// they place nothing on.
// Once no session runs, no CPU is taken over or marked with a driver, every CPU's own
// controls are back, and every OS stands stopped with its commands.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "memory/memory_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/ready_queue_form.h"
#include "programs/process_table.h"
#include "shell/message_form.h"
#include "support/program_code.h"
#include "support/tight_cpus_fixture.h"

namespace pentavore {
namespace {

// CPU 0 and a tightly coupled CPU 1, with a program that never ends and one that soon does.
class SrRoads : public TightCpusFixture {
 protected:
  SrRoads() {
    CreateProgram(Cpu0, "LOOP", 0);
    AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
    CreateProgram(Cpu0, "SHORT", 200);
    AppendCode(Cpu0, {"NOP", "NOP", "NOP", "NOP", "HLT"});
  }
  // CREATE NEW PROCESS of the program Name with Pages data pages; the new pid.
  int16_t MakeProcess(OSUserForm& OS, const std::string& Name, int Pages = 1) {
    OS.MemoryPagesComboBox.SetListIndex(Pages - 1);
    return TightCpusFixture::MakeProcess(OS, Name);
  }
  // The person selects the process's entry in the RUNNING list and presses Which.
  void PressOnRunning(OSUserForm& OS, int16_t Pid, Button& Which) {
    OS.RProcessListView.SetSelectedIndex(OS.Running.Find(Pid));
    Press(OS, Which);
  }
  static void Animate(OSUserForm& OS) {
    OS.ReadyQueueFrm->Show();
    OS.ReadyQueueFrm->AnimateCheck.SetValue(1);
  }
  int Notices(const std::string& Beginning) const {
    int count = 0;
    for (const Notice& notice : Platform.Boxes) count += notice.Text.rfind(Beginning, 0) == 0;
    return count;
  }
  // No session runs: every CPU is the person's again and every OS stands stopped.
  void ExpectEveryCPUBack() {
    EXPECT_EQ(Sim.ActiveSchedulerCount, 0);
    int cpus = 0;
    for (const CPUTableEntry& entry : Sim.CPUTable) cpus += entry.InUse;
    for (int16_t number = 0; number < kMaxCPUs; ++number) {
      const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(number)];
      if (!entry.InUse) continue;
      const SimForm& cpu = *entry.CPUWindow;
      SCOPED_TRACE("CPU " + std::to_string(number));
      EXPECT_FALSE(entry.TakenOver) << "taken over while no session runs";
      EXPECT_EQ(cpu.CurrentOSNo, -1) << "marked with a driver while no session runs";
      EXPECT_FALSE(entry.Busy);
      if (cpu.ProgramInfoListView.Count() > 0)
        for (const Button* own : {&cpu.RunCommand, &cpu.StepCommand, &cpu.ResetCommandButton})
          EXPECT_TRUE(own->Enabled()) << own->Name();
      EXPECT_EQ(cpu.NewCPUCommand.Enabled(), cpus < kMaxCPUs);
      const OSUserForm& os = *entry.OSWindow;
      EXPECT_TRUE(os.StopOS);
      EXPECT_TRUE(os.Running.Empty()) << "a stopped OS keeps a process on a CPU";
      for (const Button* command :
           {&os.StartCommandButton, &os.StepCommand, &os.LoadProgCommand, &os.RemoveProgCommand})
        EXPECT_TRUE(command->Enabled()) << "OS " << number << "'s " << command->Name();
    }
  }

};

// Two processes of ten pages each, swapped out, and memory taken by blocks no process holds:
// neither CPU can bring either in and nothing runs, so START stops with the thrashing
// notice. The session's end gives both CPUs back, and the OS stops on no change of state.
// START then thrashes the same way; STEP, with nothing running, dispatches nothing; CLEAR
// empties READY.
TEST_F(SrRoads, TheThrashingStopAndTheWayOutGiveEveryCpuBack) {
  OS0->SuspendOnReadyCheckBox.SetValue(1);
  const int16_t first = MakeProcess(*OS0, "LOOP", 10), second = MakeProcess(*OS0, "LOOP", 10);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  Sim.MemoryFrm->VMRequiredCheck.SetValue(0);
  for (const int16_t pid : {first, second})
    for (int16_t page = 0; page < 10; ++page) OS0->SwapMemoryPageOut(pid, page);
  MemoryForm& memory = *Sim.MemoryFrm;
  while (memory.GetFreeMemoryPageCount() > 0) memory.AllocateMemoryBlock(1);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE("START number " + std::to_string(start + 1));
    Press(*OS0, OS0->StartCommandButton);
    ASSERT_TRUE(AdvanceUntil([this] { return OS0->StopOS; })) << "the session never ended";
    Platform.Advance(1000);
    EXPECT_EQ(Notices("System is thrashing: Not enough memory space... Stopping!"), start + 1);
    EXPECT_EQ(Notices("OS 0 scheduler is suspended"), 0) << "the stopped OS stopped on a change of state";
    EXPECT_EQ(OS0->Ready.Count(), 2) << "a process stays where START cannot move it";
    ExpectEveryCPUBack();
  }

  Press(*OS0, OS0->StepCommand);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"There are no running processes!", 48}));
  Platform.Advance(1000);
  EXPECT_EQ(OS0->Ready.Count(), 2) << "the stopped OS's STEP dispatched a process";
  ExpectEveryCPUBack();

  Press(*OS0, OS0->ClearCommand);
  Platform.Advance(1000);
  EXPECT_TRUE(OS0->Ready.Empty());
  Press(*OS0, OS0->StartCommandButton);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"There are no processes in the ready queue!", 48}));
  ExpectEveryCPUBack();
}

// Both CPUs run a process of OS 0, with Animate ticked; the OS stops at the first dispatch
// and the person then presses STEP until the processes have ended by their HLT and the
// step's own cycle has ended the session: every CPU comes back, the OS's own one included.
TEST_F(SrRoads, ASessionEndedByStepGivesEveryCpuBack) {
  Animate(*OS0);
  OS0->SuspendOnRunCheckBox.SetValue(1);
  ASSERT_GE(MakeProcess(*OS0, "SHORT"), 0);
  ASSERT_GE(MakeProcess(*OS0, "SHORT"), 0);
  Press(*OS0, OS0->StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return OS0->SuspendRun && OS0->NestedWaits > 0; })) << "OS 0 never stopped";
  for (int step = 0; step < 200 && !OS0->StopOS; ++step) {
    Press(*OS0, OS0->StepCommand);
    Platform.Advance(200);
  }
  ASSERT_TRUE(OS0->StopOS) << "STEP never ended the session";
  Platform.Advance(1000);
  ExpectEveryCPUBack();
}

// F9 (the demo, which empties CPU 0's memory) while START of OS 1 waits for its workload's
// first arrival: refused with its notice, the programs stay, and once the session has ended
// every CPU is the person's and F9 starts the demo.
TEST_F(SrRoads, FunctionKeyNineWaitsUntilNoSessionHoldsTheSharedMemory) {
  OS1->AutoRunCheckBox.SetValue(1);
  Press(*OS1, OS1->StartCommandButton);
  ASSERT_FALSE(OS1->StopOS);
  ASSERT_FALSE(Cpu0.MachineBusy());
  Cpu0.FormKeyDown(120);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"OS 1: Please stop the scheduler first", 64}));
  EXPECT_FALSE(Sim.DemoModeActive);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 2) << "LOOP and SHORT stay listed";

  // Unticked, the workload makes nothing: the session ends at its first cycle.
  OS1->AutoRunCheckBox.SetValue(0);
  ASSERT_TRUE(AdvanceUntil([this] { return OS1->StopOS; })) << "the session never ended";
  Platform.Advance(1000);
  ExpectEveryCPUBack();
  Platform.ScriptAnswer(Answer::Yes);  // "There are unsaved programs..."
  Platform.ModalActions.push_back([this](Form&) { Sim.MessageFrm->CancelCommandClick(); });  // the first note
  Cpu0.FormKeyDown(120);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 0) << "F9 did not empty CPU 0 once the session had ended";
  EXPECT_EQ(Platform.Boxes.back(), (Notice{"Demo is cancelled", 64}));
}

// REMOVE ALL PROGRAMS with a process of SHORT waiting in READY of a stopped OS, the process
// in a lower slot than its program (LOOP's, freed by REMOVE PROGRAM): the process goes with
// its program, and no row of a freed record stays in either CPU's list.
TEST_F(SrRoads, RemoveAllProgramsTakesAQueuedProcessWithItsProgram) {
  ASSERT_EQ(Cpu0.ProgramInfoListView.Item(0).Text(), "LOOP");
  Cpu0.ProgramInfoListView.SetSelectedIndex(0);
  Platform.ScriptAnswer(Answer::Yes);
  Platform.ScriptAnswer(Answer::Yes);  // "Selected program is not saved..."
  Press(Cpu0, Cpu0.RemoveCommandButton);
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 1) << "LOOP was not removed";
  const int16_t process = MakeProcess(*OS0, "SHORT");
  ASSERT_GE(process, 0);
  ASSERT_LT(process, std::atoi(Cpu0.ProgramInfoListView.Item(0).Tag.c_str())) << "the process took a higher slot";

  Platform.ScriptAnswer(Answer::Yes);
  Press(Cpu0, Cpu0.ClearCommandButton);
  Platform.Advance(1000);
  for (SimForm* cpu : {&Cpu0, Cpu1}) {
    SCOPED_TRACE("CPU " + std::to_string(cpu->MyProcessorNo));
    for (const ListItem& row : cpu->ProgramInfoListView.ListItems())
      ADD_FAILURE() << "a row of record " << row.Tag << " stayed";
  }
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid)
    EXPECT_FALSE(Sim.ProcessTable[pid].InUse) << "record " << pid << " stayed in use";
  EXPECT_TRUE(OS0->Ready.Empty());
}

// OS 1 (CPU 1, tightly coupled) runs its process on CPU 0 with Animate ticked; the person
// closes CPU 1 while the process walks. Once the walk has returned, CPU 0 is the person's.
enum class Walk { Dispatch, ToReady, ToWaiting, ToTheBin };

struct WalkCase {
  const char* Name;
  Walk Which;
};

void PrintTo(const WalkCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SrCloseDuringWalk : public SrRoads, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(SrCloseDuringWalk, TheCpuComesBackOnceTheWalkReturns) {
  CreateProgram(*Cpu1, "LOOP1", 400);
  AppendCode(*Cpu1, {"L:", "NOP", "JMP $L"});
  const int16_t pid = MakeProcess(*OS1, "LOOP1");
  ASSERT_GE(pid, 0);
  Animate(*OS1);
  Press(*OS1, OS1->StartCommandButton);
  const auto walking = [&] { return OS1->ReadyQueueFrm->AnimatedPid() == pid; };
  if (GetParam().Which == Walk::Dispatch) {
    ASSERT_TRUE(AdvanceUntil(walking)) << "the process never walked onto a CPU";
  } else {
    ASSERT_TRUE(AdvanceUntil([&] { return Sim.CPUTable[0].CurrentProcess == pid && OS1->TickCount > 2 && !walking(); }))
        << "OS 1 never ran its process on CPU 0";
    Button& command = GetParam().Which == Walk::ToReady     ? OS1->QueueCommandButton
                      : GetParam().Which == Walk::ToWaiting ? OS1->WaitCommandButton
                                                             : OS1->KillCommandButton;
    PressOnRunning(*OS1, pid, command);
    ASSERT_TRUE(AdvanceUntil(walking)) << "the process never walked";
  }

  CloseCpu1();
  ASSERT_TRUE(AdvanceUntil([this] { return Sim.CPUTable[1].CPUWindow == nullptr; })) << "CPU 1 never went";
  Platform.Advance(1000);
  EXPECT_FALSE(Sim.ProcessTable[pid].InUse) << "a process of the closed CPU's OS stays";
  ExpectEveryCPUBack();
}

INSTANTIATE_TEST_SUITE_P(Walks, SrCloseDuringWalk,
                         ::testing::Values(WalkCase{"Dispatch", Walk::Dispatch}, WalkCase{"ToReady", Walk::ToReady},
                                           WalkCase{"ToWaiting", Walk::ToWaiting},
                                           WalkCase{"ToTheBin", Walk::ToTheBin}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// OS 0 uses a single CPU, and its second process waits in READY while the first runs.
// CPU 1 ran a program of its own at START and, stopped since, starts CPU 2 during the
// session: OS 0's cycles visit both and place nothing there, so neither is taken over.
TEST_F(SrRoads, AVisitThatPlacesNothingTakesNothingOver) {
  OS0->UseSingleProcCheck.SetValue(1);
  const int16_t first = MakeProcess(*OS0, "SHORT"), second = MakeProcess(*OS0, "SHORT");
  ASSERT_GE(second, 0);
  Cpu1->SpeedSlider.SetValue(1);
  Cpu1->Perform(&Platform.Tasks(), [this] {
    Cpu1->ProgramInfoListView.SetSelectedIndex(0);
    Cpu1->ProgramInfoListView.Click();
  });
  Press(*Cpu1, Cpu1->RunCommand);
  ASSERT_FALSE(Cpu1->StopRun) << "CPU 1 does not run on its own";
  Press(*OS0, OS0->StartCommandButton);
  ASSERT_TRUE(AdvanceUntil([&] { return Sim.CPUTable[0].CurrentProcess == first; })) << "OS 0 never ran";
  Press(*Cpu1, Cpu1->StopCommandButton);
  ASSERT_TRUE(AdvanceUntil([this] { return !Cpu1->MachineBusy(); }));
  Press(*Cpu1, Cpu1->NewCPUCommand);
  ASSERT_NE(Sim.Cpu(2), nullptr) << "no CPU was started during the session";

  ASSERT_TRUE(AdvanceUntil([&] { return OS0->Ready.Find(second) < 0; })) << "the second process never ran";
  for (int16_t visited : {1, 2}) {
    SCOPED_TRACE("CPU " + std::to_string(visited));
    EXPECT_FALSE(Sim.CPUTable[static_cast<size_t>(visited)].TakenOver);
    EXPECT_EQ(Sim.Cpu(visited)->CurrentOSNo, -1);
    EXPECT_TRUE(Sim.Cpu(visited)->RunCommand.Enabled());
  }
  ASSERT_TRUE(AdvanceUntil([this] { return OS0->StopOS; })) << "the session never ended";
  Platform.Advance(1000);
  ExpectEveryCPUBack();
}

}  // namespace
}  // namespace pentavore
