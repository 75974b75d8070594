// The OS window with its "Autorun" page shown while the generator runs a session of its
// own processes, and the console they write to, drawn as a person sees them.

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "cpu/io_device_form.h"
#include "os/kernel/os_user_form.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "support/steady_variates.h"
#include "view_tests.h"

namespace pentavore {
namespace {

class OSAutorunViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  Simulator& Sim() { return App->Sim(); }

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void ShowsAGeneratedWorkloadAndItsConsole() {
    SimForm& cpu = *Sim().Cpu(0);
    OSUserForm& os = *Sim().CPUTable[0].OSWindow;
    // u = 99 never forces a wait; E = 0.1 makes an arrival every other tick.
    os.UniformVariates = std::make_unique<SteadyVariates>(0.99);
    os.ExponentialVariates = std::make_unique<SteadyVariates>(0.1);
    CreateProgram(cpu, "COUNT", 0);
    AppendCode(cpu, {"MOV #7, R03", "L:", "OUT R03, 0", "JMP $L"});

    FormWindow* window = ShownWindow(*App, os);
    QVERIFY(window);
    os.PolicyTabStrip.SelectTab(2);
    os.MaxAutoPagesComboBox.SetListIndex(0);  // one page each: main memory holds them all
    os.MaxProcsCombo.SetListIndex(0);
    os.AutoRunCheckBox.SetValue(1);
    os.AllowResourceAllocCheck.SetValue(1);
    os.ResourceReqSlider.SetValue(25);
    // START returns once the generator has made its first process.
    os.StartCommandButton.RaiseClick();
    QVERIFY(os.FirstProcessCreated);
    QVERIFY(QTest::qWaitFor([&os] { return os.Running.Count() == 1 && os.Ready.Count() >= 1; }, 10000));
    QVERIFY(Refreshed(*window));

    auto* autoRun = WidgetOf<QCheckBox>(*window, os.AutoRunCheckBox);
    QVERIFY(autoRun && autoRun->isVisible());
    QVERIFY(autoRun->isChecked());
    auto* ioBound = WidgetOf<QComboBox>(*window, os.IntrPercentCombo);
    QVERIFY(ioBound && ioBound->isEnabled());
    QCOMPARE(ioBound->currentText(), QString("30"));
    auto* running = WidgetOf<QTreeWidget>(*window, os.RProcessListView);
    QVERIFY(running);
    QCOMPARE(running->topLevelItemCount(), 1);
    QCOMPARE(running->topLevelItem(0)->text(1), QString("COUNT"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("os_window_autorun_session.png")));

    IODeviceForm& console = *Sim().IODeviceFrm;
    FormWindow* consoleWindow = ShownWindow(*App, console);
    QVERIFY(consoleWindow);
    QVERIFY(QTest::qWaitFor([&console] { return console.OutputTextBox.Text().find('7') != std::string::npos; }));
    QVERIFY(Refreshed(*consoleWindow));
    QVERIFY(SaveWidgetPicture(*consoleWindow, ScreenshotPath("console_autorun_session.png")));

    // Unticked, the generator stops, and with the queues emptied the session ends.
    os.AutoRunCheckBox.SetValue(0);
    QVERIFY(!os.AutoRunTimer.Enabled());
    os.ClearProcessQueues();
    QVERIFY(QTest::qWaitFor([&os] { return os.StopOS; }, 10000));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(OSAutorunViewTests)

}  // namespace pentavore

#include "os_autorun_view_test.moc"
