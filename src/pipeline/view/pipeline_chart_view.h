#pragma once
// The picture of a pipeline window: the chart (each instruction's address and text, then
// a box per time slot in the colour of what it did in that clock) and the key of the
// colours. Both redraw when the form says its chart box changed; Qt folds the requests
// into at most one paint per screen refresh, so a fast run costs no more than that.

#include <QString>
#include <QWidget>
#include <array>
#include <string>

#include "pipeline/pipeline_chart.h"

namespace pentavore {

class InstPipelineForm;

// One text of a chart row, converted for drawing once and kept until the text changes.
class ChartText {
 public:
  // Draws Text centred in Box's height and, as Horizontal says, at its left or centred.
  void Draw(QPainter& Painter, const QRectF& Box, Qt::Alignment Horizontal, const std::string& Text);

 private:
  std::string Shown_;
  QString Converted_;
};

class PipelineChartView : public QWidget {
 public:
  PipelineChartView(InstPipelineForm& Pipeline, QWidget& Box);
  ~PipelineChartView() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct RowTexts {
    ChartText Address, Instruction;
  };

  InstPipelineForm* Pipeline_;
  std::array<RowTexts, kChartRows> RowTexts_;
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
