#pragma once
// The ready-queue view of one OS: the queue and the running area of each CPU.

#include <array>
#include <cstdint>

#include "shell/form.h"

namespace pentavore {

class ReadyQueueForm : public Form {
 public:
  ReadyQueueForm();
  // Draws that CPU's running area in the active (or inactive) colours.
  void ActivateCPUShape(int16_t CPUNo);
  void DeActivateCPUShape(int16_t CPUNo);
  bool CPUShapeActive(int16_t CPUNo) const { return CPUShapes_.at(CPUNo); }

  // The process shapes follow the queues (drawn by the process-states view; nothing yet).
  void QueueProcess(int16_t Pid, bool FromWaiting) { (void)Pid, (void)FromWaiting; }
  void QueueProcessWaiting(int16_t Pid) { (void)Pid; }
  void DestroyAliasProcessShapes(int16_t Pid, bool AllShapes) { (void)Pid, (void)AllShapes; }
  void KillProcessShape(int16_t Pid) { (void)Pid; }
  void RemoveFromQueue(int16_t Pid) { (void)Pid; }

  std::array<Label, 4> CPUShape{Label{"CPUShape", "CPU 0", 0}, Label{"CPUShape", "CPU 1", 1},
                                Label{"CPUShape", "CPU 2", 2}, Label{"CPUShape", "CPU 3", 3}};

 private:
  std::array<bool, 4> CPUShapes_{};
};

}  // namespace pentavore
