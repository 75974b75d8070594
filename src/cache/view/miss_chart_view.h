#pragma once
// The % miss charts of the cache windows, drawn with Qt Charts inside the chart boxes
// that each cache form declares. A chart redraws when its form says its data or type
// changed.

#include <QChartView>

class QWidget;

namespace pentavore {

class CacheForm;
class Form;

class MissChartView : public QChartView {
 public:
  MissChartView(CacheForm& Cache, int Organisation, QWidget& Box);
  ~MissChartView() override;

  // Draws the chart again from the form's table (for tests).
  void ShowTable();

 private:
  void ShowValueLabels();

  CacheForm* Cache_;
  int Organisation_;
  int ChartSubscription_ = 0;
  int FormSubscription_ = 0;
};

// Adds the charts to a window when it shows a cache form; other windows are left alone.
void AttachMissCharts(QWidget& Window);

}  // namespace pentavore
