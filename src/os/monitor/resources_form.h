/*
 * Declares a window that is both the view of the resource table and the way in to it for other
 * code. The public calls for allocation, release and deadlock checks pass straight through to the
 * table, which answers over a privately inherited display interface. Option and timer handlers set
 * the table's modes, while the recovery choices are read from their check boxes on demand. The
 * controls only mirror the table, so resource state has to be changed through the table and not
 * through them.
 */
#pragma once
// "System Resources": the one resources window of the system. It shows the resource
// table (who holds each resource, who waits for it, its colour), and holds the
// prevention, recovery, avoidance and detection options with their counters.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "os/resources/resource_table.h"
#include "shell/tool_form.h"

namespace pentavore {

// Only a reference is kept, so this declaration is enough and the two window headers need not
// include each other.
class ResourceAllocGraphForm;

// The controls of one resource: its shape, who holds it, who waits for it, and its buttons.
struct ResourceControls {
  // Index has to equal the resource's number in the table, because handlers and repaints use the
  // array position as that number.
  explicit ResourceControls(int Index);
  Label ResourceShape;
  TextBox UsedByText;
  ComboBox ProcessListCombo;
  CheckBox BlockCheck;
  Button AllocateCommand;
  Button ReleaseCommand;
};

// The display interface is inherited privately, so outside code cannot call its callbacks through
// this form; the form passes itself to the table from its own constructor.
class ResourcesForm : public ToolForm, private ResourceDisplay {
 public:
  ResourcesForm(Simulator& sim, ResourceAllocGraphForm& Graph);
  ~ResourcesForm() override;

  // ---- Public operations ----
  void SetProcessId(int16_t Pid);
  int16_t GetResourceCount() const { return ResourceCount; }
  int16_t ResourcesAllocatedToProcess(int16_t Pid) const { return Table.ResourcesAllocatedToProcess(Pid); }
  // Returns one of the ResourceCodes. Unlike the Allocate button, this shows no message on a
  // refusal, so the caller has to look at the result.
  int16_t AllocateResource(int16_t Pid, int16_t ResourceIndex, bool NoBlock, bool ForceAllocate) {
    return Table.AllocateResource(Pid, ResourceIndex, NoBlock, ForceAllocate);
  }
  void RemoveFromRequestedComboList(int16_t Pid) { Table.RemoveFromRequestedComboList(Pid); }
  // Returns ResourceCodes::Granted when the resource was let go. The Release button runs its own
  // deadlock check after that result; a caller of this method gets only what the table does.
  int16_t ReleaseResource(int16_t Pid, int16_t ResourceIndex, bool ForceRelease) {
    return Table.ReleaseResource(Pid, ResourceIndex, ForceRelease);
  }
  void ReleaseAllocatedProcessResources(int16_t Pid, bool Display = false) {
    Table.ReleaseAllocatedProcessResources(Pid, Display);
  }
  bool HasResourcePending(int16_t Pid) const { return Table.HasResourcePending(Pid); }
  int16_t TestForDeadLockedProcesses(std::vector<int16_t>& ProcessList) {
    return Table.TestForDeadLockedProcesses(ProcessList);
  }
  int16_t CheckForDeadLockedProcesses() { return Table.CheckForDeadLockedProcesses(); }
  // These calls ask the table directly, without looking at the detection mode here.
  bool CheckForProcessDeadLock(int16_t Pid) { return Table.CheckForProcessDeadLock(Pid); }
  // The utilisation chart reports each CPU's smoothed utilisation.
  void CheckDeadLockOnCPUUtilLevel(int16_t CPUNo, int16_t UtilLevel);
  void IncrementAbortProcessCount() { Table.IncrementAbortProcessCount(); }
  void IncrementPreemptResourceCount() { Table.IncrementPreemptResourceCount(); }
  // The recovery the OS carries out for a process marked deadlocked.
  bool AbortProcesses() const { return AbortProcessesCheck.Ticked(); }
  // This and AbortProcesses read the boxes at the moment of the call, so a changed tick counts
  // from the next question on. Both can be true at once, or neither.
  bool PreemptResources() const { return PreemptResourceCheck.Ticked(); }

  // One resource per shape: the number every process record is made with.
  static constexpr int16_t ResourceCount = 6;
  // The process that the Allocate buttons act for, or -1 for none. It falls back to -1 when the
  // window closes or the process turns out to be invalid.
  int16_t SelectedPid = -1;
  // Low utilisation reports in a row. Between calls it is 0, 1 or 2, since the third report runs
  // detection and sets it back to 0.
  int16_t LowUtilReadings = 0;
  // Holds the real state of the resources. It is built before the controls and destroyed after
  // them, which is why the destructor detaches the display first.
  ResourceTable Table;

  // ---- Controls ----
  Label ProcessIdLabel{"ProcessIdLabel", "Allocating resources for process id"};
  TextBox ProcessIdText{"ProcessIdText"};
  Label DeadlockMsgLabel{"DeadlockMsgLabel", "WARNING: PROCESS DEADLOCK IS DETECTED"};
  Frame ResourceListFrame{"ResourceListFrame", "Resource List"};
  // ResourceControls has no default constructor, so raising ResourceCount without adding an
  // element here does not compile.
  std::array<ResourceControls, ResourceCount> Resource{ResourceControls{0}, ResourceControls{1}, ResourceControls{2},
                                                       ResourceControls{3}, ResourceControls{4}, ResourceControls{5}};
  Label ColourKeyLabel{"ColourKeyLabel", "Resource colour key:"};
  // The order is tied to the layout, which colours these by position.
  std::array<Label, 3> ColourKey{Label{"ColourKey", "Available", 0}, Label{"ColourKey", "Allocated only", 1},
                                 Label{"ColourKey", "Allocated + Requested", 2}};

  Frame PreventFrame{"PreventFrame", "Prevent"};
  CheckBox DisallowHandWCheck{"DisallowHandWCheck", "Disallow hold and wait"};
  CheckBox DisallowCWaitCheck{"DisallowCWaitCheck", "Disallow circular wait"};
  CheckBox TotalOrderingCheck{"TotalOrderingCheck", "Use total ordering"};
  // In the order hold and wait, circular wait, total ordering, the same as the check boxes above
  // and the writes in CountersChanged.
  std::array<TextBox, 3> PreventStatsText{TextBox{"PreventStatsText", "0", 0}, TextBox{"PreventStatsText", "0", 1},
                                          TextBox{"PreventStatsText", "0", 2}};
  Button PreventStatsResetCommand{"PreventStatsResetCommand", "RESET"};

  Frame RecoverFrame{"RecoverFrame", "Recover"};
  CheckBox AbortProcessesCheck{"AbortProcessesCheck", "Abort processes"};
  CheckBox PreemptResourceCheck{"PreemptResourceCheck", "Pre-empt resources"};
  std::array<TextBox, 2> RecoverStatsText{TextBox{"RecoverStatsText", "0", 0}, TextBox{"RecoverStatsText", "0", 1}};
  Button RecoverStatsResetCommand{"RecoverStatsResetCommand", "RESET"};

  Frame AvoidFrame{"AvoidFrame", "Avoid"};
  CheckBox EnableAvoidCheck{"EnableAvoidCheck", "Enable"};

  Frame DetectFrame{"DetectFrame", "Detect"};
  // Works in reverse: a tick turns detection off.
  CheckBox DetectFlagCheck{"DetectFlagCheck", "Do not detect"};
  OptionButton EveryAllocDeallocOption{"EveryAllocDeallocOption", "After every alloc. and de-alloc."};
  OptionButton EveryOption{"EveryOption", "Every"};
  // Seconds, read as a number from the text. The leading blank does no harm, as atoi skips it.
  ComboBox EverySecsCombo{"EverySecsCombo", {" 1", " 5", "10", "20", "30", "60"}};
  Label SecLabel{"SecLabel", "sec"};
  OptionButton RandomOption{"RandomOption", "Randomly"};
  OptionButton CPUUtilOption{"CPUUtilOption", "CPU Utilization <"};
  // The limit that a CPU's utilisation has to stay below to count as low.
  ComboBox UtilPrcentCombo{"UtilPrcentCombo", {"50", "40", "30", "20", "10"}};
  Label PercentLabel{"PercentLabel", "%"};

  Button Command1{"Command1", "SHOW DEADLOCKED PROCESSES..."};
  Button ReleaseAllCommand{"ReleaseAllCommand", "RELEASE ALL"};
  TextBox DeadlockCntText{"DeadlockCntText"};
  Button DeadlockCntResetCommand{"DeadlockCntResetCommand", "RESET"};

  // Intervals are in milliseconds. This timer runs only after the table has asked for it.
  Timer HoldAndWaitTimer{"HoldAndWaitTimer", 1000};
  // The interval is replaced by the chosen number of seconds when the "Every" option is clicked.
  Timer DeadlockCheckTimer{"DeadlockCheckTimer", 1000};
  Timer DeadlockMsgBlinkTimer{"DeadlockMsgBlinkTimer", 500};

  // ---- Handlers ----
  void AllocateCommandClick(int Index);
  void ReleaseCommandClick(int Index);
  void ReleaseAllCommandClick();
  void Command1Click();
  void DisallowHandWCheckClick();
  void DetectFlagCheckClick();
  void EveryOptionClick();
  void DeadlockCheckTimerTick();
  void DeadlockMsgBlinkTimerTick();
  void PreventStatsResetCommandClick();
  void RecoverStatsResetCommandClick();
  void DeadlockCntResetCommandClick();
  void QueryClose() override;
  void FormActivate() override;

 private:
  void DeclareResourceList();
  void DeclareOptionFrames();
  void DeclareDetectFrame();
  void BindHandlers();
  void InitializeResources();
  void UpdateResourceColour(int16_t ResourceIndex);
  // Turns the chosen option button into a detection mode, so that the choice can be restored when
  // detection is switched back on.
  int16_t SelectedOptionMode() const;
  // ResourceDisplay
  void ResourceChanged(int16_t ResourceIndex) override;
  // Called by the table, and by this form after it resets counters.
  void CountersChanged() override;
  void HoldAndWaitTimerNeeded() override;
  void DeadlockWarning(bool Deadlocked) override;

  ResourceAllocGraphForm& Graph;
  // The table draws through a plain pointer to this object, so it must not be replaced without
  // setting Table.Draw again.
  std::unique_ptr<UniformDraw> Draw_;
};

}  // namespace pentavore
