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
