/*
 * Draws one organisation's miss table from a cache form as a Qt chart inside a given box.
 * ShowTable rebuilds series and axes from the form's table, at construction and whenever the chart
 * control reports changed items, and ends by placing the value labels. The labels are separate
 * scene items, so they are placed again when the plot area changes. Cache_ becomes null once the
 * form is destroyed, and the methods check it before they read the form.
 */
#include "cache/view/miss_chart_view.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include "cache/cache_form.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {

// Box is the Qt parent and so owns the view; the layout makes the chart fill it.
MissChartView::MissChartView(CacheForm& Cache, int Organisation, QWidget& Box)
    : QChartView(&Box), Cache_(&Cache), Organisation_(Organisation) {
  setRenderHint(QPainter::Antialiasing);
  chart()->legend()->hide();
  chart()->setMargins(QMargins(2, 2, 2, 2));
  auto* layout = new QVBoxLayout(&Box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(this);
  ChartSubscription_ = Cache.MSChart[Organisation].Subscribe([this](Control&, Change what) {
    if (what == Change::Items) ShowTable();
  });
  // The form's controls are gone when it says so; from then on nothing of it is touched.
  FormSubscription_ = Cache.Subscribe([this](Form::Event event) {
    if (event == Form::Event::Destroyed) Cache_ = nullptr;
  });
  // Label positions are in pixels, so a resized plot area would leave them beside their bars
  // without this.
  connect(chart(), &QChart::plotAreaChanged, this, [this] { ShowValueLabels(); });
  ShowTable();
}

MissChartView::~MissChartView() {
  // With the form gone, its chart control and subscriptions are gone too, and there is nothing to
  // unsubscribe from. Otherwise both callbacks must be removed, since they capture this view.
  if (!Cache_) return;
  Cache_->MSChart[Organisation_].Unsubscribe(ChartSubscription_);
  Cache_->Unsubscribe(FormSubscription_);
}

// Bars, or an area under the values when "Line Chart" was ticked for this chart, in the
// organisation's colour with black outlines, over a value axis from 0 to 100 %.
void MissChartView::ShowTable() {
  if (!Cache_) return;
  const MissChart& table = Cache_->MissCharts[Organisation_];
  const QColor colour = ColourOf(kMissChartColours[Organisation_]);
  QChart& drawn = *chart();
  drawn.removeAllSeries();
  // removeAllSeries deletes the old series, but removeAxis hands the axis back to the caller, so
  // each one is deleted here or redraws would pile them up.
  for (QAbstractAxis* axis : drawn.axes()) drawn.removeAxis(axis), delete axis;

  auto* categories = new QBarCategoryAxis;
  for (const MissChartRow& row : table.Table) categories->append(ToQt(row.Label));
  auto* values = new QValueAxis;
  values->setRange(0, kMissChartMaximum);
  // Five divisions need six ticks, both ends included: 0, 20, 40, 60, 80 and 100.
  values->setTickCount(kMissChartDivisions + 1);
  values->setLabelFormat(QStringLiteral("%d"));
  drawn.addAxis(categories, Qt::AlignBottom);
  drawn.addAxis(values, Qt::AlignLeft);

  QAbstractSeries* series = nullptr;
  if (table.LineChart) {
    auto* upper = new QLineSeries;
    for (int i = 0; i < static_cast<int>(table.Table.size()); ++i) upper->append(i, table.Table[i].Value);
    auto* area = new QAreaSeries(upper);
    upper->setParent(area);  // an area series does not own its edge, so it goes with the area
    area->setColor(colour);
    area->setBorderColor(Qt::black);
    series = area;
  } else {
    auto* set = new QBarSet(QString());
    for (const MissChartRow& row : table.Table) set->append(row.Value);
    set->setColor(colour);
    set->setBorderColor(Qt::black);
    auto* bars = new QBarSeries;
    bars->append(set);
    series = bars;
  }
  // The series has to be in the chart before axes can be attached to it, and the labels come last
  // because mapToPosition needs the attached axes.
  drawn.addSeries(series);
  series->attachAxis(categories);
  series->attachAxis(values);
  ShowValueLabels();
}

// Each value is written above its bar as "0.00".
void MissChartView::ShowValueLabels() {
  // Labels are known by the true value stored under key 0; other items have nothing there and read
  // as false. items() returns a list of its own, so deleting while going through it does not
  // disturb the loop.
  for (QGraphicsItem* item : scene()->items())
    if (item->data(0).toBool()) delete item;
  if (!Cache_ || chart()->series().isEmpty()) return;
  const MissChart& table = Cache_->MissCharts[Organisation_];
  QAbstractSeries* series = chart()->series().first();
  for (int i = 0; i < static_cast<int>(table.Table.size()); ++i) {
    // Category i is centred on x = i, so the row number serves as the x value for bars and area
    // alike.
    const QPointF top = chart()->mapToPosition(QPointF(i, table.Table[i].Value), series);
    auto* label = new QGraphicsSimpleTextItem(ToQt(MissChartValueText(table.Table[i].Value)), chart());
    label->setData(0, true);
    QFont font = label->font();
    font.setPointSizeF(7);
    label->setFont(font);
    const QRectF box = label->boundingRect();
    // Centres the label and leaves one pixel below it: for a top at (50, 80) and a 20 by 10 box it
    // goes to (40, 69).
    label->setPos(top.x() - box.width() / 2, top.y() - box.height() - 1);
  }
}

void AttachMissCharts(QWidget& Window) {
  auto* window = qobject_cast<FormWindow*>(&Window);
  if (!window) return;
  auto* cache = dynamic_cast<CacheForm*>(window->Model());
  if (!cache) return;
  // The new view is not kept here, because its box owns and deletes it. Controls without a widget
  // in this window get no chart.
  for (int k = 0; k < static_cast<int>(cache->MSChart.size()); ++k)
    if (QWidget* box = window->WidgetOf(cache->MSChart[k])) new MissChartView(*cache, k, *box);
}

}  // namespace pentavore
