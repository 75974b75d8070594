#include "os/kernel/os_user_form.h"

#include "app/simulator.h"

namespace pentavore {

OSUserForm::OSUserForm(Simulator& sim)
    : ToolForm(sim, "OSUserForm"), ReadyQueueFrm(std::make_unique<ReadyQueueForm>()) {
  ScaleWidth = 9000;
  ScaleHeight = 6000;
  Add(ProgramsListView).Move(120, 120, 4200, 4200);
  Add(DispProfileOnExitCheck).Move(120, 4440, 2800, 315);
  Add(StartCommandButton).Move(4560, 120, 1500, 435);
  Add(StepCommand).Move(4560, 660, 1500, 435);
  Add(LoadProgCommand).Move(4560, 1200, 1500, 435);
  Add(RemoveProgCommand).Move(4560, 1740, 1500, 435);
  Add(CPUCommand).Move(4560, 2280, 1500, 435);
  AddWindowControls(true);
  OSCycleTimer.Attach(sim.Host());
  Add(OSCycleTimer);
  Sim.Announce(*ReadyQueueFrm);
}

OSUserForm::~OSUserForm() = default;

void OSUserForm::SetProcessorNo(int16_t CPUNo) {
  OSNumber = CPUNo;
  CPUWindow = Sim.CPUTable.at(CPUNo).CPUWindow;
  CPUCommand.SetCaption("CPU " + std::to_string(CPUNo) + "...");
  ReadyQueueFrm->SetCaption("Ready Queue: OS " + std::to_string(CPUNo));
}

void OSUserForm::SetCPUScanRange(int16_t CPUNumber, int16_t& StartCPUNo, int16_t& EndCPUNo,
                                 bool& IsCPUTightCoupled) const {
  const bool ownMemory =
      CPUNumber >= 0 && CPUNumber < kMaxCPUs && Sim.CPUTable[static_cast<size_t>(CPUNumber)].LooselyCoupled == 1;
  IsCPUTightCoupled = !ownMemory;
  StartCPUNo = ownMemory ? CPUNumber : 0;
  EndCPUNo = ownMemory ? CPUNumber : kMaxCPUs - 1;
}

// The OS keeps no queues yet: there is nothing to wake, remove or kill.
void OSUserForm::ClearProcessQueues() {}

}  // namespace pentavore
