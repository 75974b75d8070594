// The OS window with processes in its queues on each of its tab pages, and the activity
// log, drawn as a person sees them.

#include <QTest>
#include <QHeaderView>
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

class OSWindowViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  Simulator& Sim() { return App->Sim(); }

  // Two processes READY, one of them marked, and one RUNNING with a wait icon shown.
  void QueueProcesses(OSUserForm& OS) {
    SimForm& cpu = *Sim().Cpu(0);
    CreateProgram(cpu, "LOOP", 0);
    AppendCode(cpu, {"NOP", "NOP", "JMP 0"});
    for (const char* name : {"P1", "P2", "P3"}) {
      OS.ProcessNameTextBox.SetText(name);
      OS.LoadProgramButton.RaiseClick();
    }
    bool noProcessCPU = false;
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
      page.Strip->SelectTab(page.Tab);
      QVERIFY(Refreshed(*window));
      QVERIFY(SaveWidgetPicture(*window, ScreenshotPath(page.Picture)));
    }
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
