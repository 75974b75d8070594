// The Qt host: message boxes answer with the button pressed, timers tick while their
// control runs (late ticks made up) and stop with it, waits sleep until the event that ends
// them, and window order and the pointer reach Qt.

#include "shell/view/qt_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

#include "shell/form.h"
#include "shell/view/form_window.h"
#include "view_tests.h"

Q_DECLARE_METATYPE(pentavore::Answer)

namespace pentavore {
namespace {

class ToolForm : public Form {
 public:
  ToolForm() : Form("ToolForm") { SetCaption("Tool"); }
};

// Presses a button of the next message box once it is up, and remembers what it showed.
struct BoxAnswerer {
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  QString Title, Text;

  void Press(QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      Icon = box->icon();
      Buttons = box->standardButtons();
      Title = box->windowTitle();
      Text = box->text();
      if (button == QMessageBox::NoButton)
        box->reject();
      else
        box->button(button)->click();
    });
  }
};

class QtPlatformTests : public QObject {
  Q_OBJECT

 private slots:
  void MessageBoxAnswersWithThePressedButton_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("OK, information") << 64 << int(QMessageBox::Ok) << int(QMessageBox::Ok)
                                     << int(QMessageBox::Information) << Answer::Ok;
    QTest::newRow("OK/Cancel, critical, Cancel")
        << 1 + 16 << int(QMessageBox::Cancel) << int(QMessageBox::Ok | QMessageBox::Cancel)
        << int(QMessageBox::Critical) << Answer::Cancel;
    QTest::newRow("Yes/No, question, Yes") << 4 + 32 << int(QMessageBox::Yes) << int(QMessageBox::Yes | QMessageBox::No)
                                           << int(QMessageBox::Question) << Answer::Yes;
    QTest::newRow("Yes/No, warning, No") << 4 + 48 << int(QMessageBox::No) << int(QMessageBox::Yes | QMessageBox::No)
                                         << int(QMessageBox::Warning) << Answer::No;
    QTest::newRow("OK/Cancel dismissed") << 1 << int(QMessageBox::NoButton)
                                         << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::NoIcon)
                                         << Answer::Cancel;
  }

  void MessageBoxAnswersWithThePressedButton() {
    QFETCH(int, style);
    QFETCH(int, press);
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(Answer, answer);
    QtPlatform platform;
    BoxAnswerer answerer;
    answerer.Press(QMessageBox::StandardButton(press));
    QCOMPARE(platform.MessageBox("Proceed?", style, "Pentavore", true), answer);
    QCOMPARE(int(answerer.Buttons), buttons);
    QCOMPARE(int(answerer.Icon), icon);
    QCOMPARE(answerer.Title, QString("Pentavore"));
    QCOMPARE(answerer.Text, QString("Proceed?"));
  }

  void TimerTicksWhileItRuns() {
    QtPlatform platform;
    Timer timer("CycleTimer", 2);
    int ticks = 0;
    timer.Tick = [&ticks] { ++ticks; };
    timer.Attach(platform);
    QVERIFY(!platform.TimerActive(timer));
    timer.SetEnabled(true);
    QTRY_VERIFY(ticks >= 3);
    timer.SetEnabled(false);
    QVERIFY(!platform.TimerActive(timer));
    const int stopped = ticks;
    QTest::qWait(10);
    QCOMPARE(ticks, stopped);
    timer.SetInterval(0);
    timer.SetEnabled(true);
    QVERIFY(!platform.TimerActive(timer));
  }

  // A tick may close the window that owns its timer.
  void TimerMayGoAwayInItsOwnTick() {
    QtPlatform platform;
    auto timer = std::make_unique<Timer>("BackupTimer", 1);
    int ticks = 0;
    timer->Tick = [&] {
      ++ticks;
      timer.reset();
    };
    timer->Attach(platform);
    timer->SetEnabled(true);
    QTRY_VERIFY(!timer);
    QTest::qWait(10);
    QCOMPARE(ticks, 1);
  }

  // A tick that keeps the host past several periods has the periods it missed made up,
  // one tick after another without the event loop between them; a tick that stops its
  // timer gets none made up after it.
  void LateTicksAreMadeUpUntilTheTimerStops() {
    QtPlatform platform;
    Timer timer("CycleTimer", 1);
    int ticks = 0, madeUp = 0, stoppedAt = -1;
    bool loopRan = true;
    timer.Tick = [&] {
      if (!loopRan) ++madeUp;
      loopRan = false;
      QMetaObject::invokeMethod(qApp, [&loopRan] { loopRan = true; }, Qt::QueuedConnection);
      if (++ticks % 10 == 1) QThread::msleep(4);
      if (madeUp >= 3 && stoppedAt < 0) {
        timer.SetEnabled(false);
        stoppedAt = ticks;
      }
    };
    timer.Attach(platform);
    timer.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(!platform.TimerActive(timer), 5000);
    QTest::qWait(10);
    QCOMPARE(ticks, stoppedAt);
  }

  // A wait sleeps in the event loop and ends with the event that makes its condition true:
  // a timer's tick (also while the wait runs inside another timer's tick) or a posted
  // event, as a click is; a timed wait ends once its time has passed.
  void AWaitEndsWithTheEventThatMakesItsConditionTrue() {
    QtPlatform platform;
    Timer clock("Clock", 1), outer("Outer", 1);
    int ticks = 0;
    bool waited = false;
    clock.Tick = [&ticks] { ++ticks; };
    outer.Tick = [&] {
      outer.SetEnabled(false);
      platform.WaitUntil([&ticks] { return ticks >= 20; });
      waited = true;
    };
    clock.Attach(platform);
    outer.Attach(platform);
    clock.SetEnabled(true);
    outer.SetEnabled(true);
    QTRY_VERIFY(waited);
    QVERIFY(ticks >= 20);

    clock.SetEnabled(false);
    bool clicked = false;
    QMetaObject::invokeMethod(qApp, [&clicked] { clicked = true; }, Qt::QueuedConnection);
    platform.WaitUntil([&clicked] { return clicked; });

    const int32_t start = platform.TickCount();
    platform.WaitFor(30);
    QVERIFY(platform.TickCount() - start >= 30);
  }

  void FindsAndOrdersTheWindowOfAForm() {
    QtPlatform platform;
    ToolForm tool;
    QPointer<FormWindow> window = new FormWindow(tool);
    platform.RegisterWindow(tool, *window);
    QCOMPARE(platform.WindowOf(tool), window.data());

    platform.BringToForeground(tool);
    QVERIFY(tool.Visible());
    QVERIFY(window->isVisible());
    platform.SetTopMost(tool, true);
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window->isVisible());
    platform.SetTopMost(tool, false);
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    delete window;
    QCOMPARE(platform.WindowOf(tool), nullptr);
    platform.BringToFront(tool);
    QVERIFY(!platform.SaveWindowPicture(tool, ScreenshotPath("no_window.png").toStdString()));
  }

  void MousePointerShowsTheHourglass() {
    QtPlatform platform;
    platform.SetMousePointer(MousePointer::Hourglass);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    platform.SetMousePointer(MousePointer::Hourglass);
    platform.SetMousePointer(MousePointer::Default);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(platform.GetMousePointer(), MousePointer::Default);
  }
};

}  // namespace

PENTAVORE_VIEW_TESTS(QtPlatformTests)

}  // namespace pentavore

#include "qt_platform_test.moc"
