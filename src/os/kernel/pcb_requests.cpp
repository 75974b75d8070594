// The OS window's requests for process control blocks: opening a record's PCB window,
// linking the open windows along the chain of PCBs, and the PCB of a queue's entry.

#include <cstdlib>

#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/pcb_form.h"
#include "programs/process_table.h"
#include "shell/force_fore.h"

namespace pentavore {
namespace {

// Without ShowAllPCB the chain holds the processes past the Loaded state: no programs,
// libraries or threads; with it, every record in use.
bool IsChainMember(const ProcessRecord& Record, bool ShowAllPCB) {
  if (!Record.InUse) return false;
  return ShowAllPCB ||
         (Record.RecordKind == RecordKinds::SharedInstance && Record.ProcessState != ProcessStates::Loaded);
}

// The first chain member from From on, stepping by Step, within the table; -1 none.
int16_t NextChainMember(const ProcessTableType& Table, int From, int Step, bool ShowAllPCB) {
  for (int pid = From; pid >= 0 && pid < ProcessTableSize(Table); pid += Step)
    if (IsChainMember(Table[static_cast<size_t>(pid)], ShowAllPCB)) return static_cast<int16_t>(pid);
  return -1;
}

// Points a chain button at its neighbour; a search that finds none leaves the button as it was.
void PointAt(PCBForm& Window, Button& Neighbour, int16_t Pid, bool ShowAllPCB) {
  if (Pid < 0) return;
  Neighbour.SetEnabled(true);
  Neighbour.SetTag(std::to_string(Pid));
  Window.ShowAllPCB = ShowAllPCB;
}

}  // namespace

void OSUserForm::ShowPCBInfo(int16_t Pid, std::optional<int16_t> CPUNo, std::optional<bool> ShowAllPCB) {
  ProcessTableType& table = Sim.ProcessTable;
  if (Pid < 0 || Pid >= ProcessTableSize(table)) return;
  if (PCBForm* open = table[static_cast<size_t>(Pid)].PCBWindow; Sim.PCBFrms.IsOpen(open)) {
    ForceFore::ForceForegroundWindow(Sim.Host(), *open);
    return;
  }
  PCBForm& window = Sim.PCBFrms.Create();
  window.ProcessId = Pid;
  window.SetOSUserFrm(*this);
  table[static_cast<size_t>(Pid)].PCBWindow = &window;
  // Links the new window and re-links every other open one under the new mode.
  for (int16_t r = 0; r < ProcessTableSize(table); ++r)
    if (table[static_cast<size_t>(r)].InUse) UpdatePCBChainInfo(r, ShowAllPCB);
  window.DisplayPCBInfo(Pid, ProcessorNo, CPUNo);
  window.Show();
}

void OSUserForm::UpdatePCBChainInfo(int16_t Pid, std::optional<bool> ShowAllPCB) {
  const ProcessTableType& table = Sim.ProcessTable;
  if (Pid < 0 || Pid >= ProcessTableSize(table)) return;
  PCBForm* window = table[static_cast<size_t>(Pid)].PCBWindow;
  if (!Sim.PCBFrms.IsOpen(window)) return;
  const bool all = ShowAllPCB.value_or(false);
  PointAt(*window, window->PreviousPCBCommand, NextChainMember(table, Pid - 1, -1, all), all);
  PointAt(*window, window->NextPCBCommand, NextChainMember(table, Pid + 1, 1, all), all);
}

// The RUNNING view names the CPU, so that its PCB shows "CPU Id".
void OSUserForm::ShowSelectedProcessPCB(const ListView& View) {
  const int row = View.SelectedIndex();
  if (View.Count() == 0 || row < 0 || row >= View.Count()) return;
  const auto pid = static_cast<int16_t>(std::atoi(View.Item(row).Text().c_str()));
  if (&View == &RProcessListView)
    ShowPCBInfo(pid, static_cast<int16_t>(std::atoi(View.Cell(row, "PROCESSORNO").c_str())));
  else
    ShowPCBInfo(pid);
}

}  // namespace pentavore
