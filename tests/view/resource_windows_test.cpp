// The resources window with free, held and contended resources, and a drawn wait cycle
// with its log in the resource-allocation graph window, as a person sees them.

#include <QTest>
#include <QTextEdit>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/resource_alloc_graph_form.h"
#include "os/monitor/resources_form.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Puts a started simulator into known resource states and checks what the two monitor windows show
// for them. Each test first admits two looping processes, then makes allocation requests straight
// on the resource table, and only then shows the window and waits for its refresh. The checks read
// pixels from grabbed widgets, and the log as plain text, so the drawing itself is tested along
// with the form's data. Each test ends by saving a picture of its window.
class ResourceWindowsViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  Simulator& Sim() { return App->Sim(); }

  // The program jumps back to its start, so neither process ends by itself. The pids are read from
  // the ready queue and sorted, so pids[0] is the lower one whatever order the queue keeps.
  std::vector<int16_t> AdmitTwo() {
    SimForm& cpu = *Sim().Cpu(0);
    OSUserForm& os = *Sim().CPUTable[0].OSWindow;
    CreateProgram(cpu, "LOOP", 0);
    AppendCode(cpu, {"NOP", "NOP", "JMP 0"});
    for (const char* name : {"P1", "P2"}) {
      os.ProcessNameTextBox.SetText(name);
      os.LoadProgramButton.RaiseClick();
    }
    std::vector<int16_t> pids;
    for (const QueueEntry& entry : os.Ready.Entries()) pids.push_back(entry.Pid);
    std::sort(pids.begin(), pids.end());
    return pids;
  }
  // Gives nullptr when the form has no FormWindow, the window is not exposed in time or its
  // refresh stays pending, so callers check the result before they use it.
  FormWindow* Shown(Form& form) {
    form.Show();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(form));
    if (!window || !QTest::qWaitForWindowExposed(window) || !Refreshed(*window)) return nullptr;
    return window;
  }
  // Samples halfway across but only a quarter of the way down: a 40 by 40 widget is read at (20,
  // 10).
  static QColor CentreColour(QWidget& widget) {
    return widget.grab().toImage().pixelColor(widget.width() / 2, widget.height() / 4);
  }

 private slots:
  // Qt Test runs init and cleanup around every test function, so no allocation carries over from
  // one test to the next.
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void ShowsTheResourcesInTheirThreeColours() {
    const std::vector<int16_t> pids = AdmitTwo();
    QCOMPARE(pids.size(), size_t{2});
    ResourcesForm& resources = *Sim().ResourcesFrm;
    resources.DetectFlagCheck.SetValue(1);
    resources.Table.AllocateResource(pids[0], 1, false, false);
    resources.Table.AllocateResource(pids[0], 2, false, false);
    resources.Table.AllocateResource(pids[1], 2, false, false);
    FormWindow* window = Shown(resources);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("System Resources"));
    // Indexed by resource number: 0 was never requested, 1 has one process, and 2 was requested by
    // both.
    const std::array<QColor, 3> expected{QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0)};
    for (int r = 0; r < 3; ++r) {
      QWidget* shape = window->WidgetOf(resources.Resource[static_cast<size_t>(r)].ResourceShape);
      QVERIFY(shape);
      QCOMPARE(CentreColour(*shape), expected[static_cast<size_t>(r)]);
    }
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("system_resources.png")));
  }

  void DrawsACycleWithItsLog() {
    const std::vector<int16_t> pids = AdmitTwo();
    ResourcesForm& resources = *Sim().ResourcesFrm;
    // Each process takes one resource before either asks for the other's. That order makes the
    // last two requests wait, pids[0] for resource 1 and pids[1] for resource 0.
    resources.Table.AllocateResource(pids[0], 0, false, false);
    resources.Table.AllocateResource(pids[1], 1, false, false);
    resources.Table.AllocateResource(pids[0], 1, false, false);
    resources.Table.AllocateResource(pids[1], 0, false, false);  // closes the cycle: detection draws it
    ResourceAllocGraphForm& graph = *Sim().ResourceAllocGraphFrm;
    QVERIFY(graph.Graph.Active(2));
    FormWindow* window = Shown(graph);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Cyclic Resource Allocation Graphs"));
    QWidget* pane = window->WidgetOf(graph.GraphPicture);
    QVERIFY(pane);
    // The first process circle of the two-process template is filled yellow.
    const GraphShape circle = graph.Graph.Shapes()[1];
    const QImage picture = pane->grab().toImage();
    // Scales from the graph's own kWidth by kHeight units to the pane's pixels. The point lies a
    // fifth of the way down the circle: a box with top 100 and height 50 is sampled at 110.
    const QPoint centre(circle.Box.CentreX() * pane->width() / DeadlockGraph::kWidth,
                        (circle.Box.Top + circle.Box.Height / 5) * pane->height() / DeadlockGraph::kHeight);
    QCOMPARE(picture.pixelColor(centre), QColor(255, 255, 0));
    auto* log = WidgetOf<QTextEdit>(*window, graph.AllocInfoText);
    QVERIFY(log);
    QVERIFY(log->toPlainText().contains("*** Deadlocked Processes:"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("resource_allocation_graph.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(ResourceWindowsViewTests)

}  // namespace pentavore

#include "resource_windows_test.moc"
