#pragma once
// The one window builder: turns any core Form into a top-level Qt window, places every
// control from its twips, and binds each control both ways. Changes reported by the
// core are collected and shown by one deferred refresh, so many changes in one
// operation cost one repaint; refreshes are also spaced to a display rate, so a CPU
// running at full speed does not spend its time drawing. A hidden window keeps its
// changes until it is shown.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "shell/form.h"
#include "shell/cooperative_tasks.h"
#include "shell/view/control_binding.h"

namespace pentavore {

class FormWindow : public QWidget, private BindingHost {
  Q_OBJECT

 public:
  // The shortest time between two refreshes: about fifty a second.
  static constexpr int kRefreshSpacingMs = 20;

  // A person's actions on the window run as tasks of Tasks, where given (see Perform).
  explicit FormWindow(Form& form, QWidget* parent = nullptr, CooperativeTasks* Tasks = nullptr);
  ~FormWindow() override;

  // The form shown, or nullptr once it has been destroyed.
  Form* Model() const { return Form_; }
  // The widget that shows a control; nullptr for a control without one.
  QWidget* WidgetOf(const Control& control) const;

  bool RefreshPending() const { return !Dirty_.empty(); }
  // Shows every pending change now, for a caller that must see the window as it is.
  void RefreshNow();
  // Runs a person's action on the form (a click, a key, a drag on a drawn picture).
  void Perform(std::function<void()> action) override;
  // Runs the action through the form window that holds the widget, or at once without one.
  static void PerformIn(QWidget& widget, std::function<void()> action);
  // How many refreshes have run since the window was built (for tests).
  int RefreshCount() const { return RefreshCount_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void Build(Control& control, QWidget& parent);
  void Follow(Form::Event event);
  void FitToForm();
  void MoveToForm();
  void NotePlacement();
  void ShowLook();
  void ShowVisibility();
  void FormGone();
  void ScheduleRefresh();
  void Refresh();

  // ---- Controls added and removed while the window exists ----
  // An added control is built inside its container's widget; a removed one loses its
  // binding at once and its widget once control is back in the event loop.
  void ControlsChanged(Control& control, Form::ControlEvent event);
  void Unbuild(Control& control);
  int ControlsSubscription_ = 0;

  bool FormAlive() const override { return Form_ != nullptr; }
  bool Refreshing() const override { return Refreshing_; }
  void Noted(ControlBinding& binding, Changes changes) override;
  double FontScale() const override { return FontScale_; }
  CooperativeTasks* Tasks_;

  Form* Form_;
  int FormSubscription_ = 0;
  std::vector<std::unique_ptr<ControlBinding>> Bindings_;
  std::map<const Control*, ControlBinding*> BindingOf_;
  std::vector<std::pair<Control*, int>> Subscriptions_;
  std::vector<ControlBinding*> Dirty_;
  QTimer RefreshTimer_;
  QElapsedTimer SinceRefresh_;
  bool Refreshing_ = false;
  int RefreshCount_ = 0;
  double FontScale_ = 1;
};

// The core laid its windows out for a face whose letters average kDesignLetterWidth pixels
// at 8 points; the scale makes the given face's letters that wide at the core's sizes.
inline constexpr double kDesignLetterWidth = 6.0;
double DesignFontScale(const QFont& face);

// Saves a picture of a window, in the format its extension names (".bmp", else PNG).
// Pending changes of a form window are shown first. False when it could not be written.
bool SaveWidgetPicture(QWidget& window, const QString& path);

}  // namespace pentavore
