// The binary code window and the instruction statistics as a person sees them: the dump in
// a fixed-pitch face with its scroll bar, stepping through an instruction with "-->", and
// the statistics list.

#include <QApplication>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <string>

#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/window/binary_code_form.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/instruction_stats_form.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

class BinaryCodeViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void TheDumpAndTheDecoderShowACompiledProgram() {
    Simulator& sim = App->Sim();
    CompilerUserForm& compiler = *sim.CompilerUserFrm;
    compiler.CurrentSourceBox().SetText(
        "PROGRAM DEMO\r\nVAR A INTEGER\r\nVAR S STRING(10)\r\nEND\r\n");
    QVERIFY(compiler.CompileCurrentSource());
    BinaryCodeForm& binary = sim.BinaryCodeWindow();
    QCOMPARE(QString::fromStdString(binary.Caption()), QString("Binary Code for DEMO"));
    FormWindow* window = ShownWindow(*App, binary);
    QVERIFY(window);

    auto* data = WidgetOf<QPlainTextEdit>(*window, binary.BinaryCodeDataText);
    auto* addresses = WidgetOf<QPlainTextEdit>(*window, binary.BinaryCodeAddrText);
    QVERIFY(data && addresses);
    QVERIFY(data->isReadOnly());
    // Columns line up: a narrow and a wide letter take the same width.
    const QFontMetricsF metrics(data->font());
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
    QCOMPARE(addresses->document()->firstBlock().text(), QString("0000: "));
    QCOMPARE(data->document()->firstBlock().text().size(), qsizetype{2 * std::min<int>(16, binary.CodeByteCount)});
    // The first instruction is decoded and its bytes selected.
    QVERIFY(data->textCursor().hasSelection());

    auto* bar = WidgetOf<QScrollBar>(*window, binary.CodeListVScrollBar);
    QVERIFY(bar);
    QCOMPARE(bar->maximum(), int{binary.DumpLineCount});
    // Moving the bar moves both carets to the start of that line.
    bar->setValue(bar->maximum());
    QVERIFY(QTest::qWaitFor([&] { return binary.CodeListVScrollBar.Value() == binary.DumpLineCount; }));

    // A stepping decode waits for "-->", which a person clicks.
    auto* next = qobject_cast<QPushButton*>(window->WidgetOf(binary.GoCommand));
    QVERIFY(next);
    int presses = 0;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
      if (!next->isEnabled() || !binary.GoCommand.Enabled()) return;
      ++presses;
      QTest::mouseClick(next, Qt::LeftButton);
    });
    presser.start(30);
    binary.ResetCommand.RaiseClick();  // back to the first instruction
    binary.NextInstructionCommand.RaiseClick();
    presser.stop();
    QVERIFY(presses >= 1);
    QVERIFY(!binary.GoCommand.Enabled());
    QVERIFY(Refreshed(*window));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("binary_code.png")));

    InstructionStatsForm& stats = sim.InstructionStatsWindow();
    binary.Command1.RaiseClick();
    FormWindow* statsWindow = ShownWindow(*App, stats);
    QVERIFY(statsWindow);
    auto* list = WidgetOf<QTreeWidget>(*statsWindow, stats.InstructionStatsListView);
    QVERIFY(list && list->topLevelItemCount() >= 1);
    QCOMPARE(list->headerItem()->text(3), QString("% of All"));
    stats.ShowTotalCheck.SetValue(1);
    QVERIFY(Refreshed(*statsWindow));
    QVERIFY(!list->topLevelItem(0)->text(2).isEmpty());
    QVERIFY(SaveWidgetPicture(*statsWindow, ScreenshotPath("instruction_stats.png")));
  }

  // One bar beside the two boxes scrolls both: an address always stands beside its bytes,
  // whether the bar is dragged or the wheel turns over either box.
  void TheAddressesAndTheBytesScrollAsOneWithOneBar() {
    Simulator& sim = App->Sim();
    CompilerUserForm& compiler = *sim.CompilerUserFrm;
    std::string source = "PROGRAM LONG\r\nVAR A INTEGER\r\n";
    for (int line = 0; line < 120; ++line) source += "A = A + 1\r\n";
    compiler.CurrentSourceBox().SetText(source + "END\r\n");
    QVERIFY(compiler.CompileCurrentSource());
    BinaryCodeForm& binary = sim.BinaryCodeWindow();
    FormWindow* window = ShownWindow(*App, binary);
    QVERIFY(window);
    auto* addresses = WidgetOf<QPlainTextEdit>(*window, binary.BinaryCodeAddrText);
    auto* data = WidgetOf<QPlainTextEdit>(*window, binary.BinaryCodeDataText);
    auto* bar = WidgetOf<QScrollBar>(*window, binary.CodeListVScrollBar);
    QVERIFY(addresses && data && bar);
    QVERIFY(binary.DumpLineCount > 40);

    int barsShown = 0;
    for (const QScrollBar* shown : window->findChildren<QScrollBar*>()) barsShown += shown->isVisible() ? 1 : 0;
    QCOMPARE(barsShown, 1);
    QVERIFY(bar->isVisible());

    const auto firstShown = [](QPlainTextEdit* box) { return box->cursorForPosition(QPoint(2, 2)).blockNumber(); };
    const auto together = [&] { return Refreshed(*window) && firstShown(addresses) == firstShown(data); };
    // The bar dragged to the end: both boxes show the last lines.
    bar->setValue(bar->maximum());
    QVERIFY(QTest::qWaitFor([&] { return together() && firstShown(data) > 20; }));
    const int dragged = firstShown(data);
    // The wheel over the address box, then over the data box: both move, and the thumb.
    for (QPlainTextEdit* box : {addresses, data}) {
      const int before = firstShown(data);
      const QPointF at(5, 5);
      QWheelEvent wheel(at, box->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(box->viewport(), &wheel);
      QVERIFY(QTest::qWaitFor([&] { return together() && firstShown(data) < before; }));
      QCOMPARE(binary.CodeListVScrollBar.Value(), firstShown(data));
      QVERIFY(QTest::qWaitFor([&] { return bar->value() == firstShown(data); }));
    }
    QVERIFY(firstShown(addresses) < dragged);
    // The address beside the first line of bytes is that line's.
    QCOMPARE(addresses->cursorForPosition(QPoint(2, 2)).block().text(),
             QString("%1: ").arg(16 * firstShown(data), 4, 10, QChar('0')));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(BinaryCodeViewTests)

}  // namespace pentavore
#include "binary_code_view_test.moc"
