// The process control block window of a waiting and of a running process, as a person
// sees it: the PCB text beside the saved stack and registers, or the text alone.

#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/pcb_form.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Opens a process's PCB window by selecting its row and raising the view's double-click, then
// compares what the window draws with the process's state. RunOneOfTwo gives one running and one
// ready process; the waiting case is reached by moving the running one on. The window is found
// through PCBWindow in the process's record, which is null again after CLOSE, and OpenedFrom hands
// it back only once it is exposed and refreshed.
class PCBViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  Simulator& Sim() { return App->Sim(); }
  OSUserForm& OS() { return *Sim().CPUTable[0].OSWindow; }

  // Two processes: the first dispatched onto CPU 0, the second READY.
  void RunOneOfTwo() {
    SimForm& cpu = *Sim().Cpu(0);
    CreateProgram(cpu, "LOOP", 0);
    AppendCode(cpu, {"NOP", "NOP", "JMP 0"});
    for (const char* name : {"P1", "P2"}) {
      OS().ProcessNameTextBox.SetText(name);
      OS().LoadProgramButton.RaiseClick();
    }
    bool noProcessCPU = false;
    QVERIFY(OS().ReadyToRunningState(0, noProcessCPU));
  }
  // The person double-clicks the process's row in a queue view; its PCB window.
  FormWindow* OpenedFrom(ProcessQueue& Queue, ListView& View, int Row) {
    // The pid is the index into ProcessTable. It is read before the double-click, so finding the
    // window does not depend on what that does to the queue.
    const int16_t pid = Queue.Entry(Row).Pid;
    Queue.Select(Row);
    View.DblClick();
    PCBForm* pcb = Sim().ProcessTable[static_cast<size_t>(pid)].PCBWindow;
    // A null result stands for every failure: no window in the record, one of the wrong type, or
    // one that was not exposed or refreshed. Callers check for it before going on.
    if (!pcb) return nullptr;
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(*pcb));
    if (!window || !QTest::qWaitForWindowExposed(window) || !Refreshed(*window)) return nullptr;
    return window;
  }

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void ShowsAWaitingProcessWithItsStackAndRegisters() {
    RunOneOfTwo();
    const int16_t pid = OS().Running.Entry(0).Pid;
    ProcessRecord& record = Sim().ProcessTable[static_cast<size_t>(pid)];
    OS().RunningToWaitingState(pid, 0, 2);
    // The saved state is written before the window opens, so that the opening picks it up. A depth
    // of 2 gives two rows, and the true in entry 0 is what shows as a ticked box in the first.
    record.SavedStackDepth = 2;
    record.SavedStack[0] = {7, true};
    record.SavedStack[1] = {-3, false};
    FormWindow* window = OpenedFrom(OS().Waiting, OS().WProcessListView, 0);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Process Control Block (PCB)"));
    const PCBForm& pcb = *record.PCBWindow;
    auto* text = WidgetOf<QPlainTextEdit>(*window, pcb.PCBInfoTextBox);
    QVERIFY(text);
    QVERIFY(text->isReadOnly());
    QVERIFY(text->toPlainText().contains("Event Pending           : "));
    auto* stack = WidgetOf<QTreeWidget>(*window, pcb.StackListView);
    QVERIFY(stack && stack->isVisible());
    QCOMPARE(stack->topLevelItemCount(), 2);
    QCOMPARE(stack->topLevelItem(0)->checkState(0), Qt::Checked);
    auto* registers = WidgetOf<QTreeWidget>(*window, pcb.RegSetListView);
    QVERIFY(registers && registers->isVisible());
    QCOMPARE(registers->topLevelItemCount(), static_cast<int>(Sim().RegisterCount));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("pcb_waiting_process.png")));
  }

  void ShowsARunningProcessAsTextAlone() {
    RunOneOfTwo();
    FormWindow* window = OpenedFrom(OS().Running, OS().RProcessListView, 0);
    QVERIFY(window);
    const PCBForm& pcb = *Sim().ProcessTable[static_cast<size_t>(OS().Running.Entry(0).Pid)].PCBWindow;
    auto* text = WidgetOf<QPlainTextEdit>(*window, pcb.PCBInfoTextBox);
    QVERIFY(text);
    QVERIFY(text->toPlainText().startsWith("CPU Id                  : 0"));
    QVERIFY(!window->WidgetOf(pcb.StackListView)->isVisible());
    QVERIFY(!window->WidgetOf(pcb.RegSetListView)->isVisible());
    QWidget* stackFrame = window->WidgetOf(pcb.StackFrame);
    QVERIFY(stackFrame);
    // The frame starts at or past the window's right edge, so the window is no wider than the text
    // needs and nothing of the frame shows.
    QVERIFY(stackFrame->x() >= window->width());
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("pcb_running_process.png")));
  }

  // CLOSE destroys the window; the record no longer names it.
  void CloseTakesTheWindowAway() {
    RunOneOfTwo();
    FormWindow* window = OpenedFrom(OS().Ready, OS().QProcessListView, 0);
    QVERIFY(window);
    const int16_t pid = OS().Ready.Entry(0).Pid;
    // CLOSE clears the record's pointer at once, but the Qt window may go only when events run.
    // QPointer turns null at that moment, where a plain pointer would dangle.
    QPointer<FormWindow> watched(window);
    Sim().ProcessTable[static_cast<size_t>(pid)].PCBWindow->CloseCommand.RaiseClick();
    QCOMPARE(Sim().ProcessTable[static_cast<size_t>(pid)].PCBWindow, nullptr);
    QVERIFY(QTest::qWaitFor([&watched] { return watched.isNull(); }));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(PCBViewTests)

}  // namespace pentavore

#include "pcb_view_test.moc"
