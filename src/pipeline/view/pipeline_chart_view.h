#pragma once
// The picture of a pipeline window: the chart (each instruction's address and text, then
// a box per time slot in the colour of what it did in that clock) and the key of the
// colours. Both redraw when the form says its chart box changed; Qt folds the requests
// into at most one paint per screen refresh, so a fast run costs no more than that.

#include <QWidget>

namespace pentavore {

class InstPipelineForm;

class PipelineChartView : public QWidget {
 public:
  PipelineChartView(InstPipelineForm& Pipeline, QWidget& Box);
  ~PipelineChartView() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InstPipelineForm* Pipeline_;
  int ChartSubscription_ = 0;
  int FormSubscription_ = 0;
};

class PipelineKeyView : public QWidget {
 public:
  explicit PipelineKeyView(QWidget& Box);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Adds the chart and the key to a window when it shows a pipeline form.
void AttachPipelineChart(QWidget& Window);

}  // namespace pentavore
