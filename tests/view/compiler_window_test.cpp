// The compiler window as a person sees it after a compilation with a listed error: the
// trace and the red error line with its line number in white on red.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>
#include <QTextBlock>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <memory>

#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// The painted format of the character At places into the first occurrence of Text.
QTextCharFormat FormatOfText(QTextEdit& editor, const QString& text, int at = 0) {
  // find selects the first match, or returns a null cursor when the text does not occur. The empty
  // format returned then has none of the colours the tests expect, so a missing text fails the
  // comparison.
  const QTextCursor cursor = editor.document()->find(text);
  if (cursor.isNull()) return {};
  // Counting starts at selectionStart because the cursor's own position is at the end of the
  // match.
  return PaintedFormat(*editor.document(), cursor.selectionStart() + at);
}

// Each test shows the compiler window itself, since init only starts the application, then
// compiles a short source and reads the outcome from the widgets. The model is consulted for what
// a widget should show, such as which code rows hold a literal.
class CompilerWindowTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;

 private slots:
  void init() {
    App = StartedApplication();
  }
  void cleanup() { App.reset(); }

  // A caption laid out with a run of blanks breaks there on the button, its text unchanged;
  // a literal's data row shows the text without its terminating zero.
  void CaptionsBreakAtBlankRunsAndDataRowsShowNoTerminator() {
    Simulator& sim = App->Sim();
    CompilerUserForm& compiler = *sim.CompilerUserFrm;
    compiler.Show();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(compiler));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The model keeps all four blanks; only the text on the button has them replaced by a line
    // break.
    QCOMPARE(compiler.TransferCommandButton.Caption(), std::string("LOAD IN    MEMORY..."));
    auto* load = WidgetOf<QPushButton>(*window, compiler.TransferCommandButton);
    // A QPushButton does not wrap its text, so the broken caption is looked for in a label that is
    // a child of the button.
    QVERIFY(load && load->findChild<QLabel*>());
    QCOMPARE(load->findChild<QLabel*>()->text(), QString("LOAD IN\nMEMORY..."));

    compiler.CurrentSourceBox().SetText("PROGRAM D\r\nWRITELN($\"done\")\r\nEND\r\n");
    QVERIFY(compiler.CompileCurrentSource());
    QVERIFY(Refreshed(*window));
    // The index is a signed number in the model and has to be cast before it can pick the code
    // list the compilation filled.
    const ListView& code = *compiler.CodeListView[static_cast<size_t>(compiler.CurrentCodeIndex)];
    auto* tree = WidgetOf<QTreeWidget>(*window, code);
    QVERIFY(tree);
    QStringList data;
    // Model row and tree row share the same index. A row counts as data when its model cell
    // contains a zero byte, which std::string can hold and find; the tree's column 1 must then
    // show the text without it.
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
      if (code.Cell(row, "INSTRUCTION").find('\0') != std::string::npos)
        data.append(tree->topLevelItem(row)->text(1));
    // Comparing the whole list also proves that exactly one such row exists.
    QCOMPARE(data, QStringList{"done"});
  }

  void AListedErrorShowsInRedWithItsLineInWhiteOnRed() {
    Simulator& sim = App->Sim();
    CompilerUserForm& compiler = *sim.CompilerUserFrm;
    compiler.Show();
    auto* window = qobject_cast<FormWindow*>(App->Host().WindowOf(compiler));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const std::string source =
        "PROGRAM DEMO\r\nVAR A INTEGER\r\nVAR B ARRAY(0) BYTE\r\n% \"<b>not bold</b>\"\r\nEND\r\n";
    compiler.DisplayOnlyFirstErrCheck.SetValue(1);
    compiler.CurrentSourceBox().SetText(source);
    // Emptying the box first means that the texts found below come from this compilation.
    compiler.CurrentProgressBox().Clear();
    SourceCompiler(sim).CompileProgram(source, false, 0);
    QVERIFY(sim.Compiler.CompileErrorFlag);
    QVERIFY(Refreshed(*window));

    auto* progress = WidgetOf<QTextEdit>(*window, compiler.CurrentProgressBox());
    QVERIFY(progress);
    const QString text = progress->toPlainText();
    QVERIFY(text.contains("Pass 3: Checking source syntax (Syntax Analysis)"));
    QVERIFY(text.contains("Error 1312: Syntax error - Array size must be a positive integer > 0  [3] "));
    // The error is found in pass 3, and the compilation must not go on to the next pass.
    QVERIFY(!text.contains("Pass 4"));
    QVERIFY(progress->toPlainText().contains("Scanning for keyword END - Found [5]"));
    auto* sourceBox = WidgetOf<QPlainTextEdit>(*window, compiler.CurrentSourceBox());
    QVERIFY(sourceBox);
    QVERIFY(sourceBox->toPlainText().contains("<b>not bold</b>"));  // texts are shown as typed

    const QTextCharFormat error = FormatOfText(*progress, "Error 1312");
    QCOMPARE(error.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(error.fontWeight(), int(QFont::Bold));
    // The offset leads to the opening bracket of the line number: in "> 0  [3]" the sign is at 0,
    // the digit at 2, two blanks at 3 and 4, and the bracket at 5.
    const QTextCharFormat line = FormatOfText(*progress, "> 0  [3]", 5);
    QCOMPARE(line.foreground().color(), QColor(255, 255, 255));
    QCOMPARE(line.background().color(), QColor(255, 0, 0));
    // Line numbers of the ordinary trace stand on blue, which sets them apart from the red ground
    // of the error's line number.
    const QTextCharFormat trace = FormatOfText(*progress, "[2]");
    QCOMPARE(trace.background().color(), QColor(0, 0, 255));

    // Moving the cursor to the end scrolls the box there, so the pictures show the last lines of
    // the compilation.
    progress->moveCursor(QTextCursor::End);
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("compiler_window.png")));
    QVERIFY(SaveWidgetPicture(*progress, ScreenshotPath("compiler_progress.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(CompilerWindowTests)

}  // namespace pentavore

#include "compiler_window_test.moc"
