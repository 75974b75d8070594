#include "os/monitor/process_tree_form.h"

#include "app/simulator.h"

namespace pentavore {

ProcessTreeForm::ProcessTreeForm(Simulator& sim) : ToolForm(sim, "ProcessTreeForm") {
  SetCaption("Process Tree");
  ScaleWidth = 6000;
  ScaleHeight = 4000;
  AddWindowControls(true);
}

void ProcessTreeForm::DisplayProcessTree() {}

}  // namespace pentavore
