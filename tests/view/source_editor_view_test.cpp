// The source editor in the window: a source coloured as it is typed, with automatic
// indentation, and the right-click menu shown at the mouse with its items' states.

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/simulator.h"
#include "app/view/application.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

class SourceEditorViewTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;
  CompilerUserForm* Compiler = nullptr;
  FormWindow* Window = nullptr;

  QPlainTextEdit* Editor() const { return WidgetOf<QPlainTextEdit>(*Window, Compiler->CurrentSourceBox()); }

 private slots:
  void init() {
    App = StartedApplication();
    Compiler = App->Sim().CompilerUserFrm.get();
    Window = ShownWindow(*App, *Compiler);
    QVERIFY(Window);
  }
  void cleanup() { App.reset(); }

  void TypedSourceIsColouredAndTheMenuShowsAtTheMouse() {
    QPlainTextEdit* editor = Editor();
    QVERIFY(editor);
    editor->setFocus();
    QTest::keyClicks(editor, "PROGRAM Demo");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "  WHILE x < 10 % count to ten");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "WRITE \"Hi there");
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "END");
    RichText& box = Compiler->CurrentSourceBox();
    QCOMPARE(box.Text(), std::string("PROGRAM Demo\r\n  WHILE x < 10 % count to ten\r\n  WRITE \"Hi there\"\r\n  END"));
    QVERIFY(Refreshed(*Window));
    const QTextDocument& document = *editor->document();
    QCOMPARE(PaintedFormat(document, 0).foreground().color(), QColor(0, 0, 255));       // PROGRAM
    QCOMPARE(PaintedFormat(document, 8).foreground().color(), QColor(0, 0, 0));         // Demo
    QCOMPARE(PaintedFormat(document, 28).foreground().color(), QColor(0, 255, 0));      // %
    QCOMPARE(PaintedFormat(document, 51).foreground().color(), QColor(255, 0, 255));    // "Hi
    QCOMPARE(Compiler->LineNoTextBox.Text(), std::string("4"));
    QVERIFY(SaveWidgetPicture(*editor, ScreenshotPath("source_editor.png")));

    // The right button: the menu comes up at the mouse; it is pictured and dismissed.
    box.SetSelection(0, 7);
    QVERIFY(Refreshed(*Window));
    QStringList shown;
    bool enabledCopy = false, enabledPaste = true;
    // Looks again until the menu is up: it runs its own event loop while it is shown.
    std::function<void()> pictureMenu = [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) {
        QTimer::singleShot(50, pictureMenu);
        return;
      }
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        shown << action->text().section('\t', 0, 0);
        if (action->text().startsWith("Copy")) enabledCopy = action->isEnabled();
        if (action->text().startsWith("Paste")) enabledPaste = action->isEnabled();
      }
      // The window and the menu in one picture, the menu where it stands on the screen.
      QImage picture = Window->grab().toImage();
      QPainter painter(&picture);
      painter.drawPixmap(Window->mapFromGlobal(menu->pos()), menu->grab());
      painter.end();
      picture.save(ScreenshotPath("source_editor_menu.png"));
      menu->close();
    };
    QTimer::singleShot(100, pictureMenu);
    App->Host().SetClipboardText("");
    const QPoint at = editor->cursorRect().center();
    QTest::mousePress(editor->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(editor->viewport(), Qt::RightButton, {}, at);
    QCOMPARE(shown, (QStringList{"Undo", "Cut", "Copy", "Paste", "Delete"}));
    QVERIFY(enabledCopy);
    QVERIFY(!enabledPaste);
    QCOMPARE(box.SelLength(), 7);  // the right button moves no caret
  }

  // A click and keys while a compilation shows token after token in the box: the keys go
  // where the mouse put the caret, once the compilation has ended.
  void KeysTypedDuringACompileLandWhereClicked() {
    QPlainTextEdit* editor = Editor();
    QVERIFY(editor);
    RichText& box = Compiler->CurrentSourceBox();
    box.SetText("PROGRAM A\r\nEND\r\n");
    App->Sim().Compiler.FastCompile = false;  // every token shown for a while
    QVERIFY(Refreshed(*Window));
    auto* compile = WidgetOf<QPushButton>(*Window, Compiler->CompileCommandButton);
    QVERIFY(compile);
    QTest::mouseClick(compile, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return Compiler->CompilingSourceCode; }));
    const QTextCursor line(editor->document()->findBlockByNumber(1));
    const QPoint start = editor->cursorRect(line).center();
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, start);
    QTest::keyClicks(editor, "WW");
    QVERIFY(Compiler->CompilingSourceCode);
    QVERIFY(QTest::qWaitFor([&] { return !Compiler->CompilingSourceCode; }, 20000));
    QVERIFY(QTest::qWaitFor([&] { return box.Text().find("WW") != std::string::npos; }));
    QCOMPARE(box.Text(), std::string("PROGRAM A\r\nWWEND\r\n"));
  }
};

PENTAVORE_VIEW_TESTS(SourceEditorViewTests)

}  // namespace
}  // namespace pentavore

#include "source_editor_view_test.moc"
