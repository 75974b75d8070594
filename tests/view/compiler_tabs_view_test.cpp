// The compiler window with sources in tabs as a person uses it: tabs come and go with
// their boxes, the splitter bar is dragged, and text is typed, selected and coloured.

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_conversions.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Runs the compiler window of a freshly started application and compares two sides of it: the form
// model, reached through Compiler, and the Qt widgets, reached through Window. Input given to a
// widget is read back from the model, while a change made in the model is looked for in the
// widgets after Refreshed has let the window catch up. Compiler belongs to the simulator inside
// App, so it is valid only between init and cleanup. Text positions differ between the sides,
// because the model stores a line break as CR LF and Qt counts it as one character.
class CompilerTabsTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  CompilerUserForm* Compiler = nullptr;
  FormWindow* Window = nullptr;

  QTabBar* SourceTabBar() const { return WidgetOf<QTabBar>(*Window, Compiler->TabStrip1); }
  // Slots count from zero, like the tab indexes. The widget is looked up on each call, so no
  // pointer to it is kept across a refresh or the closing of a tab.
  QPlainTextEdit* SourceEditor(size_t slot) const {
    return WidgetOf<QPlainTextEdit>(*Window, *Compiler->SourceTextBox[slot]);
  }

  // Drags the splitter's bar by Dy pixels, as a person does with the mouse.
  void DragBar(int dy) {
    auto* splitter = WidgetOf<QSplitter>(*Window, Compiler->Splitter1);
    // Qt numbers a handle by the pane after it, and handle 0 is hidden, so the bar between the
    // first two panes is handle 1.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Mouse positions are relative to the handle, so a negative dy drags up and a positive one
    // down.
    QTest::mouseMove(handle, grip + QPoint(0, dy));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, dy));
  }

 private slots:
  void init() {
    App = StartedApplication();
    Compiler = App->Sim().CompilerUserFrm.get();
    Window = ShownWindow(*App, *Compiler);
    // Qt Test skips the test function when init fails, so the tests can use Window without a null
    // check of their own.
    QVERIFY(Window);
  }
  // Compiler and Window are left pointing at nothing usable here; the next init sets both again
  // before a test reads them.
  void cleanup() { App.reset(); }

  void ThreeTabsAndADraggedSplitter() {
    const std::string sources[] = {"PROGRAM FIRST\r\nVAR A INTEGER\r\nEND\r\n",
                                   "PROGRAM SECOND\r\nVAR B INTEGER\r\nEND\r\n",
                                   "PROGRAM THIRD\r\nVAR C INTEGER\r\nVAR D STRING(8)\r\nEND\r\n"};
    for (int slot = 0; slot < 3; ++slot) {
      // Slot 0 uses the tab the window starts with, so only slots 1 and 2 open one, named tab2.txt
      // and tab3.txt. A newly opened tab becomes the current one, which is why CurrentSourceBox
      // below is the box of this slot.
      if (slot > 0) Compiler->OpenSourceTab("C:\\work\\tab" + std::to_string(slot + 1) + ".txt", "", false);
      Compiler->CurrentSourceBox().SetText(sources[slot]);
      SourceCompiler(App->Sim()).CompileProgram(sources[slot], false, 0);
    }
    QVERIFY(Refreshed(*Window));
    QCOMPARE(SourceTabBar()->count(), 3);
    // The tab shows the file name alone, without the C:\work directory it was opened with.
    QCOMPARE(SourceTabBar()->tabText(2), QString("tab3.txt"));
    QCOMPARE(SourceTabBar()->currentIndex(), 2);
    QVERIFY(SourceEditor(2) && SourceEditor(2)->isVisible());
    QVERIFY(!SourceEditor(0)->isVisible());

    // Up past the lower limit: the bar stops at 20 per cent, and every tab's boxes follow.
    DragBar(-400);
    QCOMPARE(Compiler->Splitter1.Position(), 20);
    QVERIFY(Refreshed(*Window));
    auto* splitter = WidgetOf<QSplitter>(*Window, Compiler->Splitter1);
    // The first pane holds the source frame. The model keeps heights in its own units, so they go
    // through PixelsOf before they are compared with widget sizes.
    QCOMPARE(splitter->sizes().front(), PixelsOf(Compiler->SourceFrame.Height));
    // The boxes of slots 0 and 1 are hidden at this point, yet they must have been resized too, or
    // they would show the old height when their tab is chosen.
    for (size_t slot = 0; slot < 3; ++slot)
      QCOMPARE(Window->WidgetOf(*Compiler->ProgressTextBox[slot])->height(),
               PixelsOf(Compiler->ProgressTextBox[slot]->Height));
    DragBar(80);
    // Position is a percentage, so what 80 pixels amount to depends on the height of the splitter;
    // the test therefore checks a range and not one value.
    QVERIFY(Compiler->Splitter1.Position() > 20 && Compiler->Splitter1.Position() < 60);

    // Clicking a tab shows that tab's boxes.
    SourceTabBar()->setCurrentIndex(0);
    // The index is read before the refresh: the tab bar's signal reaches the model at once, and
    // only the showing of the boxes waits for the window to catch up.
    QCOMPARE(Compiler->CurrentSourceIndex, int16_t{0});
    QVERIFY(Refreshed(*Window));
    QVERIFY(SourceEditor(0)->isVisible());
    QCOMPARE(SourceEditor(0)->toPlainText(), QString("PROGRAM FIRST\nVAR A INTEGER\nEND\n"));
    QVERIFY(SaveWidgetPicture(*Window, ScreenshotPath("compiler_three_tabs.png")));
  }

  void ClosingATabTakesItsWidgetsAway() {
    // Together with the tab already there this gives slots 0 to 2, and the last one is current
    // when the close button is clicked.
    Compiler->NewSourceTab();
    Compiler->NewSourceTab();
    QVERIFY(Refreshed(*Window));
    // A QPointer turns null when its widget is destroyed, so the test can watch for the deletion
    // without touching freed memory.
    const QPointer<QWidget> source = Window->WidgetOf(*Compiler->SourceTextBox[2]);
    const QPointer<QWidget> code = Window->WidgetOf(*Compiler->CodeListView[2]);
    QVERIFY(source && code);
    Compiler->CloseCommand.RaiseClick();
    // qWaitFor keeps the event loop running, so a deletion that is put off until control returns
    // to the loop is still seen.
    QVERIFY(QTest::qWaitFor([&] { return source.isNull() && code.isNull(); }));
    QVERIFY(Refreshed(*Window));
    QCOMPARE(SourceTabBar()->count(), 2);
    // With the last of three tabs gone, the choice falls back to its left neighbour, index 1.
    QCOMPARE(SourceTabBar()->currentIndex(), 1);
    QVERIFY(SourceEditor(1)->isVisible());
  }

  void TypedTextSelectionsAndColoursGoBothWays() {
    RichText& box = Compiler->CurrentSourceBox();
    QPlainTextEdit* editor = SourceEditor(0);
    editor->setFocus();
    QTest::keyClicks(editor, "PROGRAM P");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "ENDX");
    QTest::keyClick(editor, Qt::Key_Backspace);
    // No refresh comes first: each key reaches the model as it is typed, and Return is stored
    // there as CR LF.
    QCOMPARE(box.Text(), std::string("PROGRAM P\r\nEND"));
    QVERIFY(Compiler->SourceTabs[0].ModifiedSinceSave);
    QVERIFY(Refreshed(*Window));
    // Refreshing after typing must leave the editor's text as it is, neither doubled nor cut.
    QCOMPARE(editor->toPlainText(), QString("PROGRAM P\nEND"));

    // The model's positions count the line break as two characters, Qt's as one.
    box.SetSelection(11, 3);
    // The range covers the seven letters of PROGRAM. Colours hold red in the lowest byte, so
    // 0xFF0000 is blue, and the flag after the colour makes the text bold.
    box.SetRangeFormat(0, 7, {0xFF0000, true});
    QVERIFY(Refreshed(*Window));
    QCOMPARE(editor->textCursor().selectedText(), QString("END"));
    QCOMPARE(PaintedFormat(*editor->document(), 0).foreground().color(), QColor(0, 0, 255));
    QCOMPARE(PaintedFormat(*editor->document(), 0).fontWeight(), int(QFont::Bold));
    // END is a keyword: the editor coloured it blue as it was typed.
    QCOMPARE(PaintedFormat(*editor->document(), 11).foreground().color(), QColor(0, 0, 255));
    // PaintedFormat takes positions in the Qt document. PROGRAM fills 0 to 6 and the blank 7, so 8
    // is the name P, which is no keyword and stays black.
    QCOMPARE(PaintedFormat(*editor->document(), 8).foreground().color(), QColor(0, 0, 0));

    const QTextCursor lineTwo(editor->document()->findBlockByNumber(1));
    // cursorRect is given in viewport coordinates, so the click has to go to the viewport and not
    // to the editor around it.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, editor->cursorRect(lineTwo).center());
    QVERIFY(QTest::qWaitFor([&] { return box.SelStart() == 11 && box.SelLength() == 0; }));
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    // The caret steps back over the line break, one character in Qt but two in the model, so the
    // selection grows from 11 down to 9 with length 2.
    QCOMPARE(box.SelStart(), 9);
    QCOMPARE(box.SelLength(), 2);

    // The progress box shows its text and takes none.
    RichText& progress = Compiler->CurrentProgressBox();
    // Red is the lowest byte of the colour, so 0x0000FF comes out as QColor(255, 0, 0) below.
    progress.InsertRunAtCaret({"Compile failed...", 0x0000FF, true});
    QVERIFY(Refreshed(*Window));
    auto* shown = WidgetOf<QTextEdit>(*Window, progress);
    QVERIFY(shown && shown->isReadOnly());
    QTest::keyClicks(shown, "x");
    QCOMPARE(progress.Text(), std::string("Compile failed..."));
    QCOMPARE(PaintedFormat(*shown->document(), 3).foreground().color(), QColor(255, 0, 0));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(CompilerTabsTests)

}  // namespace pentavore

#include "compiler_tabs_view_test.moc"
