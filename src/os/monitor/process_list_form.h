#pragma once
// "Process List": every process and thread of the system, one row each.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/tool_form.h"

namespace pentavore {

class ProcessListForm : public ToolForm {
 public:
  explicit ProcessListForm(Simulator& sim);
  // Rebuilds the list, then the tree. A hidden window is left as it is and rebuilt when it
  // is shown, so that the OS's transitions do not pay for windows nobody sees.
  void DisplayProcessList();

  // A header click sorts by that column's text, each click reversing the order.
  void ProcessListViewColumnClick(int Column);
  void ProcessListViewItemClick();
  void ProfileCommandClick();
  void ProcessTreeCommandClick();

  ListView ProcessListView{"ProcessListView",
                           {{"PID", "PID", 600},
                            {"NAME", "Name", 1500},
                            {"PPID", "PPID", 660},
                            {"PRIORITY", "Pri", 540},
                            {"CPUTIME", "CPUT", 780},
                            {"STATUS", "STA", 1380},
                            {"MEMORY", "MEM", 660},
                            {"CPU", "CPU", 600},
                            {"ELAPSEDTIME", "ETM", 780}}};
  Button ProcessTreeCommand{"ProcessTreeCommand", "PROCESS TREE..."};
  Button PCBCommand{"PCBCommand", "PCB..."};
  Button ProfileCommand{"ProfileCommand", "PROFILE..."};

  // The sort column (0 for PID) and order (0 ascending, 1 descending); the rows stand in
  // pid order until the first header click switches sorting on for the rest of the run.
  int SortKey = 0;
  int SortOrder = 0;
  bool Sorted = false;

 private:
  // What a row shows, kept from the last rebuild: a rebuild that would show the same
  // leaves the list and the tree as they are.
  struct RowState {
    int16_t Pid, Kind, Parent, Priority, Burst, State, Pages, Cpu;
    int32_t Seconds;
    std::string Name;
    bool operator==(const RowState&) const = default;
  };
  static bool SameTree(const std::vector<RowState>& A, const std::vector<RowState>& B);
  void ReadRows(std::vector<RowState>& Rows) const;
  void ShowRows();
  // The pid of the selected row; -1 none.
  int16_t SelectedPid() const;

  std::vector<RowState> Shown_, Read_;
  bool EverShown_ = false;
};

}  // namespace pentavore
