// Dragging process shapes between the areas of the process-states picture: each drop asks
// the OS for a change of state, or is refused with a beep and a message in the status line.

#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/ready_queue_form.h"
#include "programs/process_table.h"
#include "shell/force_fore.h"

namespace pentavore {
namespace {

namespace Picture = ProcessStatesPicture;

constexpr int kF1Key = 112;

}  // namespace

void ReadyQueueForm::ShowStateError(const std::string& Text) {
  Sim.Host().Beep(150, 100);
  StatusBar1.SetText("*** ERROR: " + Text);
}

void ReadyQueueForm::ProcessShapeMouseDown(int16_t Pid, int X, int Y) {
  const ProcessShape* shape = ShapeOf(Pid);
  if (!shape || !OSUserFrm_ || !IsValidPid(Sim.ProcessTable, Pid)) return;
  if (shape->IsAlias()) return ShowStateError("This process belongs to another OS!");
  int16_t queueType = 0;
  if (OSUserFrm_->FindProcessInAQueue(Pid, &queueType)) {
    ProcessQueue& queue = queueType == 0 ? OSUserFrm_->Running : queueType == 1 ? OSUserFrm_->Ready : OSUserFrm_->Waiting;
    queue.Select(queue.Find(Pid));
  }
  const ProcessRecord& process = Sim.ProcessTable[Pid];
  if (OSUserFrm_->SuspendRun && process.ProcessState == ProcessStates::Running)
    return ShowStateError("Cannot change running process's state while OS is suspended!");
  if (process.ProcessState == ProcessStates::Ready && std::atoi(SlotTag(0).c_str()) != Pid)
    return ShowStateError("You can only dispatch process from head of the ready queue!");
  StatusBar1.SetText("");
  DragStartX = static_cast<int16_t>(X);
  DragStartY = static_cast<int16_t>(Y);
  Pointer_ = DragPointer::NoDrop;
  DragPid = Pid;
  DragRecord_ = IdentityOfRecord(Sim.ProcessTable, Pid);
  DragState = process.ProcessState;
  if (DragState == ProcessStates::Running) DragCPU = process.RunningCPU;
  DragFrom_ = Sim.IdentityOfCPU(DragState == ProcessStates::Running ? DragCPU : int16_t{-1});
  Dragging_ = true;
  PictureChanged();
}

void ReadyQueueForm::ProcessShapeKeyDown(int16_t Pid, int KeyCode) {
  if (KeyCode == kF1Key && OSUserFrm_) OSUserFrm_->ShowPCBInfo(Pid);
}

// CPU i takes drops from this view when it is free (no process on it, no program of its
// own running or stepping) and shares memory with this OS's CPU, or is this OS's own CPU
// with memory of its own.
bool ReadyQueueForm::IsPossibleTarget(int16_t CPUNo) const {
  const CPUTableEntry& target = Sim.CPUTable[static_cast<size_t>(CPUNo)];
  return target.InUse && !target.Busy && target.CPUWindow && !target.CPUWindow->RunsOnItsOwn() &&
         ServesCPU(CPUNo);
}

int16_t ReadyQueueForm::ShapeAt(int X, int Y) const {
  int16_t found = -1;
  int64_t order = -1;
  for (int16_t pid = 0; pid < static_cast<int16_t>(ProcessShapes_.size()); ++pid) {
    const ProcessShape* shape = ShapeOf(pid);
    if (!shape || !shape->Visible || (Dragging_ && pid == DragPid)) continue;
    const bool inside = shape->Left <= X && X < shape->Left + Picture::kShapeWidth && shape->Top <= Y &&
                        Y < shape->Top + Picture::kShapeHeight;
    if (inside && shape->DrawOrder > order) found = pid, order = shape->DrawOrder;
  }
  return found;
}

void ReadyQueueForm::PictureDragOver(int X, int Y) {
  if (Dragging_ && ShapeAt(X, Y) < 0) UpdateDragPointer(X, Y);
}

// A shape let go on another shape lands on that shape's corner.
void ReadyQueueForm::PictureDragDrop(int X, int Y) {
  if (!Dragging_) return;
  if (const ProcessShape* under = ShapeOf(ShapeAt(X, Y))) return DropProcessShape(under->Left, under->Top);
  DropProcessShape(X, Y);
}

void ReadyQueueForm::MoveDragged(int X, int Y) { MoveShape(DragPid, X - DragStartX, Y - DragStartY); }

void ReadyQueueForm::EndDrag() {
  Dragging_ = false;
  Pointer_ = DragPointer::Default;
  PictureChanged();
}

void ReadyQueueForm::DropProcessShape(int X, int Y) {
  const ProcessShape* shape = ShapeOf(DragPid);
  const int16_t pid = shape ? static_cast<int16_t>(std::atoi(shape->Tag.c_str())) : -1;
  if (!IsValidPid(Sim.ProcessTable, pid) || !OSUserFrm_) return EndDrag();
  ProcessRecord& process = Sim.ProcessTable[pid];
  const auto refuse = [this] { ShowStateError("Illegal state transition!"); };
  // The OS went on while the shape was dragged: a drop asks for a change from the state the
  // process had when it was picked up, and is refused once the process has left it, or has
  // gone and another taken its slot, or its CPU has closed (another perhaps under its number).
  if (!RecordStillInUse(Sim.ProcessTable, DragRecord_) || pid != DragRecord_.Pid || process.ProcessState != DragState ||
      (DragState == ProcessStates::Running && (process.RunningCPU != DragCPU || !Sim.CPUStillThere(DragFrom_)))) {
    refuse();
    return EndDrag();
  }
  if (Picture::kWaitingStateShape.Contains(X, Y)) {
    if (DragState == ProcessStates::Waiting) {
      MoveDragged(X, Y);
    } else if (DragState == ProcessStates::Running) {
      MoveDragged(X, Y);
      process.ForceWaitTime = 0;
      process.ForceWaitEvent = 0;
      process.ForceWaitPending = true;
    } else {
      refuse();
    }
    return EndDrag();
  }
  for (int16_t cpuNo = 0; cpuNo < Picture::kCPUCount; ++cpuNo) {
    if (!Picture::kRunningStateShape[static_cast<size_t>(cpuNo)].Contains(X, Y)) continue;
    if (!Sim.CPUTable[static_cast<size_t>(cpuNo)].InUse) {
      ShowStateError("CPU" + std::to_string(cpuNo) + " is not active!");
      return EndDrag();
    }
    if (!IsPossibleTarget(cpuNo)) continue;
    if (DragState == ProcessStates::Running && DragCPU == cpuNo)
      MoveDragged(X, Y);
    else if (DragState == ProcessStates::Ready && !StartHeld())
      DropOnCPU(pid, cpuNo, X, Y);
    else
      refuse();
    return EndDrag();
  }
  if (Picture::kReadyStateShape.Contains(X, Y)) {
    if (DragState == ProcessStates::Running) {
      MoveDragged(X, Y);
      process.QueuePending = true;
    } else if (DragState == ProcessStates::Waiting) {
      MoveDragged(X, Y);
      OSUserFrm_->ResumeNextWaitingProcess(pid);
    } else if (DragState != ProcessStates::Ready) {
      refuse();
    }
  } else if (Picture::kBinShape.Contains(X, Y)) {
    if (DragState == ProcessStates::Running) {
      MoveDragged(X, Y);
      process.KillPending = true;
    } else {
      refuse();
    }
  }
  EndDrag();
}

// A drop that would start the scheduler is refused while START is: while its CPU runs or
// steps (a step's notice included) or another action holds the OS.
bool ReadyQueueForm::StartHeld() const { return OSUserFrm_->StopOS && !OSUserFrm_->StartCommandButton.Enabled(); }

// The head of READY dropped on a free CPU runs there: at once while the OS runs, at its
// first dispatch when the drop starts the scheduler.
void ReadyQueueForm::DropOnCPU(int16_t Pid, int16_t CPUNo, int X, int Y) {
  ProcessRecord& process = Sim.ProcessTable[Pid];
  process.CPUPinned = true;
  process.RunningCPU = CPUNo;
  MoveDragged(X, Y);
  if (OSUserFrm_->StopOS) return OSUserFrm_->StartScheduler();
  // The dispatch sets the CPU running, before any stop it makes on the change of state.
  bool noProcessCPU = false;
  OSUserFrm_->ReadyToRunningState(CPUNo, noProcessCPU);
}

// The pointer says whether a drop here would be taken: a WAITING shape over the waiting
// area and a RUNNING shape over its own CPU show no-drop although their drops move them.
void ReadyQueueForm::UpdateDragPointer(int X, int Y) {
  bool accepted = false;
  if (Picture::kWaitingStateShape.Contains(X, Y)) {
    accepted = DragState == ProcessStates::Running;
  } else {
    bool overCPU = false;
    for (int16_t cpuNo = 0; cpuNo < Picture::kCPUCount && !overCPU; ++cpuNo) {
      if (!IsPossibleTarget(cpuNo) || !Picture::kRunningStateShape[static_cast<size_t>(cpuNo)].Contains(X, Y))
        continue;
      overCPU = true;
      accepted = DragState == ProcessStates::Ready;
    }
    if (!overCPU && Picture::kReadyStateShape.Contains(X, Y))
      accepted = DragState == ProcessStates::Running || DragState == ProcessStates::Waiting;
    else if (!overCPU && Picture::kBinShape.Contains(X, Y))
      accepted = DragState == ProcessStates::Running;
  }
  const DragPointer pointer = accepted ? DragPointer::Default : DragPointer::NoDrop;
  if (pointer == Pointer_) return;
  Pointer_ = pointer;
  PictureChanged();
}

void ReadyQueueForm::OSCommandClick() {
  if (OSUserForm* os = Sim.CPUTable[static_cast<size_t>(OSNo_)].OSWindow) ForceFore::ForceForegroundWindow(Sim.Host(), *os);
}

void ReadyQueueForm::CPUCommandClick() {
  if (SimForm* cpu = Sim.CPUTable[static_cast<size_t>(OSNo_)].CPUWindow) ForceFore::ForceForegroundWindow(Sim.Host(), *cpu);
}

}  // namespace pentavore
