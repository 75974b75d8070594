// The process control block window: its lines as the OS and the CPU window open it, the
// chain of PCBs behind its PREVIOUS and NEXT buttons, one window per record, and the
// windows that go when their record goes.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "os/monitor/pcb_form.h"
#include "os/monitor/resource_alloc_graph_form.h"
#include "os/os_session_fixture.h"

namespace pentavore {
namespace {

// Opens PCB windows by each route the program offers, namely the queue views, the CPU window, the
// OS call and the resource graph, and compares their text and buttons with the process records.
// Each test begins with AdmitThree, which leaves three pids in Admitted for the others to use. Two
// things track an open window and have to agree: the pointer in the process record, read by PCBOf,
// and the simulator's PCBFrms collection. Lines and ValueOf take the text box apart so that a test
// can ask for one label. Tests that edit a record do so before opening its window, because an open
// window keeps the text it was made with.
class PCBWindowTest : public OSSession {
 protected:
  // A program that never ends and three processes of it, A, B and C, in READY.
  void AdmitThree() {
    ProgramPid = LoadEndlessProgram();
    for (const char* name : {"A", "B", "C"}) Admitted.push_back(CreateProcess(name));
    // The chain tests need pids that rise in the order of admission, so that A's NEXT is B and B's
    // is C. A failed ASSERT here leaves this helper only, not the test that called it.
    ASSERT_EQ(Admitted.size(), 3u);
    ASSERT_LT(Admitted[0], Admitted[1]);
    ASSERT_LT(Admitted[1], Admitted[2]);
  }
  // The person double-clicks the pid's row in a queue view.
  void DoubleClickRow(ProcessQueue& Queue, ListView& View, int16_t Pid) {
    ASSERT_GE(Queue.Find(Pid), 0);
    // The double-click event carries no row, so the entry must be selected first.
    Queue.Select(Queue.Find(Pid));
    View.DblClick();
  }
  // Null while the record has no window. Ask again after a close or a reopen, since a pointer kept
  // from before may refer to a destroyed window.
  PCBForm* PCBOf(int16_t Pid) const { return Sim.ProcessTable[static_cast<size_t>(Pid)].PCBWindow; }
  // The pid must be waiting in READY; for the other queues call DoubleClickRow with their own
  // view.
  PCBForm& OpenFromReady(int16_t Pid) {
    DoubleClickRow(OS.Ready, OS.QProcessListView, Pid);
    EXPECT_NE(PCBOf(Pid), nullptr);
    return *PCBOf(Pid);
  }
  static std::vector<std::string> Lines(const PCBForm& Window) {
    std::vector<std::string> lines;
    const std::string& text = Window.PCBInfoTextBox.Text();
    // Blank lines are kept as empty strings, and a final line end adds none. For "a\r\n\r\nb" the
    // starts are 0, 3 and 5 and give "a", "" and "b". When no line end is left, the rest of the
    // text is the last line.
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
  }
  // The value after the label's padding, or none when no line has the label.
  static std::optional<std::string> ValueOf(const PCBForm& Window, const std::string& Label) {
    // The padded label includes the colon and the space after it, so a label that is merely the
    // beginning of a longer one does not match.
    const std::string padded = PCBText::PadLabel(Label, 24);
    for (const std::string& line : Lines(Window))
      if (line.starts_with(padded)) return line.substr(padded.size());
    // A missing line differs from a line with an empty value: the first gives no value, the second
    // an empty string.
    return std::nullopt;
  }
  // The person selects the program-list row of Pid in the CPU window.
  void SelectProgramRow(int16_t Pid) {
    ListView& list = Cpu0.ProgramInfoListView;
    // Each row carries its pid as text in Tag, so the match does not depend on the order of the
    // list.
    for (int row = 0; row < list.Count(); ++row)
      if (list.Item(row).Tag == std::to_string(Pid)) return list.SetSelectedIndex(row);
    ADD_FAILURE() << "no program row for " << Pid;
  }
  static std::string Id(int16_t Pid) { return std::to_string(Pid); }

  int16_t ProgramPid = -1;
  std::vector<int16_t> Admitted;
};

TEST_F(PCBWindowTest, ARunningProcessFromRunningShowsItsCPUAndTextOnly) {
  AdmitThree();
  Start();
  ASSERT_TRUE(RunUntil([this] { return OS.Running.Count() > 0; }));
  // The pid is read from RUNNING, so the test does not assume which of the three was dispatched.
  const int16_t pid = OS.Running.Entry(0).Pid;
  DoubleClickRow(OS.Running, OS.RProcessListView, pid);
  ASSERT_NE(PCBOf(pid), nullptr);
  const PCBForm& pcb = *PCBOf(pid);
  EXPECT_TRUE(pcb.Visible());
  EXPECT_EQ(pcb.Caption(), "Process Control Block (PCB)");
  EXPECT_EQ(Lines(pcb).front(), "CPU Id                  : 0");
  EXPECT_EQ(ValueOf(pcb, "Process State"), "Running");
  // A running process has no lines for saved registers, unlike the waiting one in the next test.
  for (const char* label : {"PC Register", "SP Register", "SR Register"}) EXPECT_FALSE(ValueOf(pcb, label)) << label;
  EXPECT_FALSE(pcb.StackFrame.Enabled());
  EXPECT_FALSE(pcb.RegSetFrame.Enabled());
  EXPECT_FALSE(pcb.StackListView.Visible());
  EXPECT_FALSE(pcb.RegSetListView.Visible());
  // The window is cut off where the stack frame begins, which leaves only the text part in view.
  EXPECT_EQ(pcb.ScaleWidth, pcb.StackFrame.Left);
}

TEST_F(PCBWindowTest, AProcessWaitingForAnEventShowsItsWholeBlock) {
  AdmitThree();
  const int16_t pid = Admitted[0];
  bool noProcessCPU = false;
  // The moves are made by direct calls without START, so no cycle can change the record between
  // these steps and the comparison. Under the default FCFS the first one admitted, A, is
  // dispatched.
  ASSERT_TRUE(OS.ReadyToRunningState(0, noProcessCPU));
  // Reason 2 yields the "Event Pending" line below; reason 1 would yield "Resource Pending"
  // instead.
  OS.RunningToWaitingState(pid, 0, 2);
  ProcessRecord& record = Sim.ProcessTable[static_cast<size_t>(pid)];
  ASSERT_EQ(record.ProcessState, ProcessStates::Waiting);
  record.ResourcesRequested.assign(6, false);
  // The flags are indexed by resource number, and each one set adds its name and a space, hence
  // "R0 R4 " with a space at the end.
  record.ResourcesRequested[0] = record.ResourcesRequested[4] = true;
  DoubleClickRow(OS.Waiting, OS.WProcessListView, pid);
  ASSERT_NE(PCBOf(pid), nullptr);
  const PCBForm& pcb = *PCBOf(pid);
  const auto line = [](const std::string& Label, const std::string& Value) {
    return PCBText::PadLabel(Label, 24) + Value + "\r\n";
  };
  // Parent index 0 means no parent, and the line is then left out altogether.
  const std::string parent = record.ParentIndex != 0 ? line("Parent Pid", Id(record.ParentIndex)) : "";
  // The whole text is compared, which also fixes the order of the lines and the blank lines
  // between groups. The burst average needs a guard because a burst count may be 0; the waiting
  // average needs none here, since A has been through READY. A has no line for a previous PCB.
  const std::string expected =
      line("OS Id", "0") + line("Process Id", Id(pid)) + parent + line("Process Name", record.ProcessName) +
      line("Process State", "Waiting") + "\r\n" + line("Program Name", record.ProgramName) +
      line("Base Address", Id(record.BaseAddress)) + line("Start Address", Id(record.StartAddress)) +
      line("Priority", "3") + line("Memory Size", Id(record.AllocatedPages) + " pages") + "\r\n" +
      line("Avg. Burst Time", Id(record.BurstCount == 0 ? 0 : record.BurstTicks / record.BurstCount) + " ticks") +
      line("Avg. Waiting Time", std::to_string(record.ReadyWaitTime / record.ReadyCount) + " ticks") + "\r\n" +
      line("PC Register", Id(record.SavedPC)) + line("SP Register", Id(record.SavedStackDepth)) +
      line("SR Register", Id(record.SavedSR)) + "\r\n" + line("Event Pending", "") +
      line("Resource Starved", "False") + line("Resources Allocated", "") + line("Resources Requested", "R0 R4 ") +
      "\r\n" + line("Next PCB Process Id", Id(Admitted[1]));
  EXPECT_EQ(pcb.PCBInfoTextBox.Text(), expected);
  EXPECT_TRUE(pcb.StackListView.Visible());
  EXPECT_TRUE(pcb.RegSetFrame.Enabled());
  EXPECT_EQ(pcb.RegSetListView.Count(), Sim.RegisterCount);
  EXPECT_EQ(pcb.RegSetListView.Item(1).Text(), "R01");
}

// The lines that depend on the record alone, read from a record opened through the OS.
TEST_F(PCBWindowTest, LinesFollowTheRecord) {
  struct Case {
    const char* What;
    void (*Edit)(ProcessRecord&);
    const char* Label;
    std::optional<std::string> Value;
  };
  // The averages are whole-number divisions, 100 / 3 = 33 and 500 / 4 = 125, and a count of 0
  // gives 0 ticks. A case without a value expects the line to be absent: a thread has "Thread
  // State" in place of "Process State" and no process name.
  const std::vector<Case> cases{
      {"bursts", [](ProcessRecord& r) { r.BurstTicks = 100, r.BurstCount = 3; }, "Avg. Burst Time", "33 ticks"},
      {"no burst yet", [](ProcessRecord& r) { r.BurstTicks = 100, r.BurstCount = 0; }, "Avg. Burst Time", "0 ticks"},
      {"ready waits", [](ProcessRecord& r) { r.ReadyWaitTime = 500, r.ReadyCount = 4; }, "Avg. Waiting Time",
       "125 ticks"},
      {"never admitted", [](ProcessRecord& r) { r.ReadyWaitTime = 500, r.ReadyCount = 0; }, "Avg. Waiting Time",
       "0 ticks"},
      {"ended", [](ProcessRecord& r) { r.ProcessState = ProcessStates::Ended; }, "Process State", "Unknown"},
      {"no parent", [](ProcessRecord& r) { r.ParentIndex = 0; }, "Parent Pid", std::nullopt},
      {"parent", [](ProcessRecord& r) { r.ParentIndex = 2; }, "Parent Pid", "2"},
      {"resource wait",
       [](ProcessRecord& r) { r.ProcessState = ProcessStates::Waiting, r.WaitReason = 1; }, "Resource Pending", ""},
      {"held", [](ProcessRecord& r) { r.ResourcesAllocated = {false, true, false, true}; }, "Resources Allocated",
       "R1 R3 "},
      {"thread", [](ProcessRecord& r) { r.IsThread = true; }, "Thread State", "Ready"},
      {"thread name", [](ProcessRecord& r) { r.IsThread = true; }, "Process Name", std::nullopt},
  };
  AdmitThree();
  const int16_t pid = Admitted[1];
  for (const Case& test : cases) {
    // The copy is put back at the end of each round, so one case's edit does not leak into the
    // next.
    ProcessRecord saved = Sim.ProcessTable[static_cast<size_t>(pid)];
    test.Edit(Sim.ProcessTable[static_cast<size_t>(pid)]);
    PCBForm& pcb = OpenFromReady(pid);
    EXPECT_EQ(ValueOf(pcb, test.Label), test.Value) << test.What;
    // The close has to come before the record is restored. The saved copy dates from before the
    // window was opened, so putting it back under an open window would wipe the record's pointer
    // to it. A window left open would also show the old text to the next case.
    pcb.CloseCommand.RaiseClick();
    ASSERT_EQ(PCBOf(pid), nullptr) << test.What;
    Sim.ProcessTable[static_cast<size_t>(pid)] = saved;
  }
  EXPECT_EQ(Sim.PCBFrms.Count(), 0);
}

TEST_F(PCBWindowTest, TheChainStepsThroughProcessesOnlyAndEndsAtEachEnd) {
  AdmitThree();
  PCBForm& first = OpenFromReady(Admitted[0]);
  EXPECT_FALSE(first.PreviousPCBCommand.Enabled());  // the program below is no process
  EXPECT_FALSE(ValueOf(first, "Previous PCB Process Id"));
  EXPECT_EQ(ValueOf(first, "Next PCB Process Id"), Id(Admitted[1]));
  PCBForm& last = OpenFromReady(Admitted[2]);
  EXPECT_FALSE(last.NextPCBCommand.Enabled());
  EXPECT_FALSE(ValueOf(last, "Next PCB Process Id"));
  EXPECT_EQ(ValueOf(last, "Previous PCB Process Id"), Id(Admitted[1]));

  // NEXT opens a further window and leaves the one it was pressed in, so three are open at the
  // end.
  first.NextPCBCommand.RaiseClick();
  ASSERT_NE(PCBOf(Admitted[1]), nullptr);
  const PCBForm& middle = *PCBOf(Admitted[1]);
  // The buttons keep the pid they lead to as text in Tag.
  EXPECT_EQ(middle.PreviousPCBCommand.Tag(), Id(Admitted[0]));
  EXPECT_EQ(middle.NextPCBCommand.Tag(), Id(Admitted[2]));
  EXPECT_EQ(ValueOf(middle, "Process Name"), "B");
  EXPECT_EQ(Sim.PCBFrms.Count(), 3);
}

TEST_F(PCBWindowTest, AskingAgainBringsTheSameWindowUnchanged) {
  AdmitThree();
  PCBForm& pcb = OpenFromReady(Admitted[0]);
  const std::string before = pcb.PCBInfoTextBox.Text();
  Start();
  // A has moved from READY to RUNNING by now, so text made afresh would differ from the copy taken
  // above.
  ASSERT_TRUE(RunUntil([this] { return OS.Running.Find(Admitted[0]) >= 0; }));
  // Clearing the foreground makes sure that the second request is what brings the window forward.
  Platform.Foreground = nullptr;
  DoubleClickRow(OS.Running, OS.RProcessListView, Admitted[0]);
  EXPECT_EQ(PCBOf(Admitted[0]), &pcb);
  EXPECT_EQ(Sim.PCBFrms.Count(), 1);
  EXPECT_EQ(pcb.PCBInfoTextBox.Text(), before);
  EXPECT_EQ(Platform.Foreground, &pcb);
}

TEST_F(PCBWindowTest, ClosingDestroysTheWindowAndTheNextRequestShowsTheRecordAsItIsNow) {
  AdmitThree();
  // The reference is used for this one click and not kept, because closing destroys the window.
  OpenFromReady(Admitted[2]).CloseCommand.RaiseClick();
  EXPECT_EQ(PCBOf(Admitted[2]), nullptr);
  EXPECT_EQ(Sim.PCBFrms.Count(), 0);
  // The edit falls between two windows: the old one is gone, and the next reads 5 from the record
  // instead of the default 3.
  Sim.ProcessTable[static_cast<size_t>(Admitted[2])].Priority = 5;
  EXPECT_EQ(ValueOf(OpenFromReady(Admitted[2]), "Priority"), "5");
  PCBOf(Admitted[2])->QueryClose();  // the window's close box
  EXPECT_EQ(Sim.PCBFrms.Count(), 0);
}

TEST_F(PCBWindowTest, ThePCBOfAPidOutsideTheTableOpensNothing) {
  AdmitThree();
  // The table's size is the first pid past its end, the last valid one being one less; the other
  // two lie below the table and far above it.
  for (int16_t pid : {int16_t{-1}, ProcessTableSize(Sim.ProcessTable), int16_t{999}}) OS.ShowPCBInfo(pid);
  OS.QProcessListView.SetSelectedIndex(-1);
  OS.QProcessListView.DblClick();  // no entry selected
  EXPECT_EQ(Sim.PCBFrms.Count(), 0);
}

TEST_F(PCBWindowTest, ShowPCBInTheCPUWindowStepsThroughEveryRecord) {
  AdmitThree();
  // With no row selected the command has no process to show and opens nothing.
  Cpu0.ProgramInfoListView.SetSelectedIndex(-1);
  Cpu0.ShowPCBCommand.RaiseClick();
  EXPECT_EQ(Sim.PCBFrms.Count(), 0);

  SelectProgramRow(Admitted[0]);
  Cpu0.ShowPCBCommand.RaiseClick();
  ASSERT_NE(PCBOf(Admitted[0]), nullptr);
  PCBForm& pcb = *PCBOf(Admitted[0]);
  // A is in READY, yet the first window line names the CPU, because here the CPU window asked and
  // not the OS.
  EXPECT_EQ(ValueOf(pcb, "CPU Id"), "0");
  EXPECT_TRUE(pcb.ShowAllPCB);
  // The program itself is a member of the chain in this mode, and NEXT keeps the mode.
  EXPECT_EQ(ValueOf(pcb, "Previous PCB Process Id"), Id(ProgramPid));
  // Opened from the OS, A has its PREVIOUS button disabled; in this mode the button leads to the
  // program's own record.
  pcb.PreviousPCBCommand.RaiseClick();
  ASSERT_NE(PCBOf(ProgramPid), nullptr);
  EXPECT_TRUE(PCBOf(ProgramPid)->ShowAllPCB);
  EXPECT_EQ(ValueOf(*PCBOf(ProgramPid), "Process State"), "Loaded");
}

TEST_F(PCBWindowTest, AButtonThatPointsAtALibraryDoesNothing) {
  AdmitThree();
  Sim.ProcessTable[static_cast<size_t>(Admitted[1])].IsLibrary = -1;
  PCBForm& pcb = OpenFromReady(Admitted[0]);
  // The press does not skip ahead to C either: A's window is still the only one.
  pcb.NextPCBCommand.RaiseClick();
  EXPECT_EQ(PCBOf(Admitted[1]), nullptr);
  EXPECT_EQ(Sim.PCBFrms.Count(), 1);
}

TEST_F(PCBWindowTest, DeletingAReadyInstanceClosesItsPCBAndRelinksTheOthers) {
  AdmitThree();
  PCBForm& first = OpenFromReady(Admitted[0]);
  // B needs a window of its own here. A's NEXT is moved on to C when B is deleted with its window
  // open; in the next test B has none, and A's button keeps naming it.
  OpenFromReady(Admitted[1]);
  ASSERT_EQ(first.NextPCBCommand.Tag(), Id(Admitted[1]));
  SelectProgramRow(Admitted[1]);
  Cpu0.DeleteCommandButton.RaiseClick();
  EXPECT_FALSE(Sim.ProcessTable[static_cast<size_t>(Admitted[1])].InUse);
  EXPECT_EQ(OS.Ready.Find(Admitted[1]), -1);
  EXPECT_EQ(PCBOf(Admitted[1]), nullptr);
  EXPECT_EQ(Sim.PCBFrms.Count(), 1);
  EXPECT_EQ(first.NextPCBCommand.Tag(), Id(Admitted[2]));
}

// A window opened for a removed pid outlives the record; once a new process has taken the
// slot and opened its own PCB, closing the old window leaves the new one in place.
TEST_F(PCBWindowTest, AnOldWindowForAReusedSlotLeavesTheNewRecordsWindowAlone) {
  AdmitThree();
  PCBForm& first = OpenFromReady(Admitted[0]);
  SelectProgramRow(Admitted[1]);
  Cpu0.DeleteCommandButton.RaiseClick();  // B had no PCB window: A's NEXT still names it
  ASSERT_EQ(first.NextPCBCommand.Tag(), Id(Admitted[1]));
  // The freed slot still holds B's data, so the window opens and shows the old name.
  first.NextPCBCommand.RaiseClick();
  PCBForm* old = PCBOf(Admitted[1]);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(ValueOf(*old, "Process Name"), "B");

  // D's pid is found as the one in READY that was not there before.
  const std::vector<int16_t> before = Pids(OS.Ready);
  CreateProcess("D");
  int16_t reused = -1;
  for (int16_t pid : Pids(OS.Ready))
    if (std::find(before.begin(), before.end(), pid) == before.end()) reused = pid;
  // The rest makes sense only if D got B's freed slot, so the test stops here otherwise.
  ASSERT_EQ(reused, Admitted[1]);
  PCBForm& fresh = OpenFromReady(reused);
  EXPECT_NE(&fresh, old);
  EXPECT_EQ(ValueOf(fresh, "Process Name"), "D");
  // Closing must clear the record's pointer only if it refers to the window being closed. Here it
  // already refers to D's, which has to stay.
  old->CloseCommand.RaiseClick();
  EXPECT_EQ(PCBOf(reused), &fresh);
  DoubleClickRow(OS.Ready, OS.QProcessListView, reused);
  EXPECT_EQ(PCBOf(reused), &fresh);
  // Of the three windows opened, B's old one is closed, which leaves those of A and D. The second
  // double-click added none.
  EXPECT_EQ(Sim.PCBFrms.Count(), 2);
}

// The window stays when the CPU whose OS opened it closes; its buttons then open nothing.
TEST_F(PCBWindowTest, APCBOpenedThroughAClosedCPUsOSStaysAndStepsNoFurther) {
  AdmitThree();
  SimForm& cpu1 = *Sim.StartCpu();
  // The process table is shared, so CPU 1's OS can show a process that was admitted on CPU 0.
  cpu1.OSUserFrm->ShowPCBInfo(Admitted[0]);
  ASSERT_NE(PCBOf(Admitted[0]), nullptr);
  PCBForm& pcb = *PCBOf(Admitted[0]);
  EXPECT_EQ(ValueOf(pcb, "OS Id"), "1");
  Sim.ReleaseCpu(1);
  // The window's link to its OS is null after the release, so a press can tell that there is no OS
  // left to ask.
  EXPECT_EQ(pcb.OSUserFrm(), nullptr);
  pcb.NextPCBCommand.RaiseClick();
  EXPECT_EQ(PCBOf(Admitted[1]), nullptr);
  EXPECT_EQ(Sim.PCBFrms.Count(), 1);
}

TEST_F(PCBWindowTest, ValueColumnsToggleAndCheckBoxesOnlyShowTheSavedWatches) {
  AdmitThree();
  ProcessRecord& record = Sim.ProcessTable[static_cast<size_t>(Admitted[0])];
  record.SavedStackDepth = 2;
  // The second value of a stack entry is its watch flag, which the list shows as a tick.
  record.SavedStack[0] = {255, true};
  record.SavedStack[1] = {-1, false};
  record.SavedRegisters.at(1) = SavedRegisterEntry{.Value = 26, .WatchOn = true, .WatchRule = "> ", .WatchValue = "10"};
  record.SavedRegisters.resize(4);  // the set grew after the record was made
  PCBForm& pcb = OpenFromReady(Admitted[0]);
  ListView& stack = pcb.StackListView;
  ListView& registers = pcb.RegSetListView;
  ASSERT_EQ(stack.Count(), 2);
  EXPECT_EQ(stack.Item(0).Text(), "255");
  EXPECT_TRUE(stack.Item(0).Checked);
  EXPECT_EQ(registers.Cell(1, "REGVALUE"), "26");
  EXPECT_EQ(registers.Cell(1, "WCONDITION"), "> ");
  EXPECT_EQ(registers.Cell(1, "WVALUE"), "10");
  EXPECT_TRUE(registers.Item(1).Checked);
  // The record holds four saved registers, so the last row has no entry behind it and shows 0.
  EXPECT_EQ(registers.Cell(Sim.RegisterCount - 1, "REGVALUE"), "0");

  stack.ColumnClick(0);
  EXPECT_EQ(stack.ColumnHeaders()[0].Text, "Val(H)");
  EXPECT_EQ(stack.Item(0).Text(), "FF");
  // Hexadecimal shows the 16-bit pattern, so -1 becomes FFFF, while 255 is FF.
  EXPECT_EQ(stack.Item(1).Text(), "FFFF");
  registers.ColumnClick(0);  // not the value column
  EXPECT_EQ(registers.ColumnHeaders()[1].Text, "Val(D)");
  registers.ColumnClick(1);
  // 26 is 1 * 16 + 10, hence 1A. Another click on the same column goes back to decimal.
  EXPECT_EQ(registers.Cell(1, "REGVALUE"), "1A");
  registers.ColumnClick(1);
  EXPECT_EQ(registers.ColumnHeaders()[1].Text, "Val(D)");
  EXPECT_EQ(registers.Cell(1, "REGVALUE"), "26");

  // A person ticks or unticks a box: the list sets it, and the window takes it back.
  for (ListView* list : {&stack, &registers}) {
    // Row 1 is unticked in the stack and ticked in the registers, so the change is taken back in
    // both directions. SetChecked plays the list's own change and ItemCheck the event that follows
    // it.
    const bool was = list->Item(1).Checked;
    list->SetChecked(1, !was);
    list->ItemCheck(1);
    EXPECT_EQ(list->Item(1).Checked, was) << list->Name();
  }
}

TEST_F(PCBWindowTest, AProcessLabelOfTheGraphOpensItsPCB) {
  AdmitThree();
  ResourceAllocGraphForm& graph = *Sim.ResourceAllocGraphFrm;
  // A resource label opens no PCB; only the P label with a pid after it does.
  graph.ObjLabelDblClick("R1");
  EXPECT_EQ(Sim.PCBFrms.Count(), 0);
  graph.ObjLabelDblClick("P" + Id(Admitted[2]));
  ASSERT_NE(PCBOf(Admitted[2]), nullptr);
  EXPECT_FALSE(ValueOf(*PCBOf(Admitted[2]), "CPU Id"));
  // The window belongs to CPU 0's OS, as if it had been opened from a queue, so its buttons have
  // an OS to work through.
  EXPECT_EQ(PCBOf(Admitted[2])->OSUserFrm(), &OS);
}

}  // namespace
}  // namespace pentavore
