// The process-states window as a person sees it: shapes on the READY slots, on a CPU and
// in the waiting area, and a running shape dragged into the bin with the mouse.

#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/ready_queue_form.h"
#include "os/monitor/view/process_states_view.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

namespace StatesPicture = ProcessStatesPicture;

// Tests the process-states window by pixels: one test reads the colour at the shape of every
// process, the other sends mouse events that drag the running shape into the bin. AdmitFour makes
// the processes and returns their pids in READY order, with pids[0] the one put on CPU 0. Shape
// positions are in the picture's own units, so ShapeCentre and PixelOf turn them into widget
// pixels before a test samples or presses there.
class ProcessStatesViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  Simulator& Sim() { return App->Sim(); }
  OSUserForm& OS() { return *Sim().CPUTable[0].OSWindow; }

  // Four processes: the first on CPU 0, the second waiting, two on the READY slots.
  std::vector<int16_t> AdmitFour() {
    SimForm& cpu = *Sim().Cpu(0);
    CreateProgram(cpu, "LOOP", 0);
    AppendCode(cpu, {"NOP", "NOP", "JMP 0"});
    for (const char* name : {"P1", "P2", "P3", "P4"}) {
      OS().ProcessNameTextBox.SetText(name);
      OS().LoadProgramButton.RaiseClick();
    }
    std::vector<int16_t> pids;
    // The pids are taken before the first dispatch, because a process that moves to a CPU leaves
    // the ready queue and its pid would be missing here.
    for (const QueueEntry& entry : OS().Ready.Entries()) pids.push_back(entry.Pid);
    bool noProcessCPU = false;
    OS().ReadyToRunningState(0, noProcessCPU);
    OS().ReadyToRunningState(0, noProcessCPU);  // CPU 0 is busy: nothing
    return pids;
  }
  static QPoint PixelOf(const QWidget& Picture, int X, int Y) {
    // Multiplying before dividing keeps the integer result useful: an X of half kWidth gives half
    // the widget's width, while X / kWidth first would give 0 for every X from 0 up to kWidth.
    return QPoint(X * Picture.width() / StatesPicture::kWidth, Y * Picture.height() / StatesPicture::kHeight);
  }
  static QPoint ShapeCentre(const QWidget& Picture, const ProcessShape& Shape) {
    return PixelOf(Picture, Shape.Left + StatesPicture::kShapeWidth / 2, Shape.Top + StatesPicture::kShapeHeight / 2 + 200);
  }
  static void Send(QWidget& Picture, QEvent::Type Type, QPoint At, Qt::MouseButtons Held) {
    // Qt reports no button as the cause of a move. The buttons still down travel in Held, which is
    // the state after the event and so is empty for the release.
    const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(Type, QPointF(At), QPointF(Picture.mapToGlobal(At)), button, Held, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so a local event will do and the
    // caller can check the form's state on its next line.
    QApplication::sendEvent(&Picture, &event);
  }

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void ShowsShapesInSlotsOnACPUAndWaiting() {
    const std::vector<int16_t> pids = AdmitFour();
    QCOMPARE(pids.size(), size_t{4});
    // CPU 0 has to be freed first, or the dispatch below would do nothing, as with the second call
    // in AdmitFour.
    Sim().CPUTable[0].OSWindow->RunningToWaitingState(pids[0], 0, 0, false);
    bool noProcessCPU = false;
    OS().ReadyToRunningState(0, noProcessCPU);  // the second takes CPU 0
    ReadyQueueForm& states = *OS().ReadyQueueFrm;
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(states));
    QVERIFY(window);
    states.Show();
    QVERIFY(QTest::qWaitForWindowExposed(window) && Refreshed(*window));
    QCOMPARE(window->windowTitle(), QString("Process States: OS 0"));
    auto* picture = window->WidgetOf(states.StatePicture)->findChild<ProcessStatesView*>();
    QVERIFY(picture);
    const QImage image = picture->grab().toImage();
    for (const int16_t pid : pids) {
      const ProcessShape* shape = states.ShapeOf(pid);
      QVERIFY(shape && shape->Visible);
      QCOMPARE(image.pixelColor(ShapeCentre(*picture, *shape)), QColor(255, 255, 0));
    }
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("process_states.png")));
  }

  void DraggingTheRunningShapeIntoTheBinAsksForItsEnd() {
    const std::vector<int16_t> pids = AdmitFour();
    ReadyQueueForm& states = *OS().ReadyQueueFrm;
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(states));
    QVERIFY(window);
    states.Show();
    QVERIFY(QTest::qWaitForWindowExposed(window) && Refreshed(*window));
    auto* picture = window->WidgetOf(states.StatePicture)->findChild<ProcessStatesView*>();
    QVERIFY(picture);
    const QPoint from = ShapeCentre(*picture, *states.ShapeOf(pids[0]));
    Send(*picture, QEvent::MouseButtonPress, from, Qt::LeftButton);
    QVERIFY(states.Dragging());
    // The press point is not a place to drop the shape, so the pointer shows a forbidden sign
    // until the move reaches the bin.
    QCOMPARE(picture->cursor().shape(), Qt::ForbiddenCursor);
    const StatesPicture::Area bin = StatesPicture::kBinShape;
    const QPoint to = PixelOf(*picture, bin.Left + bin.Width / 2, bin.Top + bin.Height / 2);
    Send(*picture, QEvent::MouseMove, to, Qt::LeftButton);
    QCOMPARE(picture->cursor().shape(), Qt::ArrowCursor);
    Send(*picture, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QVERIFY(!states.Dragging());
    QVERIFY(Sim().ProcessTable[static_cast<size_t>(pids[0])].KillPending);
    QVERIFY(states.StatusBar1.Text().empty());
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(ProcessStatesViewTests)

}  // namespace pentavore

#include "process_states_view_test.moc"
