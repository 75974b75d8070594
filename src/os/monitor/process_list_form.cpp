#include "os/monitor/process_list_form.h"

#include "app/simulator.h"

namespace pentavore {

ProcessListForm::ProcessListForm(Simulator& sim) : ToolForm(sim, "ProcessListForm") {
  SetCaption("Process List");
  ScaleWidth = 6000;
  ScaleHeight = 4000;
  AddWindowControls(true);
}

void ProcessListForm::DisplayProcessList() {}

}  // namespace pentavore
