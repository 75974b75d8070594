/*
 * Draws the process-states picture of one OS, moving a shape for each process between the READY
 * slots, the CPUs, the waiting area and the bin. ProcessShapes_ holds the shapes by pid and
 * ReadyQueuePids_ the order of the displayed queue. SetOSInfo binds the view to its OS and CPU
 * number, which the other methods look up. AnimateAlongPath waits while events run, so code that
 * goes on with the shape afterwards first compares the record identity it returned. A process on a
 * CPU that several views serve appears in the others as an alias, made at dispatch and removed
 * when it leaves.
 */
#include "os/monitor/ready_queue_form.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "os/resources/resource_events.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

namespace Picture = ProcessStatesPicture;

bool ValidCPUNo(int16_t CPUNo) { return CPUNo >= 0 && CPUNo < Picture::kCPUCount; }

}  // namespace

ReadyQueueForm::ReadyQueueForm(Simulator& sim)
    : ToolForm(sim, "ReadyQueueForm"), SimulatorDraw_(std::make_unique<GeneratorDraw<PseudoRandom>>(sim.Randomizer)) {
  SetCaption("Process States");
  // PlaceInWaitingArea draws through this pointer, which at first leads to the generator the form
  // owns.
  PlacementDraw = SimulatorDraw_.get();
  ScaleWidth = Picture::kWidth + 240;
  ScaleHeight = Picture::kHeight + 1080;
  Add(StatePicture).Move(120, 120, Picture::kWidth, Picture::kHeight);
  const int row = Picture::kHeight + 240;
  Add(CreateProcessCommand).Move(120, row, 2280, 435);
  Add(OSCommand).Move(2520, row, 1200, 435);
  Add(CPUCommand).Move(3840, row, 1200, 435);
  Add(AnimateCheck).Move(5280, row + 60, 1320, 315);
  Add(StayOnTopCheck).Move(6720, row + 60, 1800, 315);
  Add(StatusBar1).Move(0, ScaleHeight - 360, ScaleWidth, 360);
  for (Timer* timer : {&ProcessPathTimer, &MovieRSTimer, &WaitingMovieRSTimer}) {
    timer->Attach(sim.Host());
    Add(*timer);
  }
  ProcessPathTimer.Tick = [this] { ProcessPathTimerTick(); };
  MovieRSTimer.Tick = [this] { MovieRSTimerTick(); };
  WaitingMovieRSTimer.Tick = [this] { WaitingMovieRSTimerTick(); };
  CreateProcessCommand.Click = [this] { CreateProcessCommandClick(); };
  OSCommand.Click = [this] { OSCommandClick(); };
  CPUCommand.Click = [this] { CPUCommandClick(); };
}

ReadyQueueForm::~ReadyQueueForm() = default;

// ---------------------------------------------------------------------------
// Set-up

void ReadyQueueForm::SetOSInfo(OSUserForm& OSWindow, int16_t OSPrefix) {
  OSUserFrm_ = &OSWindow;
  OSNo_ = OSPrefix;
  // WaitMustEnd compares this identity later to notice that the CPU has closed, even if another
  // has taken its number.
  OwnCPU_ = Sim.IdentityOfCPU(OSPrefix);
  SetCaption("Process States: OS " + std::to_string(OSPrefix));
  DragState = DragCPU = -1;
  ReadyQueuePids_.clear();
  CPUMovieFrame_ = WaitingMovieFrame_ = WaitingCount_ = 0;
  bool busyFound = false;
  for (int16_t cpuNo = 0; cpuNo < Picture::kCPUCount; ++cpuNo) {
    const CPUTableEntry& cpu = Sim.CPUTable[static_cast<size_t>(cpuNo)];
    // ServesCPU reads OSUserFrm_ and OSNo_, so both have to be set before this loop.
    RunningStateActive_[static_cast<size_t>(cpuNo)] = cpu.InUse && ServesCPU(cpuNo);
    if (!RunningStateActive_[static_cast<size_t>(cpuNo)] || !cpu.Busy ||
        !IsValidPid(Sim.ProcessTable, cpu.CurrentProcess))
      continue;
    // A CPU may already be busy when the view is set up. The shape has to exist first, since
    // AssignProcessToCPU does nothing without one.
    CreateProcessShape(cpu.CurrentProcess, Sim.ProcessTable[cpu.CurrentProcess].Priority);
    AssignProcessToCPU(cpu.CurrentProcess, cpuNo, true);
    busyFound = true;
  }
  MovieRSTimer.SetEnabled(busyFound);
}

// ---------------------------------------------------------------------------
// Shapes

const ProcessShape* ReadyQueueForm::ShapeOf(int16_t Pid) const {
  // The result points into ProcessShapes_. Don't keep it across CreateProcessShape, which may
  // resize that container, or across an animation, during which the shape can be destroyed or
  // replaced.
  if (Pid < 0 || Pid >= static_cast<int16_t>(ProcessShapes_.size())) return nullptr;
  const ProcessShapeRecord& record = ProcessShapes_[static_cast<size_t>(Pid)];
  return record.Exists && record.Shape ? &*record.Shape : nullptr;
}

ProcessShape* ReadyQueueForm::MutableShape(int16_t Pid) { return const_cast<ProcessShape*>(ShapeOf(Pid)); }

bool ReadyQueueForm::ProcessShapeExists(int16_t Pid) const { return ShapeOf(Pid) != nullptr; }

void ReadyQueueForm::CreateProcessShape(int16_t Pid, int16_t Priority) {
  (void)Priority;
  if (Pid < 0) return;
  // The table grows to reach the pid: with 3 entries, pid 5 makes it 6, and the entries between
  // hold no shape.
  if (Pid >= static_cast<int16_t>(ProcessShapes_.size())) ProcessShapes_.resize(static_cast<size_t>(Pid) + 1);
  ProcessShapeRecord& record = ProcessShapes_[static_cast<size_t>(Pid)];
  ProcessShape shape;
  shape.Caption = shape.Tag = std::to_string(Pid);
  // The highest order counts as topmost, so a new shape lies over the older ones.
  shape.DrawOrder = ++NextDrawOrder_;
  // A shape made again over an existing one stays where that one stood.
  if (record.Shape) shape.Left = record.Shape->Left, shape.Top = record.Shape->Top;
  record.Shape = shape;
  record.Exists = true;
  record.State = ShapeStates::Created;
  // The use number tells this record from a later one in the same slot, which is what ShapeIsOf
  // compares.
  record.Use = IdentityOfRecord(Sim.ProcessTable, Pid).Use;
  PictureChanged();
}

bool ReadyQueueForm::ShapeIsOf(const RecordIdentity& Record) const {
  // The pid alone would also match a shape made for an earlier process: a shape of use 7 is not
  // that of a record of use 8.
  return ProcessShapeExists(Record.Pid) && ProcessShapes_[static_cast<size_t>(Record.Pid)].Use == Record.Use;
}

// Leaves ReadyQueuePids_ alone, so a caller whose pid is queued has to take it out itself.
// WaitingProcess lowers the waiting count even when the pid has no shape, though not below zero.
void ReadyQueueForm::DestroyProcessShape(int16_t Pid, bool WaitingProcess) {
  if (Pid >= 0 && Pid < static_cast<int16_t>(ProcessShapes_.size())) {
    ProcessShapeRecord& record = ProcessShapes_[static_cast<size_t>(Pid)];
    record.Exists = false;
    record.Shape.reset();
  }
  if (WaitingProcess && WaitingCount_ > 0) --WaitingCount_;
  PictureChanged();
}

void ReadyQueueForm::MoveShape(int16_t Pid, int Left, int Top) {
  ProcessShape* shape = MutableShape(Pid);
  if (!shape) return;
  shape->Left = Left;
  shape->Top = Top;
  PictureChanged();
}

ReadyQueueForm::OtherViews ReadyQueueForm::OtherOSViews() const {
  // Entries are indexed by CPU number and stay null for this view and for CPUs without one, so
  // callers check each entry.
  OtherViews views{};
  for (int16_t cpuNo = 0; cpuNo < Picture::kCPUCount; ++cpuNo) {
    const CPUTableEntry& cpu = Sim.CPUTable[static_cast<size_t>(cpuNo)];
    if (cpuNo == OSNo_ || !cpu.InUse || !cpu.OSWindow || !cpu.OSWindow->ReadyQueueFrm) continue;
    if (cpu.OSWindow->ReadyQueueFrm.get() != this)
      views[static_cast<size_t>(cpuNo)] = cpu.OSWindow->ReadyQueueFrm.get();
  }
  return views;
}

void ReadyQueueForm::KillProcessShape(int16_t Pid) {
  if (!ProcessShapeExists(Pid)) return;
  const RecordIdentity walker = AnimateAlongPath(Pid, Picture::kCPU0ToBinLine);
  // The walk let events run: a shape destroyed meanwhile, or made since for a new record in
  // the slot, is not this walk's.
  if (!ShapeIsOf(walker)) return;
  // The shape's own state decides whether the waiting count goes down, since a process can be
  // killed from any area.
  const bool waiting = ProcessShapes_[static_cast<size_t>(Pid)].State == ShapeStates::Waiting;
  DestroyProcessShape(Pid, waiting);
  // A destroyed shape no longer holds a place on the READY slots.
  if (const auto entry = std::find(ReadyQueuePids_.begin(), ReadyQueuePids_.end(), Pid);
      entry != ReadyQueuePids_.end()) {
    ReadyQueuePids_.erase(entry);
    ShowReadyQueueSlots();
  }
  // The identity from before the walk is used, because the slot may hold another record by now.
  DestroyAliasesOf(walker, false);
}

void ReadyQueueForm::DestroyAliasProcessShapes(int16_t Pid, bool WaitingProcess) {
  DestroyAliasesOf(IdentityOfRecord(Sim.ProcessTable, Pid), WaitingProcess);
}

void ReadyQueueForm::DestroyAliasesOf(const RecordIdentity& Record, bool WaitingProcess) {
  for (ReadyQueueForm* view : OtherOSViews())
    if (view && view->ShapeIsOf(Record)) view->DestroyProcessShape(Record.Pid, WaitingProcess);
}

// ---------------------------------------------------------------------------
// The displayed READY queue

// The animation lets events run: a CPU may take the process meanwhile, and then its shape
// stays where the dispatch put it.
void ReadyQueueForm::QueueProcess(int16_t Pid, bool FromWaiting) {
  if (ProcessShapeExists(Pid)) {
    const RecordIdentity walker =
        AnimateAlongPath(Pid, FromWaiting ? Path(Picture::kWToQLine) : Path(Picture::kCPU0ToQLine));
    ProcessShape* shape = ShapeIsOf(walker) ? MutableShape(Pid) : nullptr;
    // A view with no OS attached has no READY queue to ask and takes the process as ready.
    const bool stillReady =
        RecordStillInUse(Sim.ProcessTable, walker) && (!OSUserFrm_ || OSUserFrm_->Ready.Find(Pid) >= 0);
    // A pid already in the displayed queue is not entered a second time.
    if (shape && stillReady &&
        std::find(ReadyQueuePids_.begin(), ReadyQueuePids_.end(), Pid) == ReadyQueuePids_.end()) {
      ReadyQueuePids_.push_back(Pid);
      // Hidden until it gets a slot: a process beyond the last slot stays out of sight while it
      // waits its turn.
      shape->Visible = false;
      ProcessShapes_[static_cast<size_t>(Pid)].State = ShapeStates::Queued;
      ShowReadyQueueSlots();
    }
  }
  // The wait is over whether or not the shape reached a slot, so this stands outside the checks
  // above.
  if (FromWaiting && WaitingCount_ > 0) --WaitingCount_;
}

// The displayed queue follows READY's own order, whatever the policy keeps it by (arrival,
// burst or priority), so the head a user may drag is the process the OS dispatches next.
// Entries READY does not hold (yet) stay behind the others in their order.
void ReadyQueueForm::OrderQueueByPriority() {
  if (ReadyQueuePids_.size() < 2 || !OSUserFrm_) return;
  const ProcessQueue& ready = OSUserFrm_->Ready;
  auto& keyed = OrderKeys_;  // READY's row, or last, for each pid
  keyed.clear();
  for (const int16_t pid : ReadyQueuePids_) {
    const int row = ready.Find(pid);
    // If 7, 3, 9 are displayed while READY holds 9 in row 0 and 7 in row 1, the keys are 1,
    // INT_MAX and 0 and the result is 9, 7, 3. The stable sort keeps pids that share INT_MAX in
    // their old order.
    keyed.emplace_back(row < 0 ? INT_MAX : row, pid);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) ReadyQueuePids_[i] = keyed[i].second;
}

void ReadyQueueForm::ShowReadyQueueSlots() {
  OrderQueueByPriority();
  const int shown = std::min(static_cast<int>(ReadyQueuePids_.size()), Picture::kSlotCount);
  for (int slot = 0; slot < shown; ++slot) {
    const int16_t pid = ReadyQueuePids_[static_cast<size_t>(slot)];
    ProcessShape* shape = MutableShape(pid);
    if (!shape || !IsValidPid(Sim.ProcessTable, pid)) continue;
    const ProcessStatesPicture::Area place = Picture::Slot(slot);
    shape->Left = place.Left;
    shape->Top = place.Top;
    shape->Visible = true;
    // DequeueProcess reads the pid back from the tag of slot 0, so tags have to follow each new
    // order.
    SlotTags_[static_cast<size_t>(slot)] = shape->Tag;
  }
  PictureChanged();
}

void ReadyQueueForm::RemoveFromQueue(int16_t Pid) {
  if (const auto entry = std::find(ReadyQueuePids_.begin(), ReadyQueuePids_.end(), Pid); entry != ReadyQueuePids_.end())
    ReadyQueuePids_.erase(entry);
  DestroyProcessShape(Pid, false);
  // Laying out the slots again after the removal moves the rest up.
  ShowReadyQueueSlots();
}

void ReadyQueueForm::ClearReadyQueue() {
  // DestroyProcessShape does not change ReadyQueuePids_, so the loop may run over it and the list
  // is cleared afterwards.
  for (const int16_t pid : ReadyQueuePids_) DestroyProcessShape(pid, false);
  ReadyQueuePids_.clear();
}

void ReadyQueueForm::ClearWaitingQueue() {
  for (int16_t pid = 0; pid < static_cast<int16_t>(ProcessShapes_.size()); ++pid) {
    const ProcessShape* shape = ShapeOf(pid);
    if (!shape || !IsValidPid(Sim.ProcessTable, pid)) continue;
    // Waiting shapes are found by elimination: what is neither in the displayed queue nor on a CPU
    // is destroyed.
    if (std::find(ReadyQueuePids_.begin(), ReadyQueuePids_.end(), pid) != ReadyQueuePids_.end()) continue;
    bool onCPU = false;
    // A shape counts as being on a CPU when its left edge is exactly the spot AssignProcessToCPU
    // gives it, so the two must change together. With the busy pictures stopped, no shape counts
    // as such.
    for (int16_t cpuNo = 0; cpuNo < Picture::kCPUCount; ++cpuNo)
      onCPU = onCPU || (MovieRSTimer.Enabled() && Sim.CPUTable[static_cast<size_t>(cpuNo)].InUse &&
                        shape->Left == Picture::kCPUProcessShape[static_cast<size_t>(cpuNo)].X);
    if (!onCPU) DestroyProcessShape(pid, true);
  }
  WaitingMovieVisible_ = false;
  WaitingMovieRSTimer.SetEnabled(false);
  PictureChanged();
}

// ---------------------------------------------------------------------------
// Dispatch and the CPUs

bool ReadyQueueForm::AssignProcessToCPU(int16_t Pid, int16_t CPUNo, bool AliasProcess) {
  ProcessShape* shape = MutableShape(Pid);
  // Callers rely on false, for a missing shape or a bad CPU number, to leave the displayed queue
  // as it is.
  if (!shape || !ValidCPUNo(CPUNo)) return false;
  if (AliasProcess) shape->Colour = Picture::kAliasColour;
  const ProcessStatesPicture::Point spot = Picture::kCPUProcessShape[static_cast<size_t>(CPUNo)];
  shape->Left = spot.X;
  shape->Top = spot.Y;
  shape->Visible = true;
  CPUMovieVisible_[static_cast<size_t>(CPUNo)] = true;
  ProcessShapes_[static_cast<size_t>(Pid)].State = ShapeStates::OnCPU;
  PictureChanged();
  return true;
}

void ReadyQueueForm::AnimateReadyToRunning(int16_t Pid) { AnimateAlongPath(Pid, Picture::kQToCPU0Line); }

// The dispatched process leaves the displayed queue wherever it stands in it.
int16_t ReadyQueueForm::DequeueProcessPreAmble(int16_t Pid) {
  // The target CPU is read from the record, so RunningCPU must be set before this call. The result
  // is the pid, or -1 when nothing was moved.
  if (!IsValidPid(Sim.ProcessTable, Pid) || !AssignProcessToCPU(Pid, Sim.ProcessTable[Pid].RunningCPU, false))
    return -1;
  if (const auto entry = std::find(ReadyQueuePids_.begin(), ReadyQueuePids_.end(), Pid); entry != ReadyQueuePids_.end())
    ReadyQueuePids_.erase(entry);
  ShowReadyQueueSlots();
  return Pid;
}

void ReadyQueueForm::MakeAliasesElsewhere(int16_t Pid, int16_t CPUNo) {
  const int16_t priority = IsValidPid(Sim.ProcessTable, Pid) ? Sim.ProcessTable[Pid].Priority : 0;
  for (ReadyQueueForm* view : OtherOSViews()) {
    if (!view || !view->ServesCPU(CPUNo)) continue;
    view->CreateProcessShape(Pid, priority);
    view->AssignProcessToCPU(Pid, CPUNo, true);
    // Each view turns its busy pictures with its own timer, so the other view's has to be started
    // as well.
    view->MovieRSTimer.SetEnabled(true);
  }
}

void ReadyQueueForm::DequeueProcessPostamble(int16_t Pid, int16_t CPUNo) {
  MovieRSTimer.SetEnabled(true);
  MakeAliasesElsewhere(Pid, CPUNo);
}

void ReadyQueueForm::DequeueProcess(int16_t CPUNo) {
  const int16_t pid = static_cast<int16_t>(std::atoi(SlotTags_[0].c_str()));
  if (!AssignProcessToCPU(pid, CPUNo, false)) return;
  // Displayed entry i stands in slot i, so the process of slot 0 is the first entry.
  if (!ReadyQueuePids_.empty()) ReadyQueuePids_.erase(ReadyQueuePids_.begin());
  ShowReadyQueueSlots();
  MovieRSTimer.SetEnabled(true);
  MakeAliasesElsewhere(pid, CPUNo);
}

// A CPU this OS does not serve (one with its own memory and OS) stays inactive here.
void ReadyQueueForm::ActivateCPUShape(int16_t CPUNo) {
  if (!ValidCPUNo(CPUNo) || !ServesCPU(CPUNo)) return;
  RunningStateActive_[static_cast<size_t>(CPUNo)] = true;
  PictureChanged();
}

// A closed CPU shows neither its area as active nor a busy picture.
void ReadyQueueForm::DeActivateCPUShape(int16_t CPUNo) {
  if (!ValidCPUNo(CPUNo)) return;
  RunningStateActive_[static_cast<size_t>(CPUNo)] = false;
  CPUMovieVisible_[static_cast<size_t>(CPUNo)] = false;
  PictureChanged();
}

// The CPUs the OS schedules on: its own CPU alone when that CPU has its own memory, else
// every CPU that shares the program memory.
bool ReadyQueueForm::ServesCPU(int16_t CPUNo) const {
  // With no OS window attached, just the view's own CPU number counts as served.
  if (!OSUserFrm_ || !ValidCPUNo(CPUNo)) return CPUNo == OSNo_;
  int16_t first = 0, last = 0;
  bool tight = false;
  OSUserFrm_->SetCPUScanRange(OSNo_, first, last, tight);
  // For a range of 0 to 3 with tight set and CPU 2 loosely coupled, CPUs 0, 1 and 3 are served.
  return CPUNo >= first && CPUNo <= last &&
         !(tight && Sim.CPUTable[static_cast<size_t>(CPUNo)].LooselyCoupled == 1);
}

bool ReadyQueueForm::OSSuspended() const {
  const OSUserForm* os = Sim.CPUTable[static_cast<size_t>(OSNo_)].OSWindow;
  return os && os->SuspendRun;
}

// Busy CPUs' pictures turn while this OS runs and stand still while it is suspended.
void ReadyQueueForm::MovieRSTimerTick() {
  // Frames count from 1: the 0 left by SetOSInfo gives 1, and the last frame gives 1 again.
  CPUMovieFrame_ = static_cast<int16_t>(CPUMovieFrame_ % Picture::kCPUMovieFrames + 1);
  bool active = false;
  for (int16_t cpuNo = 0; cpuNo < Picture::kCPUCount; ++cpuNo) {
    const CPUTableEntry& cpu = Sim.CPUTable[static_cast<size_t>(cpuNo)];
    if (!cpu.InUse || !ServesCPU(cpuNo) || !cpu.Busy) {
      CPUMovieVisible_[static_cast<size_t>(cpuNo)] = false;
      continue;
    }
    // Set for a suspended OS too, so the timer keeps running and the pictures turn again when the
    // OS goes on.
    active = true;
    if (!OSSuspended()) CPUMoviePicture_[static_cast<size_t>(cpuNo)] = CPUMovieFrame_;
  }
  // With no busy CPU left the timer stops itself; the next dispatch starts it again.
  if (!active) MovieRSTimer.SetEnabled(false);
  PictureChanged();
}

// ---------------------------------------------------------------------------
// The waiting area

void ReadyQueueForm::QueueProcessWaiting(int16_t Pid) {
  // Taken before the check so that the aliases can be removed even when this view has no shape for
  // the process.
  RecordIdentity walker = IdentityOfRecord(Sim.ProcessTable, Pid);
  if (ProcessShapeExists(Pid)) {
    walker = AnimateAlongPath(Pid, Picture::kCPU0ToWLine);
    // The wait may have ended while the animation let events run, or the process gone and
    // a new record taken its slot.
    if (ShapeIsOf(walker) && RecordStillInUse(Sim.ProcessTable, walker) &&
        (!OSUserFrm_ || OSUserFrm_->Waiting.Find(Pid) >= 0)) {
      PlaceInWaitingArea(Pid);
      ProcessShapes_[static_cast<size_t>(Pid)].State = ShapeStates::Waiting;
      // Counted just when the shape is really placed; leaving the area takes the one off again.
      ++WaitingCount_;
      WaitingMovieVisible_ = true;
      WaitingMovieRSTimer.SetEnabled(true);
    }
  }
  // The process has left its CPU, so the shapes that showed it there in other views go.
  DestroyAliasesOf(walker, false);
}

void ReadyQueueForm::PlaceInWaitingArea(int16_t Pid) {
  const ProcessStatesPicture::Area area = Picture::kWaitingStateShape;
  // Separate declarators fix the order of the draws, first across and then down; as arguments of
  // one call their order would be unspecified.
  const double r1 = PlacementDraw->Next(), r2 = PlacementDraw->Next();
  // Taking off the shape's size keeps it inside the area for draws from 0 up to 1. With an area
  // 2000 wide, a shape 400 wide and a draw of 0.5, it stands 800 from the left edge.
  MoveShape(Pid, area.Left + static_cast<int>(std::floor((area.Width - Picture::kShapeWidth) * r1)),
            area.Top + static_cast<int>(std::floor((area.Height - Picture::kShapeHeight) * r2)));
  if (ProcessShape* shape = MutableShape(Pid)) shape->Visible = true;
}

void ReadyQueueForm::WaitingMovieRSTimerTick() {
  WaitingMovieFrame_ = static_cast<int16_t>(WaitingMovieFrame_ % Picture::kWaitingMovieFrames + 1);
  WaitingMovieVisible_ = WaitingCount_ > 0;
  // The timer ends itself on the first tick that finds nobody waiting.
  if (WaitingCount_ <= 0) WaitingMovieRSTimer.SetEnabled(false);
  PictureChanged();
}

// ---------------------------------------------------------------------------
// Path animation: one point of the path per tick while the caller waits, yielding.

RecordIdentity ReadyQueueForm::AnimateAlongPath(int16_t Pid, Path Line) {
  const RecordIdentity walker = IdentityOfRecord(Sim.ProcessTable, Pid);
  // The identity is returned even when nothing moves, so callers make the same check with
  // animation on or off.
  if (!AnimateCheck.Ticked() || !ProcessShapeExists(Pid) || Line.empty()) return walker;
  PathStep_ = 0;
  AnimatedPid_ = Pid;
  AnimatedUse_ = ProcessShapes_[static_cast<size_t>(Pid)].Use;
  PathLines_ = Line;
  if (ProcessShape* shape = MutableShape(Pid)) {
    shape->Visible = true;
    shape->DrawOrder = ++NextDrawOrder_;
  }
  // The first point is taken at once and the timer does the rest. A path of three points needs two
  // ticks to reach its end and a third to finish, so the shape rests on the last point for one
  // interval.
  MoveShape(Pid, Line[0].X, Line[0].Y);
  ProcessPathTimer.SetEnabled(true);
  WaitForAnimation();
  return walker;
}

// A newer animation takes the older one's wait over; the wait also ends when this view's
// CPU is closed, so that no wait outlives the view (the CPU is released once it ends).
void ReadyQueueForm::WaitForAnimation() {
  // The local pointer makes sure that the count raised before the wait is lowered on the same
  // window after it.
  OSUserForm* os = OSUserFrm_;
  if (os) ++os->NestedWaits;
  Sim.Host().WaitUntil([this] { return AnimatedPid_ == -1 || WaitMustEnd(); });
  if (os) --os->NestedWaits;
  // A pid still set means the wait was cut short by a closing CPU, so the timer has to be stopped
  // here.
  if (AnimatedPid_ != -1) EndAnimation();
  // Nothing else holds the closed CPU: it goes once this call has returned.
  if (os && os->CPUClosing && !os->InCycleOrWait()) Sim.ReleaseClosedCpusSoon();
}

bool ReadyQueueForm::WaitMustEnd() const {
  if (!OSUserFrm_) return false;
  return OSUserFrm_->CPUClosing || !Sim.CPUStillThere(OwnCPU_);
}

void ReadyQueueForm::EndAnimation() {
  ProcessPathTimer.SetEnabled(false);
  PathStep_ = 0;
  // The waiting call watches for this -1, so setting it is what lets that call go on.
  AnimatedPid_ = -1;
}

void ReadyQueueForm::ProcessPathTimerTick() {
  // The walk also ends when the shape has been destroyed or belongs to a newer record, so a stale
  // path does not move another process's shape.
  if (PathStep_ + 1 >= static_cast<int>(PathLines_.size()) || !ShapeIsOf({AnimatedPid_, AnimatedUse_}))
    return EndAnimation();
  ++PathStep_;
  const ProcessStatesPicture::Point point = PathLines_[static_cast<size_t>(PathStep_)];
  MoveShape(AnimatedPid_, point.X, point.Y);
}

// ---------------------------------------------------------------------------
// Buttons

void ReadyQueueForm::CreateProcessCommandClick() {
  if (OSUserFrm_) OSUserFrm_->LoadProgramProcess();
}

void ReadyQueueForm::FormActivate() { Sim.StayOnTopOnActivate(StayOnTopCheck.Value(), *this); }

}  // namespace pentavore
