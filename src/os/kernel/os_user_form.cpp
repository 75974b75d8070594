/*
 * Sets up the OS window and ties it to a CPU, then answers lookups about its processes. The
 * constructor declares the controls, fills the lists and binds the handlers; SetProcessorNo must
 * follow, since the log, the program list and the CPU's calls into the OS depend on the number it
 * sets. The Running, Ready and Waiting queues are the shared state: list views, lookups and cell
 * updates all go through them. Console and swapping requests are passed on to helper objects made
 * for the single call.
 */
#include "os/kernel/os_user_form.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/console_service.h"
#include "memory/memory_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/scheduling_policy.h"
#include "os/monitor/resources_form.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

// %g drops trailing zeros, so 0.2 gives "0.2" and 1.0 gives "1". It keeps six significant digits,
// and its longest result for a finite value, such as -1.23457e-308, has 13 characters and fits the
// buffer.
std::string ShortestDecimal(double Value) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", Value);
  return text;
}

}  // namespace

OSUserForm::OSUserForm(Simulator& sim)
    : ToolForm(sim, "OSUserForm"),
      ReadyQueueFrm(std::make_unique<ReadyQueueForm>(sim)),
      UniformVariates(MakeStandardVariates()),
      ExponentialVariates(MakeStandardVariates()) {
  ScaleWidth = 15360;
  ScaleHeight = 9660;
  DeclareQueues();
  DeclareControlPages();
  DeclarePolicyPages();
  DeclareProgramPages();
  AddWindowControls(true);
  for (Timer* timer :
       {&OSCycleTimer, &AutoRunTimer, &ReadyQRSTimer, &LifeTimeTimer, &RoundRobinTimer, &WaitingQTimeoutTimer}) {
    timer->Attach(sim.Host());
    Add(*timer);
  }
  // The lists get their first selections before BindHandlers runs, so apart from the time slot
  // handler, which FillLists sets itself, the handlers bound there are not yet in place for them.
  FillLists();
  BindHandlers();
  // Recorded once the controls are placed, because FormResize scales them from this layout.
  SupportModule::RecordControlLayout(*this, Layout, true);
  if (sim.MemoryFrm) ReplacementPolicy = static_cast<PageReplacement>(sim.MemoryFrm->ReplacementPolicy());
  // No page is chosen before the first resize; until then each strip's first page shows.
  for (Container* pages : {static_cast<Container*>(&ControlFrame), static_cast<Container*>(&PolicyFrame),
                           static_cast<Container*>(&ProgramsFrame)})
    pages->SetTag("0");
  for (PictureBox* later : {&ControlPage[1], &ControlPage[2], &PolicyPage[1], &ProgramPage[1]})
    later->SetVisible(false);
  UniformVariates->Configure("uniform(0,1)");
  ExponentialVariates->Configure("exponential(1,0)");
  // These two run from the start, whether or not the scheduler does; the constructor leaves the
  // other four timers as they are.
  ReadyQRSTimer.SetEnabled(true);
  LifeTimeTimer.SetEnabled(true);
  Sim.Announce(*ReadyQueueFrm);
}

OSUserForm::~OSUserForm() = default;

void OSUserForm::FillLists() {
  for (int slot = 1; slot <= 4; ++slot) TimeSlotComboBox.AddItem(std::to_string(slot));
  for (int slot = 5; slot <= 100; slot += 5) TimeSlotComboBox.AddItem(std::to_string(slot));
  TimeSlotComboBox.Click = [this] { SliceSlots = static_cast<int16_t>(std::atoi(TimeSlotComboBox.Text().c_str())); };
  // The entries run 1, 2, 3, 4, 5, 10, 15 up to 100, so index 4 is a slice of 5 slots.
  TimeSlotComboBox.SetListIndex(4);
  // Counted in whole tenths, so that no rounding error builds up in the loop: 2, 4, 6, 8 and 10
  // become 0.2, 0.4, 0.6, 0.8 and 1.
  for (int tenths = 2; tenths <= 10; tenths += 2) TimePeriodComboBox.AddItem(ShortestDecimal(tenths / 10.0));
  for (int seconds = 1; seconds <= 30; ++seconds) TimePeriodComboBox.AddItem(std::to_string(seconds));
  TimePeriodComboBox.SetListIndex(0);
  // The same period as the entry just selected: 0.2 seconds is 200 milliseconds.
  RoundRobinTimer.SetInterval(200);
  for (int seconds = 0; seconds <= 30; ++seconds) WaitingTimeComboBox.AddItem(std::to_string(seconds));
  WaitingTimeComboBox.SetListIndex(0);
  for (int priority = 1; priority <= 6; ++priority) PriorityComboBox.AddItem(std::to_string(priority));
  // Index 2 is priority 3, as the entries start at 1.
  PriorityComboBox.SetListIndex(2);
  MaxAutoPagesComboBox.SetListIndex(7);
  MemoryPagesComboBox.SetListIndex(0);
  MaxProcsCombo.SetListIndex(1);
  WorkloadTypeCombo.SetListIndex(2);
  CompPercentCombo.SetListIndex(3);
  IntrPercentCombo.SetListIndex(1);
  OSCycleTimer.SetInterval(SpeedSlider.Value());

  FCFSOptionButton.SetValue(true);
  NoPriorityOption.SetValue(true);
  InstSlotOption.SetValue(true);
  LifeTimeTicksOption.SetValue(true);
  ParentDiesChildrenDieCheck.SetValue(1);
  AutoBaseAddressCheck.SetValue(1);
  // The base address is chosen automatically while the check above is ticked, so its text box
  // starts disabled.
  BaseAddressText.SetEnabled(false);
  SuspendCommand.SetEnabled(false);
  // The tag, not the caption, tells the state: "0" lets the button suspend, and "1" makes it
  // resume. Without this first "0" the first click would take the resume branch.
  SuspendCommand.SetTag("0");
  // First come, first served without priority is the starting choice, so the controls of the other
  // policies start disabled.
  SchedulingPolicy::EnablePriorityControls(*this, false);
  SchedulingPolicy::EnableRoundRobinControls(*this, false);
}

void OSUserForm::BindHandlers() {
  ControlTabStrip.Click = [this] { SupportModule::SelectTabPage(ControlTabStrip, ControlFrame, *this); };
  PolicyTabStrip.Click = [this] { SupportModule::SelectTabPage(PolicyTabStrip, PolicyFrame, *this); };
  ProgramTabStrip.Click = [this] { SupportModule::SelectTabPage(ProgramTabStrip, ProgramsFrame, *this); };
  SchedulingPolicy::BindHandlers(*this);

  StartCommandButton.Click = [this] { StartScheduler(); };
  SuspendCommand.Click = [this] { ToggleSuspendResumeStates(); };
  StepCommand.Click = [this] { StepCommandClick(); };
  LoadProgramButton.Click = [this] { LoadProgramProcess(); };
  LoadProgCommand.Click = [this] { LoadProgCommandClick(); };
  RemoveProgCommand.Click = [this] { RemoveProgCommandClick(); };
  ProgramsListView.ItemClick = [this](int) { UpdateProgramSelection(); };
  ProgramsListView.DblClick = [this] {
    // The selection is brought up to date first, so that the load acts on the program that was
    // double-clicked.
    UpdateProgramSelection();
    LoadProgramProcess();
  };
  BindViewCommands();
  for (ProcessQueue* queue : {&Running, &Ready, &Waiting}) {
    // Both the queue pointer and the view reference captured below refer to members of this
    // window, so the handlers must not outlive it.
    ListView& view = queue == &Running ? RProcessListView : queue == &Ready ? QProcessListView : WProcessListView;
    // The resources window's buttons act for the process last clicked in a queue.
    view.ItemClick = [this, queue](int row) {
      if (row >= 0 && row < queue->Count()) Sim.ResourcesWindow().SetProcessId(queue->Entry(row).Pid);
    };
    view.DblClick = [this, &view] { ShowSelectedProcessPCB(view); };
    view.ItemCheck = [this, queue, &view](int row) {
      if (row < 0 || row >= queue->Count()) return;
      const bool checked = view.Item(row).Checked;
      // The tick is kept twice: in the queue's entry for the row, and in the process record, where
      // it does not depend on which queue the process is in. An entry whose process is no longer
      // valid changes only the queue.
      queue->SetChecked(row, checked);
      const int16_t pid = queue->Entry(row).Pid;
      if (IsValidPid(Sim.ProcessTable, pid)) Sim.ProcessTable[pid].SuspendOnStateChange = checked;
    };
  }
  WaitCommandButton.Click = [this] { WaitCommandButtonClick(); };
  QueueCommandButton.Click = [this] { QueueCommandButtonClick(); };
  KillCommandButton.Click = [this] { KillCommandButtonClick(); };
  ResumeCommandButton.Click = [this] { ResumeCommandButtonClick(); };
  RemoveCommand.Click = [this] { RemoveCommandClick(); };
  ClearCommand.Click = [this] { ClearCommandClick(); };
  WRemoveCommand.Click = [this] { WRemoveCommandClick(); };
  WClearCommand.Click = [this] { WClearCommandClick(); };
  RoundRobinTimer.Tick = [this] { RoundRobinTimerTick(); };
  WaitingQTimeoutTimer.Tick = [this] { WaitingQTimeoutTimerTick(); };
  LifeTimeTimer.Tick = [this] { LifeTimeTimerTick(); };
  ReadyQRSTimer.Tick = [this] { ReadyQRSTimerTick(); };
  OSCycleTimer.Tick = [this] { OSCycleTimerTick(); };
  AutoRunTimer.Tick = [this] { AutoRunTimerTick(); };
  BindAutorunPage();
}

void OSUserForm::FormResize() {
  SupportModule::ScaleControls(*this, Layout);
  // Only while the tag is still "0" are the first tabs selected; after that a resize just scales,
  // and the user's pages stay. The control frame's tag stands for all three strips.
  if (ControlFrame.Tag() != "0") return;
  ControlTabStrip.SelectTab(1);
  PolicyTabStrip.SelectTab(1);
  ProgramTabStrip.SelectTab(1);
}

void OSUserForm::SetProcessorNo(int16_t CPUNo) {
  ProcessorNo = OSNumber_ = CPUNo;
  // The at() call throws for a number outside the CPU table. SimFrm is null when that CPU has no
  // window, so its users must test it.
  SimFrm = Sim.CPUTable.at(static_cast<size_t>(CPUNo)).CPUWindow;
  CPU0Command.SetCaption("CPU " + std::to_string(CPUNo) + "...");
  ReadyQueueFrm->SetOSInfo(*this, CPUNo);
  if (SimFrm) SimFrm->OSCalls = this;
}

ProcessQueue& OSUserForm::Queue(QueueKind Kind) {
  return Kind == QueueKind::Running ? Running : Kind == QueueKind::Ready ? Ready : Waiting;
}

// Searches Running, Ready, then Waiting and removes only the first row found. The process record
// is not touched; false means that no queue held the process.
bool OSUserForm::FindProcessAndRemoveFromListView(int16_t Pid) {
  for (ProcessQueue* queue : {&Running, &Ready, &Waiting}) {
    const int row = queue->Find(Pid);
    if (row < 0) continue;
    queue->Remove(row);
    return true;
  }
  return false;
}

// QType is 0 for Running, 1 for Ready and 2 for Waiting; other values and an unlisted process give
// null. The pointer leads into the queue itself, so use it before the queue changes.
const QueueEntry* OSUserForm::FindProcessInTheQueue(int16_t Pid, int16_t QType) const {
  if (QType < 0 || QType > 2) return nullptr;
  const ProcessQueue& queue = QType == 0 ? Running : QType == 1 ? Ready : Waiting;
  const int row = queue.Find(Pid);
  return row < 0 ? nullptr : &queue.Entry(row);
}

// QType may be null when the caller does not need the queue. Otherwise it gets 0 to 2 on a hit and
// 255 when no queue lists the process, so it is written in either case.
const QueueEntry* OSUserForm::FindProcessInAQueue(int16_t Pid, int16_t* QType) const {
  for (int16_t type = 0; type <= 2; ++type) {
    if (const QueueEntry* entry = FindProcessInTheQueue(Pid, type)) {
      if (QType) *QType = type;
      return entry;
    }
  }
  if (QType) *QType = 255;
  return nullptr;
}

int16_t OSUserForm::GetAncestorId(int16_t Pid) const { return AncestorId(Sim.ProcessTable, Pid); }

int16_t OSUserForm::GetRootThreadParentId(int16_t Pid) const { return RootThreadParentId(Sim.ProcessTable, Pid); }

// A loosely coupled CPU is scanned alone: number 2 gives the range 2 to 2. Any other number, one
// outside the table included, gives the range 0 to kMaxCPUs - 1. That wide range can still contain
// loosely coupled CPUs, which ScanVisits leaves out when it is passed the flag set here.
void OSUserForm::SetCPUScanRange(int16_t CPUNumber, int16_t& StartCPUNo, int16_t& EndCPUNo,
                                 bool& IsCPUTightCoupled) const {
  const bool ownMemory =
      CPUNumber >= 0 && CPUNumber < kMaxCPUs && Sim.CPUTable[static_cast<size_t>(CPUNumber)].LooselyCoupled == 1;
  IsCPUTightCoupled = !ownMemory;
  StartCPUNo = ownMemory ? CPUNumber : 0;
  EndCPUNo = ownMemory ? CPUNumber : kMaxCPUs - 1;
}

// The CPU must lie within the table, as the range from SetCPUScanRange does when its bounds are
// used unchanged; the index is not checked here.
bool OSUserForm::ScanVisits(int16_t CPU, bool TightlyCoupled) const {
  const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(CPU)];
  return entry.InUse && entry.CPUWindow && !(TightlyCoupled && entry.LooselyCoupled == 1);
}

void OSUserForm::AddProgramEntry(const std::string& ProgramName, int16_t Pid) {
  // Each OS has its own list, so the row is remembered in the record under this OS's processor
  // number.
  const int row = ProgramsListView.AddItem(ProgramName, std::to_string(Pid));
  ProgramsListView.SetSelectedIndex(row);
  // The record may not be in use yet: the program is listed while it is being made.
  if (Pid >= 0 && Pid < ProcessTableSize(Sim.ProcessTable) && ProcessorNo >= 0)
    Sim.ProcessTable[Pid].OSListRows[static_cast<size_t>(ProcessorNo)] = static_cast<int16_t>(row);
  UpdateProgramSelection();
}

// A processor number past the last CPU does not take the early return for detail: it goes on to
// WriteToLog, which throws. A negative one, such as before a CPU is set, is dropped silently.
void OSUserForm::WriteProcessLog(int16_t Pid, const std::string& Text, int16_t DetailLevel) {
  if (!Sim.OSLogFrm || ProcessorNo < 0) return;
  // A line the log's detail level leaves out is not put together at all.
  if (DetailLevel > Sim.OSLogFrm->LogDetailLevel && ProcessorNo < kMaxCPUs) return;
  // An invalid process leaves the name empty, so its line starts at the bracket.
  const std::string_view name =
      IsValidPid(Sim.ProcessTable, Pid) ? Sim.ProcessTable[Pid].ProcessName : std::string_view{};
  char pid[8];
  const auto [pidEnd, error] = std::to_chars(pid, pid + sizeof pid, GlobalToLocalPid(Pid));
  // Name "P1", local number 3 and text "ready" give "P1(3) ready". The pieces are only views,
  // joined by WriteToLog before this method returns, so no string is built here.
  const std::string_view pieces[] = {name, "(", std::string_view(pid, static_cast<size_t>(pidEnd - pid)), ") ", Text};
  Sim.OSLogFrm->WriteToLog(ProcessorNo, pieces, DetailLevel);
}

// ---------------------------------------------------------------------------
// What the CPU and swapping hand the OS

int16_t OSUserForm::IOServiceRequest(int16_t CPUNo, int16_t PageNo, int16_t DeviceType, int16_t IODirection,
                                     int16_t DeviceFlag, int16_t SrcVal, bool StreamOutput, bool LiteralVal) {
  ConsoleService console(Sim);
  return console.IOServiceRequest(CPUNo, PageNo, DeviceType, IODirection, DeviceFlag, SrcVal, StreamOutput, LiteralVal);
}

void OSUserForm::PageSwappedOutNotification(int16_t ProcessId, int16_t PageNo) {
  PageSwapping(Sim, *this).PageSwappedOutNotification(ProcessId, PageNo);
}

// Looks in all three queues without stopping at a hit. A process that none of them lists changes
// nothing, so callers need not look it up first.
void OSUserForm::ShowSwapState(int16_t Pid, const std::string& Text) {
  for (ProcessQueue* queue : {&Running, &Ready, &Waiting})
    if (const int row = queue->Find(Pid); row >= 0) queue->SetCell(row, kSwapColumn, Text);
}

void OSUserForm::ShowPageCount(int16_t Pid, int16_t Pages) {
  for (ProcessQueue* queue : {&Running, &Ready, &Waiting})
    if (const int row = queue->Find(Pid); row >= 0) queue->SetCell(row, kMemoryColumn, std::to_string(Pages));
}

// Each call makes a new PageSwapping, so nothing kept inside that object lasts to the next call;
// what must last belongs in the simulator or this OS, which it is given.
bool OSUserForm::SwapProcessPagesIn(int16_t Pid) { return PageSwapping(Sim, *this).SwapProcessPagesIn(Pid); }
bool OSUserForm::SwapProcessIn(int16_t Pid) { return PageSwapping(Sim, *this).SwapProcessIn(Pid); }
bool OSUserForm::SelectVictimPages(int16_t NoOfPages) { return PageSwapping(Sim, *this).SelectVictimPages(NoOfPages); }
bool OSUserForm::MakeRoomForPages(int16_t NoOfPages) { return PageSwapping(Sim, *this).MakeRoomForPages(NoOfPages); }
bool OSUserForm::SwapMemoryPageOut(int16_t Pid, int16_t PageNo) {
  return PageSwapping(Sim, *this).SwapMemoryPageOut(Pid, PageNo);
}

}  // namespace pentavore
