#pragma once
// "Process States: OS n": the picture of one OS's state machine. Every process of the OS is
// a small labelled shape on a READY slot, on a CPU, in the waiting area or on its way to
// the bin; a process that another OS runs on a CPU shared with this one is a grey alias.
// The OS window drives the picture at each change of state; the user drags shapes to ask
// the OS for a change of state. The picture is a model in twips that the view paints.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "os/monitor/process_states_picture.h"
#include "shell/run_identity.h"
#include "shell/tool_form.h"

namespace pentavore {

class OSUserForm;
class UniformDraw;

// One process shape: a 600 x 1000 twip button whose caption and tag are the pid.
struct ProcessShape {
  std::string Caption, Tag;
  int Left = 0, Top = 0;
  bool Visible = false;
  bool Enabled = true;
  uint32_t Colour = ProcessStatesPicture::kProcessColour;
  int64_t DrawOrder = 0;  // higher is drawn over lower
  bool IsAlias() const { return Colour != ProcessStatesPicture::kProcessColour; }
};

// Where a shape was last put.
namespace ShapeStates {
inline constexpr int16_t Created = 0, Queued = 1, OnCPU = 2, Waiting = 3;
}

struct ProcessShapeRecord {
  bool Exists = false;
  std::optional<ProcessShape> Shape;
  int16_t State = ShapeStates::Created;
  // The use of the pid's slot the shape was made for: a walk that outlasts its process
  // leaves alone the shape of a new record in the slot.
  RunIdentity Use = kNoIdentity;
};

enum class DragPointer { Default, NoDrop };

class ReadyQueueForm : public ToolForm {
 public:
  explicit ReadyQueueForm(Simulator& sim);
  ~ReadyQueueForm() override;

  // ---- Public operations ----
  void SetOSInfo(OSUserForm& OSWindow, int16_t OSPrefix);
  void CreateProcessShape(int16_t Pid, int16_t Priority);
  void DestroyProcessShape(int16_t Pid, bool WaitingProcess);
  void KillProcessShape(int16_t Pid);
  void DestroyAliasProcessShapes(int16_t Pid, bool WaitingProcess);
  void QueueProcess(int16_t Pid, bool FromWaiting);
  bool AssignProcessToCPU(int16_t Pid, int16_t CPUNo, bool AliasProcess);
  void AnimateReadyToRunning(int16_t Pid);
  int16_t DequeueProcessPreAmble(int16_t Pid);
  void DequeueProcessPostamble(int16_t Pid, int16_t CPUNo);
  void DequeueProcess(int16_t CPUNo);
  void QueueProcessWaiting(int16_t Pid);
  void RemoveFromQueue(int16_t Pid);
  void ClearReadyQueue();
  void ClearWaitingQueue();
  // Draws that CPU's running area in the active (or inactive) colours of the key.
  void ActivateCPUShape(int16_t CPUNo);
  void DeActivateCPUShape(int16_t CPUNo);
  // Whether this view's OS schedules processes on that CPU.
  bool ServesCPU(int16_t CPUNo) const;

  // ---- What the picture shows ----
  bool CPUShapeActive(int16_t CPUNo) const { return RunningStateActive_.at(static_cast<size_t>(CPUNo)); }
  const std::vector<ProcessShapeRecord>& ProcessShapes() const { return ProcessShapes_; }
  const ProcessShape* ShapeOf(int16_t Pid) const;
  bool ProcessShapeExists(int16_t Pid) const;
  const std::vector<int16_t>& ReadyQueuePids() const { return ReadyQueuePids_; }
  int16_t ReadyQueueCount() const { return static_cast<int16_t>(ReadyQueuePids_.size()); }
  int16_t WaitingCount() const { return WaitingCount_; }
  const std::string& SlotTag(int Slot) const { return SlotTags_.at(static_cast<size_t>(Slot)); }
  int16_t AnimatedPid() const { return AnimatedPid_; }
  int16_t PathStep() const { return PathStep_; }
  int16_t CPUMovieFrame() const { return CPUMovieFrame_; }
  int16_t WaitingMovieFrame() const { return WaitingMovieFrame_; }
  bool CPUMovieVisible(int16_t CPUNo) const { return CPUMovieVisible_.at(static_cast<size_t>(CPUNo)); }
  // The picture (1 to 4) that CPU's animation shows now; 0 before its first frame.
  int16_t CPUMoviePicture(int16_t CPUNo) const { return CPUMoviePicture_.at(static_cast<size_t>(CPUNo)); }
  bool WaitingMovieVisible() const { return WaitingMovieVisible_; }
  int16_t OSNo() const { return OSNo_; }
  // The placement in the waiting area draws from here (the Simulator's generator unless set).
  UniformDraw* PlacementDraw = nullptr;

  // ---- Drag and drop, in twips of the picture ----
  int16_t DragPid = 0, DragState = -1, DragCPU = -1, DragStartX = 0, DragStartY = 0;
  bool Dragging() const { return Dragging_; }
  DragPointer Pointer() const { return Pointer_; }
  // Any mouse button pressed on the shape of Pid, X and Y inside the shape.
  void ProcessShapeMouseDown(int16_t Pid, int X, int Y);
  void ProcessShapeKeyDown(int16_t Pid, int KeyCode);
  // The dragged shape moves over the picture, or is let go on it.
  void PictureDragOver(int X, int Y);
  void PictureDragDrop(int X, int Y);
  // The pid of the topmost visible shape at the point other than the dragged one, -1 none.
  int16_t ShapeAt(int X, int Y) const;

  // ---- Controls ----
  PictureBox StatePicture{"StatePicture"};
  Button CreateProcessCommand{"CreateProcessCommand", "CREATE NEW PROCESS"};
  Button OSCommand{"OSCommand", "OS..."};
  Button CPUCommand{"CPUCommand", "CPU..."};
  CheckBox AnimateCheck{"AnimateCheck", "Animate"};
  StatusBar StatusBar1{"StatusBar1"};
  Timer ProcessPathTimer{"ProcessPathTimer", 80};
  Timer MovieRSTimer{"MovieRSTimer", 200};
  Timer WaitingMovieRSTimer{"WaitingMovieRSTimer", 400};

  // ---- Handlers ----
  void CreateProcessCommandClick();
  void OSCommandClick();
  void CPUCommandClick();
  void FormActivate() override;
  void QueryClose() override { Hide(); }

 private:
  using Path = std::span<const ProcessStatesPicture::Point>;
  ProcessShape* MutableShape(int16_t Pid);
  void MoveShape(int16_t Pid, int Left, int Top);
  void ShowReadyQueueSlots();
  void OrderQueueByPriority();
  // Walks the shape of Pid along Line while the caller waits; the record that walked.
  RecordIdentity AnimateAlongPath(int16_t Pid, Path Line);
  // Whether the pid's shape is the one made for Record.
  bool ShapeIsOf(const RecordIdentity& Record) const;
  // The shapes made for Record in the other OS views go.
  void DestroyAliasesOf(const RecordIdentity& Record, bool WaitingProcess);
  void WaitForAnimation();
  void EndAnimation();
  void ProcessPathTimerTick();
  void MovieRSTimerTick();
  void WaitingMovieRSTimerTick();
  void PlaceInWaitingArea(int16_t Pid);
  void TakeHeadToCPU(int16_t Pid, int16_t CPUNo);
  void MakeAliasesElsewhere(int16_t Pid, int16_t CPUNo);
  // The pictures of the other OSes, by CPU; nullptr where there is none.
  using OtherViews = std::array<ReadyQueueForm*, ProcessStatesPicture::kCPUCount>;
  OtherViews OtherOSViews() const;
  bool OSSuspended() const;
  bool WaitMustEnd() const;
  void PictureChanged() { StatePicture.Changed(Change::Items); }
  // Drag and drop.
  void ShowStateError(const std::string& Text);
  bool IsPossibleTarget(int16_t CPUNo) const;
  bool StartHeld() const;
  void DropProcessShape(int X, int Y);
  void UpdateDragPointer(int X, int Y);
  void DropOnCPU(int16_t Pid, int16_t CPUNo, int X, int Y);
  void MoveDragged(int X, int Y);
  void EndDrag();

  OSUserForm* OSUserFrm_ = nullptr;
  int16_t OSNo_ = 0;
  std::vector<ProcessShapeRecord> ProcessShapes_;
  std::vector<int16_t> ReadyQueuePids_;
  std::vector<std::pair<int, int16_t>> OrderKeys_;  // kept for its room
  std::array<std::string, ProcessStatesPicture::kSlotCount> SlotTags_{};
  int16_t WaitingCount_ = 0;
  Path PathLines_;
  int16_t PathStep_ = 0;
  int16_t AnimatedPid_ = -1;  // -1: no shape walks a path
  RunIdentity AnimatedUse_ = kNoIdentity;
  // The CPU this view's OS belongs to: a wait ends when it closes, a new CPU under its number
  // being another.
  CPUIdentity OwnCPU_;
  int16_t CPUMovieFrame_ = 0, WaitingMovieFrame_ = 0;
  std::array<bool, ProcessStatesPicture::kCPUCount> RunningStateActive_{true, false, false, false};
  std::array<bool, ProcessStatesPicture::kCPUCount> CPUMovieVisible_{};
  std::array<int16_t, ProcessStatesPicture::kCPUCount> CPUMoviePicture_{};
  bool WaitingMovieVisible_ = false;
  int64_t NextDrawOrder_ = 0;
  bool Dragging_ = false;
  // What was picked up: the process's record and, for a running one, its CPU. The OS goes on
  // during a drag; a drop asks for nothing of a new record in the slot or a new CPU.
  RecordIdentity DragRecord_;
  CPUIdentity DragFrom_;
  DragPointer Pointer_ = DragPointer::Default;
  std::unique_ptr<UniformDraw> SimulatorDraw_;
};

}  // namespace pentavore
