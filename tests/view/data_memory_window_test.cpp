// A new program's data memory window and page-table window as a person sees them.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "memory/memory_page_form.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Each test starts a fresh application, has P1 created through the CPU window's own controls, then
// writes to the memory or page-table form directly and reads the result from the Qt widgets. A
// write reaches the widgets with a refresh, so the order is change, Refreshed, compare. Both tests
// expect P1 to be the first process, with two pages.
class DataMemoryWindowTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;

  // Creates P1 with two pages through the CPU window and shows its data memory.
  MemoryPageForm& NewProgramsDataMemory() {
    SimForm& cpu = *App->Sim().Cpu(0);
    cpu.NewProgNameText.SetText("P1");
    cpu.ProgBaseAddrText.SetText("0");
    // The list index counts from zero: 1 picks the second entry, two pages. The fields are filled
    // in before the click that adds the program.
    cpu.ProgPagesCombo.SetListIndex(1);
    cpu.AddNewProgCommand.RaiseClick();
    cpu.ShowMemoryCommand.RaiseClick();
    return *App->Sim().ProcessTable.at(0).DataMemoryWindow;
  }

 private slots:
  void init() {
    App = StartedApplication();
  }
  void cleanup() { App.reset(); }

  void ShowsTheNewProgramsPagesAndFollowsItsBytes() {
    MemoryPageForm& memory = NewProgramsDataMemory();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(memory));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QString("P1: Pid 0"));

    // The length 6 is given because the text ends in a zero byte, which a plain literal would
    // drop.
    memory.Memory.WriteMemoryString(0, 0, std::string("Hello\0", 6), true);
    memory.Memory.WriteMemoryWord(1, 8, -2, true);
    memory.UpdateMemoryPageBaseAddress(0, 768);
    QVERIFY(Refreshed(*window));
    auto* list = WidgetOf<QTreeWidget>(*window, memory.MemoryPageListView);
    QVERIFY(list);
    // Each page takes a heading and 32 rows of eight bytes: 2 * 33 = 66, so page 1's heading is
    // row 33.
    QCOMPARE(list->topLevelItemCount(), 66);
    QCOMPARE(list->topLevelItem(33)->text(0), QString("PAGE 1"));
    QCOMPARE(list->topLevelItem(1)->text(10), QString(".Hello.."));
    // Base 768 is displayed as 8992, so the row for offset 8 reads 9000.
    QCOMPARE(list->topLevelItem(2)->text(0), QString("9000"));
    // Offset 8 of page 1 is in row 33 + 1 + 8 / 8 = 35, and its bytes start at column 2.
    QCOMPARE(list->topLevelItem(35)->text(2), QString("02"));
    QCOMPARE(list->topLevelItem(35)->text(3), QString("FF"));
    // The current row is the one of the later write, not the string's.
    QCOMPARE(list->currentItem(), list->topLevelItem(35));

    // Ticking a watch box marks the row.
    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
    QVERIFY(Refreshed(*window));
    // Box 1 holds the byte at offset 1, the "H" of the string, in hexadecimal.
    QCOMPARE(WidgetOf<QLineEdit>(*window, memory.MemDataTextBox[1])->text(), QString("48"));
    WidgetOf<QCheckBox>(*window, memory.MemByteCheckBox[1])->click();
    QVERIFY(Refreshed(*window));
    QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Checked);
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("data_memory_window.png")));
  }

  void ShowsThePageTable() {
    MemoryPageForm& memory = NewProgramsDataMemory();
    // Page 1 alone gets an entry here; page 0 stays as it was created and is listed as swapped
    // out.
    memory.PageTableFrm->Table.UpdatePageTableEntry(1, 3, 768, std::nullopt, true);
    memory.ShowPgTblCommandClick();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(*memory.PageTableFrm));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(Refreshed(*window));
    auto* list = WidgetOf<QTreeWidget>(*window, memory.PageTableFrm->PageTableListView);
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(3), QString("Swapped out"));
    QCOMPARE(list->topLevelItem(1)->text(2), QString("8992"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("page_table_window.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(DataMemoryWindowTests)

}  // namespace pentavore

#include "data_memory_window_test.moc"
