// COMPILE as a person sees it: a failed compilation with its line links (the pointer a
// hand over them), and the code list with the four result windows after a good one.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <memory>

#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/window/ast_form.h"
#include "compiler/window/class_map_form.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/subroutine_list_form.h"
#include "compiler/window/symbol_table_form.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Drives the compiler window through one failing and one successful compile and checks the widgets
// a person would see. The failing case follows an error from the progress box back to the source
// text it points to. The successful case uses the real compile for the code list, the symbols and
// the syntax tree, but writes the routine and class tables into the shared compiler state by hand.
// The result windows then read that state, so the tables have to be filled before the windows are
// asked to display them.
class CompileResultsTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;

  // Gives null when the window does not come up, which is why callers check the result before
  // looking for widgets in it.
  FormWindow* Shown(Form& form) { return ShownWindow(*App, form); }

 private slots:
  void init() {
    App = StartedApplication();
  }
  void cleanup() { App.reset(); }

  void AFailedCompileShowsItsErrorWithALinkToTheLine() {
    Simulator& sim = App->Sim();
    CompilerUserForm& compiler = *sim.CompilerUserFrm;
    FormWindow* window = Shown(compiler);
    QVERIFY(window);
    compiler.CurrentSourceBox().SetText("PROGRAM DEMO\r\nVAR A INTEGER\r\n   VAR B ARRAY(0) BYTE\r\nEND\r\n");
    compiler.CompileCommandButton.SetEnabled(true);
    compiler.CompileCommandButton.RaiseClick();
    QVERIFY(Refreshed(*window));

    auto* progress = WidgetOf<QTextEdit>(*window, compiler.CurrentProgressBox());
    QVERIFY(progress);
    const QString text = progress->toPlainText();
    // The plain text of a Qt document separates its lines with a bare \n, unlike the \r\n used in
    // the source above.
    QVERIFY(text.contains("Compile failed...\nError: 1312 Array size must be a positive integer > 0 [3] "));
    QVERIFY(text.endsWith(
        "*** NOTE: Click on numbers in brackets to highlight corresponding source lines in source editor.\n"));

    // Over the error's link the pointer is a hand; a click there selects line 3.
    QTextCursor end(progress->document());
    end.movePosition(QTextCursor::End);
    // Searching backwards from the end finds the last "[3]" in the box, and a failed search gives
    // a null cursor.
    const QTextCursor link = progress->document()->find("[3]", end, QTextDocument::FindBackward);
    QVERIFY(!link.isNull());
    QTextCursor inside(progress->document());
    // One position past the start lies between the bracket and the digit. The cursor rectangle
    // there is a thin upright bar, so moving 3 pixels right from its centre puts the point on the
    // digit itself.
    inside.setPosition(link.selectionStart() + 1);
    const QPoint point = progress->cursorRect(inside).center() + QPoint(3, 0);
    // Sent straight to the viewport with no button held, so the hover does not depend on where the
    // real pointer is. The click afterwards uses the same point.
    QMouseEvent move(QEvent::MouseMove, point, progress->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(progress->viewport(), &move);
    QVERIFY(QTest::qWaitFor([&] { return progress->viewport()->cursor().shape() == Qt::PointingHandCursor; }));
    QTest::mouseClick(progress->viewport(), Qt::LeftButton, {}, point);
    // Waits, as the selection may arrive after the click has returned.
    QVERIFY(QTest::qWaitFor([&] { return compiler.CurrentSourceBox().SelText() == "VAR B ARRAY(0) BYTE"; }));
    QVERIFY(Refreshed(*window));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("compile_failed.png")));
  }

  void AGoodCompileFillsTheCodeListAndTheResultWindows() {
    Simulator& sim = App->Sim();
    CompilerUserForm& compiler = *sim.CompilerUserFrm;
    FormWindow* window = Shown(compiler);
    QVERIFY(window);
    compiler.CurrentSourceBox().SetText("PROGRAM DEMO\r\nVAR A INTEGER\r\nVAR S STRING(10)\r\nEND\r\n");
    QVERIFY(compiler.CompileCurrentSource());
    QVERIFY(Refreshed(*window));
    auto* code = WidgetOf<QTreeWidget>(*window, *compiler.CodeListView[0]);
    QVERIFY(code);
    QVERIFY(code->topLevelItemCount() >= 6);
    QCOMPARE(code->topLevelItem(2)->text(1), QString("MAIN PROGRAM"));
    QVERIFY(SaveWidgetPicture(*window, ScreenshotPath("compile_listed.png")));

    // The tables a richer program leaves: a routine, and two classes, one inheriting.
    CompilerState& s = sim.Compiler;
    // Only slot 0 is rewritten, starting from a blank entry so that nothing from the compile above
    // remains in it. Its ClassIndex of 0 ties the routine to SHAPE, the first class below.
    s.SubroutineTable[0] = SubroutineEntry{};
    s.SubroutineTable[0].Name = s.SubroutineTable[0].BareName = "AREA";
    s.SubroutineTable[0].StartAddress = 0;
    s.SubroutineTable[0].EndAddress = 11;
    s.SubroutineTable[0].SourceLine = 4;
    s.SubroutineTable[0].ClassIndex = 0;
    s.SubroutineTable[0].Visibility = 1;
    s.SubroutineCount = 1;
    s.ClassTable.assign(2, ClassEntry{});
    s.ClassTable[0].Name = "SHAPE";
    s.ClassTable[0].Members = {{"COUNT", VariableType::Integer, 0, 2}};
    s.ClassTable[0].MemberCount = 1;
    s.ClassTable[1].Name = "BOX";
    // Names SHAPE, at index 0, as the base, which is what places BOX beneath SHAPE in the class
    // tree.
    s.ClassTable[1].BaseClass = 0;
    // Set to 1 although the table has two entries: the value matches the last class's index,
    // whereas SubroutineCount above is 1 for a single routine at index 0.
    s.ClassCount = 1;

    SymbolTableForm& symbols = sim.SymbolTableWindow();
    FormWindow* symbolWindow = Shown(symbols);
    QVERIFY(symbolWindow);
    auto* symbolList = WidgetOf<QTreeWidget>(*symbolWindow, symbols.SymbolTableListView);
    // The two rows are A and S, declared in the source compiled above; the entries written by hand
    // add no symbols.
    QVERIFY(symbolList && symbolList->topLevelItemCount() == 2);
    QCOMPARE(symbolList->topLevelItem(0)->text(0), QString("A"));
    QVERIFY(SaveWidgetPicture(*symbolWindow, ScreenshotPath("symbol_table.png")));

    SubFunListForm& routines = sim.SubFunListWindow();
    // Called after the table has been filled by hand, so that the list shows the AREA routine.
    routines.DisplaySubList();
    FormWindow* routineWindow = Shown(routines);
    QVERIFY(routineWindow);
    auto* routineList = WidgetOf<QTreeWidget>(*routineWindow, routines.SubListView);
    QVERIFY(routineList && routineList->topLevelItemCount() == 1);
    QCOMPARE(routineList->topLevelItem(0)->text(7), QString("---"));
    QVERIFY(SaveWidgetPicture(*routineWindow, ScreenshotPath("subroutine_list.png")));

    ClassMapForm& classes = sim.ClassMapWindow();
    classes.DisplayClassMap();
    FormWindow* classWindow = Shown(classes);
    QVERIFY(classWindow);
    auto* classTree = WidgetOf<QTreeWidget>(*classWindow, classes.ClassMapTreeView);
    QVERIFY(classTree && classTree->topLevelItemCount() == 1);
    // The tree has a single top item, and SHAPE, which was given no base class, is its first
    // child. BOX comes last of SHAPE's three children.
    QTreeWidgetItem* shape = classTree->topLevelItem(0)->child(0);
    QCOMPARE(shape->text(0), QString("Class SHAPE"));
    QCOMPARE(shape->childCount(), 3);
    QCOMPARE(shape->child(2)->text(0), QString("Class BOX"));
    QCOMPARE(shape->background(0).color(), QColor(0, 0, 0));
    QVERIFY(SaveWidgetPicture(*classWindow, ScreenshotPath("class_map.png")));

    ASTForm& tree = sim.ASTWindow();
    FormWindow* treeWindow = Shown(tree);
    QVERIFY(treeWindow);
    auto* syntax = WidgetOf<QTreeWidget>(*treeWindow, tree.SyntaxMapTreeView);
    QVERIFY(syntax && syntax->topLevelItemCount() == 1);
    QCOMPARE(syntax->topLevelItem(0)->text(0), QString("Root AST"));
    // A root without children would mean that the compile left no syntax tree to show.
    QVERIFY(syntax->topLevelItem(0)->childCount() > 0);
    QVERIFY(SaveWidgetPicture(*treeWindow, ScreenshotPath("syntax_tree.png")));

    // Its close box takes the window away; the next use makes it again, empty.
    treeWindow->close();
    // The form pointer must already be null when close() returns. From here on the form is fetched
    // again through ASTWindow(), and the earlier tree and treeWindow must not be used.
    QVERIFY(!sim.ASTFrm);
    QVERIFY(Shown(sim.ASTWindow()));
    // The new form starts with no nodes even though the program compiled above has not been
    // replaced, so reopening the window does not fill it.
    QCOMPARE(sim.ASTWindow().SyntaxMapTreeView.Count(), 0);
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(CompileResultsTests)

}  // namespace pentavore
#include "compile_results_view_test.moc"
