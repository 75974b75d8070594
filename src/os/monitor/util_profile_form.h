#pragma once
// "Profile charts for Pid n: name": the routines of a profile list as three bar charts,
// their share of the instructions, their instructions and their run time in seconds, one
// chart per tab.

#include <array>
#include <cstdint>
#include <string>

#include "shell/bar_chart.h"
#include "shell/tool_form.h"

namespace pentavore {

class UtilProfileForm : public ToolForm {
 public:
  explicit UtilProfileForm(Simulator& sim);

  TabStrip TabStrip1{"TabStrip1", {Tab{"Utilisation", "UTILISATION"}, Tab{"Instructions", "INSTRUCTIONS"},
                                   Tab{"Run Time", "RUNTIME"}}};
  // The three charts stand in one place; only the box of CurrentChart is visible.
  std::array<PictureBox, 3> ChartBox{PictureBox{"ChartBox", 0}, PictureBox{"ChartBox", 1},
                                     PictureBox{"ChartBox", 2}};
  Button RefreshCommand{"RefreshCommand", "REFRESH"};

  // Each chart's rows are its data grid: the routine name and the value.
  BarChart UsageChart{*this, ChartBox[0]};
  BarChart InstChart{*this, ChartBox[1]};
  BarChart TimeChart{*this, ChartBox[2]};
  int16_t CurrentChart = 0;

  // The bar chart set-up the profile and cache charts share: the axis maximum is MaxVal even
  // when scaled automatically, and the ground is white. It uses nothing of the window.
  static void InitializeChart(BarChart& Chart, bool AutoScale, int16_t MaxVal, int16_t MajorDivs, int16_t Red,
                              int16_t Green, int16_t Blue, bool ChartTopLabel, const std::string& TopLabelStyle);
  // Sets the three charts up with one row per row of the profile list and fills them.
  void Initialize(const ListView& ProfileView);
  // Writes the list's values into the charts. Rows that changed since the last set-up
  // (routines that came into the list or left it) rebuild the charts first.
  void PopulateCharts();
  // Whether the charts have been set up from this list.
  bool Shows(const ListView& ProfileView) const { return ProfileView_ == &ProfileView; }

 private:
  void ShowChart(int16_t Index);
  void SetRows(const ListView& ProfileView);
  bool RowsMatch(const ListView& ProfileView) const;
  std::array<BarChart*, 3> Charts() { return {&UsageChart, &InstChart, &TimeChart}; }
  const ListView* ProfileView_ = nullptr;
};

}  // namespace pentavore
