// The two cache windows of CPU 0 with lines filled and a sampled miss chart, drawn by the
// application as a person sees them.

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "cache/cache_form.h"
#include "cache/fake_data_memory.h"
#include "shell/number_text.h"
#include "shell/view/bar_chart_view.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Pushes a small loop of instruction fetches and a run of data reads and writes through CPU 0's
// two caches by calling the cache forms directly, then compares the widgets on screen with the
// forms' own values. Qt Test calls init and cleanup around each test, so the application is new
// each time, while the fake data memory lives as long as the test object. The chart tests tick the
// chart boxes first, then call RunSomeCode, then show the windows, because the charts draw what
// was sampled during the run.
class CacheWindowsTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  FakeDataMemory Memory;

  SimForm& Cpu0() { return *App->Sim().Cpu(0); }
  InstCacheForm& Inst() { return *Cpu0().InstCacheFrm; }
  DataCacheForm& Data() { return *Cpu0().DataCacheFrm; }
  FormWindow* WindowOf(Form& form) { return qobject_cast<FormWindow*>(App->Host().WindowOf(form)); }

  // A run that fetches a loop of code rows and loads and stores data, then stops.
  void RunSomeCode() {
    // Fills rows 0 to 23 with a different constant in each and registers cycling through R00 to
    // R07; row 9, for example, is "ADD #9, R01". Sorting and the memory update are called once,
    // after the last row is in.
    for (int i = 0; i < 24; ++i)
      Cpu0().Code.AddNewInstruction(-1, "ADD #" + std::to_string(i) + ", R0" + std::to_string(i % 8), 1, false, 6, 0,
                                    {.NoLongUpdate = true});
    Cpu0().Code.BubbleSortInstructionList();
    Cpu0().Code.UpdateMemoryInstructions(true);
    Cpu0().StopRun = false;
    Inst().CPURunNotification(true);
    Data().CPURunNotification(true);
    InternedText text;
    // Goes over the same 24 rows three times and loads a row when the lookup misses, so a row
    // still held from an earlier pass is not added again.
    for (int pass = 0; pass < 3; ++pass)
      for (int16_t row = 0; row < 24; ++row)
        if (!Inst().FindInstInCache(row, text)) Inst().AddToInstCache(row);
    for (int i = 0; i < 40; ++i) {
      uint8_t data = 0;
      // Steps of 3 modulo 20 reach all 20 offsets in the first 20 rounds and repeat them in the
      // next 20. Every fourth round writes, which falls on offsets 0, 12, 4, 16 and 8; i = 4, for
      // example, writes the value 4 at offset 12. The other offsets are read.
      const auto offset = static_cast<int16_t>((i * 3) % 20);
      if (i % 4 == 0) {
        Data().WriteToDataCache(1, static_cast<uint8_t>(i), 0, offset);
      } else if (!Data().FindDataInCache(1, 0, offset, data)) {
        Data().AddToDataCache(1, 0, offset);
      }
    }
    Cpu0().StopRun = true;
    Inst().CPURunNotification(false);
    Data().CPURunNotification(false);
  }

  BarChartView* ChartIn(FormWindow& window, CacheForm& cache, int k) {
    // The chart is looked up beneath the widget that stands for the form's chart, and the result
    // is null if either is absent.
    QWidget* box = window.WidgetOf(cache.MSChart[k]);
    return box ? box->findChild<BarChartView*>() : nullptr;
  }

 private slots:
  void init() {
    App = std::make_unique<Application>();
    App->Start();
    Memory.AddProcess(1);
    Data().SetDataMemory(Memory);
  }

  // Memory is declared after App and would be destroyed before it, so the application is ended
  // here, while the fake memory still exists.
  void cleanup() { App.reset(); }

  void BothWindowsShowTheirLinesAndAChart() {
    Inst().EnableChartCheck.SetValue(1);
    Data().EnableChartCheck.SetValue(1);
    // The organisation is chosen before the run because the samples checked below are those of
    // chart 1.
    Data().CacheTypeCombo.SetListIndex(1);
    Data().WriteBackOption.SetValue(true);
    Data().LRUReplacementOption.SetValue(true);
    RunSomeCode();

    // With this choice a single click on the instruction cache button has to bring up both
    // windows.
    Cpu0().CPUCachesCombo.SetListIndex(2);  // "Both"
    Cpu0().InstCacheCommand.RaiseClick();
    FormWindow* inst = WindowOf(Inst());
    FormWindow* data = WindowOf(Data());
    QVERIFY(inst && data);
    QVERIFY(QTest::qWaitForWindowExposed(inst));
    QVERIFY(QTest::qWaitForWindowExposed(data));
    QVERIFY(Refreshed(*inst));
    QVERIFY(Refreshed(*data));

    auto* list = WidgetOf<QTreeWidget>(*inst, Inst().CacheListView);
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 16);
    QCOMPARE(list->headerItem()->text(3), QString("Block"));

    BarChartView* chart = ChartIn(*inst, Inst(), 0);
    QVERIFY(chart && chart->isVisible());
    // value(0) gives null for an empty series list, so a chart without series fails the check
    // below instead of crashing.
    auto* bars = qobject_cast<QBarSeries*>(chart->chart()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().first()->count(), 8);
    const float sixteen = Inst().MissCharts[0].Table[2].Value;
    // Without this check, two zeros would pass the comparison that follows.
    QVERIFY(sixteen > 0);
    QCOMPARE(bars->barSets().first()->at(2), static_cast<qreal>(sixteen));

    // The set-associative chart of the data cache comes forward with its organisation.
    QVERIFY(ChartIn(*data, Data(), 1)->isVisible());
    QVERIFY(!ChartIn(*data, Data(), 0)->isVisible());
    QVERIFY(Data().MissCharts[1].Table[2].Value > 0);

    QVERIFY(SaveWidgetPicture(*inst, ScreenshotPath("instruction_cache_window.png")));
    QVERIFY(SaveWidgetPicture(*data, ScreenshotPath("data_cache_window.png")));
  }

  void LineChartDrawsAnArea() {
    Inst().EnableChartCheck.SetValue(1);
    RunSomeCode();
    // Ticked after the run, so the samples already taken must be redrawn as an area.
    Inst().LineChartCheck.SetValue(1);
    Inst().Show();
    FormWindow* inst = WindowOf(Inst());
    QVERIFY(QTest::qWaitForWindowExposed(inst));
    BarChartView* chart = ChartIn(*inst, Inst(), 0);
    QVERIFY(qobject_cast<QAreaSeries*>(chart->chart()->series().value(0)));
    QVERIFY(SaveWidgetPicture(*inst, ScreenshotPath("instruction_cache_area_chart.png")));
  }

  // The picture is a bitmap even under a name that says otherwise.
  void SavedImagesAreBitmaps() {
    Inst().Show();
    QVERIFY(QTest::qWaitForWindowExposed(WindowOf(Inst())));
    QTemporaryDir folder;
    const QString path = folder.filePath("cache.jpg");
    QVERIFY(App->Host().SaveWindowBitmap(Inst(), path.toStdString()));
    QImageReader reader(path);
    // Makes the reader go by the file's bytes; otherwise the jpg extension would influence the
    // format it tries.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    QCOMPARE(reader.size(), WindowOf(Inst())->size());
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(CacheWindowsTests)

}  // namespace pentavore

#include "cache_windows_test.moc"
