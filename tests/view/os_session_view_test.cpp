// An OS session drawn as a person watches it: two processes run to their end, one of them
// put to wait for a second on the way, and the activity log afterwards.

#include <QTest>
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

class OSSessionViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  Simulator& Sim() { return App->Sim(); }

  // Processes A and B of a short program, then START at the fastest speed.
  void StartTwoProcesses(OSUserForm& OS) {
    SimForm& cpu = *Sim().Cpu(0);
    CreateProgram(cpu, "SHORT", 0);
    // Long enough that the WAIT below reaches A before its HLT does.
    for (int i = 0; i < 20; ++i) AppendCode(cpu, {"NOP"});
    AppendCode(cpu, {"HLT"});
    for (const char* name : {"A", "B"}) {
      OS.ProcessNameTextBox.SetText(name);
      OS.LoadProgramButton.RaiseClick();
    }
    OS.SpeedSlider.SetValue(1);
    OS.StartCommandButton.RaiseClick();
  }

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void ShowsAWaitingProcessAndTheLogOfTheWholeRun() {
    OSUserForm& os = *Sim().CPUTable[0].OSWindow;
    FormWindow* window = ShownWindow(*App, os);
    QVERIFY(window);
    StartTwoProcesses(os);
    // The person puts the first process to wait for a second as soon as it runs.
    QVERIFY(QTest::qWaitFor([&] { return !os.Running.Empty(); }));
    os.RProcessListView.SetSelectedIndex(0);
    os.WaitingTimeComboBox.SetListIndex(1);
    os.WaitCommandButton.RaiseClick();
    QVERIFY(QTest::qWaitFor([&] { return !os.Waiting.Empty(); }));
    QVERIFY(Refreshed(*window));
    auto* waiting = WidgetOf<QTreeWidget>(*window, os.WProcessListView);
    QVERIFY(waiting);
    QCOMPARE(waiting->topLevelItemCount(), 1);
    QVERIFY(!waiting->topLevelItem(0)->icon(0).isNull());
    QCOMPARE(waiting->topLevelItem(0)->toolTip(0), QString("Waiting for input"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("os_session_waiting.png")));

    QVERIFY(QTest::qWaitFor([&] { return os.StopOS; }, 10000));
    QVERIFY(Refreshed(*window));
    QCOMPARE(waiting->topLevelItemCount(), 0);
    OSLogForm& log = *Sim().OSLogFrm;
    FormWindow* logWindow = ShownWindow(*App, log);
    QVERIFY(logWindow);
    QCOMPARE(Occurrences(log.LogTextBox.Text(), "  terminated normally"), 2);
    QVERIFY(SaveWidgetPicture(*logWindow, ScreenshotPath("os_session_log.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(OSSessionViewTests)

}  // namespace pentavore

#include "os_session_view_test.moc"
