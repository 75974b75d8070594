#pragma once
// Headless controls. A window (Form) holds its controls as members; each control knows
// its name, its control-array index, its container and its placement, and tells its
// observers when it changes. The views draw them; the core and the tests drive them.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/cooperative_tasks.h"
#include "shell/text_model.h"

namespace pentavore {

class Container;
class CTooltip;
// The mouse pointers of platform.h; a control may show its own while the mouse is over it.
enum class MousePointer : int;
class Form;
class Platform;

enum class ControlKind : int {
  Button,
  CheckBox,
  OptionButton,
  TextBox,
  Label,
  ComboBox,
  ListBox,
  Slider,
  ProgressBar,
  Frame,
  Splitter,
  PictureBox,
  TabStrip,
  ListView,
  Timer,
  RichText,
  StatusBar,
  WebBrowser,
  TreeView
};

// What changed, so that a view repaints only what it must.
enum class Change : int { State, Text, Items, Selection, Layout };

using ChangeHandler = std::function<void(class Control&, Change)>;
using EventHandler = std::function<void()>;

class Control {
 public:
  Control(ControlKind kind, std::string name, int index = -1);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return Kind_; }
  const std::string& Name() const { return Name_; }
  int Index() const { return Index_; }  // position in a control array, -1 when none
  Container* Parent() const { return Parent_; }
  Form* Owner() const { return Owner_; }

  bool Enabled() const { return Enabled_; }
  virtual void SetEnabled(bool enabled);
  bool Visible() const { return Visible_; }
  void SetVisible(bool visible);
  const std::string& Tag() const { return Tag_; }
  void SetTag(std::string tag) { Tag_ = std::move(tag); }
  std::string ToolTipText;

  // Placement in twips inside the container, and the font size in points. The
  // proportional layout records and rescales these; the views draw from them.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  double FontSize = 8;
  bool HasSize() const { return Kind_ != ControlKind::Timer; }
  bool HasFont() const { return Kind_ != ControlKind::Timer && Kind_ != ControlKind::PictureBox; }
  void Move(int left, int top, int width, int height);
  void SetFontSize(double size);

  // Events a person raises; the form binds each to its handler.
  EventHandler Click, DblClick, ChangeEvent;
  void RaiseClick() {
    if (Click) Click();
  }

  int Subscribe(ChangeHandler handler);
  void Unsubscribe(int id);
  void Changed(Change what = Change::State);

  // ---- Colours, font face, typed characters and balloon help ----
  // Colours are 0x00BBGGRR; none keeps the desktop's. An empty FontName keeps its face.
  std::optional<uint32_t> ForeColour, BackColour;
  void SetForeColour(uint32_t colour);
  void SetBackColour(uint32_t colour);
  std::string FontName;
  bool FontBold = false, FontItalic = false;
  void SetFontFace(std::string name, bool bold, bool italic);
  // A character typed while the control has the focus (its code, 0 to 255). A control
  // with this handler takes every typed character itself: the view inserts none.
  std::function<void(int KeyAscii)> KeyPress;
  // The balloon help attached to the control, if any (set by the tooltip itself).
  CTooltip* Tooltip = nullptr;
  // Underlined or struck-through lettering (a source box's chosen font).
  bool FontUnderline = false, FontStrikethrough = false;
  void SetFontEffects(bool underline, bool strikethrough);

 private:
  friend class Container;
  friend class Form;
  ControlKind Kind_;
  std::string Name_;
  int Index_;
  Container* Parent_ = nullptr;
  Form* Owner_ = nullptr;
  bool Enabled_ = true;
  bool Visible_ = true;
  std::string Tag_;
  void SetColour(std::optional<uint32_t>& which, uint32_t colour);
  std::map<int, ChangeHandler> Observers_;
  int NextObserver_ = 1;
};

// How a container's children are laid out when the form arranges them.
enum class Arrangement : int { Manual, Column, Row, Grid };

class Container : public Control {
 public:
  using Control::Control;
  const std::vector<Control*>& Children() const { return Children_; }
  void Adopt(Control& child);
  Arrangement Arrange = Arrangement::Manual;
  int GridColumns = 2;
  // Takes a child out again (a control removed while the window runs).
  void Disown(Control& child);

 private:
  std::vector<Control*> Children_;
};

class Frame : public Container {
 public:
  explicit Frame(std::string name, std::string caption = {}, int index = -1)
      : Container(ControlKind::Frame, std::move(name), index), Caption_(std::move(caption)) {}
  const std::string& Caption() const { return Caption_; }
  void SetCaption(std::string caption);

 private:
  std::string Caption_;
};

// A split pane: two containers, one above the other, with a bar between them that the
// user drags. The bar's position is the share of the height given to the upper pane, in
// per cent, kept within its limits; a move lays the panes out and raises ChangeEvent.
class Splitter : public Container {
 public:
  explicit Splitter(std::string name) : Container(ControlKind::Splitter, std::move(name)) {}
  int BarSize = 30;  // twips
  int MinPosition = 0, MaxPosition = 100;
  int Position() const { return Position_; }
  void SetPosition(int Percent);
  // The two panes, children of the splitter.
  void BindPanes(Container& Upper, Container& Lower);
  Container* UpperPane() const { return Upper_; }
  Container* LowerPane() const { return Lower_; }
  // Places the panes from the bar's position and the splitter's own size.
  void LayoutPanes();

 private:
  int Position_ = 50;
  Container* Upper_ = nullptr;
  Container* Lower_ = nullptr;
};

class PictureBox : public Container {
 public:
  explicit PictureBox(std::string name, int index = -1) : Container(ControlKind::PictureBox, std::move(name), index) {}
};

class Button : public Control {
 public:
  Button(std::string name, std::string caption, int index = -1)
      : Control(ControlKind::Button, std::move(name), index), Caption_(std::move(caption)) {}
  const std::string& Caption() const { return Caption_; }
  void SetCaption(std::string caption);
  // The pressed look, shown while a guide presses the button in front of the user.
  bool Pressed() const { return Pressed_; }
  void SetPressed(bool pressed);

 private:
  std::string Caption_;
  bool Pressed_ = false;
};

class Label : public Control {
 public:
  Label(std::string name, std::string caption, int index = -1)
      : Control(ControlKind::Label, std::move(name), index), Caption_(std::move(caption)) {}
  const std::string& Caption() const { return Caption_; }
  void SetCaption(std::string caption);

 private:
  std::string Caption_;
};

// Check boxes hold 0 (unticked), 1 (ticked) or 2 (greyed). Setting the value in code
// raises the click event, as a person's click does.
class CheckBox : public Control {
 public:
  CheckBox(std::string name, std::string caption, int index = -1)
      : Control(ControlKind::CheckBox, std::move(name), index), Caption_(std::move(caption)) {}
  const std::string& Caption() const { return Caption_; }
  void SetCaption(std::string caption);
  int Value() const { return Value_; }
  void SetValue(int value);
  bool Ticked() const { return Value_ == 1; }

 private:
  std::string Caption_;
  int Value_ = 0;
};

// Option buttons of one container exclude one another: selecting one clears the others.
class OptionButton : public Control {
 public:
  OptionButton(std::string name, std::string caption, int index = -1)
      : Control(ControlKind::OptionButton, std::move(name), index), Caption_(std::move(caption)) {}
  const std::string& Caption() const { return Caption_; }
  void SetCaption(std::string caption);
  bool Value() const { return Value_; }
  void SetValue(bool selected);

 private:
  std::string Caption_;
  bool Value_ = false;
};

class TextBox : public Control {
 public:
  TextBox(std::string name, std::string text = {}, int index = -1)
      : Control(ControlKind::TextBox, std::move(name), index), Text_(std::move(text)) {}
  const std::string& Text() const { return Text_; }
  void SetText(std::string text);
  // Inserts at a position of the text (a byte offset, the end when beyond it); cheap at the end.
  void InsertText(size_t position, std::string_view text);
  // A person types Keys at the end of the text. A box that takes its keys itself
  // (KeyPress) gets each character; any other adds it, unless it is locked or already
  // holds MaxLength characters; a backspace (8) takes the last character away.
  void Type(std::string_view Keys);
  bool MultiLine = false;
  bool Locked = false;
  // A box that shows its whole text (a note): where the text is longer than the box, the
  // view draws it in a smaller font rather than leave its end to be scrolled to.
  bool ShowsWholeText = false;
  // The most characters a person can type into the box; 0 for no limit. Text the
  // program sets is not cut.
  int32_t MaxLength = 0;
  std::string Caption;  // the label shown beside the box
  int Alignment = 0;    // of the text: 0 left, 1 right, 2 centred

 private:
  std::string Text_;
};

// A rich-text box: the text model of shell/text_model.h as a control of a window.
class RichText : public Control, public TextModel {
 public:
  explicit RichText(std::string name, int index = -1) : Control(ControlKind::RichText, std::move(name), index) {}
  std::string Caption;
  // Set before the window is built: a box the user writes in (a source editor), or a box
  // that only shows its text (progress, logs), in which the user selects and scrolls.
  bool IsEditor = false;
  // A mouse button went down in the box: Button 1 left, 2 right, 4 middle; Shift as for keys;
  // X and Y in twips from the box's top left corner.
  std::function<void(int Button, int Shift, int X, int Y)> MouseDownEvent;

  // ---- The mouse over the text ----
  // The mouse moved over the box: the view passes the text position under it.
  std::function<void(int32_t Position)> MouseMove;
  // The pointer shown while the mouse is over the box (the default: the box's own).
  MousePointer Pointer() const { return Pointer_; }
  void SetPointer(MousePointer Pointer);

 private:
  MousePointer Pointer_{};
  // A change of the text raises ChangeEvent, as every change of an edit box does.
  void TextModelChanged(TextChange What) override;
  int32_t DefaultVisibleLines() const override;
};

class ComboBox : public Control {
 public:
  ComboBox(std::string name, std::vector<std::string> items = {}, int index = -1)
      : ComboBox(ControlKind::ComboBox, std::move(name), std::move(items), index) {}
  const std::vector<std::string>& List() const { return List_; }
  int ListCount() const { return static_cast<int>(List_.size()); }
  void AddItem(std::string item);
  void Clear();
  int ListIndex() const { return ListIndex_; }
  // Selecting an entry in code raises the click event, as a person's choice does.
  void SetListIndex(int index);
  std::string Text() const;
  std::string Caption;  // the label shown beside the list

 protected:
  ComboBox(ControlKind kind, std::string name, std::vector<std::string> items, int index)
      : Control(kind, std::move(name), index), List_(std::move(items)) {}

 private:
  std::vector<std::string> List_;
  int ListIndex_ = -1;
};

class ListBox : public ComboBox {
 public:
  ListBox(std::string name, std::vector<std::string> items = {}, int index = -1)
      : ComboBox(ControlKind::ListBox, std::move(name), std::move(items), index) {}
};

class Slider : public Control {
 public:
  Slider(std::string name, int min, int max, int value)
      : Control(ControlKind::Slider, std::move(name)), Min(min), Max(max), Value_(value) {}
  int Min, Max;
  int SmallChange = 1, LargeChange = 10;
  std::string MinCaption, MaxCaption;
  int Value() const { return Value_; }
  void SetValue(int value);

 private:
  int Value_;
};

class ProgressBar : public Control {
 public:
  explicit ProgressBar(std::string name) : Control(ControlKind::ProgressBar, std::move(name)) {}
  int Min = 0, Max = 100;
  int Value() const { return Value_; }
  void SetValue(int value);

 private:
  int Value_ = 0;
};

class StatusBar : public Control {
 public:
  explicit StatusBar(std::string name) : Control(ControlKind::StatusBar, std::move(name)) {}
  const std::string& Text() const { return Text_; }
  void SetText(std::string text);

 private:
  std::string Text_;
};

struct Tab {
  Tab(std::string caption, std::string key, std::string toolTipText = {})
      : Caption(std::move(caption)), Key(std::move(key)), ToolTipText(std::move(toolTipText)) {}
  std::string Caption, Key, ToolTipText;
  bool Highlighted = false;
};

// Tabs count from 1. Selecting a tab in code raises the click event.
class TabStrip : public Control {
 public:
  TabStrip(std::string name, std::vector<Tab> tabs)
      : Control(ControlKind::TabStrip, std::move(name)), Tabs_(std::move(tabs)) {}
  const std::vector<Tab>& Tabs() const { return Tabs_; }
  int TabCount() const { return static_cast<int>(Tabs_.size()); }
  int SelectedTab() const { return SelectedTab_; }
  void SelectTab(int number);
  void SetHighlighted(int number, bool highlighted);
  // The container of the page array that this strip switches.
  Container* Pages = nullptr;
  // Tabs added, removed and renamed while the window runs (one tab per open source).
  void AddTab(Tab tab);
  void RemoveTab(int number);
  void SetTabCaption(int number, std::string caption);

 private:
  std::vector<Tab> Tabs_;
  int SelectedTab_ = 0;
};

struct ColumnHeader {
  ColumnHeader(std::string key, std::string text, int width = 1000, std::string tag = {})
      : Key(std::move(key)), Text(std::move(text)), Width(width), Tag(std::move(tag)) {}
  std::string Key, Text;
  int Width = 1000;  // twips; 0 hides the column
  std::string Tag;
};

struct ListItem {
  std::vector<std::string> SubItems;  // one cell per column, the first is the row's text
  std::string Tag;
  bool Checked = false;
  uint32_t ForeColour = 0;
  bool Bold = false;
  std::string IconKey;  // the row's small icon, empty for none
  std::string ToolTipText;
  const std::string& Text() const { return SubItems.front(); }
};

class ListView : public Control {
 public:
  ListView(std::string name, std::vector<ColumnHeader> columns)
      : Control(ControlKind::ListView, std::move(name)), ColumnHeaders_(std::move(columns)) {}
  // An element of a control array of lists.
  ListView(std::string name, std::vector<ColumnHeader> columns, int index)
      : Control(ControlKind::ListView, std::move(name), index), ColumnHeaders_(std::move(columns)) {}
  // Appends a copy of a row: its cells, tag, tick, look and icon.
  int AddListItem(ListItem item);
  // Puts a whole row in at Row (clamped to the list), as InsertItem does.
  int InsertListItem(int Row, ListItem Item);

  const std::vector<ColumnHeader>& ColumnHeaders() const { return ColumnHeaders_; }
  int ColumnIndex(std::string_view key) const;  // -1 when no column has the key
  void SetColumnWidth(std::string_view key, int width);
  void SetColumnHeader(int column, std::string text, std::string tag);

  const std::vector<ListItem>& ListItems() const { return Items_; }
  int Count() const { return static_cast<int>(Items_.size()); }
  const ListItem& Item(int row) const { return Items_.at(row); }
  int AddItem(std::string text, std::string tag = {});
  void RemoveItem(int row);
  void Clear();
  const std::string& Cell(int row, std::string_view key) const;
  // The cell of a column by its index; empty when there is no such column.
  const std::string& Cell(int row, int column) const;
  void SetCell(int row, std::string_view key, std::string text);
  void SetCell(int row, int column, std::string text);
  void SetItemTag(int row, std::string tag);
  void SetChecked(int row, bool checked);
  void SetItemStyle(int row, uint32_t colour, bool bold);
  void SetItemIcon(int row, std::string iconKey, std::string toolTipText);

  int SelectedIndex() const { return Selected_; }  // -1 when no row is selected
  // Whether the selected row is ticked; asked at every step of a run, so a list with no
  // ticked row answers without looking at its rows.
  bool SelectedChecked() const {
    return CheckedCount_ > 0 && Selected_ >= 0 && Selected_ < Count() && Items_[static_cast<size_t>(Selected_)].Checked;
  }
  void SetSelectedIndex(int row);
  // Rows show a check box, and a small icon (IconKey), in their first column. The first
  // column's width is the room of its text: a view gives these their own room beside it.
  bool CheckBoxes = false;
  bool SmallIcons = false;
  std::function<void(int)> ItemClick, ItemCheck, ColumnClick;
  // The pointer moved over the list: the row under it, -1 over no row (for help texts).
  std::function<void(int Row)> MouseOverRow;

  // ---- Inserting, scrolling, redrawing and keys ----
  // Inserts a row before Row (at the end when Row is the count); the selection stays on
  // its row.
  int InsertItem(int Row, std::string Text, std::string Tag = {});
  // Asks the view to scroll Row into view. The request is the row last asked for (-1:
  // none) with a number that grows with each request.
  void EnsureVisible(int Row);
  int VisibleRequest() const { return VisibleRequest_; }
  uint32_t VisibleRequestNumber() const { return VisibleRequestNumber_; }
  // While redrawing is off the view keeps showing the rows as they were; turning it on
  // again shows every change at once.
  bool Redraw() const { return Redraw_; }
  void SetRedraw(bool Redraw);
  // A key went down while the list had the focus (its virtual key code). True swallows
  // the key: the list then neither moves its selection nor types the key's character.
  std::function<bool(int KeyCode)> KeyDownEvent;
  // A key went up while the list had the focus (its virtual key code).
  std::function<void(int KeyCode)> KeyUpEvent;
  // One key stroke as the list takes it from the keyboard: key down, then (unless that
  // swallowed it) Up (38) and Down (40) move the selection within the rows and Enter (13)
  // is typed as character 13, then key up.
  void PressKey(int KeyCode);

 private:
  std::vector<ColumnHeader> ColumnHeaders_;
  std::vector<ListItem> Items_;
  int Selected_ = -1;
  int CheckedCount_ = 0;  // ticked rows
  int VisibleRequest_ = -1;
  uint32_t VisibleRequestNumber_ = 0;
  bool Redraw_ = true;
};

// A browser of local pages. The view shows the page at LocationURL, or a page of its own
// when the file cannot be read or the form refused the request.
class WebBrowser : public Control {
 public:
  explicit WebBrowser(std::string name) : Control(ControlKind::WebBrowser, std::move(name)) {}
  const std::string& LocationURL() const { return Location_; }
  bool Refused() const { return Refused_; }
  void Navigate(std::string url);
  // Shows the browser's page for a request that was not allowed.
  void Refuse(std::string request);
  // The user followed a link: the address as the page gives it, resolved against the
  // page shown. The form decides whether to go there.
  std::function<void(const std::string& url)> BeforeNavigate;

 private:
  std::string Location_;
  bool Refused_ = false;
};

// A periodic timer. The platform schedules it; each tick calls Tick.
class Timer : public Control, private TaskJob {
 public:
  // Timers start disabled; a form enables the ones that run from the start.
  explicit Timer(std::string name, int interval = 0)
      : Control(ControlKind::Timer, std::move(name)), Interval_(interval) {
    Control::SetEnabled(false);
  }
  ~Timer() override;
  void Attach(Platform& platform);
  int Interval() const { return Interval_; }
  void SetInterval(int milliseconds);
  bool Running() const { return Enabled() && Interval_ > 0; }
  void SetEnabled(bool enabled) override;
  EventHandler Tick;
  // Runs one tick as a task of its own. While a tick waits, the timer's next ticks are let
  // pass: a timer's tick never runs beside its own.
  void Fire(CooperativeTasks& Tasks);
  bool TickUnderWay() const { return FiredBy_ != nullptr; }

 private:
  void Run() override;
  void Ended() override;
  Platform* Scheduler_ = nullptr;
  int Interval_;
  // The tasks that run the tick under way; told when the timer goes before its tick ends.
  CooperativeTasks* FiredBy_ = nullptr;
};

// ---- A tree of keyed nodes ----
// One node: its key (unique in the tree), its parent's key ("" for a node at the top),
// its text, a number the window keeps with it, and its look.
struct TreeNode {
  std::string Key;
  std::string ParentKey;
  std::string Text;
  int16_t Tag = 0;
  bool Bold = false;
  bool Expanded = false;
  std::optional<uint32_t> ForeColour, BackColour;  // 0x00BBGGRR; none keeps the tree's
};

// Nodes are kept in the order they were added; a node stays where it is while others are
// added, so a pointer to one lasts until the tree is cleared.
class TreeView : public Control {
 public:
  explicit TreeView(std::string name) : Control(ControlKind::TreeView, std::move(name)) {}
  const std::deque<TreeNode>& Nodes() const { return Nodes_; }
  int Count() const { return static_cast<int>(Nodes_.size()); }
  const TreeNode* Find(const std::string& Key) const;
  // Adds a node under ParentKey ("" at the top); nothing (nullptr) when its key is empty or
  // taken, or the parent is not in the tree.
  const TreeNode* Add(const std::string& ParentKey, TreeNode Node);
  // Sets the look and the number of a node that is in the tree.
  void SetNodeLook(const std::string& Key, bool Bold, bool Expanded, int16_t Tag);
  void Clear();
  // The node the user selected; nullptr when none.
  const TreeNode* SelectedNode() const { return Find(SelectedKey_); }
  void SetSelectedKey(const std::string& Key);
  // A key went up while the tree had the focus (its virtual key code).
  std::function<void(int KeyCode)> KeyUpEvent;

 private:
  std::deque<TreeNode> Nodes_;
  std::map<std::string, size_t> Index_;
  std::string SelectedKey_;
};

// ---- Pop-up menus ----
// An item of a pop-up menu: its caption, the shortcut shown beside it (a label only), its
// state and what choosing it does. A separator is a line between items.
struct MenuItem {
  std::string Name;
  std::string Caption;
  std::string Shortcut;
  bool Enabled = true;
  bool Separator = false;
  EventHandler Click;
};

// A menu that the host shows at the mouse (never on a menu bar); the form sets the items'
// states before showing it.
class PopupMenu {
 public:
  PopupMenu(std::string name, std::vector<MenuItem> items) : Name(std::move(name)), Items(std::move(items)) {}
  std::string Name;
  std::vector<MenuItem> Items;
  // The item of that name (the first item when none has it).
  MenuItem& Item(std::string_view name);
  // Shows the menu at the mouse and runs the chosen item, if any.
  void Show(Platform& host);
};

}  // namespace pentavore
