#pragma once
// "Profile data for Pid n": the routines of one profiled process with their calls,
// instructions, share of the instructions and run time, the totals, and the charts of the
// same figures in a window of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/tool_form.h"

namespace pentavore {

class UtilProfileForm;

// The figures a profile is shown from: the process's counters with its program's routine
// names and marks, as they stood at the last display.
struct ProfileFigures {
  struct Routine {
    std::string Name;
    bool Profiled = false;
    int16_t CallCount = 0;
    int32_t InstructionCount = 0;
    int32_t TimeInRoutine = 0;
  };
  std::string ProgramName;
  int16_t BurstTicks = 0;
  std::vector<Routine> Routines;
};

class ProgProfileForm : public ToolForm {
 public:
  ProgProfileForm(Simulator& sim, int16_t Pid);
  ~ProgProfileForm() override;

  Frame ProfileFrame{"ProfileFrame"};
  ListView ProfileInfoListView{"ProfileInfoListView",
                               {ColumnHeader{"SUBROUTINE", "Subroutine", 1800}, ColumnHeader{"CALLCOUNT", "Calls", 800},
                                ColumnHeader{"INSTCOUNT", "Instr. Cnt.", 1100}, ColumnHeader{"USAGE", "%Usage", 900},
                                ColumnHeader{"INSUBTIME", "Run Time (ms)", 1400}}};
  TextBox ElapsedTimeText{"ElapsedTimeText"};
  TextBox TotalInstructionsText{"TotalInstructionsText"};
  TextBox InstPerSecText{"InstPerSecText"};
  CheckBox ShowUnusedFunCheck{"ShowUnusedFunCheck", "Show unused routines"};
  Frame RefreshFrame{"RefreshFrame", "Refresh"};
  CheckBox RefreshCheck{"RefreshCheck", "Enable refresh"};
  ComboBox RefreshRateCombo{"RefreshRateCombo", {"1", "2", "3", "4", "5"}};
  Label RefreshUnitLabel{"RefreshUnitLabel", "sec"};
  Timer RefreshTimer{"RefreshTimer", 1000};
  Button GraphicalCommand{"GraphicalCommand", "GRAPHICAL  VIEW..."};

  int16_t ProfilePid = 0;
  // The final profile has been shown: the process has ended.
  bool ProfileFinished = false;
  std::unique_ptr<UtilProfileForm> UtilProfileFrm;

  void SetProcessId(int16_t Pid);
  // Fills the list, the totals and the charts. LastProfile true is the final profile, shown
  // when the process ends: the refresh stops for good.
  void DisplayProfileInfo(std::optional<bool> LastProfile = std::nullopt);

  // CLOSE: once the final profile is shown both windows go, before that this one hides.
  void CloseCommandClick() override;
  void QueryClose() override;

 private:
  void FillProfileList();
  // The figures of the process while it runs, with the running routine's time brought up to
  // date; those of the last display once it has ended or its record went to another.
  const ProfileFigures& CurrentFigures();
  bool OwnsRecord() const;
  void ShowTotals(int64_t TimeTotal, int64_t InstructionTotal);
  void RefreshCharts();
  void RefreshTimerTick();
  void Destroy();
  ProfileFigures Figures_;
};

}  // namespace pentavore
