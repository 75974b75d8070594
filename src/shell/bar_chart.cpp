/*
 * Keeps a registry of charts by owning form, through which a form's charts are found, and works
 * out their set-up, label texts and axis top. A chart enters the registry when constructed and
 * leaves it when destroyed; the registry holds plain pointers and owns no chart. The set-up
 * functions notify the subscribers themselves, whereas code that fills Rows directly must call
 * Changed afterwards.
 */
#include "shell/bar_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace pentavore {
namespace {

std::map<const Form*, std::vector<BarChart*>>& Charts() {
  static std::map<const Form*, std::vector<BarChart*>> charts;
  return charts;
}

}  // namespace

BarChart::BarChart(Form& Owner, Control& Box) : Owner_(&Owner), Box_(&Box) { Charts()[Owner_].push_back(this); }

BarChart::~BarChart() {
  auto found = Charts().find(Owner_);
  if (found == Charts().end()) return;
  std::erase(found->second, this);
  // The form's entry goes with its last chart, so the map keeps no key for a form without charts.
  if (found->second.empty()) Charts().erase(found);
}

std::vector<BarChart*> BarChart::Of(const Form& Owner) {
  auto found = Charts().find(&Owner);
  return found == Charts().end() ? std::vector<BarChart*>{} : found->second;
}

void BarChart::Changed() {
  // Runs over a copy, so a handler may subscribe or unsubscribe without upsetting the loop; one
  // removed during the round is still called in it.
  for (auto& [id, handler] : std::vector(Handlers_)) handler();
}

int BarChart::Subscribe(std::function<void()> Handler) {
  Handlers_.emplace_back(NextId_, std::move(Handler));
  return NextId_++;
}

void BarChart::Unsubscribe(int Id) {
  std::erase_if(Handlers_, [Id](const auto& entry) { return entry.first == Id; });
}

namespace {

void ApplySetUp(BarChart& Chart, bool AutoScale, int MaxVal, int MajorDivs, int Red, int Green, int Blue,
                bool ChartTopLabel, const std::string& TopLabelStyle) {
  BarChartSetUp& setUp = Chart.SetUp;
  setUp.AutoScale = AutoScale;
  setUp.MaxVal = AutoScale ? 0 : MaxVal;
  setUp.MajorDivs = MajorDivs;
  setUp.Colour = static_cast<uint32_t>((Blue & 0xFF) << 16 | (Green & 0xFF) << 8 | (Red & 0xFF));
  setUp.TopLabel = ChartTopLabel;
  setUp.TopLabelStyle = TopLabelStyle;
  setUp.Background.reset();
}

}  // namespace

void SetUpChart(BarChart& Chart, bool AutoScale, int MaxVal, int MajorDivs, int Red, int Green, int Blue,
                bool ChartTopLabel, const std::string& TopLabelStyle) {
  ApplySetUp(Chart, AutoScale, MaxVal, MajorDivs, Red, Green, Blue, ChartTopLabel, TopLabelStyle);
  Chart.Changed();
}

void InitializeChart(BarChart& Chart, bool AutoScale, int MaxVal, int MajorDivs, int Red, int Green, int Blue,
                     bool ChartTopLabel, const std::string& TopLabelStyle) {
  ApplySetUp(Chart, AutoScale, MaxVal, MajorDivs, Red, Green, Blue, ChartTopLabel, TopLabelStyle);
  // ApplySetUp zeroes the maximum of an automatic chart; putting it back gives ChartAxisMaximum a
  // lowest top to hold while the bars fit.
  Chart.SetUp.MaxVal = MaxVal;
  Chart.SetUp.Background = 0xFFFFFF;
  Chart.Changed();
}

std::string FormatChartValue(double Value, const std::string& Style) {
  auto point = Style.find('.');
  int decimals = point == std::string::npos ? 0 : static_cast<int>(Style.size() - point - 1);
  char text[64];
  // printf rounds an exact half to even in the default rounding mode.
  std::snprintf(text, sizeof text, "%.*f", decimals, Value);
  return text;
}

double ChartAxisMaximum(const BarChart& Chart) {
  const BarChartSetUp& setUp = Chart.SetUp;
  if (!setUp.AutoScale) return setUp.MaxVal > 0 ? setUp.MaxVal : 1;
  double highest = 0;
  for (const BarChartRow& row : Chart.Rows) highest = std::max(highest, row.Value);
  if (setUp.MaxVal > 0 && highest <= setUp.MaxVal) return setUp.MaxVal;
  // The step between divisions is the first of 1, 1.5, 2, 2.5, 3, 4, 5, 6, 8 (times a power
  // of ten) that takes the axis to the highest bar or past it.
  const int divisions = std::max(setUp.MajorDivs, 1);
  // With a highest bar of 230 and 10 divisions, least is 23 and power 10; 2.5 is the first step
  // that reaches it, so the axis ends at 250. Taking at least 1 keeps the logarithm finite when
  // there are no rows.
  const double least = std::max(highest, 1.0) / divisions;
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  for (const double mantissa : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
    if (mantissa * power >= least * (1 - 1e-9)) return mantissa * power * divisions;
  return 10 * power * divisions;
}

}  // namespace pentavore
