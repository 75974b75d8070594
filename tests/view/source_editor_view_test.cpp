// The source editor in the window: a source coloured as it is typed, with automatic
// indentation, and the right-click menu shown at the mouse with its items' states.

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

  // A click or a drag in the box and the keys after it, all waiting in the queue while the
  // window is busy (events not yet run, or a compilation under way): the keys land where
  // the mouse put the caret or replace what it selected, in the order they were made. A
  // drag that starts inside the selection selects anew (the box drags no text); a click
  // past the end of a line that a key shortened meanwhile leaves its line break whole.
  void ClicksDragsAndKeysReachTheBoxInOrder_data() {
    QTest::addColumn<int>("start");  // the selection before, in the second line
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("before");  // keys made before the mouse
    QTest::addColumn<bool>("dragged");
    QTest::addColumn<bool>("compiling");
    QTest::addColumn<QString>("line");
    QTest::newRow("click, then keys") << 0 << 0 << "" << false << false << "B = 2XYZQ";
    QTest::newRow("drag, then keys") << 0 << 0 << "" << true << false << "BXYZQ";
    QTest::newRow("drag from inside the selection, then keys") << 0 << 5 << "" << true << false << "BXYZQ";
    QTest::newRow("Backspace, click at the shown end, keys") << 5 << 0 << "\b" << false << false << "B = XYZQ";
    QTest::newRow("click, then keys, during a compilation") << 0 << 0 << "" << false << true << "B = 2XYZQ";
    QTest::newRow("drag, then keys, during a compilation") << 0 << 0 << "" << true << true << "BXYZQ";
  }
  void ClicksDragsAndKeysReachTheBoxInOrder() {
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, before);
    QFETCH(bool, dragged);
    QFETCH(bool, compiling);
    QFETCH(QString, line);
    QPlainTextEdit* editor = Editor();
    QVERIFY(editor);
    RichText& box = Compiler->CurrentSourceBox();
    box.SetText("PROGRAM A\r\nB = 2\r\nEND\r\n");
    box.SetSelection(11 + start, length);
    QVERIFY(Refreshed(*Window));
    if (compiling) {
      App->Sim().Compiler.FastCompile = false;  // every token shown for a while
      auto* compile = WidgetOf<QPushButton>(*Window, Compiler->CompileCommandButton);
      QVERIFY(compile);
      QTest::mouseClick(compile, Qt::LeftButton);
      QVERIFY(QTest::qWaitFor([&] { return Compiler->CompilingSourceCode; }));
    }
    // Points of the second line, from where the box itself puts its caret.
    const QTextBlock second = editor->document()->findBlockByNumber(1);
    const auto pointAt = [&](int offset) {
      QTextCursor at(second);
      at.setPosition(second.position() + offset);
      return editor->cursorRect(at).center();
    };
    QWidget* area = editor->viewport();
    const auto postMouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
      QCoreApplication::postEvent(area, new QMouseEvent(type, at, area->mapToGlobal(at), Qt::LeftButton, held, {}));
    };
    const auto postKeys = [&](const QString& keys) {
      for (const QChar c : keys) {
        const auto key = c == '\b' ? Qt::Key_Backspace : static_cast<Qt::Key>(c.toUpper().unicode());
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, key, {}, QString(c)));
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, key, {}, QString(c)));
      }
    };
    const QPoint end = pointAt(second.length() - 1);
    postKeys(before);
    postMouse(QEvent::MouseButtonPress, dragged ? pointAt(1) : end, Qt::LeftButton);
    if (dragged) postMouse(QEvent::MouseMove, pointAt(3), Qt::LeftButton);
    if (compiling) {
      // The button stays down while the compilation selects its next token in the box.
      const auto shown = std::pair(box.SelStart(), box.SelLength());
      QVERIFY(QTest::qWaitFor(
          [&] { return std::pair(box.SelStart(), box.SelLength()) != shown && !Window->RefreshPending(); }));
    }
    if (dragged) postMouse(QEvent::MouseMove, end, Qt::LeftButton);
    postMouse(QEvent::MouseButtonRelease, end, Qt::NoButton);
    postKeys("XYZ");
    if (compiling) {
      // Once all that has been handed on (and waits for the compilation), the rest of the
      // compilation shows its tokens without pausing.
      bool handedOn = false;
      QMetaObject::invokeMethod(editor, [&handedOn] { handedOn = true; }, Qt::QueuedConnection);
      QVERIFY(QTest::qWaitFor([&] { return handedOn; }));
      QVERIFY(Compiler->CompilingSourceCode);
      App->Sim().Compiler.FastCompile = true;
    }
    QVERIFY(QTest::qWaitFor(
        [&] { return !Compiler->CompilingSourceCode && box.Text().find("XYZ") != std::string::npos; }, 20000));
    QVERIFY(Refreshed(*Window));
    // A key made once all that has run goes on from where the last one left the caret.
    postKeys("Q");
    QVERIFY(QTest::qWaitFor([&] { return box.Text().find('Q') != std::string::npos; }));
    QCOMPARE(QString::fromStdString(box.Text()), "PROGRAM A\r\n" + line + "\r\nEND\r\n");
  }

  // Ctrl+Z on the widget, past the buffer's depth: each one gives back the text the box held
  // before the newest edit still held, and never takes a character the person still has.
  void CtrlZPastTheDepthGivesBackEarlierTexts() {
    QPlainTextEdit* editor = Editor();
    QVERIFY(editor);
    RichText& box = Compiler->CurrentSourceBox();
    editor->setFocus();
    std::vector<std::string> held{box.Text()};
    const auto type = [&](const QString& keys) {
      for (const QChar c : keys) {
        QTest::keyClicks(editor, QString(c));
        held.push_back(box.Text());
      }
    };
    type("abcdefghijklmnopqrstuvwxyz012345");
    QTest::keyClick(editor, Qt::Key_Home);
    type("xyz");
    for (int undo = 1; undo <= 34; ++undo) {
      QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
      const size_t back = held.size() - 1 - static_cast<size_t>(std::min(undo, 32));
      QCOMPARE(box.Text(), held[back]);
    }
  }

  // A literal typed on the widget, closed and left open, with both kinds of quote: Ctrl+Z
  // walks back through texts the box held, each one step back, down to the empty box.
  void CtrlZWalksBackThroughTypedLiterals() {
    QPlainTextEdit* editor = Editor();
    QVERIFY(editor);
    RichText& box = Compiler->CurrentSourceBox();
    editor->setFocus();
    std::vector<std::string> held{box.Text()};
    for (const QString line : {QString("WRITE(\"HI\")"), QString("A = 'x"), QString("B = 'y'"), QString("W(\"Z")}) {
      for (const QChar c : line) {
        QTest::keyClicks(editor, QString(c));
        if (box.Text() != held.back()) held.push_back(box.Text());
      }
      QTest::keyClick(editor, Qt::Key_End);
      QTest::keyClick(editor, Qt::Key_Return);
      held.push_back(box.Text());
    }
    QCOMPARE(box.Text(), std::string("WRITE(\"HI\")\r\nA = 'x'\r\nB = 'y'\r\nW(\"Z\"\r\n"));
    size_t at = held.size() - 1;
    while (at > 0) {
      QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
      const auto found = std::find(held.begin(), held.end(), box.Text());
      QVERIFY2(found != held.end() && static_cast<size_t>(found - held.begin()) + 1 == at, box.Text().c_str());
      --at;
    }
    QCOMPARE(box.Text(), std::string());
    QCOMPARE(Compiler->SourceTabs[static_cast<size_t>(Compiler->CurrentSourceIndex)].UndoCount, int16_t{0});
  }
};

PENTAVORE_VIEW_TESTS(SourceEditorViewTests)

}  // namespace
}  // namespace pentavore

#include "source_editor_view_test.moc"
