#include "os/monitor/ready_queue_form.h"

namespace pentavore {

ReadyQueueForm::ReadyQueueForm() : Form("ReadyQueueForm") {
  ScaleWidth = 6000;
  ScaleHeight = 1800;
  for (size_t i = 0; i < CPUShape.size(); ++i) {
    Add(CPUShape[i]).Move(120 + static_cast<int>(i) * 1440, 600, 1320, 600);
    CPUShape[i].SetEnabled(false);
  }
}

void ReadyQueueForm::ActivateCPUShape(int16_t CPUNo) {
  if (CPUNo < 0 || CPUNo >= static_cast<int16_t>(CPUShapes_.size())) return;
  CPUShapes_[CPUNo] = true;
  CPUShape[CPUNo].SetEnabled(true);
}

void ReadyQueueForm::DeActivateCPUShape(int16_t CPUNo) {
  if (CPUNo < 0 || CPUNo >= static_cast<int16_t>(CPUShapes_.size())) return;
  CPUShapes_[CPUNo] = false;
  CPUShape[CPUNo].SetEnabled(false);
}

}  // namespace pentavore
