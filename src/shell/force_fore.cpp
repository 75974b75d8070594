/*
 * Restores or shows the window, asks the host for the foreground, and returns what the host then
 * reports rather than assuming success.
 */
#include "shell/force_fore.h"

#include "shell/form.h"
#include "shell/platform.h"

namespace pentavore::ForceFore {

bool ForceForegroundWindow(Platform& Host, Form& Window) {
  if (Host.IsForegroundWindow(Window)) return true;
  if (Host.GetWindowState(Window) == WindowState::Minimised)
    Host.SetWindowState(Window, WindowState::Normal);
  else
    Window.Show();
  Host.BringToForeground(Window);
  return Host.IsForegroundWindow(Window);
}

}  // namespace pentavore::ForceFore
