// The application as a person starts it: CPU 0's window is shown, its tabs switch its
// pages, and its picture can be saved.

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Starts the whole application for each test and looks at its windows from outside, finding them
// by their title, so the captions here must match to the last blank. Most tests act on a tab,
// button or check box, wait until the window has caught up with the model, and then compare the
// two. Quit is replaced by a counter, so a test can see the application end without ending the
// test run. Several tests also save a picture of what they show.
const QString kCpu0Caption = QStringLiteral("CPU Simulator: CPU 0     [Pentavore,  Version: 1.0.0]");

// Hidden windows are searched too, since Qt lists all top-level widgets. The title must be equal
// in full; without a match the result is null.
FormWindow* WindowCaptioned(const QString& caption) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->windowTitle() == caption) return qobject_cast<FormWindow*>(widget);
  return nullptr;
}

// The container of a tab strip can hold other controls as well; only these two kinds count as
// pages.
bool IsPage(const Control& control) {
  return control.Kind() == ControlKind::PictureBox || control.Kind() == ControlKind::Frame;
}

// The page widgets of a tab strip that a person can see now.
std::vector<QWidget*> ShownPages(const FormWindow& window, const TabStrip& strip) {
  std::vector<QWidget*> shown;
  // isVisible is true only when the widget's parents are shown as well, so the window must be on
  // the screen first. Pages must not be null.
  for (Control* control : strip.Pages->Children())
    if (IsPage(*control) && window.WidgetOf(*control)->isVisible()) shown.push_back(window.WidgetOf(*control));
  return shown;
}

class CpuWindowTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  int Quits = 0;

 private slots:
  void init() {
    // Qt Test uses one object for all test functions, so the count has to be set back by hand.
    Quits = 0;
    App = std::make_unique<Application>();
    // Set before Start, so the counter is in place from the first moment the application could ask
    // to quit.
    App->Quit = [this] { ++Quits; };
    App->Start();
  }

  // Every window goes with the application.
  void cleanup() {
    App.reset();
    // No event loop runs in between, so the windows must be destroyed along with the application
    // and not at some later time.
    for (QWidget* widget : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<FormWindow*>(widget));
  }

  void StartsWithCpu0sWindowShown() {
    FormWindow* window = WindowCaptioned(kCpu0Caption);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The title and the host have to lead to the same window.
    QCOMPARE(App->Host().WindowOf(*App->Sim().Cpu(0)), window);
    // The tool windows exist, hidden.
    FormWindow* cache = WindowCaptioned(QStringLiteral("Instruction Cache: CPU 0"));
    QVERIFY(cache);
    QVERIFY(!cache->isVisible());
  }

  void ClickingATabShowsAnotherPage() {
    FormWindow* window = WindowCaptioned(kCpu0Caption);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // FindControl returns the general control type. The cast is right only as long as this name
    // belongs to a tab strip; a null result stays null and is caught on the next line.
    auto* strip = static_cast<TabStrip*>(window->Model()->FindControl("ControlTabStrip"));
    QVERIFY(strip && strip->Pages);
    const std::vector<QWidget*> before = ShownPages(*window, *strip);
    QCOMPARE(before.size(), size_t{1});

    auto* bar = window->WidgetOf(*strip)->findChild<QTabBar*>();
    // Picks a tab other than the current one, so the click is sure to change something.
    const int target = bar->currentIndex() == 0 ? 1 : 0;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(target).center());
    // The model counts tabs from 1 and Qt from 0, so a click on Qt's tab 1 must give 2 here.
    QCOMPARE(strip->SelectedTab(), target + 1);
    // The model has changed already, but the pages switch only when the pending refresh has been
    // carried out.
    QTRY_VERIFY(!window->RefreshPending());
    const std::vector<QWidget*> after = ShownPages(*window, *strip);
    QCOMPARE(after.size(), size_t{1});
    QVERIFY(after != before);
    QCOMPARE(bar->currentIndex(), target);

    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("cpu_window.png")));
  }

  // Register values show in the list, in hexadecimal after a click on the value header,
  // and a tick of a flag box reaches SR.
  void RegisterPanelAndFlagBoxesFollowTheModel() {
    FormWindow* window = WindowCaptioned(kCpu0Caption);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    SimForm& cpu = *App->Sim().Cpu(0);
    cpu.Registers.SetRegisterValue(1, 31);
    cpu.Registers.SetRegisterValue(2, -1);
    QVERIFY(Refreshed(*window));
    auto* registers = WidgetOf<QTreeWidget>(*window, cpu.RegSetListView);
    QVERIFY(registers);
    QCOMPARE(registers->topLevelItem(1)->text(1), QString("31"));

    // Raises the header's own signal, as a mouse click on the value column would.
    registers->header()->sectionClicked(1);
    QVERIFY(Refreshed(*window));
    QCOMPARE(registers->headerItem()->text(1), QString("Val(H)"));
    QCOMPARE(registers->topLevelItem(1)->text(1), QString("1F"));
    // Registers show as 16 bits in hexadecimal, so -1 becomes FFFF, while 31 in the row above is
    // 1F.
    QCOMPARE(registers->topLevelItem(2)->text(1), QString("FFFF"));

    auto* overflow = WidgetOf<QCheckBox>(*window, cpu.SRRegOVCheckBox);
    QVERIFY(overflow);
    overflow->click();
    QVERIFY(Refreshed(*window));
    // Ticking the overflow box alone sets bit 2 of the register, hence the value 4.
    QCOMPARE(cpu.SRRegTextBox.Text(), std::string("4"));
    QCOMPARE(WidgetOf<QLineEdit>(*window, cpu.SRRegTextBox)->text(), QString("4"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("register_panel.png")));
  }

  // The simple layout narrows the window to the memory, control, register and stack
  // columns; the advanced layout brings every frame back.
  void BothLayoutsShowTheirFrames() {
    SimForm& cpu = *App->Sim().Cpu(0);
    FormWindow* window = qobject_cast<FormWindow*>(App->Host().WindowOf(cpu));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Kept so that the narrow layout can be compared with it and the advanced one must return to
    // exactly this width.
    const int wide = window->width();
    QWidget* executionUnit = window->WidgetOf(cpu.EUMainFrame);
    QVERIFY(executionUnit->isVisible());

    cpu.SimpleCommand.RaiseClick();
    // The new width reaches the window after the click has returned, so the check is repeated
    // until it holds or time runs out.
    QTRY_VERIFY(window->width() < wide);
    QTRY_VERIFY(!executionUnit->isVisible());
    QVERIFY(window->WidgetOf(cpu.RegisterSetFrame)->isVisible());
    // Being visible is not enough: the frame must also end inside the narrowed window and not be
    // cut off at its right edge.
    QVERIFY(window->WidgetOf(cpu.RegisterSetFrame)->geometry().right() <= window->width());
    QVERIFY(Refreshed(*window));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("cpu_window_simple.png")));

    // The same button switches back, so the second click restores the advanced layout.
    cpu.SimpleCommand.RaiseClick();
    QTRY_COMPARE(window->width(), wide);
    QTRY_VERIFY(executionUnit->isVisible());
    QVERIFY(Refreshed(*window));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("cpu_window_advanced.png")));
  }

  void StartNewCpuOpensAnotherCpuWindow() {
    SimForm& cpu = *App->Sim().Cpu(0);
    cpu.AdvancedTabStrip.SelectTab(2);
    cpu.NewCPUCommand.RaiseClick();
    FormWindow* second = WindowCaptioned(QStringLiteral("CPU Simulator: CPU 1     [Pentavore,  Version: 1.0.0]"));
    // The new window is found by its title, which differs from the first one only in the CPU
    // number.
    QVERIFY(second);
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QCOMPARE(App->Sim().CountActiveCPUs(), int16_t{2});
    QVERIFY(SaveWidgetPicture(*App->Host().WindowOf(cpu), ScreenshotPath("cpu_window_new_cpu_page.png")));
  }

  void Cpu0sWindowGoingEndsTheApplication() {
    // Hiding the form in the model is enough to trigger the end, and Quit must be called once and
    // not again by anything that follows from it.
    App->Sim().Cpu(0)->Hide();
    QCOMPARE(Quits, 1);
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(CpuWindowTests)

}  // namespace pentavore

#include "cpu_window_test.moc"
