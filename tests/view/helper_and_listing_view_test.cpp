// The helper tool on the screen with a language topic and its template, the CPU tab's
// pages, and the compiler's program listing printed to a PDF file.

#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <memory>

#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/program_tool_form.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_platform.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Works the helper tool and the compiler window through their forms and checks the outcome in Qt
// widgets or in a file. The first test opens the helper with the compiler's help button, picks
// topics by list index and reads the browser after each refresh. The second compiles a short
// program and prints its listing, with a lambda choosing the printer. Each test has its own
// application.
class HelperAndListingTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  // The form must already have a FormWindow, because the result of the cast is dereferenced at
  // once.
  FormWindow& WindowOf(Form& form) { return *qobject_cast<FormWindow*>(App->Host().WindowOf(form)); }

 private slots:
  void init() { App = StartedApplication(); }
  void cleanup() { App.reset(); }

  void TheHelperShowsTopicsPagesAndTemplates() {
    Simulator& sim = App->Sim();
    ProgramToolForm& tool = *sim.ProgramToolFrm;
    sim.CompilerUserFrm->HelpCommand.RaiseClick();
    FormWindow& window = WindowOf(tool);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tool.HelpList[0].SetListIndex(5);
    QVERIFY(Refreshed(window));
    auto* browser = WidgetOf<QTextBrowser>(window, tool.HelpBrowser);
    QVERIFY(browser);
    QVERIFY(browser->toPlainText().contains("WHILE"));
    auto* sample = WidgetOf<QPlainTextEdit>(window, tool.SampleSourceTextBox);
    QVERIFY(sample);
    QVERIFY(sample->toPlainText().startsWith("WHILE {<put condition here> | TRUE | FALSE}"));
    auto* topics = WidgetOf<QListWidget>(window, tool.HelpList[0]);
    QVERIFY(topics && topics->isVisible());
    QCOMPARE(topics->count(), 25);
    QVERIFY(SaveWidgetPicture(window, ScreenshotPath("helper_compiler.png")));

    // Tabs count from 1 and the lists from 0, so tab 2 goes with HelpList[1].
    tool.ClickHelperTab(2);
    tool.HelpList[1].SetListIndex(8);
    QVERIFY(Refreshed(window));
    // Both tabs share one browser, so its text changes while the first topic list is hidden.
    QVERIFY(browser->toPlainText().contains("Programming model 1"));
    QVERIFY(WidgetOf<QListWidget>(window, tool.HelpList[1])->isVisible());
    QVERIFY(!topics->isVisible());
    QVERIFY(SaveWidgetPicture(window, ScreenshotPath("helper_cpu.png")));
  }

  void TheListingPrintsToAPdfFile() {
    Simulator& sim = App->Sim();
    CompilerUserForm& compiler = *sim.CompilerUserFrm;
    compiler.CurrentSourceBox().SetText(
        "PROGRAM Listing\r\nVAR N INTEGER\r\nN = 1\r\nWHILE N < 100\r\n  N = N * 2\r\nWEND\r\n"
        "WRITELN($\"A literal that is longer than twenty characters\")\r\nEND\r\n");
    // Compiling comes before printing; if it fails, the test ends here.
    QVERIFY(compiler.CompileCurrentSource());
    compiler.IncludeSrcCheck.SetValue(1);
    QTemporaryDir folder;
    const QString path = folder.filePath("program_listing.pdf");
    // Set before the click, this answers the request for a printer by sending the output to the
    // PDF file.
    App->Host().AskForPrinter = [path](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(path);
      return true;
    };
    compiler.PrintCodeCommand.RaiseClick();
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search.
    const QString content = QString::fromLatin1(pdf.readAll());
    // The last character class leaves out "/Pages", the page tree, so that real page objects are
    // counted.
    QVERIFY(content.count(QRegularExpression("/Type\\s*/Page[^s]")) >= 1);
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(HelperAndListingTests)

}  // namespace pentavore

#include "helper_and_listing_view_test.moc"
