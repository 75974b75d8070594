// A wait knows what it stands on by an identity that no later one takes. While an action
// waits (a walk on the process-states view, a swap-in that pauses between pages, a memory
// delay, a question) the person may close a CPU and start another under its number, remove a
// program and make another in its slot, replace a process, or end a session and begin the
// next: whatever ends its wait acts only on what it stood on. And a process tied by affinity
// to a CPU that closes runs on the CPUs that stay.

#include "app/sim_form.h"
#include "cache/inst_cache_form.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "os/message_alloc_fixture.h"
#include "os/monitor/ready_queue_form.h"
#include "programs/process_table.h"
#include "support/steady_variates.h"

namespace pentavore {
namespace {

class WaitIdentities;

struct IdentityRoad {
  const char* Name;
  void (WaitIdentities::*Run)();
};
void PrintTo(const IdentityRoad& Road, std::ostream* Out) { *Out << Road.Name; }

class WaitIdentities : public MsgAllocSession, public ::testing::WithParamInterface<IdentityRoad> {
 public:
  // ---- The roads, one for each identity and wait ----

  // OS 0 (CPUs 0 and 1 share memory) walks a process from READY towards CPU 1. Meanwhile the
  // person closes CPU 1 and starts, from CPU 2, a CPU with memory of its own, which takes
  // number 1. The walk's end puts nothing on that CPU.
  void CpuNumberReusedDuringADispatchWalk() {
    SimForm& cpu1 = StartCpuFrom(Cpu0, false);
    SimForm& cpu2 = StartCpuFrom(Cpu0, true);
    LoadEndlessProgram();
    CreateProcess("A");
    CreateProcess("B");
    ShowAnimated();
    Press(OS, OS.StartCommandButton);
    int16_t walker = -1;
    ASSERT_TRUE(AdvanceUntil([&] {
      walker = View().AnimatedPid();
      return walker >= 0 && OS.Ready.Find(walker) >= 0 && Sim.ProcessTable[walker].RunningCPU == 1;
    })) << "no process walked towards CPU 1";

    SimForm& newCpu1 = CloseAndStartAgain(cpu1, cpu2);
    ASSERT_EQ(View().AnimatedPid(), walker) << "the walk ended before CPU 1 was started again";
    ASSERT_TRUE(AdvanceUntil([&] { return View().AnimatedPid() != walker; }));
    Platform.Advance(100);

    EXPECT_FALSE(Sim.CPUTable[1].Busy) << "OS 0's process was placed on the new CPU 1";
    EXPECT_NE(Sim.CPUTable[1].CurrentProcess, walker);
    EXPECT_TRUE(newCpu1.StopRun);
    for (const QueueEntry& running : OS.Running.Entries()) EXPECT_NE(running[kCPUColumn], "1");
  }

  // Under a pre-emptive priority policy, a new process pre-empts the one on CPU 1, which walks
  // back to READY. Meanwhile CPU 1 closes, a CPU with memory of its own takes its number and
  // the person runs a program there: the walk's end stops nothing of that CPU.
  void CpuNumberReusedDuringAWalkToReady() {
    SimForm& cpu1 = StartCpuFrom(Cpu0, false);
    SimForm& cpu2 = StartCpuFrom(Cpu0, true);
    LoadEndlessProgram();
    Choose(OS.PriorityOptionButton);
    Choose(OS.PPEOptionButton);
    CreateProcess("A", 1);
    const int16_t low = CreateProcess("B", 3);
    Press(OS, OS.StartCommandButton);
    ASSERT_TRUE(AdvanceUntil([&] {
      return Sim.CPUTable[1].CurrentProcess == low && Sim.ProcessTable[low].BurstTicks > 2;
    })) << "B never ran on CPU 1";
    ShowAnimated();
    OS.ProcessNameTextBox.SetText("C");
    OS.PriorityComboBox.SetListIndex(1);
    Press(OS, OS.LoadProgramButton);
    ASSERT_TRUE(AdvanceUntil([&] { return View().AnimatedPid() == low && OS.Ready.Find(low) >= 0; }))
        << "B was never pre-empted";

    SimForm& newCpu1 = CloseAndStartAgain(cpu1, cpu2);
    CreateProgram(newCpu1, "OWN", 300);
    AppendCode(newCpu1, {"L:", "NOP", "JMP $L"});
    Press(newCpu1, newCpu1.RunCommand);
    ASSERT_FALSE(newCpu1.StopRun) << "the new CPU 1 does not run its program";
    ASSERT_EQ(View().AnimatedPid(), low) << "the walk ended before CPU 1 was started again";
    ASSERT_TRUE(AdvanceUntil([&] { return View().AnimatedPid() != low; }));
    Platform.Advance(100);

    EXPECT_FALSE(newCpu1.StopRun) << "the end of B's walk stopped the new CPU 1's own run";
  }

  // CREATE NEW PROCESS waits while the new process's pages come in. Meanwhile the person
  // removes the program and makes a new one, which takes the freed slot: the creation gives
  // up, and the new program stays.
  void RecordSlotReusedDuringASwapInPause() {
    LoadEndlessProgram();
    OS.ProgramsListView.SetSelectedIndex(0);
    OS.MemoryPagesComboBox.SetListIndex(2);
    Press(OS, OS.LoadProgramButton);
    ASSERT_TRUE(AdvanceUntil([&] { return SwapInUnderway(); })) << "the new process's pages never came in";
    Platform.ScriptAnswer(Answer::Yes);
    Press(OS, OS.RemoveProgCommand);
    const int16_t made = MakeProgram("NEW");
    Platform.Advance(2000);

    EXPECT_FALSE(SwapInUnderway());
    EXPECT_TRUE(IsValidPid(Sim.ProcessTable, made)) << "the creation that gave up discarded the new program";
    EXPECT_EQ(ProgramNames(Cpu0.ProgramInfoListView), std::vector<std::string>{"NEW"});
    EXPECT_EQ(ProgramNames(OS.ProgramsListView), std::vector<std::string>{"NEW"});
    EXPECT_TRUE(OS.Ready.Empty());
  }

  // REMOVE asks whether to remove the program. While the question is open, the CPU window's
  // REMOVE PROGRAM takes the program away and the person makes a new one in its slot: the
  // answer Yes removes nothing.
  void RecordSlotReusedDuringAQuestion() {
    const int16_t first = LoadEndlessProgram();
    bool madeAnew = false;
    // The first question stays open until the new program is made; the later ones, asked while
    // the first program is still there, are answered at once.
    Platform.NoticeClosesWhen = [&] {
      return madeAnew || (Platform.Boxes.size() > 1 && IsValidPid(Sim.ProcessTable, first));
    };
    OS.ProgramsListView.SetSelectedIndex(0);
    Press(OS, OS.RemoveProgCommand);
    ASSERT_EQ(Platform.Boxes.size(), 1u);
    Platform.ScriptAnswer(Answer::Yes);
    Platform.ScriptAnswer(Answer::Yes);  // the program is not saved
    Press(Cpu0, Cpu0.RemoveCommandButton);
    Platform.Advance(10);
    ASSERT_FALSE(IsValidPid(Sim.ProcessTable, first)) << "the CPU window's REMOVE PROGRAM removed nothing";
    const int16_t made = MakeProgram("NEW");
    ASSERT_EQ(made, first) << "the new program took another slot";
    madeAnew = true;
    Platform.ScriptAnswer(Answer::Yes);
    Platform.Advance(100);

    EXPECT_TRUE(IsValidPid(Sim.ProcessTable, made)) << "the answer removed the new program";
    EXPECT_EQ(ProgramNames(Cpu0.ProgramInfoListView), std::vector<std::string>{"NEW"});
  }

  // SEND copies its message into the receiver's mailbox byte by byte, each byte waiting the
  // memory delay. Meanwhile the person suspends the OS, removes the waiting receiver and makes
  // a new process of its program, which takes the receiver's slot: the SEND finds no
  // receiver, and the new process gets no message.
  void RecordSlotReusedDuringAMemoryDelay() {
    const int16_t receiver = ProcessFromSource(
        {"PROGRAM RECV", "REGVAR P INTEGER", "P = 4", "IPC(OPEN, IN, P)", "WAIT(600)", "END"}, "RECV");
    ProcessFromSource({"PROGRAM SEND", "REGVAR P INTEGER", "VAR M STRING(20)", "P = 4", "IPC(OPEN, OUT, P)",
                       "M = \"hello there\"", "GUARD", "IPC(SEND, " + std::to_string(receiver) + ", P, M)",
                       "ON EXCEPTION (E)", "WRITE(E, $' ')", "END GUARD", "END"},
                      "SEND");
    ASSERT_GE(receiver, 0);
    const int16_t root = Sim.ProcessTable[receiver].ParentIndex;
    ASSERT_NE(Sim.ProcessTable[root].DataMemoryWindow, nullptr);
    const DataMemory& mailbox = Sim.ProcessTable[root].DataMemoryWindow->Memory;
    Start();
    ASSERT_TRUE(
        RunUntil([&] { return Sim.ProcessTable[receiver].ProcessState == ProcessStates::Waiting; }, kCycleLimit));
    Choose(Cpu0.InstCacheFrm->SlowRAMOption);
    // The copy has begun: the message's first letter stands in the mailbox, the rest to come.
    ASSERT_TRUE(AdvanceUntil([&] { return mailbox.PeekByte(0, 1) == 'h'; })) << "the message was never copied";
    ASSERT_NE(mailbox.PeekByte(0, 11), 'e');

    Press(OS, OS.SuspendCommand);
    OS.WProcessListView.SetSelectedIndex(OS.Waiting.Find(receiver));
    Press(OS, OS.WRemoveCommand);
    ASSERT_FALSE(IsValidPid(Sim.ProcessTable, receiver)) << "the receiver was not removed";
    SelectProgram("RECV");
    Press(OS, OS.LoadProgramButton);
    ASSERT_TRUE(IsValidPid(Sim.ProcessTable, receiver)) << "the new process took another slot";
    Press(OS, OS.SuspendCommand);
    ASSERT_TRUE(AdvanceUntil([&] { return Console().size() >= 2; }, 60000)) << "the SEND never ended";

    EXPECT_EQ(Console(), "6 ");
    for (const IpcPortEntry& port : Sim.ProcessTable[receiver].IpcPorts) EXPECT_FALSE(port.MessagePending);
  }

  // "Auto Random Run" makes a process of ten pages. While they come in, the person unticks
  // the box (the session ends, nothing being queued), makes a process and presses START: the
  // generator's process gives up and joins no later session.
  void SessionRenewedDuringASwapInPause() {
    LoadEndlessProgram();
    OS.ProgramsListView.SetSelectedIndex(0);
    OS.MaxAutoPagesComboBox.SetListIndex(9);
    OS.UniformVariates = std::make_unique<SteadyVariates>(0.99);
    OS.ExponentialVariates = std::make_unique<SteadyVariates>(0.1);
    OS.AutoRunCheckBox.SetValue(1);
    Press(OS, OS.StartCommandButton);
    ASSERT_TRUE(AdvanceUntil([&] { return SwapInUnderway(); })) << "the generator's process never came in";
    OS.AutoRunCheckBox.SetValue(0);
    ASSERT_TRUE(AdvanceUntil([&] { return OS.StopOS && OS.StartCommandButton.Enabled(); }, 20));
    ASSERT_TRUE(SwapInUnderway()) << "the pages came in before the session ended";
    OS.MemoryPagesComboBox.SetListIndex(0);
    Press(OS, OS.LoadProgramButton);
    Press(OS, OS.StartCommandButton);
    ASSERT_FALSE(OS.StopOS) << "the second session did not start";
    ASSERT_TRUE(SwapInUnderway());
    Platform.Advance(2000);

    EXPECT_EQ(OS.Running.Count() + OS.Ready.Count() + OS.Waiting.Count(), 1)
        << "the first session's process joined the second";
    EXPECT_EQ(ProcessRecordsInUse(), 1);
  }

  // ---- The person's moves, started as tasks as the application starts them ----
  void Press(Form& Window, Button& Which) {
    Window.Perform(&Platform.Tasks(), [&Which] { Which.RaiseClick(); });
  }
  // START NEW CPU... on Creator's window, coupled as chosen there; the new CPU's window.
  SimForm& StartCpuFrom(SimForm& Creator, bool Loosely) {
    (Loosely ? Creator.CouplingLooseOption : Creator.CouplingTightOption).SetValue(true);
    std::array<SimForm*, kMaxCPUs> before{};
    for (int16_t number = 0; number < kMaxCPUs; ++number) before[number] = Sim.Cpu(number);
    Press(Creator, Creator.NewCPUCommand);
    for (int16_t number = 0; number < kMaxCPUs; ++number)
      if (Sim.Cpu(number) && Sim.Cpu(number) != before[number]) return *Sim.Cpu(number);
    ADD_FAILURE() << "no CPU was started";
    return Creator;
  }
  // The person closes Cpu's window, answering every question Yes (or OK).
  void CloseCpu(SimForm& Cpu) {
    if (Cpu.CPUIsBusy()) Platform.ScriptAnswer(Answer::Ok);
    Platform.ScriptAnswer(Answer::Yes);
    Cpu.Perform(&Platform.Tasks(), [&Cpu] { Cpu.QueryClose(); });
  }
  // CPU 1 closes and, once it has gone, CPU 2 starts a CPU with memory of its own: CPU 1 again.
  SimForm& CloseAndStartAgain(SimForm& Cpu1, SimForm& Cpu2) {
    CloseCpu(Cpu1);
    EXPECT_TRUE(AdvanceUntil([&] { return Sim.Cpu(1) == nullptr; }, 200)) << "CPU 1 never went";
    SimForm& again = StartCpuFrom(Cpu2, true);
    EXPECT_EQ(again.MyProcessorNo, 1);
    return again;
  }
  // ADD on CPU 0's window: a new program of that name, with a few instructions.
  int16_t MakeProgram(const std::string& Name) {
    int16_t made = -1;
    Cpu0.Perform(&Platform.Tasks(), [&] { made = CreateProgram(Cpu0, Name, 100); });
    return made;
  }
  void SelectProgram(const std::string& Name) {
    for (int row = 0; row < OS.ProgramsListView.Count(); ++row)
      if (OS.ProgramsListView.Item(row).Text() == Name) OS.ProgramsListView.SetSelectedIndex(row);
  }

 protected:
  ReadyQueueForm& View() { return *OS.ReadyQueueFrm; }
  void ShowAnimated() {
    View().Show();
    View().AnimateCheck.SetValue(1);
  }
  bool SwapInUnderway() const { return Sim.MemoryFrm->SwapInsUnderway > 0; }
  // Time passes a millisecond at a time until Done, at most Limit milliseconds.
  bool AdvanceUntil(const std::function<bool()>& Done, int Limit = 20000) {
    for (int ms = 0; ms < Limit && !Done(); ++ms) Platform.Advance(1);
    return Done();
  }
  static std::vector<std::string> ProgramNames(const ListView& List) {
    std::vector<std::string> names;
    for (int row = 0; row < List.Count(); ++row) names.push_back(List.Item(row).Text());
    return names;
  }
  int ProcessRecordsInUse() const {
    int records = 0;
    for (const ProcessRecord& record : Sim.ProcessTable)
      records += record.InUse && record.RecordKind == RecordKinds::SharedInstance;
    return records;
  }
};

TEST_P(WaitIdentities, TheEndOfAWaitActsOnlyOnWhatItStoodOn) { (this->*GetParam().Run)(); }

INSTANTIATE_TEST_SUITE_P(
    ByIdentityAndWait, WaitIdentities,
    ::testing::Values(
        IdentityRoad{"CpuNumberReusedDuringADispatchWalk", &WaitIdentities::CpuNumberReusedDuringADispatchWalk},
        IdentityRoad{"CpuNumberReusedDuringAWalkToReady", &WaitIdentities::CpuNumberReusedDuringAWalkToReady},
        IdentityRoad{"RecordSlotReusedDuringASwapInPause", &WaitIdentities::RecordSlotReusedDuringASwapInPause},
        IdentityRoad{"RecordSlotReusedDuringAQuestion", &WaitIdentities::RecordSlotReusedDuringAQuestion},
        IdentityRoad{"RecordSlotReusedDuringAMemoryDelay", &WaitIdentities::RecordSlotReusedDuringAMemoryDelay},
        IdentityRoad{"SessionRenewedDuringASwapInPause", &WaitIdentities::SessionRenewedDuringASwapInPause}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// CPUs 0 and 1 share memory; "Allow CPU Affinity" is ticked and round robin gives each of
// three endless processes one instruction at a time. CPU 1 closes while a process that ran
// there waits in READY: it runs on CPU 0 from then on, nobody waits behind it, and the view
// no longer shows CPU 1 busy.
TEST_F(WaitIdentities, AProcessTiedByAffinityToAClosedCpuRunsOnTheCpuThatStays) {
  SimForm& cpu1 = StartCpuFrom(Cpu0, false);
  LoadEndlessProgram();
  OS.CPUAffinityCheck.SetValue(1);
  Choose(OS.RROptionButton);
  OS.TimeSlotComboBox.SetListIndex(0);
  const std::vector<int16_t> pids{CreateProcess("A"), CreateProcess("B"), CreateProcess("C")};
  View().Show();
  Press(OS, OS.StartCommandButton);
  int16_t tied = -1;
  ASSERT_TRUE(AdvanceUntil([&] {
    for (const QueueEntry& ready : OS.Ready.Entries())
      if (Sim.ProcessTable[ready.Pid].RunningCPU == 1 && Sim.ProcessTable[ready.Pid].BurstTicks > 0) tied = ready.Pid;
    return tied >= 0 && Sim.CPUTable[1].Busy && View().CPUMovieVisible(1);
  })) << "no process that ran on CPU 1 waited in READY";

  CloseCpu(cpu1);
  ASSERT_TRUE(AdvanceUntil([&] { return Sim.Cpu(1) == nullptr; }, 1000)) << "CPU 1 never went";
  std::vector<int16_t> ran;
  for (const int16_t pid : pids) ran.push_back(Sim.ProcessTable[pid].BurstTicks);
  Platform.Advance(3000);

  for (size_t i = 0; i < pids.size(); ++i)
    EXPECT_GT(Sim.ProcessTable[pids[i]].BurstTicks, ran[i]) << "process " << pids[i] << " never ran again";
  EXPECT_EQ(Sim.ProcessTable[tied].RunningCPU, 0);
  EXPECT_FALSE(View().CPUMovieVisible(1)) << "the closed CPU still shows busy";
}

}  // namespace
}  // namespace pentavore
