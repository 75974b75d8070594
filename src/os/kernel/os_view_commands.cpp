// The OS window's view commands: the buttons that bring the other windows forward, the
// memory and PCB of a queued process, and the "Auto" base address and family boxes.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/program_tool_form.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/cpu_utilisation_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/resources_form.h"
#include "programs/process_table.h"
#include "shell/force_fore.h"

namespace pentavore {
namespace {

// The help tool's tab of the OS topics.
constexpr int kOSHelperTab = 3;

}  // namespace

// The handlers test a window's pointer at the click, not here, so a window that appears after the
// binding still opens and a null one makes the click do nothing. They hold this form's address, so
// the form must stay where it is while they are bound.
void OSUserForm::BindViewCommands() {
  AutoBaseAddressCheck.Click = [this] { AutoBaseAddressCheckClick(); };
  ParentDiesChildrenDieCheck.Click = [this] { ParentDiesChildrenDie = ParentDiesChildrenDieCheck.Ticked(); };
  CPU0Command.Click = [this] {
    if (SimFrm) BringForward(*SimFrm);
  };
  CompilerCommand.Click = [this] {
    if (Sim.CompilerUserFrm) BringForward(*Sim.CompilerUserFrm);
  };
  CPUUtilCommand.Click = [this] { BringForward(Sim.CPUUtilisationWindow()); };
  LogCommand.Click = [this] {
    if (Sim.OSLogFrm) BringForward(*Sim.OSLogFrm);
  };
  LibraryCommand.Click = [this] { LibraryCommandClick(); };
  MemoryCommand.Click = [this] {
    if (Sim.MemoryFrm) BringForward(*Sim.MemoryFrm);
  };
  PTreeCommand.Click = [this] {
    // The list is refreshed before its window comes forward.
    DisplayProcessList();
    BringForward(Sim.ProcessListWindow());
  };
  ReadyQCommand.Click = [this] { BringForward(*ReadyQueueFrm); };
  ViewResourcesCommand.Click = [this] { BringForward(Sim.ResourcesWindow()); };
  HelpCommand.Click = [this] {
    if (!Sim.ProgramToolFrm) return;
    BringForward(*Sim.ProgramToolFrm);
    Sim.ProgramToolFrm->ClickHelperTab(kOSHelperTab);
  };
  RMemoryCommand.Click = [this] { ShowSelectedProcessMemory(Running); };
  QMemoryCommand.Click = [this] { ShowSelectedProcessMemory(Ready); };
  WMemoryCommand.Click = [this] { ShowSelectedProcessMemory(Waiting); };
  // The PCB buttons pass the view rather than the queue: ShowSelectedProcessPCB reads the pid from
  // the row's text and compares the view's address with RProcessListView to know whether to name
  // the CPU.
  RPCBCommandButton.Click = [this] { ShowSelectedProcessPCB(RProcessListView); };
  QPCBCommandButton.Click = [this] { ShowSelectedProcessPCB(QProcessListView); };
  WPCBCommandButton.Click = [this] { ShowSelectedProcessPCB(WProcessListView); };
}

void OSUserForm::BringForward(Form& Window) {
  Window.Show();
  ForceFore::ForceForegroundWindow(Sim.Host(), Window);
}

// Does nothing without a selected row, a valid pid or an open memory window. The pid is checked
// before it indexes the table, as the queue's entry alone does not prove that it is in range.
void OSUserForm::ShowSelectedProcessMemory(const ProcessQueue& Queue) {
  const int row = Queue.Selected();
  if (Queue.Count() == 0 || row < 0 || row >= Queue.Count()) return;
  const int16_t pid = Queue.Entry(row).Pid;
  if (!IsValidPid(Sim.ProcessTable, pid)) return;
  if (MemoryPageForm* memory = Sim.ProcessTable[pid].DataMemoryWindow) BringForward(*memory);
}

void OSUserForm::AutoBaseAddressCheckClick() {
  const bool automatic = AutoBaseAddressCheck.Ticked();
  BaseAddressText.SetEnabled(!automatic);
  // LoadProgCommandClick takes "-1" as automatic even with the box clear, so after unticking it
  // the address stays automatic until another is typed.
  if (automatic) BaseAddressText.SetText("-1");
}

}  // namespace pentavore
