// The console and the on-screen keyboard on the screen: program output is shown as plain
// text, keys typed in the input box or clicked on the keyboard reach the key ring.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/simulator.h"
#include "app/view/application.h"
#include "cpu/io_device_form.h"
#include "cpu/keyboard_form.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Sends output and keys through the console form and checks both the key ring and the widgets that
// show them. Output is handed to the form one value at a time and appears in the screen widget
// after a refresh. Keys go the other way, from the input box or the keyboard window into the ring,
// which ReadRing then empties. The console is shown in init, so every test starts with it on the
// screen.
class ConsoleWindowTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Application> App;

  IODeviceForm& Console() { return *App->Sim().IODeviceFrm; }
  // The cast is dereferenced at once, so this may be called only for a form that already has its
  // window in the host.
  FormWindow& WindowOf(Form& form) { return *qobject_cast<FormWindow*>(App->Host().WindowOf(form)); }

  // Takes characters until InputDataValid turns false. Reading removes them, so a test gets the
  // keys pressed since the last call.
  std::string ReadRing() {
    std::string read;
    while (Console().InputDataValid) read += static_cast<char>(Console().GetInputData(0, -1, false));
    return read;
  }

 private slots:
  void init() {
    App = StartedApplication();
    Console().Show();
    QVERIFY(QTest::qWaitForWindowExposed(&WindowOf(Console())));
  }

  void cleanup() { App.reset(); }

  void ProgramOutputIsShownAsPlainText() {
    for (char c : std::string("<b>not bold</b> & more")) Console().OutputToDisplay(0, -1, 0, 0, c, false);
    // Value 10 is the line feed, so what follows starts on a new line.
    Console().OutputToDisplay(0, -1, 0, 0, 10, false);
    // Here the value is written as a number: the screen shows the digits 42 and not an asterisk,
    // the character with code 42.
    Console().OutputToDisplay(0, -1, 0, 0, 42, true, true);
    FormWindow& window = WindowOf(Console());
    QVERIFY(Refreshed(window));
    auto* screen = WidgetOf<QPlainTextEdit>(window, Console().OutputTextBox);
    QCOMPARE(screen->toPlainText(), QString("<b>not bold</b> & more\n42"));
    QCOMPARE(screen->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(screen->palette().color(QPalette::Text), QColor(Qt::white));
    QCOMPARE(screen->font().bold(), true);
  }

  void KeysTypedInTheInputBoxGoToTheRing() {
    FormWindow& window = WindowOf(Console());
    auto* input = WidgetOf<QLineEdit>(window, Console().InputTextBox);
    QTest::keyClicks(input, "hi");
    QTest::keyClick(input, Qt::Key_Return);
    // Return arrives in the ring as a carriage return, after the letters in the order they were
    // typed.
    QCOMPARE(ReadRing(), std::string("hi\r"));
    QVERIFY(Refreshed(window));
    // The box keeps just the latest character: i has replaced h, and Return has left it in place.
    QCOMPARE(input->text(), QString("i"));
    Console().OutputToDisplay(0, -1, 0, 0, 'O', false);
    Console().OutputToDisplay(0, -1, 0, 0, 'K', false);
    QVERIFY(Refreshed(window));
    QVERIFY(SaveWidgetPicture(window, ScreenshotPath("console.png")));
  }

  void TheKeyboardTypesIntoTheConsole() {
    // The click opens the keyboard, so KeyboardFrm may be dereferenced only after it.
    Console().KbdCommandClick();
    KeyboardForm& keyboard = *Console().KeyboardFrm;
    FormWindow& keys = WindowOf(keyboard);
    QVERIFY(QTest::qWaitForWindowExposed(&keys));
    QTest::mouseClick(WidgetOf<QPushButton>(keys, keyboard.KeyCommand[12]), Qt::LeftButton);  // Q
    QTest::mouseClick(WidgetOf<QPushButton>(keys, keyboard.SpaceCommand), Qt::LeftButton);
    QTest::mouseClick(WidgetOf<QPushButton>(keys, keyboard.KeyCommand[0]), Qt::LeftButton);  // 1
    QCOMPARE(ReadRing(), std::string("Q 1"));
    QVERIFY(Refreshed(WindowOf(Console())));
    // A key clicked on the keyboard shows in the console's input box as a typed one does, again
    // only the latest.
    QCOMPARE(WidgetOf<QLineEdit>(WindowOf(Console()), Console().InputTextBox)->text(), QString("1"));
    QVERIFY(Refreshed(keys));
    QVERIFY(SaveWidgetPicture(keys, ScreenshotPath("keyboard.png")));
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(ConsoleWindowTests)

}  // namespace pentavore

#include "console_window_test.moc"
