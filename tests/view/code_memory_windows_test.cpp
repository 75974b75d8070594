// The CPU window's memory view with a program in it, and the instruction dialog with the
// program's labels, as a person sees them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/back/instruction_explanations.h"
#include "programs/new_instruction_form.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

class CodeMemoryWindowsTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;

  SimForm& Cpu0() { return *App->Sim().Cpu(0); }
  NewInstructionForm& Dialog() { return *Cpu0().NewInstructionFrm; }
  FormWindow* WindowOf(Form& form) { return qobject_cast<FormWindow*>(App->Host().WindowOf(form)); }

 private slots:
  void init() {
    App = std::make_unique<Application>();
    App->Start();
    CreateProgram(Cpu0(), "Counter", 100);
    AppendCode(Cpu0(), {"MOV #5, R01", "Loop:", "SUB #1, R01", "CMP #0, R01", "JNE $Loop", "Done:", "HLT"});
  }

  void cleanup() { App.reset(); }

  void TheMemoryViewShowsEveryRowWithItsAddresses() {
    FormWindow* window = WindowOf(Cpu0());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // A tick of a breakpoint box, with the click that goes with it, then a click on a row.
    Cpu0().MemoryListView.SetChecked(4, true);
    Cpu0().MemoryListView.ItemCheck(4);
    Cpu0().MemoryListView.RaiseClick();
    Cpu0().MemoryListView.SetSelectedIndex(2);
    Cpu0().MemoryListView.RaiseClick();
    QVERIFY(Refreshed(*window));
    auto* rows = WidgetOf<QTreeWidget>(*window, Cpu0().MemoryListView);
    QVERIFY(rows);
    QCOMPARE(rows->topLevelItemCount(), 7);
    QCOMPARE(rows->topLevelItem(1)->text(0), QString("0106"));
    QCOMPARE(rows->topLevelItem(1)->text(1), QString("0006"));
    QCOMPARE(rows->topLevelItem(1)->text(2), QString("Loop:"));
    QCOMPARE(rows->topLevelItem(4)->text(2), QString("JNE $Loop"));
    QCOMPARE(rows->topLevelItem(4)->checkState(0), Qt::Checked);
    QCOMPARE(rows->currentItem(), rows->topLevelItem(2));
    QVERIFY(!rows->topLevelItem(2)->icon(0).isNull());  // the PC marker
    QCOMPARE(Cpu0().PCRegTextBox.Text(), std::string("6"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("memory_view.png")));
  }

  // The help balloon follows the pointer: resting on a row shows what its instruction does
  // or which address its label stands for; below the last row it tells what the view is.
  void TheBalloonExplainsTheRowUnderThePointer() {
    FormWindow* window = WindowOf(Cpu0());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The window is wider than the test screen: its left edge is brought onto it.
    window->move(0, 0);
    QTRY_COMPARE(window->pos(), QPoint(0, 0));
    QVERIFY(Refreshed(*window));
    auto* rows = WidgetOf<QTreeWidget>(*window, Cpu0().MemoryListView);
    QVERIFY(rows && rows->isVisible());
    QWidget* viewport = rows->viewport();
    // A point near the left of a row: its cells run on beyond the list's visible width.
    const auto leftOf = [](const QRect& row) { return QPoint(row.left() + 20, row.center().y()); };
    const auto restOn = [&](QPoint at) {
      QTest::mouseMove(viewport, at);
      QTest::mouseMove(viewport, at + QPoint(3, 0));
    };
    // The row's help opens with the instruction's sentence; its operand notes follow.
    const std::string sentence = ExplainInstruction("SUB", "#1", "R01", true);
    const QString sub = QString::fromStdString(sentence.substr(0, sentence.find("\r\n")));
    QVERIFY(!sub.isEmpty());
    restOn(leftOf(rows->visualItemRect(rows->topLevelItem(2))));
    QTRY_VERIFY(QToolTip::isVisible());
    QTRY_VERIFY2(QToolTip::text().contains(sub.toHtmlEscaped()), qPrintable(QToolTip::text()));
    QVERIFY(QToolTip::text().contains("<b>Help</b>"));

    restOn(leftOf(rows->visualItemRect(rows->topLevelItem(1))));
    QTRY_VERIFY2(QToolTip::text().contains("This is program code address label and represents address 6"),
                 qPrintable(QToolTip::text()));

    const QRect last = rows->visualItemRect(rows->topLevelItem(6));
    QVERIFY(last.bottom() + 20 < viewport->height());
    restOn(QPoint(last.left() + 20, last.bottom() + 12));
    QTRY_VERIFY2(QToolTip::text().contains("Currently there is program code loaded<br>Place mouse over an "
                                           "instruction for help"),
                 qPrintable(QToolTip::text()));
    QToolTip::hideText();
  }

  // A click on a row's breakpoint box ticks it and changes nothing else: the current row,
  // the PC arrow and the PC box stay with the instruction at the PC.
  void ABreakpointBoxTicksWithoutMovingTheCurrentRow() {
    FormWindow* window = WindowOf(Cpu0());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ClickMemoryRow(Cpu0(), 1);
    QVERIFY(Refreshed(*window));
    auto* rows = WidgetOf<QTreeWidget>(*window, Cpu0().MemoryListView);
    QVERIFY(rows);
    QCOMPARE(rows->currentItem(), rows->topLevelItem(0));
    const std::string pc = Cpu0().PCRegTextBox.Text();

    // The box is the first thing in the row's first cell.
    const QRect row = rows->visualItemRect(rows->topLevelItem(4));
    const int box = rows->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, rows);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 2 + box / 2, row.center().y()));
    QTRY_VERIFY(Cpu0().Code.BreakPointAt(4));
    QVERIFY(Refreshed(*window));
    QCOMPARE(rows->topLevelItem(4)->checkState(0), Qt::Checked);
    QCOMPARE(Cpu0().MemoryListView.SelectedIndex(), 0);
    QCOMPARE(rows->currentItem(), rows->topLevelItem(0));
    QCOMPARE(Cpu0().MemoryListView.Item(0).IconKey, std::string("RED_RIGHT_ARROW"));
    QCOMPARE(Cpu0().MemoryListView.Item(4).IconKey, std::string());
    QCOMPARE(Cpu0().PCRegTextBox.Text(), pc);
  }

  void TheDialogOffersTheProgramsLabelsForAJump() {
    Cpu0().AddNewCommand.RaiseClick();
    FormWindow* window = WindowOf(Dialog());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QString("Instructions: CPU 0"));
    NewInstructionForm& dialog = Dialog();
    dialog.TabStrip1.SelectTab(3);  // Control Transfer
    const int16_t jne = dialog.FindOpCode("JNE");
    dialog.Groups[2].InstructionList.SetListIndex(App->Sim().OpcodeTable[jne].ListIndex);
    QVERIFY(Refreshed(*window));

    auto* labels = WidgetOf<QComboBox>(*window, dialog.LabelListCombo);
    QVERIFY(labels && labels->isVisible());
    QCOMPARE(labels->count(), 2);
    QCOMPARE(labels->itemText(0), QString("Loop"));
    labels->setCurrentIndex(0);
    emit labels->activated(0);
    QVERIFY(Refreshed(*window));
    auto* source = WidgetOf<QLineEdit>(*window, dialog.Groups[2].Source.ValTextBox);
    QVERIFY(source && source->isVisible());
    QCOMPARE(source->text(), QString("$Loop"));
    // A conditional jump may be marked predicted taken; the row keeps naming its label.
    auto* predict = WidgetOf<QCheckBox>(*window, dialog.PredictTakenCheck);
    QVERIFY(predict && predict->isVisible());
    predict->click();
    QVERIFY(Refreshed(*window));
    QVERIFY(dialog.PredictTakenCheck.Ticked());
    QVERIFY(predict->isChecked());
    auto* apply = WidgetOf<QPushButton>(*window, dialog.ApplyCommand);
    QVERIFY(apply && apply->findChild<QLabel*>());
    QCOMPARE(apply->findChild<QLabel*>()->text(), QString("NEW"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("instruction_dialog.png")));

    apply->click();
    QCOMPARE(QString::fromStdString(Cpu0().Code.Record(Cpu0().Code.InstListPtr() - 1).Instruction), QString("JNE &$Loop"));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(CodeMemoryWindowsTests)

}  // namespace pentavore

#include "code_memory_windows_test.moc"
