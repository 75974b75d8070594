// A second tightly coupled CPU started from CPU 0's window after an OS session: its window
// opens showing a current program and a current code row, and the OS runs a process on it
// to its end.

#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "box_answerer.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Plays a whole session: two programs are compiled and loaded, the OS runs one process on CPU 0, a
// second CPU is started, and the OS runs two more processes across both. The steps go through the
// same buttons and lists a person would use, and their order matters, since the new CPU's window
// must pick up programs that were loaded before it existed. The results are read from the new
// window's widgets, the OS log and the console.
class CoupledCpuViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  std::unique_ptr<BoxAnswerer> Answerer;

  Simulator& Sim() { return App->Sim(); }

  // The load button must be enabled by the compilation before it is clicked, so a source that
  // fails to compile is caught here.
  void CompileAndLoad(const std::string& Source) {
    CompilerUserForm& compiler = *Sim().CompilerUserFrm;
    compiler.CurrentSourceBox().SetText(Source);
    compiler.CompileCommandButton.RaiseClick();
    QVERIFY(compiler.TransferCommandButton.Enabled());
    compiler.TransferCommandButton.RaiseClick();
  }
  // A person clicks program A in the OS window's program list and creates a process of it.
  void CreateProcessOfA(OSUserForm& OS) {
    for (int row = 0; row < OS.ProgramsListView.Count(); ++row) {
      if (OS.ProgramsListView.Item(row).Text() != "A") continue;
      // A click by a person both selects the row and raises the click event, so both are done here
      // before the button is pressed.
      OS.ProgramsListView.SetSelectedIndex(row);
      OS.ProgramsListView.ItemClick(row);
    }
    OS.LoadProgramButton.RaiseClick();
  }

 private slots:
  void init() {
    // Made before the application and, in cleanup, released after it, so it is there during the
    // whole start and shutdown.
    Answerer = std::make_unique<BoxAnswerer>();
    App = StartedApplication();
  }

  void cleanup() {
    App.reset();
    Answerer.reset();
  }

  void ANewCpuAfterASessionShowsItsCurrentProgramAndRunsAProcess() {
    // The programs print different digits, 7 for A and 5 for B, so the console tells which of them
    // ran.
    CompileAndLoad("PROGRAM A\r\nVAR I INTEGER\r\nI = 7\r\nWRITELN(I)\r\nEND\r\n");
    CompileAndLoad("PROGRAM B\r\nVAR J INTEGER\r\nJ = 5\r\nWRITELN(J)\r\nEND\r\n");
    SimForm& cpu0 = *Sim().Cpu(0);
    OSUserForm& os = *cpu0.OSUserFrm;
    os.SpeedSlider.SetValue(1);
    CreateProcessOfA(os);
    os.StartCommandButton.RaiseClick();
    // Waiting keeps the event loop running, which the session needs to make progress, and gives up
    // after ten seconds.
    QVERIFY(QTest::qWaitFor([&] { return os.StopOS; }, 10000));

    cpu0.AdvancedTabStrip.SelectTab(2);
    cpu0.NewCPUCommand.RaiseClick();
    SimForm* cpu1 = Sim().Cpu(1);
    QVERIFY(cpu1);
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(*cpu1));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(Refreshed(*window));
    auto* programs = WidgetOf<QTreeWidget>(*window, cpu1->ProgramInfoListView);
    auto* memory = WidgetOf<QTreeWidget>(*window, cpu1->MemoryListView);
    QVERIFY(programs && memory);
    // Exactly one row may be selected in each list: the current program and the current code row.
    QCOMPARE(programs->selectedItems().size(), 1);
    QCOMPARE(programs->selectedItems().front()->text(0), QString("A"));
    QCOMPARE(memory->selectedItems().size(), 1);
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("cpu_window_new_coupled_cpu.png")));

    // Two processes are created so that there is work for both CPUs at the same time.
    CreateProcessOfA(os);
    CreateProcessOfA(os);
    os.StartCommandButton.RaiseClick();
    // The first session left StopOS true, so the totals below also prove that this second one
    // really ran.
    QVERIFY(QTest::qWaitFor([&] { return os.StopOS; }, 20000));
    // One process from the first session and two from the second make three.
    QCOMPARE(Occurrences(Sim().OSLogFrm->LogTextBox.Text(), "  terminated normally"), 3);
    // Of the two processes in the second session, one goes to the new CPU, and it is set running
    // there just once.
    QCOMPARE(Occurrences(Sim().OSLogFrm->LogTextBox.Text(), "to RUNNING state on CPU 1"), 1);
    std::string console = Sim().IODeviceFrm->OutputTextBox.Text();
    // Each run of A prints one 7, so the three processes leave three of them.
    QCOMPARE(Occurrences(console, "7"), 3);
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(CoupledCpuViewTests)

}  // namespace pentavore

#include "coupled_cpu_view_test.moc"
