#pragma once
// The subroutine list window: the routines of the compiled program that have code of their
// own, one row each with its address, size, line, parent, options and call count. It is
// filled in one go from the finished table; a double-click or a released key leads to the
// routine's declaration.

#include <cstdint>

#include "shell/tool_form.h"
#include "shell/window_services.h"

namespace pentavore {

class SubFunListForm : public ToolForm {
 public:
  explicit SubFunListForm(Simulator& sim);

  Frame SubListViewFrame{"SubListViewFrame"};
  ListView SubListView{"SubListView",
                       {{"NAME", "Name", 1440},
                        {"ADDRESS", "ADDR", 800},
                        {"SIZE", "SIZE", 800},
                        {"LINE", "LINE", 800},
                        {"PARENT", "PARENT", 1000},
                        {"INLINED", "IL", 400},
                        {"PROFILED", "PF", 400},
                        {"INTERRUPTNO", "INT", 600},
                        {"EXCEPTIONNO", "EXP", 600},
                        {"THREAD", "TH", 400},
                        {"REFCOUNT", "RefCnt", 800}}};

  // Rebuilds the list from the subroutine table. Each row keeps the table index of its
  // routine, since routines without code have no row.
  void DisplaySubList();
  void JumpToDeclaration();
  void FormResize() override;

 private:
  ControlLayout Layout;
};

}  // namespace pentavore
