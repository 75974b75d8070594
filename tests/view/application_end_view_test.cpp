// Closing CPU 0's window with its close box ends the application's event loop, even while
// an OS session holds a wait open beside a second CPU, and no window is left behind. The
// sanitizer build's test run also runs QuittingWithTasksWaitingEndsTheProgram alone, with
// the leak check on and a time limit: the program, quit with tasks still waiting, must end
// with 0 and in time.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/ready_queue_form.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "support/steady_variates.h"
#include "view_tests.h"

namespace pentavore {
namespace {

int FormWindowsLeft() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  int left = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<FormWindow*>(widget)) ++left;
  return left;
}

// Presses Yes, or OK, on every message box that comes up, as a person who wants to go on.
void PressYesOnEveryBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return;
  QAbstractButton* yes = box->button(QMessageBox::Yes);
  if (!yes) yes = box->button(QMessageBox::Ok);
  if (yes) yes->click();
}

// A person who answers Yes (or OK) to every box and presses CPU 0's close box once, as soon
// as Ready says so, and a guard that ends the event loop with 1 after 30 s, so that a quit
// that never comes fails the test rather than hangs it (GiveUp ends what still waits).
class CloseBoxPress {
 public:
  CloseBoxPress(Application& App, SimForm& Cpu0, std::function<bool()> Ready, std::function<void()> GiveUp = {}) {
    QObject::connect(&Answerer_, &QTimer::timeout, &PressYesOnEveryBox);
    Answerer_.start(20);
    QObject::connect(&Closer_, &QTimer::timeout, [this, &App, &Cpu0, Ready = std::move(Ready)] {
      if (Closed || !Ready()) return;
      Closed = true;
      App.Host().WindowOf(Cpu0)->close();  // the window's close box
    });
    Closer_.start(10);
    Guard_.setSingleShot(true);
    QObject::connect(&Guard_, &QTimer::timeout, [this, GiveUp = std::move(GiveUp)] {
      GaveUp = true;
      if (GiveUp) GiveUp();
      QCoreApplication::exit(1);
    });
    Guard_.start(30000);
  }
  bool Closed = false;
  bool GaveUp = false;

 private:
  // Timers of the test's own, so that none fires once the test is over.
  QTimer Answerer_, Closer_, Guard_;
};

class ApplicationEndViewTests : public QObject {
  Q_OBJECT

 private slots:
  void ClosingCpu0EndsTheEventLoopWhileASessionWaits() {
    auto app = std::make_unique<Application>();  // its end is the event loop's own exit
    app->Start();
    Simulator& sim = app->Sim();
    SimForm& cpu0 = *sim.Cpu(0);
    cpu0.CouplingLooseOption.SetValue(true);
    cpu0.NewCPUCommand.RaiseClick();
    SimForm& cpu1 = *sim.Cpu(1);
    for (SimForm* cpu : {&cpu0, &cpu1}) {
      CreateProgram(*cpu, "LOOP" + std::to_string(cpu->MyProcessorNo), cpu->MyProcessorNo * 200);
      AppendCode(*cpu, {"L:", "NOP", "JMP $L"});
      OSUserForm& os = *cpu->OSUserFrm;
      os.Show();
      os.ReadyQueueFrm->Show();
      os.ReadyQueueFrm->AnimateCheck.SetValue(1);
      os.RROptionButton.SetValue(true);
      os.RROptionButton.RaiseClick();
      // An arrival of one page on every other workload tick, and no disturbance.
      os.UniformVariates = std::make_unique<SteadyVariates>(0.99);
      os.ExponentialVariates = std::make_unique<SteadyVariates>(0.1);
      os.MaxAutoPagesComboBox.SetListIndex(0);
      os.MaxProcsCombo.SetListIndex(0);
      os.AutoRunCheckBox.SetValue(1);
    }
    sim.ProcessListWindow().Show();
    OSUserForm& os0 = *cpu0.OSUserFrm;
    // OS 0 stops at its first dispatch and waits there for RESUME.
    os0.SuspendOnRunCheckBox.SetValue(1);

    CloseBoxPress person(
        *app, cpu0, [&] { return os0.SuspendRun && os0.NestedWaits > 0; },
        [&] {
          // The waits that did not end are ended here, so that the test fails rather than hangs.
          for (const CPUTableEntry& entry : sim.CPUTable)
            if (entry.OSWindow) entry.OSWindow->CPUClosing = true;
        });
    QTimer starter;
    starter.setSingleShot(true);
    QObject::connect(&starter, &QTimer::timeout, [&] { os0.StartCommandButton.RaiseClick(); });
    starter.start(0);

    const int code = QApplication::exec();
    QVERIFY(!person.GaveUp);
    QVERIFY(person.Closed);
    QCOMPARE(code, 0);
    QCOMPARE(sim.Cpu(0), nullptr);
    QCOMPARE(FormWindowsLeft(), 0);
    app.reset();
  }

  // START pressed with its button, then a stop on a change of state holds a task of OS 0
  // when CPU 0's close box is pressed: at the first dispatch, or where round robin puts a
  // generated process back into READY.
  void QuittingWithTasksWaitingEndsTheProgram_data() {
    QTest::addColumn<bool>("Generated");
    QTest::newRow("dispatch stop") << false;
    QTest::newRow("READY stop") << true;
  }

  void QuittingWithTasksWaitingEndsTheProgram() {
    QFETCH(bool, Generated);
    QTemporaryDir recovery;  // whatever this run backs up stays out of the others' way
    QVERIFY(recovery.isValid());
    auto app = std::make_unique<Application>();  // its end is the event loop's own exit
    app->Sim().RecoveryFolder = recovery.path().toStdString();
    app->Start();
    Simulator& sim = app->Sim();
    SimForm& cpu0 = *sim.Cpu(0);
    CreateProgram(cpu0, "LOOP", 0);
    AppendCode(cpu0, {"L:", "NOP", "JMP $L"});
    OSUserForm& os0 = *cpu0.OSUserFrm;
    if (Generated) {
      os0.UniformVariates = std::make_unique<SteadyVariates>(0.99);
      os0.ExponentialVariates = std::make_unique<SteadyVariates>(0.1);
      os0.MaxAutoPagesComboBox.SetListIndex(0);
      os0.AutoRunCheckBox.SetValue(1);
      os0.RROptionButton.SetValue(true);
      os0.RROptionButton.RaiseClick();
      os0.SuspendOnReadyCheckBox.SetValue(1);
    } else {
      os0.ProgramsListView.SetSelectedIndex(0);
      os0.LoadProgramButton.RaiseClick();
      os0.SuspendOnRunCheckBox.SetValue(1);
    }
    FormWindow* osWindow = ShownWindow(*app, os0);
    QVERIFY(osWindow);
    auto* start = WidgetOf<QPushButton>(*osWindow, os0.StartCommandButton);
    QVERIFY(start);

    size_t waitingAtClose = 0;
    CloseBoxPress person(*app, cpu0, [&] {
      if (!os0.SuspendRun || app->Host().Tasks().WaitingCount() == 0) return false;
      waitingAtClose = app->Host().Tasks().WaitingCount();
      return true;
    });
    QTimer::singleShot(0, start, [start] { QTest::mouseClick(start, Qt::LeftButton); });

    const int code = QApplication::exec();
    QVERIFY(!person.GaveUp);
    QVERIFY(waitingAtClose > 0);
    QCOMPARE(code, 0);
    app.reset();  // as the program's end does: what still waits is unwound
    QCOMPARE(FormWindowsLeft(), 0);
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(ApplicationEndViewTests)

}  // namespace pentavore

#include "application_end_view_test.moc"
