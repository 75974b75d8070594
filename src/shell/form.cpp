/*
 * Keeps a window's state and its controls, and tells observers of changes over two separate
 * channels, one for the window and one for its controls. The setters that notify return early when
 * nothing changes and store the new state first, so an observer reads the new values from the
 * form. Controls are held by plain pointer and not deleted here.
 */
#include "shell/form.h"

#include "shell/cooperative_tasks.h"
#include "shell/window_services.h"

namespace pentavore {

Form::Form(std::string name) : Name_(std::move(name)) {}

Form::~Form() { Notify(Event::Destroyed); }

void Form::SetCaption(std::string caption) {
  if (Caption_ == caption) return;
  Caption_ = std::move(caption);
  Notify(Event::Caption);
}

void Form::Show() {
  if (Visible_ || Closed_) return;
  Visible_ = true;
  Notify(Event::Visibility);
}

void Form::Hide() {
  if (!Visible_) return;
  Visible_ = false;
  Notify(Event::Visibility);
}

// Closed_ is set before Hide, so an observer that answers the visibility change with Show is
// refused.
void Form::Close() {
  Closed_ = true;
  Hide();
  StopTimers();
}

void Form::StopTimers() {
  for (Control* control : Controls_)
    if (control->Kind() == ControlKind::Timer) static_cast<Timer*>(control)->SetEnabled(false);
}

void Form::Perform(CooperativeTasks* Tasks, std::function<void()> Action) {
  if (Closed_) return;
  // A CPUNumber of -1 sets no place bit, so such a window's action stands only inside the window.
  if (Tasks)
    Tasks->Start(std::move(Action), CooperativeTasks::Origin::User, CPUNumber, this);
  else
    Action();
}

void Form::Resize(int scaleWidth, int scaleHeight) {
  if (ScaleWidth == scaleWidth && ScaleHeight == scaleHeight) return;
  ScaleWidth = scaleWidth;
  ScaleHeight = scaleHeight;
  Notify(Event::Size);
  FormResize();
}

void Form::MoveTo(int left, int top) {
  if (Left == left && Top == top) return;
  Left = left;
  Top = top;
  Notify(Event::Position);
}

void Form::NotePlacement(int left, int top, int frameWidth, int frameHeight) {
  if (Left == left && Top == top && FrameWidth == frameWidth && FrameHeight == frameHeight) return;
  Left = left;
  Top = top;
  FrameWidth = frameWidth;
  FrameHeight = frameHeight;
  Notify(Event::Placed);
}

Control* Form::FindControl(const std::string& name, int index) const {
  for (Control* control : Controls_)
    if (control->Name() == name && control->Index() == index) return control;
  return nullptr;
}

int Form::Subscribe(std::function<void(Event)> handler) {
  const int id = NextObserver_++;
  Observers_.emplace(id, std::move(handler));
  return id;
}

void Form::Unsubscribe(int id) { Observers_.erase(id); }

void Form::AddControl(Control& control, Container* parent) {
  control.Owner_ = this;
  Controls_.push_back(&control);
  if (parent)
    parent->Adopt(control);
  else
    TopLevel_.push_back(&control);
  // Sent last, once the control has its owner and is listed under its parent or the window.
  NotifyControl(control, ControlEvent::Added);
}

void Form::AddArranged(Container& Box, std::initializer_list<Control*> Children, int Columns, int RowHeight, int Margin,
                       int TopMargin) {
  for (Control* child : Children) AddControl(*child, &Box);
  SupportModule::ArrangeInGrid(Box, Columns, RowHeight, Margin, TopMargin);
}

void Form::Notify(Event what) {
  // Copy: an observer may unsubscribe while it is told.
  auto observers = Observers_;
  // An observer removed during the round is still called in it; one added waits for the next.
  for (auto& [id, observer] : observers) observer(what);
}

int Form::SubscribeControls(std::function<void(Control&, ControlEvent)> handler) {
  // Both kinds of subscription draw on one counter, but each id must go back to its own
  // unsubscribe method.
  const int id = NextObserver_++;
  ControlObservers_.emplace(id, std::move(handler));
  return id;
}

void Form::UnsubscribeControls(int id) { ControlObservers_.erase(id); }

void Form::NotifyControl(Control& control, ControlEvent what) {
  auto observers = ControlObservers_;
  for (auto& [id, observer] : observers) observer(control, what);
}

void Form::RemoveControl(Control& control) {
  if (auto* container = dynamic_cast<Container*>(&control)) {
    // A copy, since each child removed leaves its container through Disown; children A, B, C go as
    // C, B, A, then the container.
    const std::vector<Control*> children = container->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) RemoveControl(**it);
  }
  // Told first, while the control still has its owner and its place in the lists.
  NotifyControl(control, ControlEvent::Removed);
  std::erase(Controls_, &control);
  std::erase(TopLevel_, &control);
  if (Container* parent = control.Parent()) parent->Disown(control);
  control.Owner_ = nullptr;
}

}  // namespace pentavore
