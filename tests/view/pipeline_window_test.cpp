// A program RUN in CPU 0's window with the five-stage pipeline on: the pipeline window
// draws its chart and counts, and both windows are left as pictures.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/jpredict_table_form.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_conversions.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// The chart as it is drawn box by box: each text column and time slot filled and outlined
// in turn, each row's two texts laid out as they are drawn.
QImage ChartDrawnBoxByBox(const PipelineChart& Chart, const QWidget& View) {
  QImage picture(View.size(), QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.fillRect(picture.rect(), View.palette().window());
  const double w = View.width() - 1, h = View.height() - 1, rowHeight = h / kChartRows;
  const double addressWidth = w * 0.06, instructionWidth = w * 0.14, slotsLeft = addressWidth + instructionWidth;
  const double slotWidth = (w - slotsLeft) / kChartSlots;
  const auto box = [&](const QRectF& Box, uint32_t Colour) {
    painter.fillRect(Box, ColourOf(Colour));
    painter.setPen(Qt::gray);
    painter.drawRect(Box);
  };
  painter.setFont(View.font());
  for (int row = 0; row < kChartRows; ++row) {
    const double top = row * rowHeight;
    const QRectF address(0, top, addressWidth, rowHeight), instruction(addressWidth, top, instructionWidth, rowHeight);
    box(address, ChartColours::White);
    box(instruction, ChartColours::White);
    painter.setPen(Qt::black);
    painter.drawText(address.adjusted(2, 0, -2, 0), Qt::AlignCenter, ToQt(Chart.RowAddressText(row)));
    painter.drawText(instruction.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, ToQt(Chart.RowInstruction(row)));
    for (int column = 0; column < kChartSlots; ++column)
      box(QRectF(slotsLeft + column * slotWidth, top, slotWidth, rowHeight), Chart.BoxColour(row, column));
  }
  return picture;
}

// How many pixels of the chart's view differ from the chart drawn box by box.
int PixelsApartFromBoxByBox(const PipelineChart& Chart, QWidget& ChartBox) {
  QWidget* view = ChartBox.findChild<QWidget*>();
  if (!view) return -1;
  const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage expected = ChartDrawnBoxByBox(Chart, *view);
  if (shown.size() != expected.size()) return -1;
  int apart = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) apart += shown.pixel(x, y) != expected.pixel(x, y);
  return apart;
}

class PipelineWindowTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  // The boxes the run puts up (its end, its run time) are closed as a person closes them.
  std::unique_ptr<QTimer> BoxCloser;

 private slots:
  void init() {
    App = std::make_unique<Application>();
    App->Start();
    BoxCloser = std::make_unique<QTimer>();
    connect(BoxCloser.get(), &QTimer::timeout, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
    });
    BoxCloser->start(20);
  }

  void cleanup() {
    BoxCloser.reset();
    App.reset();
  }

  void ARunDrawsTheChartAndTheCounts() {
    SimForm& cpu = *App->Sim().Cpu(0);
    QVERIFY(CreateProgram(cpu, "PIPE", 0) >= 0);
    AppendCode(cpu, {"MOV #1, R01", "ADD R01, R02", "MOV #3, R03", "CMP #3, R03", "HLT"});
    cpu.ResetCommandButtonClick();
    InstPipelineForm& pipeline = *cpu.InstPipelineFrm;
    pipeline.NoInstPipelineCheck.SetValue(0);
    pipeline.Show();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(pipeline));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Instruction Pipeline 0: CPU 0"));

    cpu.RunCommand.RaiseClick();
    QTRY_VERIFY_WITH_TIMEOUT(cpu.StopRun, 10000);
    QVERIFY(Refreshed(*window));
    QCOMPARE(cpu.Registers.GetRegisterValue(2), int16_t{1});
    QCOMPARE(pipeline.Chart.RowsUsed(), int16_t{5});
    QCOMPARE(pipeline.Chart.RowInstruction(4), std::string("HLT"));
    auto* hazards = WidgetOf<QLineEdit>(*window, pipeline.DataHazardsText);
    QVERIFY(hazards);
    QCOMPARE(hazards->text(), QString::number(pipeline.Chart.DataHazards));
    QVERIFY(pipeline.Chart.DataHazards > 0);
    QVERIFY(!WidgetOf<QLineEdit>(*window, pipeline.CPIText)->text().isEmpty());

    // The chart box shows a picture: the first row's fetch box is in the fetch colour.
    QWidget* chartBox = window->WidgetOf(pipeline.PipelineChartBox);
    QVERIFY(chartBox);
    const QImage chart = chartBox->grab().toImage();
    bool fetchShown = false;
    const QColor fetch(0xC0, 0xFF, 0xFF);
    for (int x = 0; x < chart.width() && !fetchShown; x += 2)
      for (int y = 0; y < chart.height() / 8 && !fetchShown; y += 2) fetchShown = chart.pixelColor(x, y) == fetch;
    QVERIFY(fetchShown);

    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("pipeline_window_after_run.png")));
    auto* cpuWindow = qobject_cast<FormWindow*>(App->Host().WindowOf(cpu));
    QVERIFY(cpuWindow);
    QVERIFY(Refreshed(*cpuWindow));
    QVERIFY(SaveWidgetPicture(*cpuWindow, ScreenshotPath("cpu_window_after_run.png")));
  }

  // The chart shows the same picture as drawing it box by box, after a run and again after
  // a second program's run has changed every row's texts and boxes.
  void TheChartShowsEachBoxAndText() {
    SimForm& cpu = *App->Sim().Cpu(0);
    InstPipelineForm& pipeline = *cpu.InstPipelineFrm;
    pipeline.NoInstPipelineCheck.SetValue(0);
    pipeline.Show();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(pipeline));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QWidget* chartBox = window->WidgetOf(pipeline.PipelineChartBox);
    QVERIFY(chartBox);
    const auto runAndCompare = [&] {
      cpu.ResetCommandButtonClick();
      cpu.RunCommand.RaiseClick();
      QTRY_VERIFY_WITH_TIMEOUT(cpu.StopRun, 10000);
      QVERIFY(Refreshed(*window));
      QVERIFY(!pipeline.Chart.RowInstruction(0).empty());
      QCOMPARE(PixelsApartFromBoxByBox(pipeline.Chart, *chartBox), 0);
    };
    QVERIFY(CreateProgram(cpu, "PIC", 0) >= 0);
    AppendCode(cpu, {"MOV #1, R01", "ADD R01, R02", "MOV #3, R03", "CMP #3, R03", "HLT"});
    runAndCompare();
    if (QTest::currentTestFailed()) return;
    QVERIFY(CreateProgram(cpu, "PICLOOP", 100) >= 0);
    AppendCode(cpu, {"MOV #0, R02", "L:", "ADD #1, R02", "CMP #4, R02", "JNE $L", "MOV #7, R05", "HLT"});
    runAndCompare();
  }

  // A loop run with jump prediction on: the chart during the run, then the jump table
  // window with the loop's entry and the statistics.
  void ARunWithPredictionFillsTheJumpTable() {
    SimForm& cpu = *App->Sim().Cpu(0);
    QVERIFY(CreateProgram(cpu, "LOOP", 0) >= 0);
    AppendCode(cpu, {"MOV #0, R02", "L:", "ADD #1, R02", "CMP #6, R02", "JNE $L", "HLT"});
    cpu.ResetCommandButtonClick();
    InstPipelineForm& pipeline = *cpu.InstPipelineFrm;
    pipeline.NoInstPipelineCheck.SetValue(0);
    pipeline.UpdatePipelineOptions();
    pipeline.NoHistoryCheck.SetValue(0);
    pipeline.JumpPredCheck.SetValue(1);
    pipeline.JumpPredCheckClick();
    pipeline.Show();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(pipeline));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    cpu.RunCommand.RaiseClick();
    QTRY_VERIFY_WITH_TIMEOUT(pipeline.History.HistoryCount() >= 12 || cpu.StopRun, 10000);
    QVERIFY(Refreshed(*window));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("pipeline_window_prediction_during_run.png")));
    QTRY_VERIFY_WITH_TIMEOUT(cpu.StopRun, 10000);
    QCOMPARE(cpu.Registers.GetRegisterValue(2), int16_t{6});
    QVERIFY(pipeline.UpHistoryCommand.Enabled());

    pipeline.JPredictCommand.RaiseClick();
    JPredictTableForm& table = *cpu.JPredictTableFrm;
    auto* tableWindow = qobject_cast<FormWindow*>(App->Host().WindowOf(table));
    QVERIFY(tableWindow);
    QVERIFY(QTest::qWaitForWindowExposed(tableWindow));
    QCOMPARE(tableWindow->windowTitle(), QStringLiteral("Jump Predict Table: CPU 0"));
    QVERIFY(Refreshed(*tableWindow));
    auto* total = WidgetOf<QLineEdit>(*tableWindow, table.JumpInstCountText);
    QVERIFY(total);
    QCOMPARE(total->text(), QStringLiteral("6"));
    QCOMPARE(table.JPredictPercent.Caption(), std::string("66.7%"));
    QVERIFY(SaveWidgetPicture(*tableWindow, ScreenshotPath("jump_predict_table_window.png")));

    auto* list = WidgetOf<QTreeWidget>(*tableWindow, table.PredictTableListView);
    QVERIFY(list);
    const auto rowShown = [list](int row) {
      return list->viewport()->rect().intersects(list->visualItemRect(list->topLevelItem(row)));
    };
    // The loop's entry was shown as the run made it; one made far down the table later
    // scrolls the list to its row as well.
    const JumpSlot loop = JumpPredictTable::SlotOf(cpu.Code.Record(4).Address);
    QVERIFY(rowShown(JPredictTableForm::RowOf(loop.Index, loop.Entry)));
    list->scrollToTop();
    QVERIFY(!rowShown(50));
    table.MakeTableEntry(16, 2, 50, 12);
    QVERIFY(Refreshed(*tableWindow));
    QVERIFY(rowShown(50));
    QCOMPARE(list->topLevelItem(50)->text(1), QStringLiteral("50"));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(PipelineWindowTests)

}  // namespace pentavore

#include "pipeline_window_test.moc"
