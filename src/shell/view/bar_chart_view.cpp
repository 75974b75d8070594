#include "shell/view/bar_chart_view.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPalette>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "shell/bar_chart.h"
#include "shell/form.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {
namespace {

// Marks the value labels among the chart's scene items.
constexpr int kValueLabelKey = 0;
// Axis and value labels are small, so that a narrow chart keeps them whole.
constexpr double kLabelPoints = 7;

QFont LabelFont(QFont Font) {
  Font.setPointSizeF(kLabelPoints);
  return Font;
}

QAbstractSeries* BarsOf(const BarChart& Chart) {
  auto* set = new QBarSet(QString());
  for (const BarChartRow& row : Chart.Rows) set->append(row.Value);
  auto* bars = new QBarSeries;
  bars->append(set);
  return bars;
}

QAbstractSeries* AreaOf(const BarChart& Chart) {
  auto* upper = new QLineSeries;
  for (int i = 0; i < static_cast<int>(Chart.Rows.size()); ++i) upper->append(i, Chart.Rows[i].Value);
  auto* area = new QAreaSeries(upper);
  upper->setParent(area);  // an area series does not own its edge, so it goes with the area
  return area;
}

// The chart's theme colours a series as it is added, so the set-up's colours come after.
void Colour(QAbstractSeries& Series, const QColor& Fill) {
  const QPen edge(Qt::black, 1);
  if (auto* area = qobject_cast<QAreaSeries*>(&Series)) {
    area->setBrush(Fill);
    area->setPen(edge);
  } else if (auto* bars = qobject_cast<QBarSeries*>(&Series)) {
    for (QBarSet* set : bars->barSets()) {
      set->setBrush(Fill);
      set->setPen(edge);
    }
  }
}

// Whole numbers on the axis unless a division falls between them.
QString AxisLabelFormat(double Maximum, int Divisions) {
  const double step = Maximum / std::max(Divisions, 1);
  return step == std::floor(step) ? QStringLiteral("%d") : QStringLiteral("%.1f");
}

}  // namespace

BarChartView::BarChartView(BarChart& Chart, Form& Owner, QWidget& Box)
    : QChartView(&Box), Chart_(&Chart), Owner_(&Owner) {
  setRenderHint(QPainter::Antialiasing);
  chart()->legend()->hide();
  chart()->setMargins(QMargins(2, 2, 2, 2));
  auto* layout = new QVBoxLayout(&Box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(this);
  ChartSubscription_ = Chart.Subscribe([this] { ShowChart(); });
  // The chart goes with its form; from then on nothing of it is touched.
  FormSubscription_ = Owner.Subscribe([this](Form::Event event) {
    if (event == Form::Event::Destroyed) Chart_ = nullptr, Owner_ = nullptr;
  });
  connect(chart(), &QChart::plotAreaChanged, this, [this] {
    FitDivisions();
    ShowValueLabels();
  });
  ShowChart();
}

BarChartView::~BarChartView() {
  if (!Chart_) return;
  Chart_->Unsubscribe(ChartSubscription_);
  Owner_->Unsubscribe(FormSubscription_);
}

void BarChartView::ShowChart() {
  if (!Chart_) return;
  const BarChart& source = *Chart_;
  const BarChartSetUp& setUp = source.SetUp;
  QChart& drawn = *chart();
  drawn.removeAllSeries();
  for (QAbstractAxis* axis : drawn.axes()) drawn.removeAxis(axis), delete axis;
  const QColor ground = setUp.Background ? ColourOf(*setUp.Background) : QApplication::palette().color(QPalette::Button);
  drawn.setBackgroundBrush(ground);
  drawn.setBackgroundRoundness(0);
  drawn.setTitle(ToQt(source.Title));
  if (!source.Title.empty()) drawn.setTitleFont(QFont(QStringLiteral("Arial"), 12));

  auto* categories = new QBarCategoryAxis;
  for (const BarChartRow& row : source.Rows) categories->append(ToQt(row.Label));
  categories->setGridLineVisible(false);
  auto* values = new QValueAxis;
  const double maximum = ChartAxisMaximum(source);
  values->setRange(0, maximum);
  values->setTickCount(std::max(setUp.MajorDivs, 1) + 1);
  values->setMinorTickCount(1);
  values->setGridLineVisible(false);
  values->setMinorGridLineVisible(false);
  values->setLabelFormat(AxisLabelFormat(maximum, setUp.MajorDivs));
  for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(categories), static_cast<QAbstractAxis*>(values)}) {
    axis->setLabelsFont(LabelFont(axis->labelsFont()));
    // Qt shortens a label to the room between two ticks less padding, which leaves a
    // narrow chart with dots: labels show whole, and FitDivisions keeps them apart.
    axis->setTruncateLabels(false);
  }
  drawn.addAxis(categories, Qt::AlignBottom);
  drawn.addAxis(values, Qt::AlignLeft);

  QAbstractSeries* series = source.AreaChart ? AreaOf(source) : BarsOf(source);
  drawn.addSeries(series);
  Colour(*series, ColourOf(setUp.Colour));
  series->attachAxis(categories);
  series->attachAxis(values);
  FitDivisions();
  ShowValueLabels();
}

// A division too low for its axis label shows fewer labels: the largest whole part of the
// set-up's divisions whose labels have room.
void BarChartView::FitDivisions() {
  auto* values = qobject_cast<QValueAxis*>(chart()->axes(Qt::Vertical).value(0));
  if (!Chart_ || !values) return;
  const int wanted = std::max(Chart_->SetUp.MajorDivs, 1);
  const double room = QFontMetricsF(values->labelsFont()).height() * 1.5;
  int divisions = wanted;
  for (int part = wanted; part >= 1; --part)
    if (wanted % part == 0 && (divisions = part, chart()->plotArea().height() / part >= room)) break;
  if (values->tickCount() != divisions + 1) values->setTickCount(divisions + 1);
}

// Each value is written above its bar in the set-up's number format.
void BarChartView::ShowValueLabels() {
  for (QGraphicsItem* item : scene()->items())
    if (item->data(kValueLabelKey).toBool()) delete item;
  if (!Chart_ || !Chart_->SetUp.TopLabel || chart()->series().isEmpty()) return;
  QAbstractSeries* series = chart()->series().first();
  for (int i = 0; i < static_cast<int>(Chart_->Rows.size()); ++i) {
    const double value = Chart_->Rows[i].Value;
    const QPointF top = chart()->mapToPosition(QPointF(i, value), series);
    auto* label = new QGraphicsSimpleTextItem(ToQt(FormatChartValue(value, Chart_->SetUp.TopLabelStyle)), chart());
    label->setData(kValueLabelKey, true);
    label->setFont(LabelFont(label->font()));
    const QRectF box = label->boundingRect();
    label->setPos(top.x() - box.width() / 2, top.y() - box.height() - 1);
  }
}

void AttachBarCharts(QWidget& Window) {
  auto* window = qobject_cast<FormWindow*>(&Window);
  if (!window || !window->Model()) return;
  Form& owner = *window->Model();
  for (BarChart* chart : BarChart::Of(owner))
    if (QWidget* box = window->WidgetOf(chart->Box())) new BarChartView(*chart, owner, *box);
}

}  // namespace pentavore
