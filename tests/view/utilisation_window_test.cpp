// The "Resource Utilisation" window with two CPUs, their bars renewed from samples and the
// memory in use, as a person sees it.

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QTest>
#include <QPalette>
#include <QValueAxis>
#include <cmath>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "os/monitor/cpu_utilisation_form.h"
#include "shell/view/bar_chart_view.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Feeds the utilisation form fixed samples for two CPUs and a set of memory figures, then shows
// its window and reads the results back from the Qt chart objects. The data goes in before the
// window is shown, so the bars must reach the charts through showing and refreshing. Values,
// colours, axis and the relative width of the two chart boxes are checked before a picture is
// saved.
class UtilisationWindowViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  Simulator& Sim() { return App->Sim(); }

  static BarChartView* ChartIn(FormWindow& Window, const Control& Box) {
    QWidget* box = Window.WidgetOf(Box);
    return box ? box->findChild<BarChartView*>() : nullptr;
  }
  // An empty series list yields a null pointer through value(0), and the empty check comes before
  // first(), which needs at least one set. A chart without bars therefore gives nullptr.
  static QBarSet* BarsOf(BarChartView& View) {
    auto* bars = qobject_cast<QBarSeries*>(View.chart()->series().value(0));
    return bars && !bars->barSets().isEmpty() ? bars->barSets().first() : nullptr;
  }

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void ShowsTwoCPUsAndTheMemoryInUse() {
    // The second CPU has to exist before the loop below writes to CPUTable[1].
    Sim().Cpu(0)->NewCPUCommand.RaiseClick();
    CPUUtilisationForm& util = Sim().CPUUtilisationWindow();
    // Both counts are set again before every update, so all five samples are equal. The bars
    // expected below are half the counts: 80 gives 40 and 30 gives 15.
    for (int k = 0; k < 5; ++k) {
      Sim().CPUTable[0].BusyCycleCount = 80;
      Sim().CPUTable[1].BusyCycleCount = 30;
      util.UpdateAllCPUChartData();
    }
    util.SetMemChartData(1536, 1024, 512);
    util.Show();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(util));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(Refreshed(*window));
    QCOMPARE(window->windowTitle(), QString("Resource Utilisation"));

    BarChartView* cpus = ChartIn(*window, util.CPUChartBox);
    QVERIFY(cpus);
    QBarSet* cpuBars = BarsOf(*cpus);
    QVERIFY(cpuBars);
    QCOMPARE(cpuBars->count(), 2);
    QCOMPARE(cpuBars->at(0), 40.0);
    QCOMPARE(cpuBars->at(1), 15.0);
    QCOMPARE(cpuBars->color(), QColor(0, 255, 0));
    QCOMPARE(cpuBars->borderColor(), QColor(Qt::black));
    auto* axis = qobject_cast<QValueAxis*>(cpus->chart()->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->max(), 100.0);
    // Eleven ticks leave ten gaps, one every 10 units on an axis running from 0 to 100.
    QCOMPARE(axis->tickCount(), 11);
    QCOMPARE(cpus->chart()->backgroundBrush().color(), QApplication::palette().color(QPalette::Button));
    // The chart box has grown by one bar's width for the second CPU: 2296 twips beside the
    // memory chart's 3765, whatever the window's scale.
    const double expected = window->WidgetOf(util.MemChartBox)->width() * 2296.0 / 3765.0;
    // The tolerance of two pixels leaves room for rounding to whole pixels. With a memory box 753
    // pixels wide, 459.2 is expected, so 458 to 461 pass.
    QVERIFY(std::abs(window->WidgetOf(util.CPUChartBox)->width() - expected) <= 2);

    BarChartView* memory = ChartIn(*window, util.MemChartBox);
    QVERIFY(memory);
    QBarSet* memoryBars = BarsOf(*memory);
    QVERIFY(memoryBars);
    // The third figure given to SetMemChartData, 512, is the third bar.
    QCOMPARE(memoryBars->at(2), 512.0);
    QCOMPARE(memoryBars->color(), QColor(0, 0, 255));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("resource_utilisation.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(UtilisationWindowViewTests)

}  // namespace pentavore

#include "utilisation_window_test.moc"
