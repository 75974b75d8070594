#include "shell/view/qt_platform.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "shell/controls.h"
#include "shell/scoped_value.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_conversions.h"

namespace pentavore {

bool AskWithPrintDialog(QPrinter& printer);

namespace {

QMessageBox::StandardButtons ButtonsOf(int style) {
  switch (style & 0x0F) {
    case MessageStyle::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageStyle::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MessageStyle::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default:
      return QMessageBox::Ok;
  }
}

QMessageBox::Icon IconOf(int style) {
  switch (style & 0x70) {
    case MessageStyle::Critical:
      return QMessageBox::Critical;
    case MessageStyle::Question:
      return QMessageBox::Question;
    case MessageStyle::Exclamation:
      return QMessageBox::Warning;
    case MessageStyle::Information:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A box closed without a button (Escape, the title bar) gives the answer of its
// cancelling button.
Answer AnswerOf(int pressed, int style) {
  switch (pressed) {
    case QMessageBox::Ok:
      return Answer::Ok;
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Cancel:
      return Answer::Cancel;
    default: {
      const int buttons = style & 0x0F;
      if (buttons == MessageStyle::YesNo) return Answer::No;
      if (buttons == MessageStyle::OkCancel || buttons == MessageStyle::YesNoCancel) return Answer::Cancel;
      return Answer::Ok;
    }
  }
}

}  // namespace

// The event loop resumes the tasks whose waits have ended each time it has run the events
// pending and is about to sleep, whichever loop it is: the application's, or a dialog's.
// A pass of the events that does not sleep (a yield) resumes them too, unless a task
// yields: a yield inside a task lets events run, not other tasks.
QtPlatform::QtPlatform() : AskForPrinter(AskWithPrintDialog) {
  Clock_.start();
  WorkingFolder_ = ToCore(QDir::currentPath());
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    Resumers_[0] = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { Tasks().ResumeReady(); });
    Resumers_[1] = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
      if (!Tasks().InsideTask()) Tasks().ResumeReady();
    });
  }
}

QtPlatform::~QtPlatform() {
  for (const QMetaObject::Connection& resumer : Resumers_) QObject::disconnect(resumer);
  SetMousePointer(MousePointer::Default);
  for (auto& [timer, qtTimer] : Timers_) qtTimer->stop();
}

void QtPlatform::RegisterWindow(const Form& form, QWidget& window) {
  std::erase_if(Windows_, [](const auto& entry) { return entry.second.isNull(); });
  Windows_[&form] = &window;
  for (const WindowExtra& extra : WindowExtras_) extra(window);
}

QWidget* QtPlatform::WindowOf(const Form& form) const {
  const auto found = Windows_.find(&form);
  return found == Windows_.end() ? nullptr : found->second.data();
}

// Inside a task the box is shown and waited for as any wait is, so that what runs meanwhile
// (another OS's cycle, an animation) needs no loop of the box's own to end first.
Answer QtPlatform::MessageBox(const std::string& Prompt, int Style, const std::string& Title, bool Foreground) {
  const ScopedCount open(BoxesOpen_);
  QMessageBox box(IconOf(Style), ToQt(Title), ToQt(Prompt), ButtonsOf(Style), QApplication::activeWindow());
  if (Foreground) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
  }
  if (!Tasks().InsideTask()) return AnswerOf(box.exec(), Style);
  std::optional<int> pressed;
  QObject::connect(&box, &QDialog::finished, [&pressed](int result) { pressed = result; });
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  WaitUntil([&pressed] { return pressed.has_value(); });
  return AnswerOf(*pressed, Style);
}

void QtPlatform::SetMousePointer(MousePointer Pointer) {
  if (Pointer == Pointer_) return;
  if (Pointer_ != MousePointer::Default) QApplication::restoreOverrideCursor();
  if (Pointer == MousePointer::Hourglass) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (Pointer == MousePointer::Hand) QApplication::setOverrideCursor(Qt::PointingHandCursor);
  Pointer_ = Pointer;
}

// Changing a window's flags hides it; a shown window is shown again.
void QtPlatform::SetTopMost(Form& Window, bool TopMost) {
  QWidget* window = WindowOf(Window);
  if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == TopMost) return;
  const bool shown = window->isVisible();
  window->setWindowFlag(Qt::WindowStaysOnTopHint, TopMost);
  if (shown) window->show();
}

void QtPlatform::SendToBack(Form& Window) {
  if (QWidget* window = WindowOf(Window)) window->lower();
}

void QtPlatform::BringToFront(Form& Window) {
  if (QWidget* window = WindowOf(Window)) window->raise();
}

// The form is shown through the core, so that its Visible stays true to the screen.
void QtPlatform::BringToForeground(Form& Window) {
  Window.Show();
  QWidget* window = WindowOf(Window);
  if (!window) return;
  LastForeground_ = window;
  window->show();
  window->raise();
  window->activateWindow();
}

void QtPlatform::TimerChanged(Timer& Which) {
  auto& timer = Timers_[&Which];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    // A host timer that ticks later than asked has the ticks it missed made up, one after
    // another. A tick may close the window that owns the timer: after one, only the
    // platform's own count and the Qt timer (stopped when the timer control went away,
    // restarted when its period changed) are looked at before the next.
    const QPointer<QTimer> qtTimer(timer.get());
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, &Which, qtTimer] {
      // While its last tick waits the timer does not tick: the ticks that fall due
      // meanwhile are made up once that tick has ended, as those of a late host timer are.
      if (Which.TickUnderWay()) return;
      if (!Tasks().InsideTask()) EventsRanInTick_ = Clock_.elapsed();
      const int interval = qtTimer->interval();
      const int ticks = Schedules_[&Which].TicksDue(Clock_.nsecsElapsed());
      for (int tick = 0; tick < ticks; ++tick) {
        if (tick > 0 && (!qtTimer || !qtTimer->isActive() || qtTimer->interval() != interval)) break;
        Which.Fire(Tasks());
      }
    });
  }
  if (!Which.Running()) {
    timer->stop();
    return;
  }
  if (!timer->isActive() || timer->interval() != Which.Interval()) {
    timer->start(Which.Interval());
    Schedules_[&Which].Start(Clock_.nsecsElapsed(), Which.Interval());
  }
}

// The timer control may be going away inside its own tick, so its Qt timer is stopped
// now and deleted once that tick has returned.
void QtPlatform::TimerRemoved(Timer& Which) {
  const auto found = Timers_.find(&Which);
  if (found == Timers_.end()) return;
  found->second->stop();
  found->second.release()->deleteLater();
  Timers_.erase(found);
  Schedules_.erase(&Which);
}

bool QtPlatform::TimerActive(const Timer& Which) const {
  const auto found = Timers_.find(&Which);
  return found != Timers_.end() && found->second->isActive();
}

// A tick returns to the event loop as soon as it is done, so inside one the events are let
// run only when the tick has gone on longer than a repaint period: a run clocked at 1 ms a
// tick does not pay for a pass of the event loop in every clock.
void QtPlatform::DoEvents() {
  constexpr qint64 kEventsPeriodInTick = 20;
  if (InsideTick()) {
    const qint64 now = Clock_.elapsed();
    if (now - EventsRanInTick_ < kEventsPeriodInTick) return;
    EventsRanInTick_ = now;
  }
  QCoreApplication::processEvents();
}

// Outside any task the origin is a person's.
bool QtPlatform::InsideTick() { return Tasks().CurrentOrigin() == CooperativeTasks::Origin::Timer; }

void QtPlatform::RunNextEvents() {
  EventsRanInTick_ = Clock_.elapsed();
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A wait needs no throttle: it has nothing to do until an event comes. A task hands
// control back to the event loop; anything else sleeps in a loop of its own.
void QtPlatform::WaitUntil(const std::function<bool()>& Done) {
  if (Tasks().InsideTask()) return Tasks().Suspend(Done);
  while (!Done()) RunNextEvents();
}

// A single-shot timer of its own ends the sleep when the time is up, if no other event
// has come by then.
void QtPlatform::WaitFor(int Milliseconds) {
  if (Milliseconds <= 0) return;
  QTimer wake;
  wake.setTimerType(Qt::PreciseTimer);
  wake.setSingleShot(true);
  wake.start(Milliseconds);
  WaitUntil([&wake] { return !wake.isActive(); });
}

void QtPlatform::Sleep(int Milliseconds) { QThread::msleep(static_cast<unsigned long>(std::max(0, Milliseconds))); }

// Wraps like a 32-bit millisecond counter.
int32_t QtPlatform::TickCount() const { return static_cast<int32_t>(static_cast<uint32_t>(Clock_.elapsed())); }

void QtPlatform::BeginTimerResolution(int) { ++ResolutionRequests_; }

void QtPlatform::EndTimerResolution(int) {
  if (ResolutionRequests_ > 0) --ResolutionRequests_;
}

bool QtPlatform::SaveWindowPicture(Form& Window, const std::string& Path) {
  QWidget* window = WindowOf(Window);
  return window && SaveWidgetPicture(*window, ToQt(Path));
}

void QtPlatform::Beep(int, int) { QApplication::beep(); }

void QtPlatform::AddWindowExtra(WindowExtra Extra) { WindowExtras_.push_back(std::move(Extra)); }

// Qt lists the filters as "description;;description"; each description already names its
// pattern.
std::optional<FileDialogChoice> QtPlatform::ShowSaveDialog(const FileDialogRequest& Request) {
  const QStringList parts = ToQt(Request.Filter).split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i < parts.size(); i += 2) filters << parts[i];
  QFileDialog dialog(QApplication::activeWindow(), ToQt(Request.Title), ToQt(Request.FileName));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  if (Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[Request.FilterIndex - 1]);
  QString suffix = ToQt(Request.DefaultExt);
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !Request.AskBeforeOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FileDialogChoice{ToCore(dialog.selectedFiles().first()),
                          static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

bool QtPlatform::SaveWindowBitmap(Form& Window, const std::string& Path) {
  QWidget* window = WindowOf(Window);
  if (!window) return false;
  if (auto* formWindow = qobject_cast<FormWindow*>(window)) formWindow->RefreshNow();
  return window->grab().save(ToQt(Path), "BMP");
}

}  // namespace pentavore
