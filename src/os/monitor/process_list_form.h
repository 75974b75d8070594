#pragma once
// "Process List": every process and thread of the system, one row each.

#include <cstdint>

#include "shell/tool_form.h"

namespace pentavore {

class ProcessListForm : public ToolForm {
 public:
  explicit ProcessListForm(Simulator& sim);
  // Rebuilds the list, then the tree.
  void DisplayProcessList();
};

}  // namespace pentavore
