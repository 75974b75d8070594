// The % miss charts of a cache window, their sampling while the CPU runs, and the
// picture of the window that SAVE IMAGE... writes.

#include <cstdint>

#include "app/simulator.h"
#include "cache/cache_form.h"

namespace pentavore {
namespace {

constexpr int kBitmapFilter = 1;

}  // namespace

void CacheForm::InitializeMissCharts() {
  for (size_t k = 0; k < MissCharts.size(); ++k) {
    MissChart& chart = MissCharts[k];
    chart.LineChart = static_cast<int16_t>(LineChartCheck.Value());
    chart.Table.clear();
    for (const std::string& size : CacheSizeCombo.List()) chart.Table.push_back({size, 0});
    const MissChartColour& colour = kMissChartColours[k];
    InitializeChart(MissBarCharts[k], true, kMissChartMaximum, kMissChartDivisions, colour.Red, colour.Green,
                    colour.Blue, true, kMissChartLabelStyle);
    ShowMissChart(k);
  }
}

void CacheForm::ShowMissChart(size_t k) {
  BarChart& bars = MissBarCharts[k];
  bars.Rows.clear();
  for (const MissChartRow& row : MissCharts[k].Table) bars.Rows.push_back({row.Label, row.Value});
  bars.AreaChart = MissCharts[k].LineChart != 0;
  bars.Changed();
}

void CacheForm::ShowCacheTypeChart(int16_t ChartIndex) {
  if (ChartIndex == ShownChart || ChartIndex < 0 || ChartIndex > 2) return;
  MSChart[ShownChart].SetVisible(false);
  MSChart[ChartIndex].SetVisible(true);
  ShownChart = ChartIndex;
  TabStrip1.SelectTab(ChartIndex + 1);
  // Each chart keeps its own type; the box follows the chart shown.
  LineChartCheck.SetValue(MissCharts[ShownChart].LineChart);
}

void CacheForm::LineChartCheckClick() {
  MissCharts[ShownChart].LineChart = static_cast<int16_t>(LineChartCheck.Value());
  ShowMissChart(static_cast<size_t>(ShownChart));
}

void CacheForm::EnableChartCheckClick() {
  ChartEnabled = EnableChartCheck.Ticked();
  if (!CPURunning()) return;
  Timer1.SetEnabled(ChartEnabled && !NoCacheCheck.Ticked());
}

// The chart is sampled every 500 ms while the CPU runs with the cache on; a stop (or a
// start with the cache off) takes one sample at once.
void CacheForm::CPURunNotification(bool CPURunning) {
  RunNotified_ = CPURunning;
  FollowAccessesWhenShown();
  if (!NoCacheCheck.Ticked() && CPURunning && ChartEnabled) {
    Timer1.SetEnabled(true);
    return;
  }
  Timer1.SetEnabled(false);
  if (ChartEnabled) TakeChartSample();
}

// The sample goes into the chart of the organisation in use, in the bar of the cache size
// in use, whichever chart is shown.
void CacheForm::TakeChartSample() {
  const float percent = GetChacheMissesData();
  const auto type = static_cast<size_t>(Geometry().Type);
  const int row = CacheSizeCombo.ListIndex();
  auto& table = MissCharts[type].Table;
  if (row < 0 || row >= static_cast<int>(table.size())) return;
  table[row].Value = percent;
  ShowMissChart(type);
}

void CacheForm::ClearChartCommandClick() {
  for (MissChartRow& row : MissCharts[ShownChart].Table) row.Value = 0;
  ShowMissChart(static_cast<size_t>(ShownChart));
}

void CacheForm::SaveChartCommandClick() {
  FileDialogRequest request;
  request.Title = "Save Image";
  request.Filter = "Bitmap (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg|Gif (*.gif)|*.gif";
  request.FilterIndex = kBitmapFilter;
  request.DefaultExt = ".bmp";
  request.AskBeforeOverwrite = true;
  Sim.ToggleStayOnTopWindows();
  const std::optional<FileDialogChoice> choice = Sim.Host().ShowSaveDialog(request);
  Sim.ToggleStayOnTopWindows();
  if (!choice) return;
  if (choice->FilterIndex == kBitmapFilter)
    SaveWindowImage(choice->FileName);
  else if (choice->FilterIndex == 2 || choice->FilterIndex == 3)
    Sim.ShowMessage("File format not implemented yet!", MessageStyle::Information);
}

// A bitmap, whatever the file name's extension, taken once the dialog has cleared away.
void CacheForm::SaveWindowImage(const std::string& FileName) { Sim.SaveWindowImage(*this, FileName); }

}  // namespace pentavore
