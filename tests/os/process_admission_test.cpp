// CREATE NEW PROCESS, LOAD... and REMOVE on the OS window, and admission into READY.

#include "app/sim_form.h"
#include "memory/memory_form.h"
#include "os/os_fixture.h"

namespace pentavore {
namespace {

using ProcessAdmission = OSFixture;

TEST_F(ProcessAdmission, CreateRefusesInOrderAndPutsTheLifetimeBack) {
  OS.LifeTimeText.SetText("12");
  // The lifetime goes back to 0 even when the very first check, for a loaded program, refuses the
  // click.
  OS.LoadProgramButton.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"No program(s) loaded", 48}));
  EXPECT_EQ(OS.LifeTimeText.Text(), "0");

  LoadLoopProgram("A", 0);
  // This program gets no code, which makes row 1 the one refused as empty.
  CreateProgram(Cpu0, "EMPTY", 64);
  struct Case {
    std::string Name, Lifetime;
    int SelectedRow;
    std::string Notice;
  };
  // Each refused row has one fault, so its notice names the check that caught it. An empty notice
  // means the process is created: "1." counts as a number, and -.4 is rounded before the sign is
  // checked.
  const std::vector<Case> cases{
      {"   ", "0", 0, "Process name is required"},
      {"P", "0", -1, "Select a program first"},
      {"P", "0", 1, "Program EMPTY is empty!"},
      {"P", "abc", 0, "Numeric lifetime value is required"},
      {"P", "9e9", 0, "Numeric lifetime value is required"},
      {"P", "1.", 0, ""},
      {"P", "-5", 0, "Lifetime value must be a positive value"},
      {"P", "-.4", 0, ""},  // rounds to 0
  };
  for (const Case& c : cases) {
    // Old boxes are cleared so that an accepted case reads an empty notice and not the one before
    // it.
    Platform.Boxes.clear();
    OS.ProcessNameTextBox.SetText(c.Name);
    OS.LifeTimeText.SetText(c.Lifetime);
    OS.ProgramsListView.SetSelectedIndex(c.SelectedRow);
    const int ready = OS.Ready.Count();
    OS.LoadProgramButton.RaiseClick();
    EXPECT_EQ(Platform.LastNotice().Text, c.Notice) << c.Name << "/" << c.Lifetime;
    EXPECT_EQ(OS.Ready.Count(), ready + (c.Notice.empty() ? 1 : 0)) << c.Lifetime;
    EXPECT_EQ(OS.LifeTimeText.Text(), "0");
    // Creating a process only queues it in READY; the OS clock must not start by itself.
    EXPECT_FALSE(OS.OSCycleTimer.Enabled());
  }
}

// The lifetime box takes three characters: typing stops there, and CREATE takes what shows.
TEST_F(ProcessAdmission, TheLifetimeBoxStopsTakingKeysAtThreeCharacters) {
  const int16_t program = LoadLoopProgram("A", 0);
  OS.ProgramsListView.SetSelectedIndex(0);
  // The backspace removes the initial 0, and of the five nines three are taken. Two more
  // backspaces leave "9", and the 5 then makes "95".
  OS.LifeTimeText.Type("\b99999");
  EXPECT_EQ(OS.LifeTimeText.Text(), "999");
  OS.LifeTimeText.Type("\b\b5");
  EXPECT_EQ(OS.LifeTimeText.Text(), "95");
  OS.LoadProgramButton.RaiseClick();
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
  ASSERT_EQ(OS.Ready.Count(), 1);
  EXPECT_EQ(Sim.ProcessTable[OS.Ready.Entry(0).Pid].Lifetime, 95);
  // The program has a record of its own in the process table, and the process must get another
  // one.
  EXPECT_NE(OS.Ready.Entry(0).Pid, program);
}

TEST_F(ProcessAdmission, ANewProcessIsAdmittedWithItsEntryAndLogLine) {
  const int16_t program = LoadLoopProgram("A", 0);
  // The program's 4 pages outweigh the 2 chosen in the box, so the process gets 4 in its record,
  // its queue entry and the log line.
  Sim.ProcessTable[program].AllocatedPages = 4;
  OS.MemoryPagesComboBox.SetListIndex(1);  // "2", fewer than the program's own
  OS.LifeTimeText.SetText("7");
  Choose(OS.LifeTimeSecsOption);
  const int16_t pid = CreateProcess("WORKER", 2);
  ASSERT_GE(pid, 0);
  const ProcessRecord& process = Sim.ProcessTable[pid];
  EXPECT_EQ(process.AllocatedPages, 4);
  EXPECT_EQ(process.ProcessName, "WORKER");
  EXPECT_EQ(process.Lifetime, 7);
  EXPECT_TRUE(process.LifetimeInSeconds);
  EXPECT_EQ(process.OSNo, 0);
  EXPECT_EQ(process.ProcessState, ProcessStates::Ready);
  EXPECT_EQ(process.ParentIndex, program);
  const QueueEntry& entry = OS.Ready.Entry(0);
  EXPECT_EQ(entry.Cells, (std::array<std::string, kQueueColumnCount>{std::to_string(pid), "A", "", "4", "2", "0", "No",
                                                                     "WORKER", "", std::to_string(program), "000000"}));
  EXPECT_EQ(OS.QProcessListView.Item(0).SubItems[6], "No");
  EXPECT_EQ(LogLines().back(),
            "[OS0: 00000000]: WORKER(" + std::to_string(pid) + ")  loaded into the READY queue [Memory=4 pages, Priority=2]");
  EXPECT_EQ(OS.ProcessNameTextBox.Text(), "P2");

  // After number 999 the suggested name starts again at P1 and does not grow to P1000.
  OS.NextProcessNo = 999;
  CreateProcess("LAST");
  EXPECT_EQ(OS.ProcessNameTextBox.Text(), "P1");
}

TEST_F(ProcessAdmission, WithoutVirtualMemoryAProcessNeedsFreeFrames) {
  LoadLoopProgram("A", 0);
  MemoryForm& memory = *Sim.MemoryFrm;
  // Virtual memory is switched off and frames are taken until one is left, too few for the 2 pages
  // chosen below. The loop relies on every call taking a frame.
  memory.VMRequiredCheck.SetValue(0);
  while (memory.GetFreeMemoryPageCount() > 1) memory.AllocateMemoryBlock(1);
  OS.MemoryPagesComboBox.SetListIndex(1);
  OS.LoadProgramButton.RaiseClick();
  // The specific reason is shown first, then the general failure, and nothing may reach READY.
  EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{"No Virtual Memory - Not enough memory space for the new process",
                                                     "Failed to create a new process"}));
  EXPECT_TRUE(OS.Ready.Empty());
}

TEST_F(ProcessAdmission, PreEmptionStopsTheFirstRunningProcessOfALowerPriority) {
  LoadLoopProgram("A", 0);
  Choose(OS.PriorityOptionButton);
  Choose(OS.PPEOptionButton);
  for (const std::string priority : {"4", "6"}) {
    // These RUNNING entries are made by hand, with no run behind them. The CPU column says which
    // CPU has to be stopped, here CPU 0.
    QueueEntry running;
    running.Pid = static_cast<int16_t>(priority == "4" ? 40 : 60);
    running[kPriorityColumn] = priority;
    running[kCPUColumn] = "0";
    OS.Running.Append(running);
  }
  // Pids 40 and 60 index the process table, so it must reach 61 records before they are touched.
  // Resizing can move the records, so no reference to one may be held across this line.
  Sim.ProcessTable.resize(61);
  Sim.ProcessTable[40].InUse = Sim.ProcessTable[60].InUse = true;
  Sim.ProcessTable[40].ProcessName = "FIRST";
  Log.LogDetailCombo.SetListIndex(2);

  // A larger number is a lower priority. Priority 6 outranks neither 4 nor 6, so nobody is
  // stopped. Priority 2 outranks both, and pid 40 is taken because it stands first in RUNNING,
  // although pid 60 has the lower priority.
  CreateProcess("SIX", 6);
  EXPECT_EQ(Sim.ProcessTable[40].StopReason, 0);
  // Cleared here so that StopRun can only have been set by the creation of TWO.
  Cpu0.StopRun = false;
  CreateProcess("TWO", 2);
  EXPECT_EQ(Sim.ProcessTable[40].StopReason, 3);
  EXPECT_EQ(Sim.ProcessTable[60].StopReason, 0);
  EXPECT_TRUE(Cpu0.StopRun);
  EXPECT_EQ(LogLines().end()[-2], "[OS0: 00000000]: FIRST(40) STOP_PEPRIORITY");
  EXPECT_EQ(LogLines().back(), "[OS0: 00000000]: FIRST(40)  moved from RUNNING to READY state");
}

TEST_F(ProcessAdmission, LoadAsksForAPositiveBaseAddress) {
  OS.AutoBaseAddressCheck.SetValue(0);
  EXPECT_TRUE(OS.BaseAddressText.Enabled());
  // 32768 is one more than an int16_t holds. Each refusal must come before the file dialog is
  // opened.
  for (const std::string text : {"0", "x", "32768", "-3"}) {
    Platform.Boxes.clear();
    OS.BaseAddressText.SetText(text);
    OS.LoadProgCommand.RaiseClick();
    EXPECT_EQ(Platform.LastNotice(), (Notice{"A positive numeric base address is required", 48})) << text;
    EXPECT_TRUE(Platform.FileRequests.empty());
  }
  // -1 is let through where -3 is refused, and the click gets as far as asking for a file. The
  // empty answer stands for no file chosen, so nothing is loaded.
  OS.BaseAddressText.SetText("-1");
  Platform.FileAnswers.push_back(std::nullopt);
  OS.LoadProgCommand.RaiseClick();
  EXPECT_EQ(Platform.FileRequests.size(), 1u);
}

TEST_F(ProcessAdmission, RemoveTakesTheProgramAndItsProcessesAway) {
  OS.RemoveProgCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Text, "No program(s) loaded");
  LoadLoopProgram("A", 0);
  const int16_t pid = CreateProcess();
  OS.ProgramsListView.SetSelectedIndex(-1);
  OS.RemoveProgCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Text, "Select a program first");
  OS.ProgramsListView.SetSelectedIndex(0);
  // The answer No must leave the program listed. Yes takes it away together with its process,
  // which leaves READY and gives its record back.
  Platform.ScriptAnswer(Answer::No);
  OS.RemoveProgCommand.RaiseClick();
  EXPECT_EQ(OS.ProgramsListView.Count(), 1);
  Platform.ScriptAnswer(Answer::Yes);
  OS.RemoveProgCommand.RaiseClick();
  EXPECT_EQ(OS.ProgramsListView.Count(), 0);
  EXPECT_TRUE(OS.Ready.Empty());
  EXPECT_FALSE(Sim.ProcessTable[pid].InUse);
}

// CPU 1 shares CPU 0's code and runs program A on its own. REMOVE on OS 0's program list
// would take A's code from under that run: it is refused, whether CPU 1 ran before the
// question or started while the question was open, and A stays on both CPUs.
struct RunBesideRemove {
  // The name becomes part of the test's name, so it may hold only letters and digits.
  const char* Name;
  bool StartsDuringTheQuestion;
};

class RemoveBesideRun : public OSFixture, public ::testing::WithParamInterface<RunBesideRemove> {};

TEST_P(RemoveBesideRun, IsRefusedWithTheRunningCpusNotice) {
  LoadLoopProgram("A", 0);
  // The coupling is chosen before the click that makes CPU 1.
  Cpu0.CouplingTightOption.SetValue(true);
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm& cpu1 = *Sim.Cpu(1);
  // The click runs as a platform task, so the test gets control back while the looping program is
  // still running.
  const auto runCpu1 = [&] { cpu1.Perform(&Platform.Tasks(), [&] { cpu1.RunCommand.RaiseClick(); }); };
  bool questionRead = !GetParam().StartsDuringTheQuestion;
  // The notice stays open until questionRead is true, which holds the question open long enough
  // for CPU 1 to start. When CPU 1 already runs, nothing is held.
  Platform.NoticeClosesWhen = [&] { return questionRead; };
  // An answer is scripted only where the question is reached; with CPU 1 already running, the
  // refusal comes before it.
  if (GetParam().StartsDuringTheQuestion)
    Platform.ScriptAnswer(Answer::Yes);
  else
    runCpu1();
  OS.ProgramsListView.SetSelectedIndex(0);
  OS.Perform(&Platform.Tasks(), [this] { OS.RemoveProgCommand.RaiseClick(); });
  if (GetParam().StartsDuringTheQuestion) {
    EXPECT_EQ(Platform.LastNotice().Text, "Do you really wish to remove the selected program?");
    // The run starts between the question and its Yes. A check made only before asking would miss
    // it, so REMOVE must look again after the answer.
    runCpu1();
    questionRead = true;
  }
  Platform.Advance(10);
  EXPECT_EQ(Platform.LastNotice().Text, "CPU1: Please stop running program first");
  EXPECT_EQ(OS.ProgramsListView.Count(), 1);
  EXPECT_EQ(Cpu0.ProgramInfoListView.Count(), 1);
  EXPECT_EQ(cpu1.ProgramInfoListView.Count(), 1);
  EXPECT_FALSE(cpu1.StopRun) << "CPU 1's run was stopped";
}

INSTANTIATE_TEST_SUITE_P(Moments, RemoveBesideRun,
                         ::testing::Values(RunBesideRemove{"RunningBeforeTheQuestion", false},
                                           RunBesideRemove{"StartedDuringTheQuestion", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace pentavore
