#include "compiler/window/program_tool_form.h"

#include "shell/window_services.h"

namespace pentavore {

ProgramToolForm::ProgramToolForm(Simulator& sim) : ToolForm(sim, "ProgramToolForm") {
  SetCaption("Help");
  ScaleWidth = 6000;
  ScaleHeight = 4800;
  Add(HelperTabStrip).Move(120, 120, 5760, 375);
  AddWindowControls(false);
  HelperTabStrip.Click = [this] { SupportModule::HighlightTab(HelperTabStrip, HelperTabStrip.SelectedTab()); };
}

void ProgramToolForm::ClickHelperTab(int TabNo) { HelperTabStrip.SelectTab(TabNo); }

}  // namespace pentavore
