#pragma once
// The OS window of one CPU: its scheduler state, its program list and its controls.

#include <cstdint>
#include <memory>

#include "os/monitor/ready_queue_form.h"
#include "shell/tool_form.h"

namespace pentavore {

class Simulator;
class SimForm;

class OSUserForm : public ToolForm {
 public:
  explicit OSUserForm(Simulator& sim);
  ~OSUserForm() override;

  ListView ProgramsListView{"ProgramsListView", {{"PROGNAME", "Program", 2400}, {"BASEADDRESS", "Base", 1000}}};
  CheckBox DispProfileOnExitCheck{"DispProfileOnExitCheck", "Display profile on exit"};
  Button StartCommandButton{"StartCommandButton", "START"};
  Button StepCommand{"StepCommand", "STEP"};
  Button LoadProgCommand{"LoadProgCommand", "LOAD..."};
  Button RemoveProgCommand{"RemoveProgCommand", "REMOVE"};
  Button CPUCommand{"CPUCommand", "CPU..."};
  Timer OSCycleTimer{"OSCycleTimer", 100};

  // Binds the OS window to its CPU: its OS number, its CPU window and its CPU button.
  void SetProcessorNo(int16_t CPUNo);
  // Empties the OS: wakes waiting processes, removes ready ones and kills running ones.
  void ClearProcessQueues();
  // The CPUs whose programs share memory with CPUNumber's: that CPU alone when it has
  // memory of its own, else CPUs 0 to 3 (of which the tightly coupled ones in use count).
  void SetCPUScanRange(int16_t CPUNumber, int16_t& StartCPUNo, int16_t& EndCPUNo, bool& IsCPUTightCoupled) const;

  bool StopOS = true;
  bool StepRun = false;
  bool SuspendRun = false;
  int16_t OSNumber = -1;
  SimForm* CPUWindow = nullptr;
  std::unique_ptr<ReadyQueueForm> ReadyQueueFrm;
};

}  // namespace pentavore
