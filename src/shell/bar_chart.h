#pragma once
// A bar chart of a window: one bar per row, with its label and value, drawn inside a box
// of the window (a frame or picture box). The window hands over new data and then calls
// Changed once; the view redraws the whole chart for each Changed. A chart lives as long
// as the form that holds it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pentavore {

class Control;
class Form;

struct BarChartRow {
  std::string Label;
  double Value = 0;
};

// How a chart looks: every bar in one colour with a black edge, optional value labels above
// the bars in a number format ("0", "0.00"), a value axis from 0, and a solid background.
struct BarChartSetUp {
  bool AutoScale = false;  // the axis maximum follows the data
  int MaxVal = 100;        // the axis maximum when not scaled automatically
  int MajorDivs = 10;
  uint32_t Colour = 0x00FF00;  // 0x00BBGGRR
  bool TopLabel = false;
  std::string TopLabelStyle = "0";
  std::optional<uint32_t> Background;  // 0x00BBGGRR; none: the button-face colour
};

class BarChart {
 public:
  // The chart stands in Box of Owner; the view finds every chart of a form through Of.
  BarChart(Form& Owner, Control& Box);
  ~BarChart();
  BarChart(const BarChart&) = delete;
  BarChart& operator=(const BarChart&) = delete;

  Control& Box() const { return *Box_; }
  static std::vector<BarChart*> Of(const Form& Owner);

  std::vector<BarChartRow> Rows;
  BarChartSetUp SetUp;
  std::string Title;
  bool AreaChart = false;  // drawn as an area instead of bars

  // The data or the set-up changed: the view redraws once.
  void Changed();
  int Subscribe(std::function<void()> Handler);
  void Unsubscribe(int Id);

 private:
  Form* Owner_;
  Control* Box_;
  std::vector<std::pair<int, std::function<void()>>> Handlers_;
  int NextId_ = 1;
};

// The set-up every bar chart shares: bars in (Red, Green, Blue) with black edges, value labels
// above them in TopLabelStyle when ChartTopLabel is set, a value axis from 0 (maximum MaxVal,
// or following the data when AutoScale is set) with MajorDivs divisions, the button-face ground.
void SetUpChart(BarChart& Chart, bool AutoScale, int MaxVal, int MajorDivs, int Red, int Green, int Blue,
                bool ChartTopLabel, const std::string& TopLabelStyle);
// The public form the profile charts and the cache windows use: the same, except that the axis
// maximum is MaxVal even when scaled automatically, and the ground is white.
void InitializeChart(BarChart& Chart, bool AutoScale, int MaxVal, int MajorDivs, int Red, int Green, int Blue,
                     bool ChartTopLabel, const std::string& TopLabelStyle);

// A value as its label shows it in the number format Style: "0" a whole number (halves to
// even), "0.0" or "0.00" one or two decimals.
std::string FormatChartValue(double Value, const std::string& Style);

// The top of the value axis. A fixed axis ends at MaxVal; an automatically scaled one ends at
// MaxVal while the bars fit under it (or at once when MaxVal is 0), else rises to a round
// number above the highest bar that MajorDivs divides evenly.
double ChartAxisMaximum(const BarChart& Chart);

}  // namespace pentavore
