/*
 * Builds a window from a form: the constructor makes the bindings, shows them once and only then
 * subscribes to the form. After that a change in the core passes through Noted into Dirty_, which
 * Refresh empties when called by the timer, by showEvent or on request. A person's actions go the
 * other way, through Perform to the form, whose reports come back to Follow and ControlsChanged.
 * Form_ turns null when the form goes, and event handlers test it before they use the form.
 */
#include "shell/view/form_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QShowEvent>

#include "shell/view/qt_conversions.h"
#include "shell/view/virtual_keys.h"

namespace pentavore {

// Averages the width of the 52 letters at 8 points. An average of 7.5 pixels gives 6 / 7.5 = 0.8,
// so a 10-point font is drawn at 8; a narrower face gives 1, never an enlargement.
double DesignFontScale(const QFont& face) {
  QFont probe(face);
  probe.setPointSizeF(8);
  const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const double average = QFontMetricsF(probe).horizontalAdvance(alphabet) / alphabet.size();
  return average > kDesignLetterWidth ? kDesignLetterWidth / average : 1.0;
}

FormWindow::FormWindow(Form& form, QWidget* parent, CooperativeTasks* Tasks)
    : QWidget(parent, Qt::Window), Tasks_(Tasks), Form_(&form), FontScale_(DesignFontScale(font())) {
  RefreshTimer_.setSingleShot(true);
  connect(&RefreshTimer_, &QTimer::timeout, this, &FormWindow::Refresh);
  setWindowTitle(ToQt(form.Caption()));
  ShowLook();
  for (Control* control : form.TopLevel()) Build(*control, *this);
  for (auto& binding : Bindings_) Noted(*binding, kEveryChange);
  // Called directly because ScheduleRefresh starts no timer before the first refresh or while the
  // window is hidden.
  Refresh();
  FitToForm();
  if (form.Left != 0 || form.Top != 0) MoveToForm();
  FormSubscription_ = form.Subscribe([this](Form::Event event) { Follow(event); });
  ControlsSubscription_ =
      form.SubscribeControls([this](Control& control, Form::ControlEvent event) { ControlsChanged(control, event); });
  ShowVisibility();
}

FormWindow::~FormWindow() {
  // A form that went first has taken its controls along, so there is nothing left to unsubscribe
  // from.
  if (!Form_) return;
  for (auto& [control, id] : Subscriptions_) control->Unsubscribe(id);
  Form_->Unsubscribe(FormSubscription_);
  Form_->UnsubscribeControls(ControlsSubscription_);
  Form_ = nullptr;
}

QWidget* FormWindow::WidgetOf(const Control& control) const {
  const auto found = BindingOf_.find(&control);
  return found == BindingOf_.end() ? nullptr : found->second->Widget();
}

void FormWindow::RefreshNow() { Refresh(); }

void FormWindow::Perform(std::function<void()> action) {
  if (Form_)
    Form_->Perform(Tasks_, std::move(action));
  else if (Tasks_)
    Tasks_->Start(std::move(action));
  else
    action();
}

void FormWindow::PerformIn(QWidget& widget, std::function<void()> action) {
  if (auto* window = qobject_cast<FormWindow*>(widget.window()))
    window->Perform(std::move(action));
  else
    action();
}

// Works down the tree: a binding that offers a child area has its control's children built inside
// that area. The subscription holds a bare pointer to the binding, so it must end before the
// binding does, as in Unbuild.
void FormWindow::Build(Control& control, QWidget& parent) {
  std::unique_ptr<ControlBinding> made = BindControl(control, parent, *this);
  if (!made) return;
  ControlBinding* binding = made.get();
  Bindings_.push_back(std::move(made));
  BindingOf_[&control] = binding;
  const int id = control.Subscribe([this, binding](Control&, Change what) { Noted(*binding, ChangeBit(what)); });
  Subscriptions_.emplace_back(&control, id);
  if (QWidget* area = binding->ChildArea())
    for (Control* child : static_cast<Container&>(control).Children()) Build(*child, *area);
}

void FormWindow::ControlsChanged(Control& control, Form::ControlEvent event) {
  if (event == Form::ControlEvent::Removed) {
    Unbuild(control);
    return;
  }
  if (BindingOf_.count(&control)) return;
  QWidget* parent = this;
  if (const Container* container = control.Parent()) {
    const auto found = BindingOf_.find(container);
    // A control inside a container not shown yet is built with its container.
    if (found == BindingOf_.end() || !found->second->ChildArea()) return;
    parent = found->second->ChildArea();
  }
  // Build may add a whole subtree, so all bindings from the old end on are noted: with 5 present,
  // a frame with two buttons adds numbers 5, 6 and 7.
  const size_t first = Bindings_.size();
  Build(control, *parent);
  for (size_t i = first; i < Bindings_.size(); ++i) Noted(*Bindings_[i], kEveryChange);
}

void FormWindow::Unbuild(Control& control) {
  const auto found = BindingOf_.find(&control);
  if (found == BindingOf_.end()) return;
  ControlBinding* binding = found->second;
  BindingOf_.erase(found);
  // Dirty_ holds bare pointers; one left here would be used by the next Refresh after the binding
  // is gone.
  std::erase(Dirty_, binding);
  std::erase_if(Subscriptions_, [&control](const std::pair<Control*, int>& subscription) {
    if (subscription.first != &control) return false;
    control.Unsubscribe(subscription.second);
    return true;
  });
  // Fetched before the binding is erased, as the pointer to the widget is stored in it.
  QWidget* widget = binding->Widget();
  std::erase_if(Bindings_, [binding](const std::unique_ptr<ControlBinding>& owned) { return owned.get() == binding; });
  if (!widget) return;
  widget->hide();
  // Deletion is put off because the removal may come from a signal of this very widget.
  widget->deleteLater();
}

void FormWindow::Follow(Form::Event event) {
  switch (event) {
    case Form::Event::Caption:
      setWindowTitle(ToQt(Form_->Caption()));
      break;
    case Form::Event::Visibility:
      ShowVisibility();
      break;
    case Form::Event::Size:
      FitToForm();
      break;
    case Form::Event::Destroyed:
      FormGone();
      break;
    case Form::Event::Position:
      MoveToForm();
      break;
    case Form::Event::Placed:
      break;
  }
}

void FormWindow::MoveToForm() { move(PixelsOf(Form_->Left), PixelsOf(Form_->Top)); }

// The form learns where the window stands and how much frame it has, without being told
// to move it back.
void FormWindow::NotePlacement() {
  if (!Form_) return;
  // The frame's size is the outer size less the client area: 816 pixels around 800 are noted as
  // 16, in twips.
  const QRect frame = frameGeometry();
  Form_->NotePlacement(TwipsOf(frame.x()), TwipsOf(frame.y()), TwipsOf(frame.width() - width()),
                       TwipsOf(frame.height() - height()));
}

void FormWindow::ShowLook() {
  // Changing window flags hides a window that is already shown, so this runs in the constructor,
  // ahead of ShowVisibility.
  if (Form_->ToolWindow) setWindowFlag(Qt::Tool, true);
  if (Form_->BackColour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColourOf(*Form_->BackColour));
    setPalette(palette);
    setAutoFillBackground(true);
  }
}

void FormWindow::FitToForm() {
  const QSize size(PixelsOf(Form_->ScaleWidth), PixelsOf(Form_->ScaleHeight));
  if (!Form_->Resizable)
    setFixedSize(size);
  else if (this->size() != size)
    resize(size);
}

void FormWindow::ShowVisibility() {
  if (!Form_->Visible()) {
    hide();
    return;
  }
  show();
}

// The form's controls are already gone when it says so: from here on the window
// touches nothing of it, and deletes itself once control is back in the event loop
// (it may be inside one of its own widgets' signals now).
void FormWindow::FormGone() {
  Form_ = nullptr;
  Subscriptions_.clear();
  FormSubscription_ = 0;
  Dirty_.clear();
  RefreshTimer_.stop();
  hide();
  deleteLater();
}

void FormWindow::Noted(ControlBinding& binding, Changes changes) {
  // Tested before Note, which sets the pending bits; the other way round, no binding would be
  // queued. This way each is queued once, however many changes follow.
  if (!binding.Pending()) Dirty_.push_back(&binding);
  binding.Note(changes);
  ScheduleRefresh();
}

void FormWindow::ScheduleRefresh() {
  // A running timer will cover this change too, and a hidden window leaves it in Dirty_ for
  // showEvent.
  if (RefreshTimer_.isActive() || !SinceRefresh_.isValid() || !isVisible()) return;
  // With 5 ms gone since the last refresh the timer waits 15; after 20 or more it fires on the
  // next turn of the event loop.
  const qint64 wait = kRefreshSpacingMs - SinceRefresh_.elapsed();
  RefreshTimer_.start(wait > 0 ? static_cast<int>(wait) : 0);
}

void FormWindow::Refresh() {
  RefreshTimer_.stop();
  if (!Form_ || Dirty_.empty()) return;
  // The list is moved out so that changes noted during the loop go into Dirty_ for a later refresh
  // and do not disturb the iteration.
  const std::vector<ControlBinding*> dirty = std::move(Dirty_);
  Dirty_.clear();
  // While this is set, ControlBinding::Act drops the signals that widgets emit as they are
  // updated.
  Refreshing_ = true;
  for (ControlBinding* binding : dirty) binding->Refresh();
  Refreshing_ = false;
  ++RefreshCount_;
  SinceRefresh_.start();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A size that already matches the form came from FitToForm and is not reported back; the
  // comparison is in pixels, the report in twips.
  if (!Form_ || (width() == PixelsOf(Form_->ScaleWidth) && height() == PixelsOf(Form_->ScaleHeight))) return;
  Form_->Resize(TwipsOf(width()), TwipsOf(height()));
}

void FormWindow::showEvent(QShowEvent* event) {
  Refresh();
  QWidget::showEvent(event);
  NotePlacement();
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  NotePlacement();
}

void FormWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // This event comes on losing activation as well as on gaining it; only gaining it is passed on.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && Form_)
    Perform([form = Form_] { form->FormActivate(); });
}

// Keys that no control took reach the window, and through it the form.
void FormWindow::keyPressEvent(QKeyEvent* event) {
  const int key = VirtualKeyOf(event->key());
  if (!Form_ || key == 0) return QWidget::keyPressEvent(event);
  Perform([form = Form_, key] { form->FormKeyDown(key); });
}

void FormWindow::keyReleaseEvent(QKeyEvent* event) {
  const int key = VirtualKeyOf(event->key());
  if (!Form_ || key == 0) return QWidget::keyReleaseEvent(event);
  Perform([form = Form_, key] { form->FormKeyUp(key); });
}

// Closing asks the form; the window follows what the form then does (hides, stays, or
// goes away with it).
void FormWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window itself; any hiding comes later, through
  // Follow.
  event->ignore();
  if (Form_) Perform([form = Form_] { form->QueryClose(); });
}

bool SaveWidgetPicture(QWidget& window, const QString& path) {
  // Changes still waiting for the timer would otherwise be missing from the picture.
  if (auto* formWindow = qobject_cast<FormWindow*>(&window)) formWindow->RefreshNow();
  const bool bitmap = QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
  return window.grab().save(path, bitmap ? "BMP" : "PNG");
}

}  // namespace pentavore
