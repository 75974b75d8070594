// The process list and the process tree: what they show of the process table as the OS
// runs, the list's sorting, and their buttons.

#include <memory>

#include "os/compiled_process_fixture.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/process_tree_form.h"
#include "os/monitor/prog_profile_form.h"

namespace pentavore {
namespace {

class PlProcessList : public CompiledProcesses {
 protected:
  // A person opens the list with VIEW PROCESS LIST... and the tree from it.
  PlProcessList() : List(Sim.ProcessListWindow()), Tree(Sim.ProcessTreeWindow()) {
    OS.PTreeCommand.RaiseClick();
    List.ProcessTreeCommand.RaiseClick();
  }
  ~PlProcessList() override {
    // The record holds a plain pointer to the fixture's profile window. It is cleared here because
    // the members, OwnProfile_ among them, are destroyed after this body and before the base
    // class.
    if (Attached_) Attached_->ProfileWindow = nullptr;
  }

  std::vector<std::string> Cells(const std::string& Key) const { return Column(List.ProcessListView, Key); }
  // Rows are found by their tag, the pid as text, because sorting moves them and a row number says
  // nothing about the process.
  int RowOf(int16_t Pid) const {
    for (int row = 0; row < List.ProcessListView.Count(); ++row)
      if (List.ProcessListView.Item(row).Tag == std::to_string(Pid)) return row;
    return -1;
  }
  std::string Cell(int16_t Pid, const std::string& Key) const {
    const int row = RowOf(Pid);
    // A missing row gives a text that matches no expected cell, so the test reports a mismatch
    // instead of reading row -1.
    return row < 0 ? "(no row)" : List.ProcessListView.Cell(row, Key);
  }
  // A person clicks the process's row.
  void ClickRow(int16_t Pid) {
    const int row = RowOf(Pid);
    ASSERT_GE(row, 0);
    // The selection is set before the click is raised, as the list would have it when a person
    // clicks.
    List.ProcessListView.SetSelectedIndex(row);
    List.ProcessListView.ItemClick(row);
  }
  void ClickHeader(const std::string& Key) { List.ProcessListView.ColumnClick(List.ProcessListView.ColumnIndex(Key)); }
  // The parent's key of the pid's node, "(none)" without a node.
  std::string ParentNode(int16_t Pid) const {
    // A process's node has the key PNODE followed by its pid, while the root's key is ROOTNODE.
    const TreeNode* node = Tree.ProcessTreeView.Find("PNODE" + std::to_string(Pid));
    return node ? node->ParentKey : "(none)";
  }
  std::string NodeText(int16_t Pid) const {
    const TreeNode* node = Tree.ProcessTreeView.Find("PNODE" + std::to_string(Pid));
    return node ? node->Text : "(none)";
  }
  // The profile window of a profiled process; one of the test's own when the process has none.
  ProgProfileForm& ProfileWindowOf(int16_t Pid) {
    // A window the record already has is returned as it is. Otherwise one is made, and there is
    // room for one only: a second process without a window would replace the first one's while its
    // record still pointed there. Attached_ points into the process table, so no process should be
    // created afterwards.
    ProcessRecord& record = Sim.ProcessTable[Pid];
    if (!record.ProfileWindow) {
      OwnProfile_ = std::make_unique<ProgProfileForm>(Sim, Pid);
      record.ProfileWindow = OwnProfile_.get();
      Attached_ = &record;
    }
    return *record.ProfileWindow;
  }

  ProcessListForm& List;
  ProcessTreeForm& Tree;

 private:
  std::unique_ptr<ProgProfileForm> OwnProfile_;
  ProcessRecord* Attached_ = nullptr;
};

// Two processes of a program whose main part starts a thread and waits for it.
TEST_F(PlProcessList, ProcessesAndThreadsAreListedAndStandUnderTheirCreators) {
  // CALL W starts the thread and WAIT holds the creator until it is done. The WAIT(2) inside W
  // keeps the thread from ending at once, so it can be seen in the list.
  CompileAndLoad({"PROGRAM FIB", "SUB W AS THREAD", "WAIT(2)", "END SUB", "CALL W", "WAIT", "END"});
  const int16_t first = CreateProcess("A"), second = CreateProcess("B");
  ASSERT_GE(second, 0);
  EXPECT_EQ(Cells("PID"), (std::vector<std::string>{std::to_string(first), std::to_string(second)}))
      << "the program itself is no row";
  EXPECT_EQ(Cell(first, "NAME"), "FIB");
  EXPECT_EQ(Cell(second, "NAME"), "FIB");
  EXPECT_EQ(Cell(second, "STATUS"), "Ready");
  EXPECT_EQ(Cell(first, "STATUS"), "Ready") << "the CPU window followed the second process; the first stays READY";
  EXPECT_EQ(Cell(second, "CPU"), "") << "no CPU yet";
  EXPECT_EQ(Cell(second, "PRIORITY"), "3");
  EXPECT_EQ(Cell(second, "PPID"), std::to_string(Sim.ProcessTable[second].ParentIndex));
  EXPECT_EQ(Cell(second, "MEMORY"), std::to_string(Sim.ProcessTable[second].AllocatedPages));
  EXPECT_EQ(NodeText(second), "FIB: Pid " + std::to_string(second) + ", Ready");

  Start();
  ASSERT_TRUE(RunLongUntil([&] { return !OS.Running.Empty(); }));
  // The pid is taken from RUNNING itself, so the test does not depend on which process is chosen
  // first.
  const int16_t running = OS.Running.Entries().front().Pid;
  EXPECT_EQ(Cell(running, "CPU"), "0");
  EXPECT_EQ(Cell(running, "STATUS"), "Running");
  EXPECT_EQ(NodeText(running), "FIB: CPU 0, Pid " + std::to_string(running) + ", Running");

  // Both threads must exist before the tree is read. The second wait is separate because a process
  // is still running when it starts its thread and reaches WAITING only later.
  ASSERT_TRUE(RunLongUntil([&] { return ThreadsOf(first).size() == 1 && ThreadsOf(second).size() == 1; }));
  ASSERT_TRUE(RunLongUntil([&] { return Holds(OS.Waiting, first); }));
  const int16_t thread = ThreadsOf(first).front();
  EXPECT_NE(RowOf(thread), -1);
  EXPECT_EQ(Cell(thread, "PPID"), std::to_string(first));
  EXPECT_EQ(Cell(first, "STATUS"), "Waiting");
  EXPECT_EQ(Cell(thread, "NAME"), Sim.ProcessTable[thread].ProgramName);

  const TreeNode* root = Tree.ProcessTreeView.Find("ROOTNODE");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Text, "Root Process");
  // The root stands for no process, and -1 cannot be mistaken for a pid; 0 could, since pid 0 is a
  // valid one.
  EXPECT_EQ(root->Tag, -1);
  EXPECT_EQ(ParentNode(first), "ROOTNODE");
  EXPECT_EQ(ParentNode(second), "ROOTNODE");
  EXPECT_EQ(ParentNode(thread), "PNODE" + std::to_string(first));
  EXPECT_EQ(ParentNode(ThreadsOf(second).front()), "PNODE" + std::to_string(second));
  EXPECT_EQ(Tree.ProcessTreeView.Find("PNODE" + std::to_string(thread))->Tag, thread);
  for (const TreeNode& node : Tree.ProcessTreeView.Nodes()) EXPECT_TRUE(node.Expanded) << node.Key;

  // Closed while the session runs to its end, both show the end when opened again.
  List.QueryClose();
  Tree.QueryClose();
  ASSERT_TRUE(RunLongToTheEnd());
  // All processes have ended by now, so rows still listed prove that a closed list is not
  // refreshed.
  EXPECT_GT(List.ProcessListView.Count(), 0) << "left as it was closed";
  // Opening the list rebuilds it, and the tree is rebuilt by its own button in the list.
  OS.PTreeCommand.RaiseClick();
  EXPECT_EQ(List.ProcessListView.Count(), 0);
  List.ProcessTreeCommand.RaiseClick();
  EXPECT_EQ(Tree.ProcessTreeView.Count(), 1) << "the root alone";
}

// Every state a record can be in, as the list and the tree write it; an ended record still
// in use is "Unknown".
TEST_F(PlProcessList, StatesAreWrittenAsTextsAndAnEndedRecordIsUnknown) {
  LoadLoopProgram("LOOP", 0);
  const int16_t pid = CreateProcess("A");
  const std::vector<std::pair<int16_t, std::string>> cases{{ProcessStates::Loaded, "Loaded"},
                                                           {ProcessStates::Ready, "Ready"},
                                                           {ProcessStates::Running, "Running"},
                                                           {ProcessStates::Waiting, "Waiting"},
                                                           {ProcessStates::BlockedWaiting, "Blocked waiting"},
                                                           {ProcessStates::Ended, "Unknown"},
                                                           {-1, "Unknown"}};
  for (const auto& [state, text] : cases) {
    // The state is written straight into the record, which stays in use, and one refresh must
    // bring it to both windows. -1 is no known state and falls to the same text as Ended.
    Sim.ProcessTable[pid].ProcessState = state;
    OS.DisplayProcessList();
    EXPECT_EQ(Cell(pid, "STATUS"), text);
    EXPECT_EQ(NodeText(pid), "LOOP: Pid " + std::to_string(pid) + ", " + text);
  }
}

// Text order: the first click of the run descending ("9" above "10"), then ascending, and
// the order holds through later refreshes.
TEST_F(PlProcessList, AHeaderClickSortsByTextReversingEachTime) {
  LoadLoopProgram("LOOP", 0);
  // Pids of one and two digits are both needed, as only there do text order and number order
  // differ.
  std::vector<int16_t> pids;
  while (pids.empty() || pids.back() < 11) pids.push_back(CreateProcess("P"));
  const auto position = [&](int16_t Pid) { return RowOf(Pid); };
  ASSERT_LT(position(9), position(10)) << "pid order before any click";
  // Text is compared character by character: "9" comes after "10" because 9 is greater than 1, so
  // descending order puts it on top. Among the pids that begin with 1, 11 stands above 10.
  ClickHeader("PID");
  EXPECT_LT(position(9), position(10));
  EXPECT_GT(position(10), position(11)) << "descending: 9 ... 2, 11, 10";
  // Ascending order now gives 10, 11, 2 and so on up to 9.
  ClickHeader("PID");
  EXPECT_LT(position(10), position(11));
  EXPECT_LT(position(11), position(2));
  EXPECT_GT(position(9), position(10));

  // A new process makes the list rebuild. Its pid also begins with 1, so it belongs above 2;
  // appended at the end it would fail.
  const int16_t later = CreateProcess("P");
  EXPECT_LT(position(10), position(9)) << "the order holds through the refresh";
  EXPECT_LT(position(later), position(2)) << std::to_string(later) << " stands by its text";

  // Another column: the order is reversed again, so descending.
  const int16_t urgent = CreateProcess("U", 6);
  // The direction is shared by all columns and turns with each click: descending, ascending and
  // now descending again. Ascending would put the 6 last.
  ClickHeader("PRIORITY");
  EXPECT_EQ(RowOf(urgent), 0) << "priority 6 above the 3s";
}

TEST_F(PlProcessList, ElapsedTimeIsWholeSecondsHalvesToEven) {
  LoadLoopProgram("LOOP", 0);
  struct Case {
    int Milliseconds;
    std::string Shown;
  };
  // Halves go to the even second: 3.5 and 4.5 both show 4, 1.5 and 2.5 both show 2. One
  // millisecond past the half, 2.501, gives 3.
  for (const Case& c : {Case{3500, "4"}, Case{4500, "4"}, Case{1500, "2"}, Case{2500, "2"}, Case{2501, "3"},
                        Case{499, "0"}}) {
    // Each case has a new process, whose elapsed time starts at zero whatever time earlier cases
    // used up.
    const int16_t pid = CreateProcess("P");
    Platform.Advance(c.Milliseconds);
    List.DisplayProcessList();
    EXPECT_EQ(Cell(pid, "ELAPSEDTIME"), c.Shown) << c.Milliseconds << " ms";
  }
}

// Two rules set the button: a rebuild enables it whenever there are rows, and a click on a row
// sets it by that process's profiling. The later of the two wins.
TEST_F(PlProcessList, ProfileIsEnabledByRowsAndByTheClickedProcesssProfiling) {
  LoadLoopProgram("LOOP", 0);
  EXPECT_FALSE(List.ProfileCommand.Enabled()) << "no rows yet";
  const int16_t plain = CreateProcess("A");
  EXPECT_TRUE(List.ProfileCommand.Enabled()) << "a rebuild with a row";
  ClickRow(plain);
  EXPECT_FALSE(List.ProfileCommand.Enabled());
  // The window in front is remembered, so that a profile window brought forward by mistake would
  // show.
  const auto* foreground = Platform.Foreground;
  List.ProfileCommand.RaiseClick();
  EXPECT_EQ(Platform.Foreground, foreground) << "nothing for a process without profiling";

  CompilerUserForm& compiler = *Sim.CompilerUserFrm;
  compiler.CurrentSourceBox().SetText("PROGRAM PROF\r\nSUB WORK PROFILE\r\nEND SUB\r\nCALL WORK\r\nEND\r\n");
  ASSERT_TRUE(compiler.CompileCurrentSource());
  // Profiling is ticked before the transfer, and the OS window's own box before the process is
  // created; the record then has ProfilingOn set.
  compiler.ProfilingReqCheck.SetValue(1);
  compiler.TransferCommandButton.RaiseClick();
  ASSERT_TRUE(OS.DispProfileOnExitCheck.Enabled());
  OS.DispProfileOnExitCheck.SetValue(1);
  const int16_t profiled = CreateProcess("B");
  ASSERT_TRUE(Sim.ProcessTable[profiled].ProfilingOn);
  // The window must be in the record before PROFILE is clicked, since this is the one expected in
  // front.
  ProgProfileForm& profile = ProfileWindowOf(profiled);
  ClickRow(profiled);
  EXPECT_TRUE(List.ProfileCommand.Enabled());
  List.ProfileCommand.RaiseClick();
  EXPECT_EQ(Platform.Foreground, &profile);
  EXPECT_TRUE(profile.Visible());

  ClickRow(plain);
  EXPECT_FALSE(List.ProfileCommand.Enabled());
  // The rebuild enables the button although the selected process has no profiling. The selection
  // is checked by tag, so it must follow the process and not the row number.
  List.DisplayProcessList();
  EXPECT_TRUE(List.ProfileCommand.Enabled()) << "enabled again by the next rebuild";
  EXPECT_EQ(List.ProcessListView.Item(List.ProcessListView.SelectedIndex()).Tag, std::to_string(plain))
      << "the selection stays on its process";
}

TEST_F(PlProcessList, TreeAndPcbButtonsNeedAProcess) {
  LoadLoopProgram("LOOP", 0);
  const int16_t pid = CreateProcess("A");
  List.ProcessTreeCommand.RaiseClick();
  EXPECT_TRUE(Tree.Visible());
  EXPECT_EQ(Platform.Foreground, &Tree);
  EXPECT_EQ(ParentNode(pid), "ROOTNODE");

  // PCB is tried with the root selected, then with no node, then with no row in the list. None of
  // these names a process, so no record may get a PCB window, no notice appears and the tree stays
  // in front.
  Tree.ProcessTreeView.SetSelectedKey("ROOTNODE");
  Tree.PCBCommand.RaiseClick();
  Tree.ProcessTreeView.SetSelectedKey({});
  Tree.PCBCommand.RaiseClick();
  List.ProcessListView.SetSelectedIndex(-1);
  List.PCBCommand.RaiseClick();
  List.ProfileCommand.RaiseClick();
  for (const ProcessRecord& record : Sim.ProcessTable) EXPECT_EQ(record.PCBWindow, nullptr);
  EXPECT_TRUE(Platform.Boxes.empty());
  EXPECT_EQ(Platform.Foreground, &Tree);
}

// A loosely coupled CPU 1 runs three processes of a program of its own, the run's first
// record, and is closed: its records leave their slots, slot 0 among them. OS 0's next three
// processes take slots 0, 1 and 2; each is a row and a node, and the thread that the process
// in slot 0 starts stands under it.
TEST_F(PlProcessList, ProcessesInTheSlotsAClosedCpuLeftAreAllListedSlotZeroIncluded) {
  Cpu0.CouplingLooseOption.SetValue(true);
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm& cpu1 = *Sim.Cpu(1);
  OSUserForm& os1 = *cpu1.OSUserFrm;
  // The program must get slot 0, or closing CPU 1 would not free the slot this test is about.
  ASSERT_EQ(CreateProgram(cpu1, "OWN", 0), 0);
  // The code loops for ever, so CPU 1 is still busy when it is closed and both questions below are
  // asked.
  AppendCode(cpu1, {"L:", "NOP", "JMP $L"});
  for (int i = 0; i < 3; ++i) os1.LoadProgramButton.RaiseClick();
  os1.StartCommandButton.RaiseClick();
  ASSERT_TRUE(RunLongUntil([&] { return os1.Running.Count() > 0; }));
  // FIB is loaded while CPU 1's records still fill the low slots, so its own record goes further
  // up. Loaded after the closing, it could take slot 0 and the processes would not get 0, 1 and 2.
  CompileAndLoad({"PROGRAM FIB", "SUB W AS THREAD", "WAIT(2)", "END SUB", "CALL W", "WAIT", "END"});
  Platform.ScriptAnswer(Answer::Ok);   // "CPU is busy..."
  Platform.ScriptAnswer(Answer::Yes);  // "Stopping CPU 1..."
  // Closing runs as a task that waits for its answers, and the advance lets it finish. From here
  // on cpu1 and os1 must not be used.
  cpu1.Perform(&Platform.Tasks(), [&cpu1] { cpu1.QueryClose(); });
  Platform.Advance(1000);
  ASSERT_EQ(Sim.Cpu(1), nullptr);

  for (const char* name : {"A", "B", "C"}) CreateProcess(name);
  // Slots are filled again from the lowest, so the first process is pid 0. Code that took 0 to
  // mean no process would lose its row or its node.
  ASSERT_EQ(Pids(OS.Ready), (std::vector<int16_t>{0, 1, 2}));
  EXPECT_EQ(Cells("PID"), (std::vector<std::string>{"0", "1", "2"}));
  for (const int16_t pid : {0, 1, 2}) EXPECT_EQ(ParentNode(pid), "ROOTNODE") << pid;

  Start();
  ASSERT_TRUE(RunLongUntil([&] { return ThreadsOf(0).size() == 1; }));
  // The thread's parent index is 0, a real process here. Read as no parent, it would put the
  // thread under the root.
  const int16_t thread = ThreadsOf(0).front();
  EXPECT_EQ(Cell(thread, "PPID"), "0");
  EXPECT_EQ(ParentNode(thread), "PNODE0");
}

}  // namespace
}  // namespace pentavore
