#include "os/monitor/process_tree_form.h"

#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "programs/parent_link.h"
#include "programs/process_table.h"

namespace pentavore {

namespace ProcessMonitor {

const char* StateText(int16_t ProcessState) {
  switch (ProcessState) {
    case ProcessStates::Loaded: return "Loaded";
    case ProcessStates::Ready: return "Ready";
    case ProcessStates::Running: return "Running";
    case ProcessStates::Waiting: return "Waiting";
    case ProcessStates::BlockedWaiting: return "Blocked waiting";
    default: return "Unknown";
  }
}

bool IsListed(const ProcessRecord& Record) {
  return Record.InUse &&
         (Record.RecordKind == RecordKinds::SharedInstance || Record.RecordKind == RecordKinds::Thread);
}

std::string NodeText(const ProcessRecord& Record, int16_t Pid) {
  std::string text = Record.ProgramName + ": ";
  if (Record.RunningCPU != -1) text += "CPU " + std::to_string(Record.RunningCPU) + ", ";
  text += "Pid " + std::to_string(Pid) + ", ";
  return text += StateText(Record.ProcessState);
}

void OpenProcessPCB(Simulator& Sim, int16_t Pid) {
  if (!IsValidPid(Sim.ProcessTable, Pid)) return;
  const int16_t cpu = Sim.ProcessTable[Pid].RunningCPU;
  OSUserForm* os = cpu >= 0 && cpu < kMaxCPUs ? Sim.CPUTable[static_cast<size_t>(cpu)].OSWindow : nullptr;
  if (cpu == -1) os = Sim.CPUTable[0].OSWindow;
  if (os) os->ShowPCBInfo(Pid);
}

}  // namespace ProcessMonitor

namespace {

TreeNode ExpandedNode(std::string Key, std::string Text, int16_t Tag) {
  TreeNode node;
  node.Key = std::move(Key);
  node.Text = std::move(Text);
  node.Tag = Tag;
  node.Expanded = true;
  return node;
}

}  // namespace

ProcessTreeForm::ProcessTreeForm(Simulator& sim) : ToolForm(sim, "ProcessTreeForm") {
  SetCaption("Process Tree");
  ScaleWidth = 5400;
  ScaleHeight = 5400;
  Add(ProcessTreeView).Move(120, 120, 5160, 4560);
  Add(PCBCommand).Move(2760, 4845, 1200, 435);
  AddWindowControls(true);
  PCBCommand.Click = [this] {
    if (const TreeNode* node = ProcessTreeView.SelectedNode()) ProcessMonitor::OpenProcessPCB(Sim, node->Tag);
  };
  // Only a shown tree follows the process table; it catches up as it is shown.
  Subscribe([this](Event What) {
    if (What == Event::Visibility && Visible()) DisplayProcessTree();
  });
}

void ProcessTreeForm::DisplayProcessTree() {
  const ProcessTableType& table = Sim.ProcessTable;
  const int16_t size = ProcessTableSize(table);
  const std::string selected = ProcessTreeView.SelectedNode() ? ProcessTreeView.SelectedNode()->Key : std::string();
  Children_.resize(static_cast<size_t>(size) + 1);
  for (std::vector<int16_t>& children : Children_) children.clear();
  // A record whose parent is no listed record (a root program, or a slot let go and maybe
  // taken again since) stands under the root: the last slot collects them. Slot 0 is a slot
  // like any other: a process may stand in it once the record there has gone.
  for (int16_t pid = 0; pid < size; ++pid) {
    const ProcessRecord& record = table[pid];
    if (!ProcessMonitor::IsListed(record)) continue;
    const int16_t parent = record.ParentIndex;
    const bool underParent =
        parent != pid && IsParentOf(table, parent, pid) && ProcessMonitor::IsListed(table[parent]);
    Children_[static_cast<size_t>(underParent ? parent : size)].push_back(pid);
  }

  ProcessTreeView.Clear();
  ProcessTreeView.Add({}, ExpandedNode("ROOTNODE", "Root Process", -1));
  for (const int16_t pid : Children_[static_cast<size_t>(size)]) AddProcessNode("ROOTNODE", pid);
  ProcessTreeView.SetSelectedKey(selected);
}

// Depth first; a key already in the tree is not added again, so a chain of parents that
// runs in a circle ends.
void ProcessTreeForm::AddProcessNode(const std::string& ParentKey, int16_t Pid) {
  std::string key = "PNODE" + std::to_string(Pid);
  if (!ProcessTreeView.Add(ParentKey, ExpandedNode(key, ProcessMonitor::NodeText(Sim.ProcessTable[Pid], Pid), Pid)))
    return;
  for (const int16_t child : Children_[static_cast<size_t>(Pid)]) AddProcessNode(key, child);
}

}  // namespace pentavore
