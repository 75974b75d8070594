#pragma once
// "Cyclic Resource Allocation Graphs": the wait cycles that deadlock detection finds,
// drawn into four ring templates (2 to 5 processes, three stored cycles each), and the
// deadlock activity log in which detection, prevention and recovery write coloured lines.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "os/resources/deadlock_graph.h"
#include "os/resources/resource_events.h"
#include "shell/tool_form.h"

namespace pentavore {

class ResourcesForm;

class ResourceAllocGraphForm : public ToolForm, public DeadlockLog {
 public:
  explicit ResourceAllocGraphForm(Simulator& sim);

  // ---- Public operations ----
  void DisplayResourceInfo(const std::string& InfoText, uint32_t InfoColour = LogColours::Black, bool InfoBold = false,
                           int32_t BgrColour = LogColours::BoxBackground) override;
  void PopulateCircularWaitGraph(const std::vector<int16_t>& PList) override;
  void ResetCircularWaitGraph() override;
  int16_t GetDeadLockCount() const { return static_cast<int16_t>(Graph.SlotsInUse()); }

  // The shapes, arrows and labels the graph pane draws.
  DeadlockGraph Graph;
  bool Replaying = false;
  // The resources window, for its resource count and "VIEW RESOURCES...".
  ResourcesForm* Resources = nullptr;
  // Opens a process's PCB on the OS window of a CPU (the PCB window's part).
  std::function<void(int16_t CPUNo, int16_t Pid)> ShowPCBInfo;

  // ---- Controls ----
  Splitter Splitter1{"Splitter1"};
  Frame GraphFrame{"GraphFrame", "Deadlocked processes and resources"};
  PictureBox GraphPicture{"GraphPicture"};
  std::array<ComboBox, kTemplateCount> DeadlockListCombo{
      ComboBox{"DeadlockListCombo", {}, 0}, ComboBox{"DeadlockListCombo", {}, 1}, ComboBox{"DeadlockListCombo", {}, 2},
      ComboBox{"DeadlockListCombo", {}, 3}};
  PictureBox LogPane{"LogPane"};
  RichText AllocInfoText{"AllocInfoText"};
  Button SaveCommand{"SaveCommand", "SAVE..."};
  Button PrintCommand{"PrintCommand", "PRINT..."};
  Button ClearCommand{"ClearCommand", "CLEAR TEXT"};
  Button ViewResourcesCommand{"ViewResourcesCommand", "VIEW RESOURCES..."};

  // ---- Handlers ----
  void DeadlockListComboClick(int Index);
  // A double-click on a node label: a process label opens that process's PCB.
  void ObjLabelDblClick(const std::string& Caption);
  // A double-click in the graph pane, in twips of the picture.
  void GraphPictureDblClick(int X, int Y);
  void SaveCommandClick();
  void PrintCommandClick();
  void ClearCommandClick();
  void ViewResourcesCommandClick();
  void FormActivate() override;

 private:
  bool StoreCycleIfNew(const std::vector<int16_t>& PList);
  void DrawStoredCycle(const std::vector<int16_t>& PList, int Processes);
  void LogCycleMember(int16_t Pid);
  int16_t FirstHeldResource(int16_t Pid) const;
  int16_t FirstRequestedResource(int16_t Pid) const;
  int16_t FirstFlagged(int16_t Pid, bool Held) const;
  void FitLogToPane();
  void PictureChanged() { GraphPicture.Changed(Change::Items); }
};

}  // namespace pentavore
