// The help browser, the launcher and the demo guide's note window on the screen.

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/launcher_form.h"
#include "app/sim_form.h"
#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/program_tool_form.h"
#include "programs/new_instruction_form.h"
#include "shell/demo_notes.h"
#include "shell/help_info_form.h"
#include "shell/message_form.h"
#include "shell/view/form_window.h"
#include "box_answerer.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// A note stands on its control: its bottom edge on the control's top edge, or its top edge
// on the control's bottom edge, and its left edge at the control's left edge, or its right
// edge there; a few pixels are lost to rounding.
bool StandsOn(const QRect& Note, const QRect& Control) {
  constexpr int kSlack = 4;
  const auto near = [](int a, int b) { return std::abs(a - b) <= kSlack; };
  const bool vertical = near(Note.bottom() + 1, Control.top()) || near(Note.top(), Control.bottom() + 1);
  const bool horizontal = near(Note.left(), Control.left()) || near(Note.right() + 1, Control.left());
  return vertical && horizontal;
}

QRect ScreenRect(const QWidget& Widget) { return {Widget.mapToGlobal(QPoint(0, 0)), Widget.size()}; }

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
    note.DoAMessage(cpu.AddNewProgCommand, "ADD button will register a new empty program.");
    QVERIFY(shown);
    QVERIFY(!note.Visible());
  }

  // F9 runs the demo to its end: each of its notes stands on the control it names, the
  // instruction dialog's first note too, where the dialog first opens and after the desktop
  // has put it elsewhere; the dialog goes once the guide has pressed NEW.
  void EachDemoNoteStandsOnTheControlItNames() {
    BoxAnswerer boxes;
    Simulator& sim = App->Sim();
    SimForm& cpu = *sim.Cpu(0);
    MessageForm& note = *sim.MessageFrm;
    NewInstructionForm& dialog = *cpu.NewInstructionFrm;
    FormWindow* cpuWindow = ShownWindow(*App, cpu);
    QVERIFY(cpuWindow);
    FormWindow& noteWindow = WindowOf(note);
    QTest::keyClick(cpuWindow, Qt::Key_F9);
    const auto noteStandsOnItsControl = [&] {
      const MessageHistoryEntry& shown = note.NoteHistory().back();
      QWidget* control = WindowOf(*shown.Window).WidgetOf(*shown.Ctrl);
      return control && StandsOn(noteWindow.frameGeometry(), ScreenRect(*control));
    };
    for (int number = 101; number <= 109; ++number) {
      QTRY_VERIFY_WITH_TIMEOUT(noteWindow.isVisible() && note.MessageText.Text() == DemoNote(number), 15000);
      QVERIFY2(noteStandsOnItsControl(), qPrintable(QString("note %1").arg(number)));
      if (number == 105) {
        WindowOf(dialog).move(WindowOf(dialog).pos() + QPoint(300, 250));
        QTRY_VERIFY2(noteStandsOnItsControl(), "note 105 after the dialog moved");
      }
      QTest::mouseClick(WidgetOf<QPushButton>(noteWindow, note.ContinueCommand), Qt::LeftButton);
      QTRY_VERIFY(!noteWindow.isVisible());
    }
    QTRY_VERIFY_WITH_TIMEOUT(boxes.Boxes.contains("End of demo mode"), 15000);
    QVERIFY(!dialog.Visible());
    QCOMPARE(cpu.MemoryListView.Count(), 1);
    QCOMPARE(QString::fromStdString(cpu.MemoryListView.Cell(0, "INSTRUCTION")), QString("ADD #10, R06"));
  }

  // Every note of the demo shows whole in its box, whatever face the desktop draws it in:
  // the text, wrapped at its words in the box's own font, is no wider and no taller than the
  // room inside the box, and no scroll bar is needed.
  void EveryDemoNoteShowsWholeInItsBox() {
    MessageForm& note = *App->Sim().MessageFrm;
    FormWindow* window = ShownWindow(*App, note);
    QVERIFY(window);
    auto* box = WidgetOf<QPlainTextEdit>(*window, note.MessageText);
    QVERIFY(box);
    for (int number = 101; number <= 109; ++number) {
      const QString text = QString::fromStdString(DemoNote(number));
      note.MessageText.SetText(DemoNote(number));
      QVERIFY(Refreshed(*window));
      QTRY_COMPARE(box->toPlainText(), text);
      const int margin = static_cast<int>(std::ceil(box->document()->documentMargin()));
      const QRect room = box->viewport()->rect().adjusted(margin, margin, -margin, -margin);
      const QRect needed =
          QFontMetrics(box->font()).boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text);
      const QString which = QString("note %1: %2x%3 in %4x%5")
                                .arg(number)
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height());
      QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(), qPrintable(which));
      QTRY_COMPARE(box->verticalScrollBar()->maximum(), 0);
    }
    note.Hide();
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
