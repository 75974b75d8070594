// The OS window while a compiled program's two threads take turns in a critical region, and
// the console they and their parent write to, drawn as a person sees them.

#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "loader/program_loader.h"
#include "os/kernel/os_user_form.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Each thread adds one to C inside the critical region and writes it; the parent waits for
// both and writes C once more.
constexpr const char* kTwoThreads =
    "PROGRAM TWO\r\nVAR C INTEGER\r\nSUB W AS THREAD\r\nENTER\r\nC = C + 1\r\nWRITE(C)\r\nLEAVE\r\nEND SUB\r\n"
    "CALL W\r\nCALL W\r\nWAIT\r\nWRITE(C)\r\nEND\r\n";

class OSThreadsViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  Simulator& Sim() { return App->Sim(); }

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void ShowsTwoThreadsOfAProgramAndTheirConsole() {
    CompilerUserForm& compiler = *Sim().CompilerUserFrm;
    compiler.CurrentSourceBox().SetText(kTwoThreads);
    QVERIFY(compiler.CompileCurrentSource());
    int16_t base = -1;
    QCOMPARE(UploadProgram(Sim(), UploadRequest{.ProgBaseAddress = &base, .NoNotUploadedMsg = true,
                                                 .CPUNumber = int16_t{0}}),
             UploadOutcome::Loaded);

    OSUserForm& os = *Sim().CPUTable[0].OSWindow;
    FormWindow* window = ShownWindow(*App, os);
    QVERIFY(window);
    os.SpeedSlider.SetValue(os.SpeedSlider.Min);
    os.ProcessNameTextBox.SetText("TWO");
    os.LoadProgramButton.RaiseClick();
    QCOMPARE(os.Ready.Count(), 1);
    os.StartCommandButton.RaiseClick();

    // Both threads are made while the parent runs; the picture is taken with them queued.
    const auto threadsShown = [&os] {
      int threads = 0;
      for (const ProcessQueue* queue : {&os.Running, &os.Ready, &os.Waiting})
        for (const QueueEntry& entry : queue->Entries())
          if (entry[kNameColumn].find("TWOT") == 0) ++threads;
      return threads == 2;
    };
    QVERIFY(QTest::qWaitFor(threadsShown, 20000));
    QVERIFY(Refreshed(*window));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("os_window_two_threads.png")));

    IODeviceForm& console = *Sim().IODeviceFrm;
    FormWindow* consoleWindow = ShownWindow(*App, console);
    QVERIFY(consoleWindow);
    QVERIFY(QTest::qWaitFor([&os] { return os.StopOS; }, 60000));
    QCOMPARE(console.OutputTextBox.Text(), std::string("122"));
    QVERIFY(Refreshed(*consoleWindow));
    QVERIFY(SaveWidgetPicture(*consoleWindow, ScreenshotPath("console_two_threads.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(OSThreadsViewTests)

}  // namespace pentavore

#include "os_threads_view_test.moc"
