/*
 * Wires a tool window's CLOSE button and "Stay on top" box to their handlers, and tells the shell
 * when the box is clicked or the window is destroyed.
 */
#include "shell/tool_form.h"

namespace pentavore {

ToolForm::ToolForm(ShellServices& shell, Simulator& sim, std::string name)
    : Form(std::move(name)), Sim(sim), Shell(shell) {
  StayOnTopCheck.Click = [this] { StayOnTopCheckClick(); };
  // The call is virtual, so a window that overrides CloseCommandClick decides what CLOSE does.
  CloseCommand.Click = [this] { CloseCommandClick(); };
}

ToolForm::~ToolForm() { Shell.ForgetStayOnTop(*this); }

void ToolForm::StayOnTopCheckClick() { Shell.SetStayOnTop(StayOnTopCheck.Value(), *this); }

void ToolForm::AddWindowControls(bool WithStayOnTop) {
  if (WithStayOnTop) Add(StayOnTopCheck).Move(120, ScaleHeight - 435, 1800, 315);
  Add(CloseCommand).Move(ScaleWidth - 1320, ScaleHeight - 555, 1200, 435);
}

}  // namespace pentavore
