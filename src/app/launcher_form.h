#pragma once
// A start window with the product's name and version and large buttons that open the CPU
// simulator in its simple or advanced layout and the compiler.

#include <cstdint>

#include "shell/form.h"

namespace pentavore {

class SimForm;
class Simulator;

class LauncherForm : public Form {
 public:
  // Loading the launcher starts a CPU of its own, in the next free slot.
  explicit LauncherForm(Simulator& sim);

  Label Label1{"Label1", ""};
  Label VersionLabel{"VersionLabel", ""};
  PictureBox HelpBrowser{"HelpBrowser"};
  WebBrowser HelpWebBrowser{"WebBrowser"};
  Button ShowSimpleCPUCommand{"ShowSimpleCPUCommand", "SHOW SIMPLE CPU SIMULATOR..."};
  Button ShowAdvancedCPUCommand{"ShowAdvancedCPUCommand", "SHOW ADVANCED CPU SIMULATOR..."};
  Button ShowOSCommand{"ShowOSCommand", "SHOW OS SIMULATOR..."};
  Button ShowCompCommand{"ShowCompCommand", "SHOW COMPILER..."};

  void ShowSimpleCPUCommandClick();
  void ShowAdvancedCPUCommandClick();
  void ShowCompCommandClick();

  // The CPU window the launcher started, while that CPU is in use.
  SimForm* LauncherCPU() const;
  bool LauncherShowsSimple = false;

 private:
  Simulator& Sim;
  // Kept by number, so that a CPU closed since leaves nothing pointing at its window.
  int16_t LauncherCPUNo_ = -1;
};

}  // namespace pentavore
