#pragma once
// "Process Tree": the processes under the root, threads under their creators.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/tool_form.h"

namespace pentavore {

struct ProcessRecord;

namespace ProcessMonitor {
// The state text of a record's ProcessState: "Loaded", "Ready", "Running", "Waiting",
// "Blocked waiting", any other value "Unknown".
const char* StateText(int16_t ProcessState);
// A record is listed while it is in use and is a process or a thread.
bool IsListed(const ProcessRecord& Record);
// "Name: CPU c, Pid p, State"; without the CPU part while the record runs on none.
std::string NodeText(const ProcessRecord& Record, int16_t Pid);
// Opens Pid's control block in the OS window of the CPU it runs on, CPU 0's when it runs
// on none; nothing for -1, or when that window is not there.
void OpenProcessPCB(Simulator& Sim, int16_t Pid);
}  // namespace ProcessMonitor

class ProcessTreeForm : public ToolForm {
 public:
  explicit ProcessTreeForm(Simulator& sim);
  // Rebuilds the tree from the process table.
  void DisplayProcessTree();

  TreeView ProcessTreeView{"ProcessTreeView"};
  Button PCBCommand{"PCBCommand", "PCB..."};

 private:
  void AddProcessNode(const std::string& ParentKey, int16_t Pid);
  // The listed children of each record, in pid order, made once per rebuild.
  std::vector<std::vector<int16_t>> Children_;
};

}  // namespace pentavore
