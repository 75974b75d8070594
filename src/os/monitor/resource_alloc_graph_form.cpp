/*
 * Shows deadlock cycles as graph pictures with a text log beside them. A cycle arrives as a list
 * of pids and, if its length has a template, goes into a slot of the graph, gets an entry in that
 * length's picker, and is drawn and logged. Choosing a picker entry draws its slot again through
 * the same routine, with the shared Replaying flag holding back the log lines. Cycles of other
 * lengths are only logged. Resource numbers are read from the simulator's process table while
 * drawing or logging, and a double-click on a process label passes its pid to the ShowPCBInfo
 * callback.
 */
#include "os/monitor/resource_alloc_graph_form.h"

#include <cstdlib>
#include <fstream>

#include "app/simulator.h"
#include "os/kernel/os_log_form.h"
#include "os/monitor/resources_form.h"
#include "shell/force_fore.h"
#include "shell/print_module.h"

namespace pentavore {
namespace {

constexpr int kButtonTop = 8460, kButtonHeight = 420;
constexpr int kPictureLeft = 60, kPictureTop = 240;

}  // namespace

ResourceAllocGraphForm::ResourceAllocGraphForm(Simulator& sim) : ToolForm(sim, "ResourceAllocGraphForm") {
  SetCaption("Cyclic Resource Allocation Graphs");
  ScaleWidth = 9840;
  ScaleHeight = 9000;
  Add(Splitter1).Move(60, 60, 9720, 8280);
  Splitter1.BarSize = 60;
  Splitter1.MinPosition = 30;
  Splitter1.MaxPosition = 70;
  Add(GraphFrame, &Splitter1);
  GraphFrame.SetBackColour(GraphColours::Pane);
  Add(GraphPicture, &GraphFrame).Move(kPictureLeft, kPictureTop, DeadlockGraph::kWidth, DeadlockGraph::kHeight);
  GraphPicture.SetBackColour(GraphColours::Pane);
  for (int n = kSmallestCycle; n <= kLargestCycle; ++n) {
    const GraphRect place = DeadlockGraph::PickerPlace(n);
    ComboBox& picker = DeadlockListCombo[static_cast<size_t>(n - kSmallestCycle)];
    // PickerPlace gives a place within the picture, but the picker is a child of GraphFrame like
    // the picture itself, so the picture's own offset is added.
    Add(picker, &GraphFrame).Move(kPictureLeft + place.Left, kPictureTop + place.Top, place.Width, place.Height);
    // n is captured by value because the handler outlives the loop; the handler gets the picker's
    // index, which is 0 for kSmallestCycle.
    picker.Click = [this, n] { DeadlockListComboClick(n - kSmallestCycle); };
  }
  Add(LogPane, &Splitter1);
  Add(AllocInfoText, &LogPane);
  AllocInfoText.SetLocked(true);
  AllocInfoText.SetFontFace("Courier New", false, false);
  AllocInfoText.SetFontSize(9);
  Splitter1.BindPanes(GraphFrame, LogPane);
  Splitter1.SetPosition(65);
  Splitter1.ChangeEvent = [this] { FitLogToPane(); };
  // SetPosition ran before ChangeEvent was assigned, so the first fit of the log has to be made
  // here.
  FitLogToPane();

  Add(SaveCommand).Move(120, kButtonTop, 1200, kButtonHeight);
  Add(PrintCommand).Move(1440, kButtonTop, 1200, kButtonHeight);
  Add(ClearCommand).Move(2760, kButtonTop, 1440, kButtonHeight);
  Add(ViewResourcesCommand).Move(4320, kButtonTop, 2040, kButtonHeight);
  Add(StayOnTopCheck).Move(6480, kButtonTop + 60, 1680, 315);
  AddWindowControls(false);
  SaveCommand.Click = [this] { SaveCommandClick(); };
  PrintCommand.Click = [this] { PrintCommandClick(); };
  ClearCommand.Click = [this] { ClearCommandClick(); };
  ViewResourcesCommand.Click = [this] { ViewResourcesCommandClick(); };

  for (int n = kSmallestCycle; n <= kLargestCycle; ++n) {
    Graph.SetTemplateActive(n, false);
    Graph.ClearTemplateCaptions(n);
  }
  ResetCircularWaitGraph();
}

void ResourceAllocGraphForm::FitLogToPane() { AllocInfoText.Move(0, 0, LogPane.Width, LogPane.Height); }

// ---------------------------------------------------------------------------
// The log

void ResourceAllocGraphForm::DisplayResourceInfo(const std::string& InfoText, uint32_t InfoColour, bool InfoBold,
                                                 int32_t BgrColour) {
  // Without an OS log window there is no system time to ask for, and the line is stamped with
  // clock value 0.
  const std::string stamp = Sim.OSLogFrm ? Sim.OSLogFrm->WriteSystemTime() : ClockText(0);
  AllocInfoText.SetSelection(AllocInfoText.TextLength());
  AllocInfoText.Append(TextRun{stamp + ": " + InfoText + "\r\n", InfoColour, InfoBold, false, false, BgrColour});
}

void ResourceAllocGraphForm::ClearCommandClick() {
  AllocInfoText.Clear();
  AllocInfoText.SetSelection(0);
}

// The whole log as one quoted item. An empty log and a cancelled dialog save nothing; a
// file that cannot be written is reported.
void ResourceAllocGraphForm::SaveCommandClick() { Sim.SaveQuotedText(AllocInfoText.Text(), "deadlock log"); }

void ResourceAllocGraphForm::PrintCommandClick() {
  PrintModule::PrintTextBox(Sim, AllocInfoText.Text(), "Deadlock Activity Log", false);
}

void ResourceAllocGraphForm::ViewResourcesCommandClick() {
  // Does nothing while no resources window is set.
  if (Resources) ForceFore::ForceForegroundWindow(Sim.Host(), *Resources);
}

void ResourceAllocGraphForm::FormActivate() { Sim.StayOnTopOnActivate(StayOnTopCheck.Value(), *this); }

// ---------------------------------------------------------------------------
// The graphs

void ResourceAllocGraphForm::ResetCircularWaitGraph() {
  for (int n = kSmallestCycle; n <= kLargestCycle; ++n) {
    Graph.SetTemplateActive(n, false);
    Graph.ClearTemplateCaptions(n);
    // Slots and picker entries go together, since an entry is just the number of a slot.
    Graph.ClearStoredCycles(n);
    ComboBox& picker = DeadlockListCombo[static_cast<size_t>(n - kSmallestCycle)];
    picker.Clear();
    picker.SetEnabled(false);
  }
  PictureChanged();
}

void ResourceAllocGraphForm::PopulateCircularWaitGraph(const std::vector<int16_t>& PList) {
  if (PList.empty()) return;
  // The last entry of the list is not counted as a process: a list of 4 entries means 3 processes,
  // and the loops below stop before the fourth.
  const int processes = static_cast<int>(PList.size()) - 1;
  if (processes >= kSmallestCycle && processes <= kLargestCycle) {
    // A cycle that is not stored as new is neither drawn nor logged again.
    if (StoreCycleIfNew(PList)) DrawStoredCycle(PList, processes);
    return;
  }
  // No template fits this length, so the log is the sole output, and it is written on each call
  // because nothing is stored to compare with.
  DisplayResourceInfo("*** Deadlocked Processes:", LogColours::White, true, LogColours::Red);
  for (int i = 0; i < processes; ++i) LogCycleMember(PList[static_cast<size_t>(i)]);
}

// Selecting the new picker entry redraws the slot at once, without log lines.
bool ResourceAllocGraphForm::StoreCycleIfNew(const std::vector<int16_t>& PList) {
  const std::optional<int> slot = Graph.StoreCycleIfNew(PList);
  if (!slot) return false;
  // The caller must have checked the length: a list shorter than kSmallestCycle + 1 would wrap
  // this unsigned index around.
  ComboBox& picker = DeadlockListCombo[PList.size() - 1 - kSmallestCycle];
  picker.AddItem(std::to_string(*slot));
  // A picker with a single entry offers no choice, so it stays disabled until the second cycle of
  // its length.
  if (picker.ListCount() > 1) picker.SetEnabled(true);
  picker.SetListIndex(picker.ListCount() - 1);
  return true;
}

// Processes must equal the list's size less one. The pids come from the list, but the resource
// numbers are looked up now, so a replay shows what each process holds at the time of the replay.
void ResourceAllocGraphForm::DrawStoredCycle(const std::vector<int16_t>& PList, int Processes) {
  if (!Replaying) DisplayResourceInfo("*** Deadlocked Processes:", LogColours::White, true, LogColours::Red);
  Graph.SetTemplateActive(Processes, true);
  for (int i = 0; i < Processes; ++i) {
    const int16_t pid = PList[static_cast<size_t>(i)];
    // Nodes are numbered from 1, the list from 0.
    Graph.SetNodeCaptions(Processes, i + 1, "R" + std::to_string(FirstHeldResource(pid)), "P" + std::to_string(pid));
    if (!Replaying) LogCycleMember(pid);
  }
  PictureChanged();
}

void ResourceAllocGraphForm::LogCycleMember(int16_t Pid) {
  const std::string pid = std::to_string(Pid);
  // A pid outside the table gets an empty name here and resource number -1 from the lookups below.
  const std::string name = Pid >= 0 && Pid < static_cast<int>(Sim.ProcessTable.size())
                               ? Sim.ProcessTable[static_cast<size_t>(Pid)].ProgramName
                               : std::string{};
  DisplayResourceInfo(
      "Resource R" + std::to_string(FirstHeldResource(Pid)) + " is allocated to process " + pid + " (" + name + ")",
      LogColours::Red);
  DisplayResourceInfo(
      "Process " + pid + " (" + name + ") is requesting resource R" + std::to_string(FirstRequestedResource(Pid)),
      LogColours::Red);
}

void ResourceAllocGraphForm::DeadlockListComboClick(int Index) {
  const ComboBox& picker = DeadlockListCombo[static_cast<size_t>(Index)];
  if (picker.ListIndex() < 0) return;
  // The entry's text is the slot number; its position in the list is not used to find the slot.
  const int number = std::atoi(picker.Text().c_str());
  const int processes = Index + kSmallestCycle;
  if (number < 0 || number >= kSlotsPerTemplate || !Graph.Slot(processes, number).InUse) return;
  // Set just around the drawing, so that a later new cycle is logged again.
  Replaying = true;
  DrawStoredCycle(Graph.Slot(processes, number).Pids, processes);
  Replaying = false;
}

// Returns the lowest resource number whose flag is set, in the allocated flags if Held, otherwise
// in the requested ones. With flags 2 and 4 set the result is 2. A pid outside the table, no
// resources window or no flag set gives -1.
int16_t ResourceAllocGraphForm::FirstFlagged(int16_t Pid, bool Held) const {
  if (Pid < 0 || Pid >= static_cast<int>(Sim.ProcessTable.size())) return -1;
  const ProcessRecord& record = Sim.ProcessTable[static_cast<size_t>(Pid)];
  const int16_t count = Resources ? Resources->GetResourceCount() : 0;
  for (int16_t r = 0; r < count; ++r)
    if (FlagOf(Held ? record.ResourcesAllocated : record.ResourcesRequested, r)) return r;
  return -1;
}

int16_t ResourceAllocGraphForm::FirstHeldResource(int16_t Pid) const { return FirstFlagged(Pid, true); }
int16_t ResourceAllocGraphForm::FirstRequestedResource(int16_t Pid) const { return FirstFlagged(Pid, false); }

void ResourceAllocGraphForm::ObjLabelDblClick(const std::string& Caption) {
  // Only process labels react; for "P12" the number after the letter gives pid 12.
  if (Caption.empty() || Caption[0] != 'P') return;
  const int pid = std::atoi(Caption.c_str() + 1);
  if (pid < 0 || pid >= static_cast<int>(Sim.ProcessTable.size())) return;
  const int16_t running = Sim.ProcessTable[static_cast<size_t>(pid)].RunningCPU;
  // A RunningCPU of -1 is no CPU number, so CPU 0 is passed in its place.
  if (ShowPCBInfo) ShowPCBInfo(running == -1 ? int16_t{0} : running, static_cast<int16_t>(pid));
}

void ResourceAllocGraphForm::GraphPictureDblClick(int X, int Y) {
  if (const std::optional<GraphLabel> label = Graph.LabelAt(X, Y)) ObjLabelDblClick(label->Caption);
}

}  // namespace pentavore
