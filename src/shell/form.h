#pragma once
// A window as a headless object: its caption, visibility, inner size and the collection
// of its controls in the order they were added. Views observe a form and draw it.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/controls.h"

namespace pentavore {

class Form {
 public:
  explicit Form(std::string name);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return Name_; }
  // A number that identifies the window, given when the window is announced.
  int32_t HWnd = 0;
  const std::string& Caption() const { return Caption_; }
  void SetCaption(std::string caption);
  bool Visible() const { return Visible_; }
  void Show();
  void Hide();
  // Tool windows are hidden, not destroyed, when the user closes them.
  bool HideOnClose = true;

  // ---- The CPU a window belongs to ----
  // A CPU's windows (its CPU window and the tool windows it owns) carry its number: a
  // person's action or a timer's tick on one of them stands on that CPU, which does not go
  // while they wait. -1 for the windows that exist once.
  int16_t CPUNumber = -1;
  // Once its CPU is closed a window stays hidden, takes no action and its timers tick no
  // more, while what still waits on the CPU returns.
  bool Closed() const { return Closed_; }
  void Close();
  // Switches every timer of the window off.
  void StopTimers();
  // Runs a person's action on this window as a task of Tasks (at once without any): a
  // closed window takes none, and the action stands inside the window and on its CPU, so
  // that neither goes while the action waits.
  void Perform(CooperativeTasks* Tasks, std::function<void()> Action);
  bool Resizable = true;

  // Inner size in twips.
  int ScaleWidth = 9000, ScaleHeight = 6000;
  void Resize(int scaleWidth, int scaleHeight);

  // Controls in collection order.
  const std::vector<Control*>& Controls() const { return Controls_; }
  const std::vector<Control*>& TopLevel() const { return TopLevel_; }
  Control* FindControl(const std::string& name, int index = -1) const;

  // ---- Controls added and removed while the window exists ----
  // The elements of a control array that a window makes and unloads as it runs (one
  // source box per open tab) join and leave the collection; observers (the window's view)
  // hear of each, of a removed control (and of each control inside it) before it goes.
  enum class ControlEvent { Added, Removed };
  int SubscribeControls(std::function<void(Control&, ControlEvent)> handler);
  void UnsubscribeControls(int id);

  // Notified when the caption, visibility or size changes, or when the form goes away.
  // Position: the form asks its view to move the window; Placed: the view tells where the
  // window now stands (the desktop placed it, or a person moved it).
  enum class Event { Caption, Visibility, Size, Destroyed, Position, Placed };
  int Subscribe(std::function<void(Event)> handler);
  void Unsubscribe(int id);

  // Resize event of the window; a form that scales its controls overrides it.
  virtual void FormResize() {}
  // The user closed the window.
  virtual void QueryClose() {
    if (HideOnClose) Hide();
  }

  // ---- Position, look, keys and activation ----
  // Where the window stands on the screen, in twips, and the size of its frame and caption
  // around the inner area. The view keeps them in step with the screen; MoveTo asks it to
  // move the window.
  int Left = 0, Top = 0;
  int FrameWidth = 0, FrameHeight = 0;
  int Width() const { return ScaleWidth + FrameWidth; }
  int Height() const { return ScaleHeight + FrameHeight; }
  void MoveTo(int left, int top);
  // The view's word on where the window stands and how much frame it has; the window is
  // not moved again.
  void NotePlacement(int left, int top, int frameWidth, int frameHeight);
  // The window's ground colour (0x00BBGGRR); none keeps the desktop's.
  std::optional<uint32_t> BackColour;
  // A small-captioned window that stays with the application and has no task-bar entry.
  bool ToolWindow = false;
  // A key went down or up while the window had the input (virtual key codes), and the
  // window became the active one.
  virtual void FormKeyDown(int KeyCode) { (void)KeyCode; }
  virtual void FormKeyUp(int KeyCode) { (void)KeyCode; }
  virtual void FormActivate() {}

 protected:
  // Adds a control to the collection, inside a container or at the top of the window.
  template <typename C>
  C& Add(C& control, Container* parent = nullptr) {
    AddControl(control, parent);
    return control;
  }
  void AddControl(Control& control, Container* parent);
  // Takes a control, and every control inside it, out of the collection.
  void RemoveControl(Control& control);
  // Adds controls to a container and lays them out in a grid of Columns.
  void AddArranged(Container& Box, std::initializer_list<Control*> Children, int Columns, int RowHeight,
                   int Margin = 120, int TopMargin = 240);
  void Notify(Event what);

 private:
  std::string Name_;
  std::string Caption_;
  bool Visible_ = false;
  bool Closed_ = false;
  std::vector<Control*> Controls_;
  std::vector<Control*> TopLevel_;
  std::map<int, std::function<void(Event)>> Observers_;
  int NextObserver_ = 1;
  std::map<int, std::function<void(Control&, ControlEvent)>> ControlObservers_;
  void NotifyControl(Control& control, ControlEvent what);
};

}  // namespace pentavore
