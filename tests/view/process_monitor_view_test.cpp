// The process list, the process tree and the shared libraries view as a person sees them.

#include <QHeaderView>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/process_tree_form.h"
#include "os/monitor/shared_lib_form.h"
#include "shell/view/form_window.h"
#include "support/program_code.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Checks three monitor windows against a small, known set of processes: a list of three rows
// sorted by a header click, a tree of one root with three children, and a library with one user.
// Each test runs in a fresh application, calls AdmitThree first, opens its window and compares the
// Qt widgets behind the form's controls with that set. A picture is saved after the checks.
class ProcessMonitorViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  Simulator& Sim() { return App->Sim(); }
  OSUserForm& OS() { return *Sim().CPUTable[0].OSWindow; }

  // Three processes of LOOP, the second of priority 5, and a library LIBA one of them uses.
  void AdmitThree() {
    SimForm& cpu = *Sim().Cpu(0);
    const int16_t library = CreateProgram(cpu, "LIBA", 300);
    AppendCode(cpu, {"RET"});
    // The library's user is set up by hand in two places that must agree: the count of 1 here and
    // the single LibraryRefs entry added to one process at the end. The libraries view shows both.
    Sim().ProcessTable[library].IsLibrary = -1;
    Sim().ProcessTable[library].LibraryUserCount = 1;
    CreateProgram(cpu, "LOOP", 0);
    AppendCode(cpu, {"NOP", "NOP", "JMP 0"});
    for (const char* name : {"P1", "P2", "P3"}) {
      OS().ProcessNameTextBox.SetText(name);
      // The list index counts from 0, so index 4 is priority 5. P1 and P3 get index 2, which
      // leaves P2 alone at the top of a descending sort.
      OS().PriorityComboBox.SetListIndex(name[1] == '2' ? 4 : 2);
      OS().LoadProgramButton.RaiseClick();
    }
    // front() needs an entry, so this must come after the loads. Whichever process it is, the
    // users list will read LOOP, because all three run that program.
    const int16_t user = OS().Ready.Entries().front().Pid;
    Sim().ProcessTable[user].LibraryRefs.emplace_back().LibraryName = "LIBA";
  }

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void ShowsTheListSortedByAHeaderClick() {
    AdmitThree();
    ProcessListForm& list = Sim().ProcessListWindow();
    FormWindow* window = ShownWindow(*App, list);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Process List"));
    auto* rows = WidgetOf<QTreeWidget>(*window, list.ProcessListView);
    QVERIFY(rows);
    QCOMPARE(rows->topLevelItemCount(), 3);
    QCOMPARE(rows->headerItem()->text(8), QString("ETM"));
    // A click on the "Pri" header: descending, so priority 5 comes first.
    QHeaderView& header = *rows->header();
    // sectionViewportPosition allows for scrolling and gives the left edge of column 3. Adding
    // half the section's width aims at its middle, away from the edges where a press would begin a
    // resize.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(3) + header.sectionSize(3) / 2, header.height() / 2));
    QVERIFY(Refreshed(*window));
    QCOMPARE(rows->topLevelItem(0)->text(3), QString("5"));
    QCOMPARE(rows->topLevelItem(0)->text(1), QString("LOOP"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("process_list.png")));
  }

  void ShowsTheTreeUnderTheRoot() {
    AdmitThree();
    ProcessListForm& list = Sim().ProcessListWindow();
    list.ProcessTreeCommand.RaiseClick();
    ProcessTreeForm& tree = Sim().ProcessTreeWindow();
    FormWindow* window = ShownWindow(*App, tree);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Process Tree"));
    auto* nodes = WidgetOf<QTreeWidget>(*window, tree.ProcessTreeView);
    QVERIFY(nodes);
    QCOMPARE(nodes->topLevelItemCount(), 1);
    QTreeWidgetItem* root = nodes->topLevelItem(0);
    QCOMPARE(root->text(0), QString("Root Process"));
    // LIBA has a record in ProcessTable too, but it gets no node here.
    QCOMPARE(root->childCount(), 3);
    QVERIFY(root->isExpanded());
    QVERIFY(root->child(0)->text(0).startsWith("LOOP: Pid "));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("process_tree.png")));
  }

  void ShowsTheLibrariesWithTheirUsers() {
    AdmitThree();
    OS().LibraryCommand.RaiseClick();
    SharedLibForm& libraries = Sim().SharedLibWindow();
    FormWindow* window = ShownWindow(*App, libraries);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Shared Dynamic Libraries"));
    auto* rows = WidgetOf<QTreeWidget>(*window, libraries.LibraryListView);
    QVERIFY(rows);
    QCOMPARE(rows->topLevelItemCount(), 1);
    QCOMPARE(rows->topLevelItem(0)->text(0), QString("LIBA"));
    QCOMPARE(rows->topLevelItem(0)->text(1), QString("1"));
    auto* users = WidgetOf<QListWidget>(*window, libraries.ProcessesList);
    QVERIFY(users);
    // No library row is clicked first: the user of LIBA is listed as soon as the window shows.
    QCOMPARE(users->count(), 1);
    QCOMPARE(users->item(0)->text(), QString("LOOP"));
    QVERIFY(!window->WidgetOf(libraries.UnloadCommand)->isEnabled());
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("shared_libraries.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(ProcessMonitorViewTests)

}  // namespace pentavore

#include "process_monitor_view_test.moc"
