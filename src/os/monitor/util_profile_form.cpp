/*
 * Copies a profile list's columns into three bar charts and shows one chart at a time. Initialize
 * gives each chart a row per list row and keeps a pointer to the list, so the list must outlive
 * any later refresh. The refresh button runs PopulateCharts again, which reads that list afresh
 * and rebuilds the rows first when the routine names differ.
 */
#include "os/monitor/util_profile_form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/simulator.h"

namespace pentavore {
namespace {

double CellValue(const ListView& View, int Row, const std::string& Key) {
  // atof reads the leading number and ignores what follows, so "12.5%" gives 12.5 and text without
  // a number gives 0.
  return std::atof(View.Cell(Row, Key).c_str());
}

// The run time is charted in whole seconds: the milliseconds rounded to a whole number,
// then divided by 1000 with the fraction dropped.
double WholeSeconds(double Milliseconds) { return std::trunc(std::nearbyint(Milliseconds) / 1000); }

}  // namespace

UtilProfileForm::UtilProfileForm(Simulator& sim) : ToolForm(sim, "UtilProfileForm") {
  SetCaption("Profile charts");
  ScaleWidth = 7200;
  ScaleHeight = 5400;
  Add(TabStrip1).Move(120, 120, 6960, 360);
  for (PictureBox& box : ChartBox) Add(box).Move(120, 480, 6960, 4140);
  ChartBox[1].SetVisible(false);
  ChartBox[2].SetVisible(false);
  Add(RefreshCommand).Move(ScaleWidth - 2640, ScaleHeight - 555, 1200, 435);
  AddWindowControls(true);
  // Tabs count from 1 and ChartBox from 0, so tab 3 shows ChartBox[2].
  TabStrip1.Click = [this] { ShowChart(static_cast<int16_t>(TabStrip1.SelectedTab() - 1)); };
  RefreshCommand.Click = [this] { PopulateCharts(); };
  TabStrip1.SelectTab(1);
}

void UtilProfileForm::InitializeChart(BarChart& Chart, bool AutoScale, int16_t MaxVal, int16_t MajorDivs, int16_t Red,
                                      int16_t Green, int16_t Blue, bool ChartTopLabel,
                                      const std::string& TopLabelStyle) {
  // The qualified name is needed: unqualified, the call would find this member again and recurse
  // without end.
  pentavore::InitializeChart(Chart, AutoScale, MaxVal, MajorDivs, Red, Green, Blue, ChartTopLabel, TopLabelStyle);
}

void UtilProfileForm::Initialize(const ListView& ProfileView) {
  SetRows(ProfileView);
  InitializeChart(UsageChart, false, 100, 5, 0, 255, 0, true, "0.00");
  InitializeChart(InstChart, true, 100, 10, 0, 255, 0, true, "0.00");
  InitializeChart(TimeChart, true, 100, 50, 0, 255, 0, true, "0.00");
  // Set before PopulateCharts, which returns at once while the pointer is null.
  ProfileView_ = &ProfileView;
  PopulateCharts();
}

void UtilProfileForm::SetRows(const ListView& ProfileView) {
  for (BarChart* chart : Charts()) {
    // Resets the values as well as the labels, so PopulateCharts has to fill them afterwards.
    chart->Rows.assign(static_cast<size_t>(ProfileView.Count()), BarChartRow{});
    for (int row = 0; row < ProfileView.Count(); ++row)
      chart->Rows[static_cast<size_t>(row)].Label = ProfileView.Cell(row, "SUBROUTINE");
  }
}

bool UtilProfileForm::RowsMatch(const ListView& ProfileView) const {
  // One chart is enough to compare, as SetRows gives all three the same labels.
  if (static_cast<int>(UsageChart.Rows.size()) != ProfileView.Count()) return false;
  for (int row = 0; row < ProfileView.Count(); ++row)
    if (UsageChart.Rows[static_cast<size_t>(row)].Label != ProfileView.Cell(row, "SUBROUTINE")) return false;
  return true;
}

void UtilProfileForm::PopulateCharts() {
  if (!ProfileView_) return;
  const ListView& view = *ProfileView_;
  // A list that gained or lost routines since the charts were built gets charts of its own
  // rows; an empty list leaves the charts as they are.
  if (view.Count() > 0 && !RowsMatch(view)) SetRows(view);
  const size_t rows = std::min(UsageChart.Rows.size(), static_cast<size_t>(view.Count()));
  for (size_t row = 0; row < rows; ++row) {
    const int item = static_cast<int>(row);
    UsageChart.Rows[row].Value = CellValue(view, item, "USAGE");
    InstChart.Rows[row].Value = CellValue(view, item, "INSTCOUNT");
    // 1999.6 ms rounds to 2000 and charts as 2, while 1999.4 rounds to 1999 and charts as 1.
    TimeChart.Rows[row].Value = WholeSeconds(CellValue(view, item, "INSUBTIME"));
  }
  for (BarChart* chart : Charts()) chart->Changed();
}

void UtilProfileForm::ShowChart(int16_t Index) {
  // The test against CurrentChart matters: showing and then hiding the same box would leave no
  // chart visible.
  if (Index < 0 || Index >= static_cast<int16_t>(ChartBox.size()) || Index == CurrentChart) return;
  ChartBox[static_cast<size_t>(Index)].SetVisible(true);
  ChartBox[static_cast<size_t>(CurrentChart)].SetVisible(false);
  CurrentChart = Index;
}

}  // namespace pentavore
