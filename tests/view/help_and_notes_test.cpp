// The help browser, the launcher and the demo guide's note window on the screen.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <memory>

#include "app/launcher_form.h"
#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/program_tool_form.h"
#include "shell/help_info_form.h"
#include "shell/message_form.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

class HelpAndNotesTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  FormWindow& WindowOf(Form& form) { return *qobject_cast<FormWindow*>(App->Host().WindowOf(form)); }

 private slots:
  void init() {
    App = StartedApplication();
  }
  void cleanup() { App.reset(); }

  void TheHelpBrowserShowsTheShippedPagesAndItsOwnPageForAMissingOne() {
    HelpInfoForm& help = *App->Sim().HelpInfoFrm;
    help.ShowHelpInfo("");
    FormWindow& window = WindowOf(help);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(Refreshed(window));
    auto* browser = WidgetOf<QTextBrowser>(window, help.HelpBrowser);
    QVERIFY(browser->toPlainText().contains("Pentavore help"));
    QVERIFY(SaveWidgetPicture(window, ScreenshotPath("help.png")));

    // A link in the page goes through the form to the next page.
    emit browser->anchorClicked(QUrl("Console.htm"));
    QVERIFY(Refreshed(window));
    QVERIFY(browser->toPlainText().contains("The console and the keyboard"));

    help.ShowHelpInfo("NoSuchPage.htm");
    QVERIFY(Refreshed(window));
    QVERIFY(browser->toPlainText().contains("The page cannot be found"));
    help.ShowHelpInfo("../../CMakeCache.txt");
    QVERIFY(Refreshed(window));
    QVERIFY(browser->toPlainText().contains("This page is not shown"));
  }

  // The CPU window's help button puts the helper tool in front of every window, on its CPU
  // page, even while the compiler window was the last one in front.
  void TheCpuWindowsHelpButtonBringsTheHelperToolToTheFrontOnItsCpuPage() {
    Simulator& sim = App->Sim();
    SimForm& cpu = *sim.Cpu(0);
    cpu.Show();
    FormWindow& cpuWindow = WindowOf(cpu);
    QVERIFY(QTest::qWaitForWindowExposed(&cpuWindow));
    sim.CompilerUserFrm->Show();
    App->Host().BringToForeground(*sim.CompilerUserFrm);
    QVERIFY(QTest::qWaitForWindowActive(&WindowOf(*sim.CompilerUserFrm)));
    App->Host().BringToForeground(cpu);
    QVERIFY(QTest::qWaitForWindowActive(&cpuWindow));

    cpu.ControlTabStrip.SelectTab(3);  // the page that holds the help button
    QVERIFY(Refreshed(cpuWindow));
    auto* help = WidgetOf<QPushButton>(cpuWindow, cpu.HelpCommand);
    QVERIFY(help && help->isVisible());
    QTest::mouseClick(help, Qt::LeftButton);
    FormWindow& tool = WindowOf(*sim.ProgramToolFrm);
    QVERIFY(QTest::qWaitForWindowActive(&tool));
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&tool));
    QCOMPARE(sim.ProgramToolFrm->HelperTabStrip.SelectedTab(), 2);
    QCOMPARE(sim.ProgramToolFrm->CurrentHelperTab, int16_t{2});
  }

  void ANoteWaitsForTheUserBesideItsControl() {
    SimForm& cpu = *App->Sim().Cpu(0);
    MessageForm& note = *App->Sim().MessageFrm;
    cpu.MoveTo(1500, 9000);
    note.SetActiveForm(cpu);
    bool shown = false;
    QTimer::singleShot(50, [&] {
      FormWindow& window = WindowOf(note);
      shown = window.isVisible();
      if (Refreshed(window)) SaveWidgetPicture(window, ScreenshotPath("note.png"));
      QTest::mouseClick(WidgetOf<QPushButton>(window, note.ContinueCommand), Qt::LeftButton);
    });
    note.DoAMessage(cpu.AddNewProgCommand, "ADD button will register a new empty program.", &cpu.InstructionsFrame);
    QVERIFY(shown);
    QVERIFY(!note.Visible());
  }

  void TheLauncherShowsItsButtons() {
    LauncherForm launcher(App->Sim());
    App->Sim().Announce(launcher);
    launcher.Show();
    FormWindow& window = WindowOf(launcher);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(Refreshed(window));
    QVERIFY(SaveWidgetPicture(window, ScreenshotPath("launcher.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(HelpAndNotesTests)

}  // namespace pentavore

#include "help_and_notes_test.moc"
