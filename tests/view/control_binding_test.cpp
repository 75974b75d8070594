// The bindings of the kinds the builder's own test leaves out: editors, rich text,
// option buttons, list boxes and the two range controls, each both ways.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "shell/form.h"
#include "view_tests.h"

namespace pentavore {
namespace {

// Builds a small form with one control of several kinds, shows it in a real FormWindow and checks
// that model and widgets agree in both directions. Typing and clicking act on the widgets and are
// read from the model at once. Values set in the model are looked for in the widgets after
// Refreshed. The form counts the events its controls raise, so the tests can also tell that a
// refresh does not echo a change back as a new event.
class EditorForm : public Form {
 public:
  TextBox NameText{"NameText"};
  TextBox NotesText{"NotesText"};
  RichText LogText{"LogText"};
  StatusBar Status{"Status"};
  Frame ByteOrderFrame{"ByteOrderFrame", "Byte order"};
  OptionButton LittleOption{"LittleOption", "LITTLE"};
  OptionButton BigOption{"BigOption", "BIG"};
  ListBox NamesList{"NamesList", {"alpha", "beta", "gamma"}};
  Slider SpeedSlider{"SpeedSlider", 1, 10, 5};
  ProgressBar Progress{"Progress"};

  // Raised by the handlers set in the constructor. The tests compare exact totals, so an event
  // raised twice or by a mere refresh shows up.
  int NameChanges = 0, OptionClicks = 0, ListClicks = 0, SpeedChanges = 0;

  EditorForm() : Form("EditorForm") {
    SetCaption("Editors");
    // Add returns the control it was given, which lets the position be set in the same statement.
    Add(NameText).Move(120, 120, 3000, 300);
    NameText.Caption = "Name";
    Add(NotesText).Move(120, 600, 3000, 1200);
    NotesText.MultiLine = true;
    Add(LogText).Move(3300, 120, 4000, 1680);
    Add(ByteOrderFrame).Move(120, 1800, 3000, 600);
    // With the frame as parent, the position counts from the frame's corner: the options sit at
    // 240 inside a frame that itself stands at 1800.
    Add(LittleOption, &ByteOrderFrame).Move(120, 240, 1200, 300);
    Add(BigOption, &ByteOrderFrame).Move(1440, 240, 1200, 300);
    Add(NamesList).Move(120, 2520, 2000, 1200);
    Add(SpeedSlider).Move(2400, 2400, 3000, 450);
    SpeedSlider.MinCaption = "Slow";
    SpeedSlider.MaxCaption = "Fast";
    Add(Progress).Move(2400, 3000, 3000, 300);
    Add(Status).Move(0, 5600, 9000, 400);
    NameText.ChangeEvent = [this] { ++NameChanges; };
    // Both options share one handler, so OptionClicks is the sum over the pair.
    LittleOption.Click = BigOption.Click = [this] { ++OptionClicks; };
    NamesList.Click = [this] { ++ListClicks; };
    SpeedSlider.ChangeEvent = [this] { ++SpeedChanges; };
    LittleOption.SetValue(true);
    // The handlers are already attached when LittleOption is chosen above, so a click raised by
    // that call would be counted; the tests need to start from zero.
    OptionClicks = 0;
  }
};

class ControlBindingTests : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<EditorForm> Editor;
  // The QPointer turns null by itself once the window is destroyed.
  QPointer<FormWindow> Window;

  template <typename W>
  W* WidgetOf(const Control& control) const {
    // The qualified name is needed because this member hides the free function of the same name,
    // which also wants the window.
    return pentavore::WidgetOf<W>(*Window, control);
  }

 private slots:
  void init() {
    Editor = std::make_unique<EditorForm>();
    Window = new FormWindow(*Editor);
    // The form is shown through the model; the window bound to it just before has to follow, and
    // the next line waits for that.
    Editor->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Window));
  }

  void cleanup() { Editor.reset(); }

  void TypedTextReachesTheCore() {
    // A captioned text box has two widgets, a label and an editor, and the type asked for decides
    // which one is returned.
    QCOMPARE(WidgetOf<QLabel>(Editor->NameText)->text(), QString("Name"));
    QTest::keyClicks(WidgetOf<QLineEdit>(Editor->NameText), "R01");
    QCOMPARE(Editor->NameText.Text(), std::string("R01"));
    // One event for each of the three keys.
    QCOMPARE(Editor->NameChanges, 3);

    auto* notes = WidgetOf<QPlainTextEdit>(Editor->NotesText);
    QTest::keyClicks(notes, "one");
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, "two");
    QCOMPARE(Editor->NotesText.Text(), std::string("one\r\ntwo"));

    Editor->NotesText.SetText("a\r\nb");
    Editor->NameText.Locked = true;
    // Locked stops typing only; the program can still set the text.
    Editor->NameText.SetText("R02");
    QVERIFY(Refreshed(*Window));
    QCOMPARE(notes->toPlainText(), QString("a\nb"));
    QVERIFY(WidgetOf<QLineEdit>(Editor->NameText)->isReadOnly());
    // SetText has raised one more event, 3 to 4, and carrying R02 into the widget has added none.
    QCOMPARE(Editor->NameChanges, 4);
  }

  void RichTextGrowsAndStartsAfreshAfterAClear() {
    auto* log = WidgetOf<QTextEdit>(Editor->LogText);
    Editor->LogText.Append({"Process 1 ", 0x000000});
    Editor->LogText.Append({"terminated", 0x0000FF, true});
    QVERIFY(Refreshed(*Window));
    QCOMPARE(log->toPlainText(), QString("Process 1 terminated"));
    // The first run is ten characters long, so position 11 is the second letter of "terminated".
    const QTextCharFormat terminated = PaintedFormat(*log->document(), 11);
    QCOMPARE(terminated.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(terminated.fontWeight(), int(QFont::Bold));

    // The clear and three appends fall between two refreshes, so the widget has to drop the old
    // text although it never saw the box empty.
    Editor->LogText.Clear();
    Editor->LogText.Append({"Process 2 ", 0});
    Editor->LogText.Append({"started", 0});
    Editor->LogText.Append({" again", 0});
    QVERIFY(Refreshed(*Window));
    QCOMPARE(log->toPlainText(), QString("Process 2 started again"));
  }

  // A log grows by appends between refreshes; a recolouring, a carriage return that
  // becomes half of a line break, and a clear come between them.
  void RichTextKeepsUpWithALogThatGrows() {
    auto* log = WidgetOf<QTextEdit>(Editor->LogText);
    RichText& text = Editor->LogText;
    text.Append({"P1 ready\r\n", 0});
    QVERIFY(Refreshed(*Window));
    text.Append({"P1 ", 0});
    text.Append({"ended\r\n", 0x0000FF, true});
    QVERIFY(Refreshed(*Window));
    QCOMPARE(log->toPlainText(), QString("P1 ready\nP1 ended\n"));
    // In the Qt document the first line takes 0 to 7, its break 8 and "P1 " 9 to 11, so 12 is the
    // first letter of "ended".
    QCOMPARE(PaintedFormat(*log->document(), 12).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(PaintedFormat(*log->document(), 12).fontWeight(), int(QFont::Bold));

    // The carriage return is shown before its line feed arrives. When the next append begins with
    // the line feed, the two must join into one break, giving four blocks and not five.
    text.Append({"P2 ready\r", 0});
    QVERIFY(Refreshed(*Window));
    text.Append({"\nP2 runs", 0});
    // This recolours text that is already on the screen, so adding the new text alone would not
    // bring the widget up to date.
    text.SetRangeFormat(0, 2, {0x00FF00});
    QVERIFY(Refreshed(*Window));
    QCOMPARE(log->toPlainText(), QString("P1 ready\nP1 ended\nP2 ready\nP2 runs"));
    QCOMPARE(log->document()->blockCount(), 4);
    QCOMPARE(PaintedFormat(*log->document(), 0).foreground().color(), QColor(0, 255, 0));
    // The earlier red run must survive both the recolouring before it and the text added after it.
    QCOMPARE(PaintedFormat(*log->document(), 12).foreground().color(), QColor(255, 0, 0));

    text.Clear();
    text.Append({"P3 ready", 0});
    QVERIFY(Refreshed(*Window));
    QCOMPARE(log->toPlainText(), QString("P3 ready"));
    // Black again: the green that position 0 had before the clear must not carry over to the new
    // text.
    QCOMPARE(PaintedFormat(*log->document(), 0).foreground().color(), QColor(0, 0, 0));
  }

  void OptionsAndRangesReachTheCore() {
    auto* little = WidgetOf<QRadioButton>(Editor->LittleOption);
    auto* big = WidgetOf<QRadioButton>(Editor->BigOption);
    // A radio button need not react over its full width, so the click is aimed at the round
    // indicator near the left edge.
    const QPoint indicator(6, big->height() / 2);
    QTest::mouseClick(big, Qt::LeftButton, {}, indicator);
    QVERIFY(Editor->BigOption.Value());
    QVERIFY(!Editor->LittleOption.Value());
    // Clicking the option that is already chosen must neither clear it nor raise another click, so
    // the count stays at 1.
    QTest::mouseClick(big, Qt::LeftButton, {}, indicator);
    QVERIFY(Refreshed(*Window));
    QVERIFY(big->isChecked());
    QVERIFY(!little->isChecked());
    QCOMPARE(Editor->OptionClicks, 1);

    auto* slider = WidgetOf<QSlider>(Editor->SpeedSlider);
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QTest::keyClick(slider, Qt::Key_Right);
    // The arrow key moves the slider by one step from its starting value of 5.
    QCOMPARE(Editor->SpeedSlider.Value(), 6);
    QCOMPARE(Editor->SpeedChanges, 1);

    Editor->SpeedSlider.SetValue(9);
    Editor->Progress.SetValue(40);
    Editor->Status.SetText("Ready");
    QVERIFY(Refreshed(*Window));
    QCOMPARE(slider->value(), 9);
    QCOMPARE(WidgetOf<QProgressBar>(Editor->Progress)->value(), 40);
    QCOMPARE(WidgetOf<QLabel>(Editor->Status)->text(), QString("Ready"));
    // The arrow key made the first change and SetValue(9) the second; moving the widget to 9
    // during the refresh must not count as a third.
    QCOMPARE(Editor->SpeedChanges, 2);
  }

  void ListBoxChoiceReachesTheCore() {
    auto* names = WidgetOf<QListWidget>(Editor->NamesList);
    QVERIFY(names);
    // Item rectangles are given in viewport coordinates, so the viewport receives the click. Item
    // 2 is "gamma".
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(2)).center());
    QCOMPARE(Editor->NamesList.ListIndex(), 2);
    QCOMPARE(Editor->ListClicks, 1);

    Editor->NamesList.AddItem("delta");
    QVERIFY(Refreshed(*Window));
    QCOMPARE(names->count(), 4);
    QCOMPARE(names->currentRow(), 2);
    // Adding an entry keeps the chosen row, and bringing the widget's list up to date must not
    // look like a click by the user.
    QCOMPARE(Editor->ListClicks, 1);
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(ControlBindingTests)

}  // namespace pentavore

#include "control_binding_test.moc"
