// The arrow keys on the CPU window's memory view and program list, pressed on the lists
// themselves: the memory view's new row becomes the current instruction with the PC
// marker, and the program list's new row becomes the current program.

#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

class ListKeysViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  SimForm& Cpu0() { return *App->Sim().Cpu(0); }

  // The list's widget with the focus, its rows shown as the core has them.
  QTreeWidget* FocusedList(FormWindow& window, const ListView& list) {
    if (!Refreshed(window)) return nullptr;
    auto* tree = WidgetOf<QTreeWidget>(window, list);
    if (!tree) return nullptr;
    tree->setFocus();
    return tree;
  }

 private slots:
  void init() {
    App = StartedApplication();
    CreateProgram(Cpu0(), "A", 0);
    AppendCode(Cpu0(), {"NOP", "INC R01", "HLT"});
    CreateProgram(Cpu0(), "B", 100);
    AppendCode(Cpu0(), {"NOP"});
  }
  void cleanup() { App.reset(); }

  void DownOnTheMemoryViewMakesTheNextRowCurrent() {
    FormWindow* window = ShownWindow(*App, Cpu0());
    QVERIFY(window);
    ClickMemoryRow(Cpu0(), 1);
    QTreeWidget* rows = FocusedList(*window, Cpu0().MemoryListView);
    QVERIFY(rows);
    QTest::keyClick(rows, Qt::Key_Down);
    QCOMPARE(Cpu0().MemoryListView.SelectedIndex(), 1);
    QCOMPARE(Cpu0().Code.SelectedInstPtr, 1);
    QCOMPARE(Cpu0().MemoryListView.Item(1).IconKey, std::string("RED_RIGHT_ARROW"));
    QCOMPARE(Cpu0().MemoryListView.Item(0).IconKey, std::string());
    QVERIFY(Refreshed(*window));
    QVERIFY(!rows->topLevelItem(1)->icon(0).isNull());
  }

  void DownOnTheProgramListSelectsTheNextProgram() {
    FormWindow* window = ShownWindow(*App, Cpu0());
    QVERIFY(window);
    ListView& programs = Cpu0().ProgramInfoListView;
    programs.SetSelectedIndex(0);
    programs.RaiseClick();
    QCOMPARE(Cpu0().BaseAddress, int16_t{0});
    QTreeWidget* list = FocusedList(*window, programs);
    QVERIFY(list);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(programs.SelectedIndex(), 1);
    QCOMPARE(App->Sim().CPUTable[0].CurrentProcess, static_cast<int16_t>(std::stoi(programs.Item(1).Tag)));
    QCOMPARE(Cpu0().BaseAddress, int16_t{100});
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(ListKeysViewTests)

}  // namespace pentavore

#include "list_keys_view_test.moc"
