#pragma once
// Ties one core control to its Qt widget, both ways. The widget shows the control as it
// was at the last refresh; a person's action on the widget goes to the control, which
// raises the form's events. Bindings never decide anything: the core does.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "shell/controls.h"

class QWidget;

namespace pentavore {

class BalloonTip;
class ControlBinding;

// A set of Change values.
using Changes = unsigned;
constexpr Changes ChangeBit(Change what) { return 1u << static_cast<int>(what); }
inline constexpr Changes kEveryChange = ~0u;
// What a person's action may have left out of step: the value shown, never the placement.
inline constexpr Changes kContentChanges =
    ChangeBit(Change::Text) | ChangeBit(Change::Items) | ChangeBit(Change::Selection);

// The window that holds the bindings: it collects changes and refreshes them later.
class BindingHost {
 public:
  // False once the form has gone; nothing may touch the core after that.
  virtual bool FormAlive() const = 0;
  // True while widgets are being brought in line with the core; signals they emit then
  // are echoes of the core's own state and must not go back to it.
  virtual bool Refreshing() const = 0;
  virtual void Noted(ControlBinding& binding, Changes changes) = 0;
  // Runs a person's action on the core, as a task where the window has tasks: an action
  // that waits gives control back at once. What it captures must outlive the wait.
  virtual void Perform(std::function<void()> action) = 0;
  // What the core's font sizes are multiplied by in this window: the core laid its windows
  // out for a narrower face than the desktop's, so its sizes are drawn a little smaller.
  virtual double FontScale() const = 0;

 protected:
  ~BindingHost() = default;
};

class ControlBinding : public QObject {
 public:
  ControlBinding(Control& control, QWidget* widget, BindingHost& host);
  ~ControlBinding() override;

  Control& Model() const { return Control_; }
  QWidget* Widget() const { return Widget_; }
  // The widget that holds the control's children, when the control is a container.
  virtual QWidget* ChildArea() const { return nullptr; }

  // Remembers what changed until the next refresh.
  virtual void Note(Changes changes) { Pending_ |= changes; }
  bool Pending() const { return Pending_ != 0; }
  // Brings the widget in line with everything noted since the last refresh.
  void Refresh();

 protected:
  // Passes a person's action to the core, unless the window is refreshing or the form
  // has gone. Afterwards the widget is brought back in line with the core, which may
  // have refused the action.
  void Act(std::function<void()> action);
  bool FormAlive() const { return Host_.FormAlive(); }
  // Shows the control's own content; changes says what was noted.
  virtual void ShowContent(Changes changes) = 0;
  // Shows the parts of the placement that are the widget's own (list view columns).
  virtual void ShowLayout() {}
  // The widget that draws the control's caption (or captions), and whether they show whole
  // in it at its present font. A caption that does not fit gets a smaller font.
  virtual QWidget& CaptionWidget() const { return *Widget_; }
  virtual bool CaptionFits() const { return true; }
  // The text whose fit CaptionFits measures, where that is one text: a change of the
  // control that leaves it as it was (a new value in a captioned box) is shown without
  // fitting it again. Without one, every change of text or items is fitted.
  virtual std::optional<QString> FittedCaption() const { return std::nullopt; }
  // The widget that the mouse rests on (a list's viewport), for balloon help.
  virtual QWidget& MouseWidget() const { return *Widget_; }
  // Shows the control's balloon as the core has it now (a text that follows the pointer).
  void ShowBalloon();

 private:
  void Place();
  void ShowState();
  void FitCaption();

  Control& Control_;
  QPointer<QWidget> Widget_;
  BindingHost& Host_;
  Changes Pending_ = 0;
  BalloonTip* Balloon_ = nullptr;
  std::optional<QString> Fitted_;  // the caption the last fit measured, where known
};

// Makes the widget of a control inside parent and binds it; nullptr for controls that
// have no widget (timers).
std::unique_ptr<ControlBinding> BindControl(Control& control, QWidget& parent, BindingHost& host);

// One maker per family of controls, each beside its bindings.
std::unique_ptr<ControlBinding> BindButton(Control& control, QWidget& parent, BindingHost& host);
std::unique_ptr<ControlBinding> BindText(Control& control, QWidget& parent, BindingHost& host);
std::unique_ptr<ControlBinding> BindRichText(RichText& text, QWidget& parent, BindingHost& host);
std::unique_ptr<ControlBinding> BindSplitter(Splitter& splitter, QWidget& parent, BindingHost& host);
std::unique_ptr<ControlBinding> BindList(Control& control, QWidget& parent, BindingHost& host);
std::unique_ptr<ControlBinding> BindRange(Control& control, QWidget& parent, BindingHost& host);
std::unique_ptr<ControlBinding> BindContainer(Control& control, QWidget& parent, BindingHost& host);
std::unique_ptr<ControlBinding> BindTabStrip(TabStrip& strip, QWidget& parent, BindingHost& host);
std::unique_ptr<ControlBinding> BindListView(ListView& view, QWidget& parent, BindingHost& host);
std::unique_ptr<ControlBinding> BindWebBrowser(WebBrowser& browser, QWidget& parent, BindingHost& host);
std::unique_ptr<ControlBinding> BindTreeView(TreeView& view, QWidget& parent, BindingHost& host);

}  // namespace pentavore
