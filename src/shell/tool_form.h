#pragma once
// A tool window: hidden, not destroyed, when closed, with a CLOSE button and, for most,
// a "Stay on top" box that keeps it above the other windows.

#include <initializer_list>
#include <string>

#include "shell/form.h"
#include "shell/shell_services.h"

namespace pentavore {

class Simulator;

class ToolForm : public Form {
 public:
  // The owner is the Simulator: the tool window itself needs only its shell services,
  // the windows made on it reach the rest of the machine through Sim.
  template <class Owner>
  ToolForm(Owner& owner, std::string name) : ToolForm(static_cast<ShellServices&>(owner), owner, std::move(name)) {}
  // A tool window that goes (with its closed CPU) leaves the stay-on-top registry.
  ~ToolForm() override;

  CheckBox StayOnTopCheck{"StayOnTopCheck", "Stay on top"};
  Button CloseCommand{"CloseCommand", "CLOSE"};

  void StayOnTopCheckClick();
  virtual void CloseCommandClick() { Hide(); }

 protected:
  // Puts CLOSE in the bottom right corner and, when the window has one of its own, the
  // "Stay on top" box in the bottom left; a window that keeps the box elsewhere adds it itself.
  void AddWindowControls(bool WithStayOnTop);
  Simulator& Sim;

 private:
  ToolForm(ShellServices& shell, Simulator& sim, std::string name);
  ShellServices& Shell;
};

}  // namespace pentavore
