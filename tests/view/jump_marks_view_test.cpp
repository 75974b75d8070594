// A jump whose target is deleted, as a person sees it: DELETE's question, the notice that
// counts the bad jump, and the mark with its tip on the jump's row of the memory view.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

class JumpMarksViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  // Every message box is answered Yes (or OK) as soon as it is up; its text is kept.
  QTimer Answerer;
  QStringList Boxes;

  SimForm& Cpu0() { return *App->Sim().Cpu(0); }

 private slots:
  void init() {
    Boxes.clear();
    Answerer.setInterval(10);
    connect(&Answerer, &QTimer::timeout, this, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      Boxes << box->text();
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      (yes ? yes : box->button(QMessageBox::Ok))->click();
    });
    Answerer.start();
    App = std::make_unique<Application>();
    App->Start();
  }

  void cleanup() {
    App.reset();
    Answerer.stop();
    Answerer.disconnect();
  }

  void AJumpWhoseTargetIsDeletedShowsItsMark() {
    CreateProgram(Cpu0(), "Jumps", 100);
    AppendCode(Cpu0(), {"NOP", "JMP 5", "HLT"});
    Boxes.clear();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(Cpu0()));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    ClickMemoryRow(Cpu0(), 3);
    Cpu0().DeleteCommand.RaiseClick();
    QCOMPARE(Boxes, QStringList({"There are jump instructions to this instruction! Do you really wish to delete the "
                                 "selected instruction?",
                                 "1 jump address discrepancy detected! Indicated on the code."}));
    QVERIFY(Refreshed(*window));
    auto* rows = WidgetOf<QTreeWidget>(*window, Cpu0().MemoryListView);
    QVERIFY(rows);
    QCOMPARE(rows->topLevelItemCount(), 2);
    QCOMPARE(rows->topLevelItem(1)->text(2), QString("JMP 5"));
    QVERIFY(!rows->topLevelItem(1)->icon(0).isNull());
    QCOMPARE(rows->topLevelItem(1)->toolTip(2), QString("Bad jump address"));
    QVERIFY(rows->topLevelItem(0)->icon(0).isNull());
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("bad_jump_mark.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(JumpMarksViewTests)

}  // namespace pentavore

#include "jump_marks_view_test.moc"
