#include "pipeline/view/pipeline_chart_view.h"

#include <QPainter>
#include <array>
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
  // Every pixel is painted, so a new clock repaints the chart alone, not the frame around it.
  setAttribute(Qt::WA_OpaquePaintEvent);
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

// The whole chart in a handful of calls: the text columns filled at once, each row's slots
// filled a run of one colour at a time, every outline in one call, and the row texts from
// texts converted once until they change.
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
  painter.fillRect(QRectF(0, 0, slotsLeft, h), ColourOf(ChartColours::White));
  std::array<QRectF, kChartRows*(kChartSlots + 2)> outlines;
  int outline = 0;
  for (int row = 0; row < kChartRows; ++row) {
    const double top = row * rowHeight;
    outlines[outline++] = QRectF(0, top, addressWidth, rowHeight);
    outlines[outline++] = QRectF(addressWidth, top, instructionWidth, rowHeight);
    for (int column = 0; column < kChartSlots;) {
      const uint32_t colour = chart.BoxColour(row, column);
      int end = column + 1;
      while (end < kChartSlots && chart.BoxColour(row, end) == colour) ++end;
      painter.fillRect(QRectF(slotsLeft + column * slotWidth, top, (end - column) * slotWidth, rowHeight),
                       ColourOf(colour));
      for (; column < end; ++column)
        outlines[outline++] = QRectF(slotsLeft + column * slotWidth, top, slotWidth, rowHeight);
    }
  }
  painter.setPen(Qt::gray);
  painter.drawRects(outlines.data(), outline);
  painter.setPen(Qt::black);
  painter.setFont(font());
  for (int row = 0; row < kChartRows; ++row) {
    const double top = row * rowHeight;
    RowTexts_[row].Address.Draw(painter, QRectF(2, top, addressWidth - 4, rowHeight), Qt::AlignHCenter,
                                chart.RowAddressText(row));
    RowTexts_[row].Instruction.Draw(painter, QRectF(addressWidth + 4, top, instructionWidth - 6, rowHeight),
                                    Qt::AlignLeft, chart.RowInstruction(row));
  }
}

void ChartText::Draw(QPainter& Painter, const QRectF& Box, Qt::Alignment Horizontal, const std::string& Text) {
  if (Text != Shown_) {
    Shown_ = Text;
    Converted_ = ToQt(Text);
  }
  if (!Converted_.isEmpty()) Painter.drawText(Box, Horizontal | Qt::AlignVCenter, Converted_);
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
