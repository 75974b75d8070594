// The OS window with processes in its queues on each of its tab pages, and the activity
// log, drawn as a person sees them.

#include <QTest>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Puts processes into chosen states by calling the OS window's own operations, without pressing
// START, then compares the Qt widgets with the queues behind them. QueueProcesses is the shared
// starting point: it loads three processes, dispatches one and sets marks on the queue entries,
// not on the widgets. A window is refreshed before its picture is saved, so the file shows the
// state just set. The lifetime test goes the other way, from keys typed into the widget to the
// text held by the form.
class OSWindowViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  Simulator& Sim() { return App->Sim(); }

  // Two processes READY, one of them marked, and one RUNNING with a wait icon shown.
  void QueueProcesses(OSUserForm& OS) {
    SimForm& cpu = *Sim().Cpu(0);
    CreateProgram(cpu, "LOOP", 0);
    // The last instruction jumps back to the start, so the program has no end of its own.
    AppendCode(cpu, {"NOP", "NOP", "JMP 0"});
    for (const char* name : {"P1", "P2", "P3"}) {
      OS.ProcessNameTextBox.SetText(name);
      OS.LoadProgramButton.RaiseClick();
    }
    bool noProcessCPU = false;
    // One of the three leaves READY here. The READY indexes below therefore count the two that
    // stay, 0 and 1, and the marks have to be set after this call.
    QVERIFY(OS.ReadyToRunningState(0, noProcessCPU));
    OS.Ready.SetChecked(0, true);
    OS.Ready.SetIcon(1, QueueIcons::kInput, "Waiting for input");
    OS.Running.SetIcon(0, QueueIcons::kResource, "Resource requested");
  }

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void ShowsTheQueuesOnEveryTabPage() {
    OSUserForm& os = *Sim().CPUTable[0].OSWindow;
    QueueProcesses(os);
    os.Show();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(os));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(Refreshed(*window));
    auto* ready = WidgetOf<QTreeWidget>(*window, os.QProcessListView);
    QVERIFY(ready);
    QCOMPARE(ready->topLevelItemCount(), 2);
    QCOMPARE(ready->topLevelItem(0)->checkState(0), Qt::Checked);
    QVERIFY(!ready->topLevelItem(1)->icon(0).isNull());
    QCOMPARE(ready->headerItem()->text(2), QString("Sate"));
    // Column 10 must take no room; a hidden section and one of zero width both meet that.
    QVERIFY(ready->header()->isSectionHidden(10) || ready->header()->sectionSize(10) == 0);

    struct Page {
      TabStrip* Strip;
      int Tab;
      const char* Picture;
    };
    for (const Page& page : {Page{&os.ControlTabStrip, 1, "os_window_control.png"},
                             Page{&os.ControlTabStrip, 2, "os_window_views.png"},
                             Page{&os.ControlTabStrip, 3, "os_window_help.png"},
                             Page{&os.PolicyTabStrip, 2, "os_window_autorun.png"},
                             Page{&os.ProgramTabStrip, 2, "os_window_program.png"}}) {
      // The loop does not turn a strip back afterwards, so the order of the list decides which
      // pages stand beside the one being pictured.
      page.Strip->SelectTab(page.Tab);
      QVERIFY(Refreshed(*window));
      QVERIFY(SaveWidgetPicture(*window, ScreenshotPath(page.Picture)));
    }
  }

  // Each queue's first column holds the row's check box, its icon and the pid, whole.
  void ThePidColumnShowsThePidBesideTheMarks() {
    OSUserForm& os = *Sim().CPUTable[0].OSWindow;
    QueueProcesses(os);
    FormWindow* window = ShownWindow(*App, os);
    QVERIFY(window);
    // Both queues have a marked first row: an icon in RUNNING, a ticked box in READY.
    for (const ListView* queue : {&os.RProcessListView, &os.QProcessListView}) {
      auto* list = WidgetOf<QTreeWidget>(*window, *queue);
      QVERIFY(list);
      QVERIFY(list->topLevelItemCount() > 0);
      QCOMPARE(list->topLevelItem(0)->text(0), QString::fromStdString(queue->Item(0).Text()));
      // What the row's first cell needs, with its check box and icon, as the list draws it.
      QStyleOptionViewItem option;
      // The delegate is asked for the cell's full width, using the font and icon size the list
      // draws with; the check state and icon come from the model index. A column narrower than
      // that would cut the pid short.
      option.initFrom(list);
      option.widget = list;
      option.font = list->font();
      option.decorationSize = list->iconSize();
      const int needed = list->itemDelegate()->sizeHint(option, list->model()->index(0, 0)).width();
      QVERIFY2(needed <= list->columnWidth(0), qPrintable(QString("%1: the cell needs %2 pixels, the column has %3")
                                                              .arg(QString::fromStdString(queue->Name()))
                                                              .arg(needed)
                                                              .arg(list->columnWidth(0))));
    }
  }

  // Typed into the lifetime box on the screen, a fourth character is not taken.
  void TheLifetimeBoxTakesThreeCharacters() {
    OSUserForm& os = *Sim().CPUTable[0].OSWindow;
    FormWindow* window = ShownWindow(*App, os);
    QVERIFY(window);
    os.ProgramTabStrip.SelectTab(1);
    QVERIFY(Refreshed(*window));
    auto* box = WidgetOf<QLineEdit>(*window, os.LifeTimeText);
    QVERIFY(box);
    box->setFocus();
    // The old text is selected so that the first key replaces it. Otherwise its characters would
    // count toward the limit of three; as it is, five nines typed leave 999.
    box->selectAll();
    QTest::keyClicks(box, "99999");
    QCOMPARE(box->text(), QString("999"));
    QCOMPARE(os.LifeTimeText.Text(), std::string("999"));
  }

  void ShowsTheLog() {
    OSLogForm& log = *Sim().OSLogFrm;
    OSUserForm& os = *Sim().CPUTable[0].OSWindow;
    QueueProcesses(os);
    log.Show();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(log));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(Refreshed(*window));
    QCOMPARE(window->windowTitle(), QString("OS Activity Log"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("os_activity_log.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(OSWindowViewTests)

}  // namespace pentavore

#include "os_window_view_test.moc"
