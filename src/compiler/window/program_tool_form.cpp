#include "compiler/window/program_tool_form.h"

#include "shell/window_services.h"

namespace pentavore {

ProgramToolForm::ProgramToolForm() : Form("ProgramToolForm") {
  SetCaption("Help");
  ScaleWidth = 6000;
  ScaleHeight = 4800;
  Add(HelperTabStrip).Move(120, 120, 5760, 375);
  Add(CloseCommand).Move(4680, 4200, 1200, 435);
  HelperTabStrip.Click = [this] { SupportModule::HighlightTab(HelperTabStrip, HelperTabStrip.SelectedTab()); };
  CloseCommand.Click = [this] { Hide(); };
}

void ProgramToolForm::ClickHelperTab(int TabNo) { HelperTabStrip.SelectTab(TabNo); }

}  // namespace pentavore
