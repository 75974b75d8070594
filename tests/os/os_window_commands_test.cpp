// The OS window's view commands: each button brings its window in front of the user, the
// queues' SHOW MEMORY shows the selected process's data memory, the "Auto" base-address
// box and CLOSE.

#include "compiler/window/compiler_user_form.h"
#include "compiler/window/program_tool_form.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "os/monitor/cpu_utilisation_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/resources_form.h"
#include "os/os_fixture.h"

namespace pentavore {
namespace {

// Drives the OS window's buttons and boxes as a person would and checks the result on the other
// windows of the same simulator. PressOnViewsPage opens the page before it raises the click, and
// InFront judges the outcome. The remaining tests press commands or set boxes directly and read
// back what the form then shows.
class OSWindowCommands : public OSFixture {
 protected:
  // The person opens the "Views" page and presses the button.
  void PressOnViewsPage(Button& Command) {
    OS.ControlTabStrip.SelectTab(2);
    Command.RaiseClick();
  }
  // Both conditions count: the platform must name this window as its foreground, and the form
  // itself must be shown.
  bool InFront(const Form& Window) const { return Platform.Foreground == &Window && Window.Visible(); }
};

TEST_F(OSWindowCommands, EachViewButtonBringsItsWindowForward) {
  // The members are references, so every window in the table has to exist before the first button
  // is pressed.
  const struct {
    Button& Command;
    Form& Window;
  } cases[] = {
      {OS.CompilerCommand, *Sim.CompilerUserFrm},     {OS.CPUUtilCommand, Sim.CPUUtilisationWindow()},
      {OS.LogCommand, *Sim.OSLogFrm},                 {OS.MemoryCommand, *Sim.MemoryFrm},
      {OS.PTreeCommand, Sim.ProcessListWindow()},     {OS.ReadyQCommand, *OS.ReadyQueueFrm},
      {OS.ViewResourcesCommand, Sim.ResourcesWindow()}, {OS.CPU0Command, Cpu0},
  };
  for (const auto& command : cases) {
    SCOPED_TRACE(command.Command.Name());
    // Each round starts with the OS window in front, so the command has to take the foreground
    // from it and no case builds on the one before.
    Platform.BringToForeground(OS);
    PressOnViewsPage(command.Command);
    EXPECT_TRUE(InFront(command.Window));
  }
}

TEST_F(OSWindowCommands, HelpOpensTheHelperToolOnItsOSTab) {
  ProgramToolForm& helper = *Sim.ProgramToolFrm;
  OS.ControlTabStrip.SelectTab(3);
  OS.HelpCommand.RaiseClick();
  EXPECT_TRUE(InFront(helper));
  EXPECT_EQ(helper.HelperTabStrip.SelectedTab(), 3);
  EXPECT_EQ(helper.PageFrame.Caption(), "OS HELP INFORMATION");
}

TEST_F(OSWindowCommands, ShowMemoryShowsTheSelectedProcessesDataMemoryAndNothingForAnEmptyQueue) {
  for (Button* show : {&OS.RMemoryCommand, &OS.QMemoryCommand, &OS.WMemoryCommand}) {
    // With no process there is no window to look at, so a copy of the recorded window moves is
    // compared with the list after the press.
    const std::vector<std::string> movesBefore = Platform.WindowMoves;
    show->RaiseClick();
    EXPECT_EQ(Platform.WindowMoves, movesBefore) << show->Name();
  }
  LoadLoopProgram("P", 0);
  CreateProcess("A");
  const int16_t second = CreateProcess("B");
  MemoryPageForm* memory = Sim.ProcessTable[second].DataMemoryWindow;
  ASSERT_NE(memory, nullptr);
  // Entries but none selected: no process is meant.
  OS.QMemoryCommand.RaiseClick();
  EXPECT_FALSE(memory->Visible());
  // B stands second in READY, so a command that took the first row regardless of the selection
  // would not bring up this window.
  OS.QProcessListView.SetSelectedIndex(OS.Ready.Find(second));
  OS.QProcessListView.ItemClick(OS.Ready.Find(second));
  OS.QMemoryCommand.RaiseClick();
  EXPECT_TRUE(InFront(*memory));
}

TEST_F(OSWindowCommands, TickingAutoAfterTypingAnAddressShowsMinusOneAgain) {
  OS.ProgramTabStrip.SelectTab(2);
  OS.AutoBaseAddressCheck.SetValue(0);
  EXPECT_TRUE(OS.BaseAddressText.Enabled());
  OS.BaseAddressText.SetText("200");
  OS.AutoBaseAddressCheck.SetValue(1);
  EXPECT_FALSE(OS.BaseAddressText.Enabled());
  EXPECT_EQ(OS.BaseAddressText.Text(), "-1");
  // Unticking only unlocks the box: the typed 200 was replaced by -1 at the tick and does not come
  // back.
  OS.AutoBaseAddressCheck.SetValue(0);
  EXPECT_TRUE(OS.BaseAddressText.Enabled());
  EXPECT_EQ(OS.BaseAddressText.Text(), "-1");
}

TEST_F(OSWindowCommands, TheFamilyBoxSetsWhetherChildrenDieWithTheirParent) {
  OS.ParentDiesChildrenDieCheck.SetValue(0);
  EXPECT_FALSE(OS.ParentDiesChildrenDie);
  OS.ParentDiesChildrenDieCheck.SetValue(1);
  EXPECT_TRUE(OS.ParentDiesChildrenDie);
}

TEST_F(OSWindowCommands, CloseHidesTheWindowAndTheCPUWindowShowsItAgainUnchanged) {
  LoadLoopProgram("P", 0);
  const int16_t pid = CreateProcess("A", 5);
  // Scheme and priority are moved off their defaults, FCFS and 3, so a window that was rebuilt
  // instead of hidden would fail the last checks.
  Choose(OS.PriorityOptionButton);
  OS.Show();
  OS.CloseCommand.RaiseClick();
  EXPECT_FALSE(OS.Visible());
  Cpu0.OSXCommand.RaiseClick();
  EXPECT_TRUE(InFront(OS));
  EXPECT_EQ(Pids(OS.Ready), std::vector<int16_t>{pid});
  EXPECT_TRUE(OS.PriorityOptionButton.Value());
  EXPECT_EQ(OS.PriorityComboBox.Text(), "5");
}

}  // namespace
}  // namespace pentavore
