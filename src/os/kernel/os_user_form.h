#pragma once
// The OS window of one CPU: its queues, its settings, its timers and the thin handlers of
// its controls. Admission, the scheduler session, dispatch, suspension and the policies
// are parts of their own beside it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cpu/os_calls.h"
#include "memory/page_swapping.h"
#include "os/kernel/process_queue.h"
#include "os/kernel/random_variates.h"
#include "os/monitor/ready_queue_form.h"
#include "os/resources/resource_events.h"
#include "programs/process_record.h"
#include "shell/platform.h"
#include "shell/run_identity.h"
#include "shell/tool_form.h"
#include "shell/window_services.h"

namespace pentavore {

class Simulator;
class SimForm;

class OSUserForm : public ToolForm, public OperatingSystemCalls, public SwappingOS, public ResourceEvents {
 public:
  explicit OSUserForm(Simulator& sim);
  ~OSUserForm() override;

  // ---- The queues ----
  Frame RunningFrame{"RunningFrame", "RUNNING PROCESSES"};
  Frame ReadyFrame{"ReadyFrame", "READY PROCESSES (Ready Queue)"};
  Frame WaitingFrame{"WaitingFrame", "WAITING PROCESSES (Waiting Queue)"};
  ListView RProcessListView{"RProcessListView", ProcessQueue::Columns(QueueKind::Running)};
  ListView QProcessListView{"QProcessListView", ProcessQueue::Columns(QueueKind::Ready)};
  ListView WProcessListView{"WProcessListView", ProcessQueue::Columns(QueueKind::Waiting)};
  ProcessQueue Running{QueueKind::Running, RProcessListView};
  ProcessQueue Ready{QueueKind::Ready, QProcessListView};
  ProcessQueue Waiting{QueueKind::Waiting, WProcessListView};
  // How often a process of this OS came into a queue, left one or moved within one.
  uint64_t QueueChanges() const { return Running.Changes() + Ready.Changes() + Waiting.Changes(); }
  Button WaitCommandButton{"WaitCommandButton", "WAIT"};
  Button QueueCommandButton{"QueueCommandButton", "QUEUE"};
  Button KillCommandButton{"KillCommandButton", "KILL"};
  Button ResumeCommandButton{"ResumeCommandButton", "RESUME"};

  // ---- The control strip: "OS Control", "Views", "OS Help" ----
  Frame ControlFrame{"ControlFrame"};
  TabStrip ControlTabStrip{"ControlTabStrip", {{"OS Control", "OSCONTROL"}, {"Views", "VIEWS"}, {"OS Help", "OSHELP"}}};
  std::array<PictureBox, 3> ControlPage{PictureBox{"ControlPage", 0}, PictureBox{"ControlPage", 1},
                                        PictureBox{"ControlPage", 2}};
  Button StartCommandButton{"StartCommandButton", "START"};
  Button SuspendCommand{"SuspendCommand", "SUSPEND"};
  Button StepCommand{"StepCommand", "STEP"};
  Slider SpeedSlider{"SpeedSlider", 1, 500, 100};
  CheckBox UseSingleProcCheck{"UseSingleProcCheck", "Use Single CPU"};
  CheckBox CPUAffinityCheck{"CPUAffinityCheck", "Allow CPU Affinity"};
  ComboBox WaitingTimeComboBox{"WaitingTimeComboBox"};
  CheckBox ForceKillCheck{"ForceKillCheck", "Force"};
  CheckBox ParentDiesChildrenDieCheck{"ParentDiesChildrenDieCheck", "Parent dies, children die"};
  Frame SuspendFrame{"SuspendFrame", "Suspend on state change"};
  CheckBox SuspendOnRunCheckBox{"SuspendOnRunCheckBox", "RUNNING"};
  CheckBox SuspendOnReadyCheckBox{"SuspendOnReadyCheckBox", "READY"};
  CheckBox SuspendOnWaitCheckBox{"SuspendOnWaitCheckBox", "WAITING"};
  Button CPU0Command{"CPU0Command", "SHOW     CPU 0 ..."};
  Button LogCommand{"LogCommand", "VIEW LOG..."};
  Button LibraryCommand{"LibraryCommand", "VIEW LIBRARIES..."};
  Button ViewResourcesCommand{"ViewResourcesCommand", "VIEW RESOURCES..."};
  Label HelpLabel{"HelpLabel", "Help on the OS has no topics yet."};

  // ---- The policies strip: "Policies", "Autorun" ----
  Frame PolicyFrame{"PolicyFrame"};
  TabStrip PolicyTabStrip{"PolicyTabStrip", {{"Policies", "POLICIES"}, {"Autorun", "AUTORUN"}}};
  std::array<PictureBox, 2> PolicyPage{PictureBox{"PolicyPage", 0}, PictureBox{"PolicyPage", 1}};
  OptionButton FCFSOptionButton{"FCFSOptionButton", "First-Come, First-Served (FCFS)"};
  OptionButton PriorityOptionButton{"PriorityOptionButton", "Priority (static)"};
  OptionButton DynPriorityOptionButton{"DynPriorityOptionButton", "Priority (dynamic)"};
  OptionButton RROptionButton{"RROptionButton", "Round Robin (RR)"};
  OptionButton SJFOptionButton{"SJFOptionButton", "Shortest-Job-First (SJF)"};
  Frame PriorityFrame{"PriorityFrame", "Priority"};
  OptionButton NoPriorityOption{"NoPriorityOption", "None"};
  OptionButton PPEOptionButton{"PPEOptionButton", "Pre-emptive"};
  OptionButton PNPEOptionButton{"PNPEOptionButton", "Non-preemptive"};
  Frame RRFrame{"RRFrame", "RR Time Slice"};
  OptionButton InstSlotOption{"InstSlotOption", "ticks"};
  ComboBox TimeSlotComboBox{"TimeSlotComboBox"};
  OptionButton TimePeriodOption{"TimePeriodOption", "secs"};
  ComboBox TimePeriodComboBox{"TimePeriodComboBox"};
  CheckBox AutoRunCheckBox{"AutoRunCheckBox", "Auto Random Run"};
  ComboBox WorkloadTypeCombo{"WorkloadTypeCombo", {"Computational", "Interactive", "Combined"}};
  ComboBox MaxProcsCombo{"MaxProcsCombo", {"5", "10", "15", "20", "25", "30"}};
  ComboBox MaxAutoPagesComboBox{"MaxAutoPagesComboBox", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}};
  ComboBox CompPercentCombo{"CompPercentCombo", {"10", "30", "50", "70", "90"}};
  ComboBox IntrPercentCombo{"IntrPercentCombo", {"10", "30", "50", "70", "90"}};
  CheckBox AllowResourceAllocCheck{"AllowResourceAllocCheck", "Allow resource allocation"};
  Slider ResourceReqSlider{"ResourceReqSlider", 0, 100, 0};

  // ---- The program list and its strip: "Process", "Program" ----
  Frame ProgramsFrame{"ProgramsFrame", "PROGRAMS"};
  ListView ProgramsListView{"ProgramsListView", {{"PNAME", "Program Name", 2400}}};
  TabStrip ProgramTabStrip{"ProgramTabStrip", {{"Process", "PROCESS"}, {"Program", "PROGRAM"}}};
  std::array<PictureBox, 2> ProgramPage{PictureBox{"ProgramPage", 0}, PictureBox{"ProgramPage", 1}};
  TextBox ProcessNameTextBox{"ProcessNameTextBox", "P1"};
  ComboBox PriorityComboBox{"PriorityComboBox"};
  ComboBox MemoryPagesComboBox{"MemoryPagesComboBox", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}};
  TextBox LifeTimeText{"LifeTimeText", "0"};
  PictureBox LifeTimeUnits{"LifeTimeUnits"};
  OptionButton LifeTimeTicksOption{"LifeTimeTicksOption", "Ticks"};
  OptionButton LifeTimeSecsOption{"LifeTimeSecsOption", "Secs"};
  CheckBox DispProfileOnExitCheck{"DispProfileOnExitCheck", "Display profile on exit"};
  Button LoadProgramButton{"LoadProgramButton", "CREATE NEW PROCESS"};
  CheckBox AutoBaseAddressCheck{"AutoBaseAddressCheck", "Auto"};
  TextBox BaseAddressText{"BaseAddressText", "-1"};
  Button LoadProgCommand{"LoadProgCommand", "LOAD..."};
  Button RemoveProgCommand{"RemoveProgCommand", "REMOVE"};

  // ---- Timers ----
  Timer OSCycleTimer{"OSCycleTimer", 100};
  Timer AutoRunTimer{"AutoRunTimer", 300};
  Timer ReadyQRSTimer{"ReadyQRSTimer", 1};
  Timer LifeTimeTimer{"LifeTimeTimer", 1000};
  Timer RoundRobinTimer{"RoundRobinTimer", 200};
  Timer WaitingQTimeoutTimer{"WaitingQTimeoutTimer", 1000};

  // ---- Binding and lookups ----
  // Binds the OS window to its CPU: its OS number, its CPU window and its CPU button.
  void SetProcessorNo(int16_t CPUNo);
  int16_t GetOSPrefix() const { return OSNumber_; }
  static int16_t GlobalToLocalPid(int16_t GlobalPid) { return GlobalPid; }
  // Takes the pid's entry out of RUNNING, else READY, else WAITING; whether there was one.
  bool FindProcessAndRemoveFromListView(int16_t Pid);
  // The pid's entry in one queue (0 RUNNING, 1 READY, 2 WAITING), or none.
  const QueueEntry* FindProcessInTheQueue(int16_t Pid, int16_t QType) const;
  // The pid's entry in the first queue that has it; QType receives that queue, 255 none.
  const QueueEntry* FindProcessInAQueue(int16_t Pid, int16_t* QType = nullptr) const;
  ProcessQueue& Queue(QueueKind Kind);
  // The root program a process descends from; a root is its own.
  int16_t GetAncestorId(int16_t Pid) const;
  // The process that owns a thread family; a record that is not a thread is its own.
  int16_t GetRootThreadParentId(int16_t Pid) const;
  // The CPUs whose programs share memory with CPUNumber's: that CPU alone when it has
  // memory of its own, else CPUs 0 to 3 (of which the tightly coupled ones in use count).
  void SetCPUScanRange(int16_t CPUNumber, int16_t& StartCPUNo, int16_t& EndCPUNo, bool& IsCPUTightCoupled) const;
  // Whether a scan from this OS visits CPU, by the coupling rule of the scan range.
  bool ScanVisits(int16_t CPU, bool TightlyCoupled) const;
  // Adds a program to the program list and selects it.
  void AddProgramEntry(const std::string& ProgramName, int16_t Pid);

  // ---- The program list and process creation ----
  // What a creation that waits (a swap, the walk to READY) must find as it was after each
  // wait to go on, besides its CPU: its program's very record, READY not emptied meanwhile,
  // and for a process of the workload generator the very session it was made for.
  struct CreationGround {
    RecordIdentity Program;
    int32_t ReadyClears = 0;
    bool ForSession = false;
    RunIdentity Session = kNoIdentity;
  };
  // CreateProcess gave the creation up after a wait: nothing is left of it, and there is
  // nothing to say.
  static constexpr int16_t kCreationGivenUp = -2;
  void LoadProgramProcess();
  int16_t CreateProcess(int16_t ProgramPid, int16_t Priority, int16_t NoOfPages, int32_t Lifetime, bool ProfileOnExit,
                        const CreationGround& Ground);
  void AdmitToReadyQueue(int16_t Pid);
  void UpdateProgramSelection();
  void LoadProgCommandClick();
  void RemoveProgCommandClick();

  // ---- The scheduler session ----
  void StartScheduler();
  // The cycle timer's tick: one OS cycle unless one is running.
  void OSCycleTimerTick();
  void RunOSCycle();
  // Dispatches the first READY process that the CPU rules let onto CPUNo and whose pages
  // come in; false when such processes were tried and none came in. NoProcessCPU: nothing
  // goes onto CPUNo (the rules keep every READY process off it, or the one chosen cannot be
  // placed). A CPU that no session holds yet becomes this OS's as the process is placed on
  // it, and only then.
  bool ReadyToRunningState(int16_t CPUNo, bool& NoProcessCPU);
  // Whether the CPU rules (pinning, "Use Single CPU", affinity) keep Process off CPUNo.
  bool KeptOffCPU(const ProcessRecord& Process, int16_t CPUNo) const;
  // Whether this OS runs a session that drives CPU (a CPU of its scan range).
  bool SessionDrives(int16_t CPU) const;
  // The CPU is closing: the session, if one runs, ends with it.
  void EndSessionWithCPU();
  // The CPU is closing: no OS will run this OS's processes again, so each ends where it
  // stands, as a kill ends it, and gives back all it holds.
  void EndProcessesWithCPU();
  // A process placed on CPUNo by a dispatch starts there: after the stop on its change to
  // RUNNING, or at the first instruction a STEP runs during that stop, whichever is first.
  void StartDispatchedProcess(int16_t Pid, int16_t CPUNo);
  // Raises exception ExceptionNo on the CPU.
  void GenerateException(int16_t ExceptionNo, int16_t CPUNo);

  // ---- Suspension and stepping ----
  void SuspendRunningProcess();
  void ResumeRunningProcess();
  void ToggleSuspendResumeStates();
  void StepCommandClick();
  // When Requested, suspends the OS with a notice and holds the caller until RESUME.
  void StopOnStateChange(int16_t Pid, const std::string& ClosingText, bool Requested);
  // ---- Closing the CPU while the OS is inside a cycle or a wait ----
  bool InCycleOrWait() const;
  // Whether a closed CPU must wait before it goes: its run step or this OS's cycle or wait
  // is on its way out, or a task waits (it may be about this CPU).
  bool ReleaseMustWait();
  // The CPU window was closed: the CPU goes now, or once the cycle or wait has ended.
  void CloseWhenIdle();
  // Releases the closed CPU once nothing is on its way out any more.
  void ReleaseCPUIfClosed();

  // ---- Leaving RUNNING and waking (transitions.cpp) ----
  // The caller has saved the CPU context and written its stop line; it sets StopReason
  // before a move to WAITING and after a move to READY, then sets the CPU's StopRun.
  void RunningToWaitingState(int16_t PidIndex, int16_t WaitTimeout, int16_t EventType, bool ExpOnWaitTimeout = false);
  void RunningToReadyState(int16_t PidIndex);
  void WaitingToReadyState(int16_t PIndex);
  void ResumeNextWaitingProcess(int16_t PIndex);
  // Puts the process of the selected RUNNING entry to wait.
  void ForceToWaitingState(int16_t WaitingTime, int16_t EventType);
  // Moves the process of the selected RUNNING entry back to READY.
  void ForceToQueueState();
  void WaitCommandButtonClick();
  void QueueCommandButtonClick();
  void ResumeCommandButtonClick();
  // CPU CPUNo is closing, or this OS's own CPU is: the process of this OS running on CPUNo
  // goes back to READY with its context, free to run on any CPU, rather than stay RUNNING
  // on a CPU that is gone or under an OS that is.
  void RequeueFromClosingCPU(int16_t CPUNo);

 private:
  // Saves the context on CPUNo (to go on at PCAddress, else at the next instruction to
  // complete) and moves Pid to WAITING after a wait command or a waiting system call.
  void PutRunningProcessToWait(int16_t CPUNo, int16_t Pid, int16_t WaitTimeout, int16_t EventType,
                               std::optional<int16_t> PCAddress = std::nullopt);
  // Saves Pid's context on CPUNo (at PCAddress, else where the CPU stands), logs StopText,
  // moves it back to READY with Reason and ends its CPU's run step.
  void RequeueRunning(int16_t CPUNo, int16_t Pid, const std::string& StopText, int16_t Reason,
                      std::optional<int16_t> PCAddress = std::nullopt);
  // Before Mover leaves CPUNo in State its context is saved there, to go on at PCAddress, else
  // after the instructions the CPU has executed for it, which complete first. False when
  // those took it out of RUNNING themselves (it ended, or went to wait): the move is void.
  bool SaveContextOfLeaver(int16_t CPUNo, const RecordIdentity& Mover, int16_t State, std::optional<int16_t> PCAddress);
  // Mover has moved off its CPU From: the CPU's run step ends, unless the CPU has gone (a
  // new CPU under its number is another) or runs another process by now.
  void EndRunStepAfterMove(const CPUIdentity& From, const RecordIdentity& Mover);
  // The process of this OS that CPUNo runs goes back to READY with its context, as QUEUE
  // sends it, and leaves the CPU with no current process; Unpinned: free to run on any CPU.
  void RequeueProcessOn(int16_t CPUNo, bool Unpinned);
  // No session of this OS runs: each process it still has on a CPU goes back to READY with
  // its context, but one whose CPU is held in the middle of an instruction, which goes once
  // that instruction has returned.
  void RequeueRunningProcesses();
  // Pre-empts the first RUNNING process, in view order, for which Yields holds and that is
  // not already due to go. One whose CPU stands inside an instruction (the process's own
  // system call among them) goes once that instruction has completed, so that no call is
  // cut in half and none runs twice.
  void PreemptFirstRunning(const std::function<bool(const QueueEntry&)>& Yields);
  // CPUNo has begun an instruction that leaving now would cut: its run step is inside it,
  // or, without the pipeline, the instruction has executed and not yet written its result.
  bool InsideInstruction(int16_t CPUNo) const;
  // The row of the pid's RUNNING entry; a run-time error when it has none.
  int RunningRowOf(int16_t Pid) const;
  SimForm* CPUWindowOf(int16_t CPUNo) const;
  // The same, only while the CPU is still in the table (not closing).
  SimForm* LiveCPUWindowOf(int16_t CPUNo) const;
  // The entry a process gets in its new queue, with Burst as its burst.
  QueueEntry MovedEntry(const QueueEntry& From, const std::string& Burst) const;
  // Counts a departure from RUNNING; the average burst in instructions.
  std::string CountBurst(int16_t Pid);
  // The process leaves its CPU: the stop marker, the routine's time, the CPU freed.
  void LeaveCPU(int16_t Pid, int16_t CPUNo);
  void EnterReady(int16_t Pid);
  // The pid of the selected entry while the view takes commands; -1 otherwise.
  int16_t SelectedPid(const ProcessQueue& Queue, const ListView& View) const;
  // Counts up to 32767 and stays there.
  static int16_t CountedUp(int16_t Count);

 public:

  // ---- End-of-instruction accounting and the OS timers (instruction_accounting.cpp) ----
  void EndOfInstructionCycleNotification(int16_t ProcNo, int16_t ProcessId) override;
  void RoundRobinTimerTick();
  void WaitingQTimeoutTimerTick();
  void LifeTimeTimerTick();

 private:
  // Routine profiling of the instruction CPU has just completed for Pid.
  void ProfileInstruction(int16_t Pid, const SimForm& CPU);
  // Carries out the first request left on Pid; whether one was set.
  bool CarryOutRequest(int16_t Pid);
  // Ends Pid's round-robin slice when it is over.
  void CountSlice(int16_t ProcNo, int16_t Pid);
  // Selects Pid's RUNNING entry; false when it has none.
  bool SelectRunning(int16_t Pid);

 public:

  // ---- Process termination (termination.cpp) ----
  void EndOfRunNotification(int16_t ProcNo, bool ForceKill) override;
  // Kills the process of the selected RUNNING entry.
  void ForceToKillState();
  void HandleChildrenOnExit(int16_t Pid, bool ForceKill);
  void KillCommandButtonClick();
  // Withdraws the process's requests, then gives up every resource it holds, lowest first.
  void ReleaseProcessResources(int16_t Pid);

 private:
  // Ends the process on CPU ProcNo whatever the state of the CPU and the OS: the end of a
  // run the OS itself decides.
  void EndProcessOnCPU(int16_t ProcNo, bool ForceKill);
  void ReparentToGrandparent(int16_t Pid);
  // Shows the process's walk to the bin. The walk lets events run: false when the process
  // has ended meanwhile (killed once more at its next instruction).
  bool WalkToTheBin(int16_t Pid);
  // Frees the CPU that still holds the ended process.
  void LetGoOfEndedProcess(int16_t Pid);
  // Ends a running thread (or running member of an ending family) at once.
  void KillProcessAndChildren(int16_t Pid, bool ForceKill);
  // Lowers the user counts of the libraries the process called, unloading those the OS
  // attached itself once nobody uses them.
  void ReleaseLibraryReferences(const std::vector<LibraryRef>& References, const CPUIdentity& ProcessCPU);
  // "name(pid) " and Text at DetailLevel, for a record that may have left use already.
  void WriteEndLog(const std::string& Name, int16_t Pid, const std::string& Text, int16_t DetailLevel);
  void ResetNameWhenIdle();
  // Action on the CPU window of each CPU whose programs share memory with this OS's CPU.
  void OnCPUsOfScanRange(const std::function<void(SimForm&)>& Action);
  // How many exceptions the OS is raising itself: the end of run that comes back from a
  // missing handler is the OS's own.
  int RaisingException_ = 0;

 public:

  // ---- System calls (system_calls.cpp) ----
  int16_t InvokeSystemCall(int16_t CPUNo) override;
  bool ProgramIsValid(int16_t Pid) const;
  // Where a caller put to wait by its system call goes on: the instruction after the call,
  // with or without the pipeline.
  static int16_t AfterCallingInstruction(const SimForm& Cpu);

 private:
  // Calls 1 and 2: the caller ends.
  void EndCaller(int16_t CPUNo, int16_t Pid, int16_t Call);
  void TimedWaitCall(SimForm& Cpu, int16_t Pid);
  void ChildWaitCall(SimForm& Cpu, int16_t Pid);
  void DateCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  void IntervalTimerCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  // Calls 12 to 14 hand the index to the resources window, which refuses a bad one.
  void ResourceCall(int16_t Call, int16_t Pid, int16_t ResourceIndex);
  // Switches the CPU's user timer off once no process has its interval timer on.
  void StopUserTimerWhenUnused(int16_t CPUNo);

 public:

  // ---- Threads, critical regions and semaphores (thread_services.cpp) ----
  // Calls 5, 10, 18, 19, 21 and 22, and the lock of a synchronised thread ending (call 2).
  void ThreadServiceCall(int16_t Call, int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  // Frees the lock word of a synchronised thread's family (data address 0).
  void ReleaseFamilyLock(int16_t Pid);

 public:
  // Creates a thread of Pid starting at StartAddr and admits it to READY; Priority -1 takes
  // Pid's, any other value is kept within 1 to 6. Returns the thread's pid, -1 none.
  int16_t ThreadServiceRequest(int16_t CPUNo, int16_t Pid, int16_t StartAddr, int16_t Priority);
  // Wakes every process of this OS in a blocked wait, in WAITING's order.
  void MemoryLockUpdatedNotification();

 private:
  // What a thread waiting with WaitingForLock set waits for: its family's critical-region
  // lock (no memory), or the semaphore at a page and offset of a data memory.
  struct LockWait {
    const DataMemory* Memory = nullptr;
    int16_t PageNo = 0;
    int16_t Offset = 0;
    bool operator==(const LockWait&) const = default;
  };
  void BlockedWaitCall(SimForm& Cpu, int16_t Pid);
  // Whether Pid stands in this OS's WAITING in a blocked wait.
  bool InBlockedWait(int16_t Pid) const;
  // Wakes the blocked waiter when its family's lock word is free already.
  void WakeWhenLockFree(const RecordIdentity& Waiter);
  void EnterCriticalRegion(int16_t CPUNo, int16_t Pid);
  void LeaveCriticalRegion(int16_t Pid);
  void SemaphoreCall(int16_t Call, int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  // The running Pid waits for What.
  void WaitForLock(int16_t CPUNo, int16_t Pid, const LockWait& What);
  // The first record in table order that waits in this OS's WAITING for What, and for the
  // family lock of Parent when What is the lock; -1 none.
  int16_t FirstLockWaiter(const LockWait& What, int16_t Parent) const;
  // Takes the waiter out of its wait and moves it to READY.
  void WakeLockWaiter(int16_t Pid);
  // Indexed by pid; meaningful while the record waits with WaitingForLock set.
  std::vector<LockWait> LockWaits_;

 public:
  // ---- Console input under the OS (console_waits.cpp) ----
  void InputDataRequestNotification(int16_t ProcNo) override;
  void InputDataAvailableNotification() override;
  // Whether this OS serves its CPUs now: running or being stepped.
  bool ServesCPUs() const;

 private:
  // Clears the marks of the writes still due from the instruction under way when Pid's
  // context was saved for a wait.

 private:
  // ---- Data memory allocation (alloc_mem.cpp) ----
  // Call 20.
  void AllocMemCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  // Adds data pages to Owner up to NeededPages, none of them in memory yet, and brings
  // them in; whether they all got a frame.
  bool GrowDataPages(int16_t Owner, int16_t NeededPages);

  // ---- Messages through ports (message_passing.cpp) ----
  // Call 15.
  void MessageServiceCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  void OpenPortCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  void ClosePortCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  void SendMessageCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  void ReceiveMessageCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  void WaitForPartner(SimForm& Cpu, int16_t Pid, int16_t Timeout, int16_t Reason, std::optional<int16_t> RestartAt);
  // The OS window that serves the process: its own OS, else this one.
  OSUserForm& OSOfProcess(int16_t Pid);

  // ---- Library calls (library_calls.cpp) ----
  // Call 16: whether the CPU has a library base and subroutine address to go to.
  bool LibraryCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  // Call 17.
  void LibraryReturnCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid);
  // Links the subroutine named at SubNameAddress of the library named at LibNameAddress
  // and leaves its entry and base on the stack; false once a failure has ended the caller.
  bool CallLibrarySubroutine(int16_t CPUNo, int16_t Pid, int16_t SubNameAddress, int16_t LibNameAddress);
  // The first library in use named Name in the code memory that CPU CPUNo holds, in table
  // order; -1 none.
  int16_t FindLoadedLibrary(const std::string& Name, int16_t CPUNo) const;
  // Loads library Name from its file for Pid; its pid, or error 2801.
  int16_t LoadLibraryForCaller(SimForm& Cpu, int16_t Pid, const std::string& Name);
  // Logs that library Name is not in memory for Pid and raises error 2801.
  [[noreturn]] void LibraryNotInMemory(int16_t Pid, const std::string& Name);
  // Reports the error as the CPU's IO error, then ends the caller as below; false.
  bool FailLibraryCall(int16_t CPUNo, int16_t ErrorNumber, const std::string& ErrorText);
  // Ends the caller on CPUNo and stops the CPU; false.
  bool EndLibraryCaller(int16_t CPUNo);

 public:
  // ---- The random workload of "Auto Random Run" (workload_generator.cpp) ----
  void AutoRunTimerTick();

 private:
  // The handlers of the "Autorun" page's boxes and lists.
  void BindAutorunPage();
  void WorkloadTypeComboClick();
  // A percentage list was chosen: the mix follows it and the other list shows the rest.
  void PercentComboClick(ComboBox& Chosen, ComboBox& Other, bool CPUBound);
  // The tick's step 3: a running process may be sent to an I/O wait or ask for resources.
  void DisturbRunningProcess();
  // The tick's step 4: counts down to the next arrival and creates it.
  void WorkloadArrival();
  // A process of a drawn program, with drawn pages and priority.
  void CreateWorkloadProcess();
  // The pid of the program on a row of the program list.
  int16_t ProgramPidAt(int Row) const;
  // Whether a process can be made of the program: neither a library nor an empty program.
  bool CanBecomeProcess(int16_t ProgramPid) const;
  bool AnyProgramCanBecomeProcess() const;
  // Int(U x Scale + Offset) from the uniform source, within Low to High.
  int16_t DrawUniform(int Scale, int Offset, int Low, int High);
  // Set while one percentage list follows the other, so that the two do not chase.
  bool FollowingPercentList_ = false;

 public:

  // ---- The monitoring windows (os_monitoring.cpp) ----
  // The utilisation window samples the CPUs and clears a session's bar.
  void UpdateAllCPUChartData();
  void ResetCPUChartData(int16_t CPUNo);
  // The process list and tree follow every state change.
  void DisplayProcessList();
  // "VIEW LIBRARIES...": the shared libraries view, refreshed and brought forward.
  void LibraryCommandClick();

  // ---- Process control blocks (pcb_requests.cpp) ----
  // Opens record Pid's PCB window, or brings the open one forward; CPUNo names the CPU it
  // runs on, ShowAllPCB steps through every record in use instead of the processes.
  void ShowPCBInfo(int16_t Pid, std::optional<int16_t> CPUNo = {}, std::optional<bool> ShowAllPCB = {});
  // Points the previous and next buttons of Pid's open PCB window at its neighbours.
  void UpdatePCBChainInfo(int16_t Pid, std::optional<bool> ShowAllPCB = {});
  // The PCB of the entry selected in one of the three queue views.
  void ShowSelectedProcessPCB(const ListView& View);

  // ---- Resource events (resource_events.cpp) ----
  bool ResourceUpdateNotification(int16_t Pid, int16_t ResourceIndex, int16_t ResourceState) override;

 private:
  // A resource waiter with no blocking request left goes to READY; one that still waits
  // shows the resource icon on its entry (looked up in WAITING only, or in any queue).
  void WakeResourceWaiter(int16_t Pid, bool WaitingOnly);
  // The recovery chosen in the resources window for a process on a deadlock cycle.
  bool RecoverDeadlockedProcess(int16_t Pid);
  void AbortDeadlockedProcess(int16_t Pid);
  // Detection took an earlier deadlock mark off.
  void UnmarkDeadlockedProcess(int16_t Pid);
  // Whether a fresh test finds no deadlocked process.
  bool NoDeadlockLeft();
  void SetEntryIcon(ProcessQueue& Queue, int16_t Pid, const std::string& IconKey, const std::string& ToolTipText);

 public:

  // ---- Removing and clearing queues (queue_removal.cpp) ----
  Button RemoveCommand{"RemoveCommand", "REMOVE"};
  Button ClearCommand{"ClearCommand", "CLEAR"};
  Button WRemoveCommand{"WRemoveCommand", "REMOVE"};
  Button WClearCommand{"WClearCommand", "CLEAR"};
  void RemoveCommandClick();
  void ClearCommandClick();
  void WRemoveCommandClick();
  void WClearCommandClick();
  // Empties the OS: wakes waiting processes, removes ready ones and kills running ones.
  void ClearProcessQueues();
  // Removes a process from READY or WAITING as the REMOVE button does, by pid; the entry
  // is selected first so that the user sees which one goes.
  void RemoveProcessFromQueue(int16_t Pid, QueueKind Kind);

 private:
  void RemoveAllFromQueue(ProcessQueue& Queue, const std::string& QueueName);
  void RemoveSelectedFromQueue(ProcessQueue& Queue, const std::string& QueueName);
  void ClearReadyQueue();
  void ClearWaitingQueue();
  void ResumeAllWaiting();
  void KillAllRunning();
  // Drops the process without statistics: resources, instances, libraries and memory.
  // Selected: the removal of one chosen process, with a detection run and its shape taken.
  void RemoveFromQueue(int16_t Pid, const std::string& QueueName, bool Selected);
  // The record goes with its program instances (OnEachCPU runs after each CPU's), its
  // library references and its memory frames.
  void DropProcessRecord(int16_t Pid, const std::function<void()>& OnEachCPU);
  // The queue commands act only while no OS cycle timer runs; false after the notice.
  bool QueueCommandsAllowed();

 public:

  // ---- The view commands of the pages and queues (os_view_commands.cpp) ----
  Button CompilerCommand{"CompilerCommand", "SHOW COMPILER..."};
  Button CPUUtilCommand{"CPUUtilCommand", " VIEW UTILIZATION..."};
  Button MemoryCommand{"MemoryCommand", "   VIEW      MEMORY..."};
  Button PTreeCommand{"PTreeCommand", "VIEW PROCESS LIST..."};
  Button ReadyQCommand{"ReadyQCommand", "VIEW PROCESS STATES..."};
  Button HelpCommand{"HelpCommand", "SHOW HELP INFORMATION..."};
  Button RMemoryCommand{"RMemoryCommand", " SHOW MEMORY..."};
  Button QMemoryCommand{"QMemoryCommand", " SHOW MEMORY..."};
  Button WMemoryCommand{"WMemoryCommand", "SHOW MEMORY..."};
  Button RPCBCommandButton{"RPCBCommandButton", "SHOW PCB..."};
  Button QPCBCommandButton{"QPCBCommandButton", "SHOW PCB..."};
  Button WPCBCommandButton{"WPCBCommandButton", "SHOW PCB.."};

 private:
  void BindViewCommands();
  // Lays out the buttons above and "SHOW HELP INFORMATION..." on the "OS Help" page.
  void DeclareViewCommands();
  // Shows the window and brings it in front of the user.
  void BringForward(Form& Window);
  // The data memory window of the process of the view's selected entry, brought forward;
  // nothing for an empty view.
  void ShowSelectedProcessMemory(const ProcessQueue& Queue);
  // "Auto" ticked: the base address is chosen at loading, shown as "-1".
  void AutoBaseAddressCheckClick();

 public:
  // ---- The peer: datagrams with another OS window (os_peer.cpp) ----
  // Nothing calls this at start, so the peer is dormant until a caller sets its addressing:
  // the socket is bound to LocalAddress and LocalPort (0 takes a free port), sends only to
  // PeerAddress and PeerPort and takes datagrams only from there. Returns the local port
  // bound; nothing, with the peer dormant, when it could not be bound.
  std::optional<uint16_t> ConfigurePeer(uint16_t LocalPort, const std::string& PeerAddress, uint16_t PeerPort,
                                        const std::string& LocalAddress = "127.0.0.1");
  // Closes the peer's socket: dormant again.
  void ClosePeer();
  bool PeerConfigured() const { return udpPeer != nullptr; }
  // Sends Count bytes of Payload to the peer under this OS's number with an empty name.
  // A Count below 0 or beyond the payload is refused; nothing is sent while dormant.
  void SendPeerMessage(uint8_t Kind, int16_t Count, const std::vector<uint8_t>& Payload);
  // A datagram from FromAddress and FromPort. It is checked whole before any field is
  // taken; one that fails a check, or that comes from anyone but the peer, is refused with
  // one log line and leaves the peer state as it was.
  void PeerDataArrival(const std::vector<uint8_t>& Bytes, const std::string& FromAddress, uint16_t FromPort);
  // The peer state: the last datagram built or taken and its fields. PeerPayload is a
  // zeroed array of the datagram's length less the name and two bytes.
  std::vector<uint8_t> PeerBuffer;
  uint8_t PeerOSNo = 0;
  uint8_t PeerKind = 0;
  uint8_t PeerNameLength = 0;
  std::string PeerName;
  std::vector<uint8_t> PeerPayload;

 private:
  void WritePeerLog(const std::string& Text);
  std::unique_ptr<UdpSocket> udpPeer;
  std::string PeerAddress_;
  uint16_t PeerPort_ = 0;

 public:

  // ---- The activity log ----
  // The process's name, "(", its pid, ") " and Text, under this OS's CPU.
  void WriteProcessLog(int16_t Pid, const std::string& Text, int16_t DetailLevel = 0) override;

  // ---- What the CPU hands its OS ----
  void RunDebugSuspendedNotification(int16_t CPUNo, int16_t SuspendReason, int16_t DataInfo) override;
  void PageSwappedOutNotification(int16_t ProcessId, int16_t PageNo) override;
  int16_t IOServiceRequest(int16_t CPUNo, int16_t PageNo, int16_t DeviceType, int16_t IODirection,
                           int16_t DeviceFlag = 0, int16_t SrcVal = 0, bool StreamOutput = false,
                           bool LiteralVal = false) override;

  // ---- What swapping needs of the OS ----
  int16_t OSNo() const override { return OSNumber_; }
  int32_t TotalTickCount() const override { return TickCount; }
  PageReplacement PageReplacementPolicy() const override { return ReplacementPolicy; }
  bool DoNotSwapOutLibraries() const override;
  void ShowSwapState(int16_t Pid, const std::string& Text) override;
  void ShowPageCount(int16_t Pid, int16_t Pages) override;
  bool SwapProcessPagesIn(int16_t Pid);
  bool SwapProcessIn(int16_t Pid);
  bool SelectVictimPages(int16_t NoOfPages);
  bool MakeRoomForPages(int16_t NoOfPages);
  bool SwapMemoryPageOut(int16_t Pid, int16_t PageNo);

  // ---- State ----
  bool StopOS = true;
  bool SuspendRun = false;
  bool StepRun = false;
  int32_t TickCount = 0;  // instructions run under this OS since START
  PageReplacement ReplacementPolicy = PageReplacement::FIFO;
  int16_t ProcessorNo = -1;
  SimForm* SimFrm = nullptr;
  int16_t NextProcessNo = 1;
  int16_t ThreadNameCounter = 0;
  std::string SchedulingSchemeText;
  bool SliceExpired = false;
  // The slot count chosen in the time-slot list, read at every instruction.
  int16_t SliceSlots = 0;
  int32_t TotalDispatchWait = 0;
  int32_t DispatchCount = 0;
  bool ParentDiesChildrenDie = true;
  int16_t CPUBoundPercent = 70, IOBoundPercent = 30;
  int16_t WorkloadType = 2;
  int16_t ArrivalCountdown = 0;
  bool FirstProcessCreated = false;
  // Ticks of the workload timer so far (START's wait ends at the next one), and why the
  // last arrival it tried made no process: empty when it made one or tried none.
  int32_t WorkloadTicks = 0;
  std::string ArrivalRefusal;
  // OS cycles under way: the timer's own, and a STEP's inside a suspended one. Counted, as
  // a STEP's cycle may begin and end while the timer's cycle it steps inside still waits.
  int16_t CycleInProgress = 0;
  int32_t ChartCycleCount = 0;
  bool AutoRunBusy = false;
  // This session's START raised the count of running schedulers.
  bool SessionCounted = false;
  // Which scheduler session runs, or ran last: each START is a new one.
  RunIdentity Session = kNoIdentity;
  // Whether session Which is the one running now.
  bool SessionRuns(RunIdentity Which) const { return !StopOS && Session == Which; }
  // Nested waits (a suspension held inside a cycle, START's wait) running now.
  int16_t NestedWaits = 0;
  // The CPU window was closed: every wait ends and the CPU is released afterwards.
  bool CPUClosing = false;
  std::unique_ptr<ReadyQueueForm> ReadyQueueFrm;
  // The workload's two random-variate sources.
  std::unique_ptr<RandomVariates> UniformVariates, ExponentialVariates;

  void FormResize() override;
  void QueryClose() override { Hide(); }

 private:
  void DeclareQueues();
  void DeclareControlPages();
  void DeclarePolicyPages();
  void DeclareProgramPages();
  void FillLists();
  void BindHandlers();
  void ReadyQRSTimerTick();
  void ServeScanRange(bool Dispatching);
  bool RunStepOn(int16_t CPUNo, int16_t Pid);
  // What decides whether a READY process's pages can be brought in: main memory, the queues
  // of every OS (who runs, who waits, who is queued) and the libraries kept in memory.
  struct DispatchGround {
    uint64_t MemoryChanges = 0;
    uint64_t QueueChanges = 0;
    int Systems = 0;
    bool LibrariesKept = false;
    bool operator==(const DispatchGround&) const = default;
  };
  DispatchGround DispatchGroundNow() const;
  // A READY process whose pages a dispatch could not bring in, with the ground before and
  // after that try. Tried again on the ground it left, it fails again when the try changed
  // nothing, and says so no more.
  struct FailedSwapIn {
    RecordIdentity Process;
    DispatchGround Before, After;
  };
  std::vector<FailedSwapIn> FailedSwapIns_;
  FailedSwapIn* FailedSwapInOf(const RecordIdentity& Process);
  // Whether every READY process the CPU rules let onto CPUNo failed on the ground as it is
  // now, and its try left it so: a walk would find nothing to bring in.
  bool NothingToBringIn(int16_t CPUNo);
  // The process's pages could not be brought in on ground Before: logged once, not again
  // while nothing has changed since its last failure.
  void NoteFailedSwapIn(const RecordIdentity& Process, const DispatchGround& Before);
  void EndSession();
  void LowerSessionCount();
  // No session of this OS runs: its processes leave their CPUs and the undriven CPUs come back.
  void GiveCPUsBack();
  // START with "Auto Random Run": waits for the generator's next tick; false when START
  // goes no further (the CPU closed meanwhile, or no process could be made).
  bool WaitForFirstWorkloadTick();
  // Puts the OS back as it was before START, saying why.
  void CancelStart(const std::string& Why);
  // START waits on the generator's first tick: with nothing queued, the first arrival is
  // due at once.
  bool StartWaitsForArrival_ = false;
  // A STEP is under way (it may wait on an animation): a second one is refused.
  bool StepUnderway_ = false;
  // STEP's cycle and the buttons around it.
  void StepOneCycle();
  void RetakeSteppedCPUs();
  // CREATE NEW PROCESS is under way (a notice, a swap-in, the walk to READY may wait): a
  // second one is refused. While it makes its process the cycle timer's tick runs no cycle.
  bool CreateUnderway_ = false;
  int16_t CreationsUnderway_ = 0;
  // A REMOVE or CLEAR under READY or WAITING is under way (a freed resource's waiter, a
  // removed shape may walk): another one pressed meanwhile does nothing.
  int16_t QueueRemovalsUnderway_ = 0;
  // How often READY has been emptied as a whole (its CLEAR, the CPU window's REMOVE ALL
  // PROGRAMS): a creation begun before gives up.
  int32_t ReadyClears_ = 0;
  CreationGround GroundNow(int16_t ProgramPid, bool ForSession) const;
  // Whether a creation may go on after a wait.
  bool CreationMayGoOn(const CreationGround& Ground) const;
  // A process no OS will run (a creation given up after its record was made, a process of a
  // closed CPU's OS): its record goes with all it took, program instances, libraries,
  // memory and its windows, and without a move to animate.
  void DiscardProcess(int16_t Pid);
  void MarkRunningInstructions(bool Marked);
  // Each CPU that holds a process of this OS shows where the process stands: its PC,
  // registers, flags and stack, which a run shows only now and then.
  void ShowWhereProcessesStand();
  // WAIT, QUEUE and KILL of the RUNNING frame.
  void EnableRunningCommands(bool Enable);
  // Waits while the OS stays suspended and neither stops nor closes.
  void WaitWhileSuspended();
  int16_t OSNumber_ = -1;
  ControlLayout Layout;
};

}  // namespace pentavore
