// The host's side of windows as a whole: the screen and the program's folder, pictures of
// windows, window states, keys sent to the application's own windows, focus and modal use.

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "shell/controls.h"
#include "shell/form.h"
#include "shell/view/form_window.h"
#include "shell/view/qt_conversions.h"
#include "shell/view/qt_platform.h"
#include "shell/view/virtual_keys.h"

namespace pentavore {
namespace {

WindowPicture PictureOf(const QImage& image) {
  WindowPicture picture;
  if (image.isNull()) return picture;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  picture.Width = rgb.width();
  picture.Height = rgb.height();
  picture.Pixels.reserve(static_cast<size_t>(picture.Width) * picture.Height);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) picture.Pixels.push_back(row[x] & 0x00FFFFFFu);
  }
  return picture;
}

// The text a key types, for the keys that type one.
QString TextOf(int qtKey) {
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
    return QString(QChar(qtKey)).toLower();
  if (qtKey == Qt::Key_Space) return QStringLiteral(" ");
  if (qtKey == Qt::Key_Return) return QStringLiteral("\r");
  return {};
}

}  // namespace

std::string QtPlatform::ProgramFolder() const { return ToCore(QCoreApplication::applicationDirPath()); }

int QtPlatform::ScreenWidth() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return TwipsOf(screen ? screen->geometry().width() : 1024);
}

// The inner area is drawn by the window itself; the frame only the screen has, so a
// picture of the whole window is copied from the screen where the platform allows it.
WindowPicture QtPlatform::CaptureWindowImage(Form& Window, bool Client, int Left, int Top, int Width, int Height) {
  QWidget* window = WindowOf(Window);
  if (!window || Width <= 0 || Height <= 0) return {};
  if (auto* formWindow = qobject_cast<FormWindow*>(window)) formWindow->RefreshNow();
  if (!Client) {
    QScreen* screen = window->screen();
    const QRect frame = window->frameGeometry();
    const QPixmap copied =
        screen ? screen->grabWindow(0, frame.x() + Left, frame.y() + Top, Width, Height) : QPixmap();
    if (!copied.isNull() && window->isVisible()) return PictureOf(copied.toImage());
  }
  return PictureOf(window->grab(QRect(Left, Top, Width, Height)).toImage());
}

// A minimised window is not in front of the user, even while it keeps the input.
bool QtPlatform::IsForegroundWindow(const Form& Window) const {
  const QWidget* window = WindowOf(Window);
  return window && window->isVisible() && !window->isMinimized() && window->isActiveWindow();
}

WindowState QtPlatform::GetWindowState(const Form& Window) const {
  const QWidget* window = WindowOf(Window);
  if (!window) return WindowState::Normal;
  if (window->isMinimized()) return WindowState::Minimised;
  if (window->isMaximized()) return WindowState::Maximised;
  return WindowState::Normal;
}

// A window given a state is shown in it, so the form is shown too.
void QtPlatform::SetWindowState(Form& Window, WindowState State) {
  Window.Show();
  QWidget* window = WindowOf(Window);
  if (!window) return;
  switch (State) {
    case WindowState::Minimised:
      window->showMinimized();
      break;
    case WindowState::Maximised:
      window->showMaximized();
      break;
    case WindowState::Normal:
      window->showNormal();
      break;
  }
}

QWidget* QtPlatform::KeyTarget() const {
  QWidget* active = QApplication::activeWindow();
  for (const auto& [form, window] : Windows_)
    if (window && window == active) return active;
  return LastForeground_ && LastForeground_->isVisible() ? LastForeground_.data() : nullptr;
}

// The key goes to the widget with the focus in that window, as a person's key would,
// and from there up to the window if the widget does not take it. It is posted, so it
// arrives when the event loop next runs.
void QtPlatform::SendKey(int VirtualKey, bool Down) {
  QWidget* window = KeyTarget();
  const int key = QtKeyOf(VirtualKey);
  if (!window || key == 0) return;
  QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
  QCoreApplication::postEvent(focus, new QKeyEvent(Down ? QEvent::KeyPress : QEvent::KeyRelease, key,
                                                   Qt::NoModifier, Down ? TextOf(key) : QString()));
}

void QtPlatform::SetFocus(Control& Which) {
  if (!Which.Owner()) return;
  auto* window = qobject_cast<FormWindow*>(WindowOf(*Which.Owner()));
  if (!window) return;
  if (QWidget* widget = window->WidgetOf(Which)) widget->setFocus(Qt::OtherFocusReason);
}

// Runs the event loop until the form is hidden or goes away; the other windows take no
// input meanwhile.
// The wait for the window to close is a wait like any other: inside a task it lets the
// event loop and the other tasks go on.
void QtPlatform::ShowModal(Form& Window) {
  bool gone = false, closed = false;
  const int watch = Window.Subscribe([&](Form::Event event) {
    if (event == Form::Event::Destroyed) gone = true;
    if (gone || (event == Form::Event::Visibility && !Window.Visible())) closed = true;
  });
  QPointer<QWidget> window = WindowOf(Window);
  if (window) window->setWindowModality(Qt::ApplicationModal);
  Window.Show();
  if (!gone && Window.Visible()) WaitUntil([&closed] { return closed; });
  if (gone) return;
  Window.Unsubscribe(watch);
  if (window) window->setWindowModality(Qt::NonModal);
}

}  // namespace pentavore
