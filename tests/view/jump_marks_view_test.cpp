// A jump whose target is deleted, as a person sees it: DELETE's question, the notice that
// counts the bad jump, and the mark with its tip on the jump's row of the memory view.

#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "shell/view/form_window.h"
#include "box_answerer.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Builds a three-instruction program in the running application, deletes the target of its jump
// and checks the result at two levels: the message boxes raised on the way and the row the Qt tree
// then draws. BoxAnswerer replies to the boxes and records their texts in Boxes, so DELETE can run
// to its end without a person. It is created before the application and dropped after it, which
// keeps it in place for the application's whole life.
class JumpMarksViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  std::unique_ptr<BoxAnswerer> Answerer;

  SimForm& Cpu0() { return *App->Sim().Cpu(0); }

 private slots:
  void init() {
    Answerer = std::make_unique<BoxAnswerer>();
    App = std::make_unique<Application>();
    App->Start();
  }

  void cleanup() {
    App.reset();
    Answerer.reset();
  }

  void AJumpWhoseTargetIsDeletedShowsItsMark() {
    CreateProgram(Cpu0(), "Jumps", 100);
    AppendCode(Cpu0(), {"NOP", "JMP 5", "HLT"});
    // Drops whatever was recorded during start and loading, so the comparison below sees DELETE's
    // boxes alone.
    Answerer->Boxes.clear();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(Cpu0()));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // This row number counts from one: 3 is HLT, the target of JMP 5. The tree below counts from
    // zero, so the jump is item 1.
    ClickMemoryRow(Cpu0(), 3);
    Cpu0().DeleteCommand.RaiseClick();
    QCOMPARE(Answerer->Boxes, QStringList({"There are jump instructions to this instruction! Do you really wish to delete the "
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
