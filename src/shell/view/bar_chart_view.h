#pragma once
// A window's bar chart drawn with Qt Charts inside the chart's box: the bars (or an area)
// in the set-up's colour with black edges, value labels above them in the set-up's number
// format, a value axis from 0 and the set-up's ground. Each Changed of the chart redraws it.

#include <QChartView>

class QWidget;

namespace pentavore {

class BarChart;
class Form;

class BarChartView : public QChartView {
 public:
  BarChartView(BarChart& Chart, Form& Owner, QWidget& Box);
  ~BarChartView() override;

  // Draws the chart again from its rows and set-up.
  void ShowChart();

 private:
  void ShowValueLabels();
  void FitDivisions();

  BarChart* Chart_;
  Form* Owner_;
  int ChartSubscription_ = 0;
  int FormSubscription_ = 0;
};

// Adds a view for every bar chart of the window's form, each in its box.
void AttachBarCharts(QWidget& Window);

}  // namespace pentavore
