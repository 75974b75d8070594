#include "pipeline/view/pipeline_chart_view.h"

#include <QPainter>
#include <QVBoxLayout>

#include "pipeline/inst_pipeline_form.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

// The address and instruction columns take the part of the chart before the time slots,
// as the window's two headings place them.
constexpr double kAddressShare = 0.06;
constexpr double kInstructionShare = 0.14;

void FillInBox(QWidget& Child, QWidget& Box) {
  auto* layout = new QVBoxLayout(&Box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(&Child);
}

void DrawBox(QPainter& Painter, const QRectF& Box, uint32_t Colour) {
  Painter.fillRect(Box, ColourOf(Colour));
  Painter.setPen(Qt::gray);
  Painter.drawRect(Box);
}

}  // namespace

PipelineChartView::PipelineChartView(InstPipelineForm& Pipeline, QWidget& Box) : QWidget(&Box), Pipeline_(&Pipeline) {
  FillInBox(*this, Box);
  ChartSubscription_ = Pipeline.PipelineChartBox.Subscribe([this](Control&, Change) { update(); });
  // The form's controls are gone when it says so; from then on nothing of it is touched.
  FormSubscription_ = Pipeline.Subscribe([this](Form::Event event) {
    if (event == Form::Event::Destroyed) Pipeline_ = nullptr;
  });
}

PipelineChartView::~PipelineChartView() {
  if (!Pipeline_) return;
  Pipeline_->PipelineChartBox.Unsubscribe(ChartSubscription_);
  Pipeline_->Unsubscribe(FormSubscription_);
}

void PipelineChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (!Pipeline_) return;
  const PipelineChart& chart = Pipeline_->Chart;
  const double w = width() - 1, h = height() - 1;
  const double rowHeight = h / kChartRows;
  const double addressWidth = w * kAddressShare, instructionWidth = w * kInstructionShare;
  const double slotsLeft = addressWidth + instructionWidth;
  const double slotWidth = (w - slotsLeft) / kChartSlots;
  painter.setFont(font());
  for (int row = 0; row < kChartRows; ++row) {
    const double top = row * rowHeight;
    const QRectF address(0, top, addressWidth, rowHeight);
    const QRectF instruction(addressWidth, top, instructionWidth, rowHeight);
    DrawBox(painter, address, ChartColours::White);
    DrawBox(painter, instruction, ChartColours::White);
    painter.setPen(Qt::black);
    painter.drawText(address.adjusted(2, 0, -2, 0), Qt::AlignCenter, ToQt(chart.RowAddressText(row)));
    painter.drawText(instruction.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     ToQt(chart.RowInstruction(row)));
    for (int column = 0; column < kChartSlots; ++column)
      DrawBox(painter, QRectF(slotsLeft + column * slotWidth, top, slotWidth, rowHeight),
              chart.BoxColour(row, column));
  }
}

PipelineKeyView::PipelineKeyView(QWidget& Box) : QWidget(&Box) { FillInBox(*this, Box); }

// A swatch and its caption for each stage and each bubble, in two columns.
void PipelineKeyView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const int rows = (static_cast<int>(ChartKeys.size()) + 1) / 2;
  const double rowHeight = static_cast<double>(height()) / rows;
  const double columnWidth = width() / 2.0;
  const double swatch = std::min(rowHeight - 4, 14.0);
  for (int i = 0; i < static_cast<int>(ChartKeys.size()); ++i) {
    const double left = (i / rows) * columnWidth, top = (i % rows) * rowHeight;
    const QRectF box(left + 2, top + (rowHeight - swatch) / 2, swatch, swatch);
    DrawBox(painter, box, ChartKeys[i].Colour);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(box.right() + 4, top, columnWidth - swatch - 8, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromUtf8(ChartKeys[i].Caption));
  }
}

void AttachPipelineChart(QWidget& Window) {
  auto* window = qobject_cast<FormWindow*>(&Window);
  if (!window) return;
  auto* pipeline = dynamic_cast<InstPipelineForm*>(window->Model());
  if (!pipeline) return;
  if (QWidget* box = window->WidgetOf(pipeline->PipelineChartBox)) new PipelineChartView(*pipeline, *box);
  if (QWidget* box = window->WidgetOf(pipeline->KeyBox)) new PipelineKeyView(*box);
}

}  // namespace pentavore
