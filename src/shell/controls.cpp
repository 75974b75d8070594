/*
 * Holds the state of a window's controls without drawing anything: setters store a value and then
 * report the kind of change to subscribed observers, which is how a view learns what to repaint.
 * Many setters return early when the value is the same, which keeps observers quiet and stops
 * handlers that set a value back from looping. State is stored before anyone is told, so a handler
 * reads the new value, and bound events such as Click or ChangeEvent run after the observers.
 * Timers also report to the platform that schedules them and run their ticks as cooperative tasks.
 * Containers hold plain pointers to their children and do not own them.
 */
#include "shell/controls.h"

#include <algorithm>
#include <cmath>

#include "shell/form.h"
#include "shell/platform.h"

namespace pentavore {

Control::Control(ControlKind kind, std::string name, int index) : Kind_(kind), Name_(std::move(name)), Index_(index) {}

Control::~Control() = default;

void Control::SetEnabled(bool enabled) {
  if (Enabled_ == enabled) return;
  Enabled_ = enabled;
  Changed(Change::State);
}

void Control::SetVisible(bool visible) {
  if (Visible_ == visible) return;
  Visible_ = visible;
  Changed(Change::State);
}

void Control::Move(int left, int top, int width, int height) {
  if (Left == left && Top == top && Width == width && Height == height) return;
  Left = left;
  Top = top;
  Width = width;
  Height = height;
  Changed(Change::Layout);
}

void Control::SetFontSize(double size) {
  if (FontSize == size) return;
  FontSize = size;
  Changed(Change::Layout);
}

void Control::SetForeColour(uint32_t colour) { SetColour(ForeColour, colour); }

void Control::SetBackColour(uint32_t colour) { SetColour(BackColour, colour); }

void Control::SetColour(std::optional<uint32_t>& which, uint32_t colour) {
  // An unset colour equals no number, so the first call stores and reports even colour 0.
  if (which == colour) return;
  which = colour;
  Changed(Change::State);
}

void Control::SetFontFace(std::string name, bool bold, bool italic) {
  if (FontName == name && FontBold == bold && FontItalic == italic) return;
  FontName = std::move(name);
  FontBold = bold;
  FontItalic = italic;
  Changed(Change::Layout);
}

void Control::SetFontEffects(bool underline, bool strikethrough) {
  if (FontUnderline == underline && FontStrikethrough == strikethrough) return;
  FontUnderline = underline;
  FontStrikethrough = strikethrough;
  Changed(Change::Layout);
}

int Control::Subscribe(ChangeHandler handler) {
  // Ids count up from 1 and are not reused, so unsubscribing twice with an old id cannot remove a
  // later observer.
  const int id = NextObserver_++;
  Observers_.emplace(id, std::move(handler));
  return id;
}

void Control::Unsubscribe(int id) { Observers_.erase(id); }

void Control::Changed(Change what) {
  // Observers run in order of their ids, oldest first. The loop stands on a map entry during the
  // call, so an observer must not unsubscribe itself from inside it.
  for (auto& [id, observer] : Observers_) observer(*this, what);
}

void Container::Adopt(Control& child) {
  // This does not take the child out of an earlier container's list; call Disown there as well
  // when moving a control.
  child.Parent_ = this;
  Children_.push_back(&child);
}

void Container::Disown(Control& child) {
  std::erase(Children_, &child);
  // A child that another container has adopted in the meantime keeps its new parent.
  if (child.Parent_ == this) child.Parent_ = nullptr;
}

void Splitter::BindPanes(Container& Upper, Container& Lower) {
  Upper_ = &Upper;
  Lower_ = &Lower;
  LayoutPanes();
}

void Splitter::SetPosition(int Percent) {
  // The clamp needs MinPosition to be no greater than MaxPosition.
  Percent = std::clamp(Percent, MinPosition, MaxPosition);
  if (Percent == Position_) return;
  Position_ = Percent;
  // The panes are placed before anyone is told, so handlers see the new sizes.
  LayoutPanes();
  Changed(Change::Selection);
  if (ChangeEvent) ChangeEvent();
}

void Splitter::LayoutPanes() {
  // Until BindPanes has run there is nothing to place; a position set earlier is kept and used
  // then.
  if (!Upper_ || !Lower_) return;
  const int panes = std::max(0, Height - BarSize);
  // Only the upper share is rounded and the lower pane takes the rest, so no twip is lost. With
  // Height 1031, BarSize 30 and Position 50, 1001 twips are shared: the upper pane gets 501, and
  // the lower starts at 531 with 500. Move does not call this, so resizing a splitter needs a
  // separate call.
  const int upper = static_cast<int>(std::lround(panes * Position_ / 100.0));
  Upper_->Move(0, 0, Width, upper);
  Lower_->Move(0, upper + BarSize, Width, panes - upper);
}

void Frame::SetCaption(std::string caption) {
  if (Caption_ == caption) return;
  Caption_ = std::move(caption);
  Changed(Change::Text);
}

void Button::SetCaption(std::string caption) {
  if (Caption_ == caption) return;
  Caption_ = std::move(caption);
  Changed(Change::Text);
}

void Button::SetPressed(bool pressed) {
  if (Pressed_ == pressed) return;
  Pressed_ = pressed;
  Changed(Change::Text);
}

void Label::SetCaption(std::string caption) {
  if (Caption_ == caption) return;
  Caption_ = std::move(caption);
  Changed(Change::Text);
}

void CheckBox::SetCaption(std::string caption) {
  Caption_ = std::move(caption);
  Changed(Change::Text);
}

void CheckBox::SetValue(int value) {
  // The comparison must come before the store. Setting the value it already has raises no click.
  const bool changed = Value_ != value;
  Value_ = value;
  if (changed) Changed(Change::Selection);
  if (changed) RaiseClick();
}

void OptionButton::SetCaption(std::string caption) {
  Caption_ = std::move(caption);
  Changed(Change::Text);
}

void OptionButton::SetValue(bool selected) {
  // Option buttons of one container form a group; those placed on the window itself form one too.
  const std::vector<Control*>* group = Parent() ? &Parent()->Children() : Owner() ? &Owner()->TopLevel() : nullptr;
  if (selected && group) {
    for (Control* sibling : *group) {
      // The kind check is what allows the cast below, since a group may hold controls of other
      // kinds.
      if (sibling == this || sibling->Kind() != ControlKind::OptionButton) continue;
      auto* option = static_cast<OptionButton*>(sibling);
      if (option->Value_) {
        // Siblings are cleared before this button is set, so their observers never see two buttons
        // selected by this call. A cleared sibling reports the change but raises no click.
        option->Value_ = false;
        option->Changed(Change::Selection);
      }
    }
  }
  const bool changed = Value_ != selected;
  Value_ = selected;
  if (changed) Changed(Change::Selection);
  // Only a button that becomes selected clicks; clearing one by code is silent apart from the
  // observers.
  if (selected && changed) RaiseClick();
}

void TextBox::SetText(std::string text) {
  if (Text_ == text) return;
  Text_ = std::move(text);
  Changed(Change::Text);
  if (ChangeEvent) ChangeEvent();
}

void TextBox::InsertText(size_t position, std::string_view text) {
  if (text.empty()) return;
  // The position is capped because std::string::insert throws when it lies beyond the end. Locked
  // and MaxLength are not checked here; they bind typing only.
  Text_.insert(std::min(position, Text_.size()), text);
  Changed(Change::Text);
  if (ChangeEvent) ChangeEvent();
}

void TextBox::Type(std::string_view Keys) {
  constexpr char kBackspace = 8;
  for (const char key : Keys) {
    // The handler is tested first, so it gets characters even from a locked box. The cast keeps
    // codes above 127 positive: byte 0xE9 arrives as 233.
    if (KeyPress) {
      KeyPress(static_cast<unsigned char>(key));
    } else if (Locked) {
      continue;
    } else if (key == kBackspace) {
      // Backspace is handled before the length test, so it works in a full box. With MaxLength 3
      // and "abc", typing backspace then "d" gives "ab" and then "abd".
      if (!Text_.empty()) SetText(Text_.substr(0, Text_.size() - 1));
    } else if (MaxLength <= 0 || Text_.size() < static_cast<size_t>(MaxLength)) {
      InsertText(Text_.size(), std::string_view(&key, 1));
    }
  }
}

void WebBrowser::Navigate(std::string url) {
  Location_ = std::move(url);
  Refused_ = false;
  // There is no comparison with the old address, so navigating to the same page again still
  // notifies the view.
  Changed(Change::Text);
}

void WebBrowser::Refuse(std::string request) {
  // The refused request replaces the address, so LocationURL then returns the request and not the
  // page shown before.
  Location_ = std::move(request);
  Refused_ = true;
  Changed(Change::Text);
}

void RichText::TextModelChanged(TextChange What) {
  switch (What) {
    case TextChange::Text:
      Changed(Change::Text);
      if (ChangeEvent) ChangeEvent();
      break;
    case TextChange::Format:
      // Formatting repaints like a text change but does not raise ChangeEvent, as the characters
      // are the same.
      Changed(Change::Text);
      break;
    case TextChange::Caret:
      Changed(Change::Selection);
      break;
    case TextChange::Look:
      Changed(Change::State);
      break;
  }
}

// A line of an 8-point font is about 192 twips high, until the view tells the real count.
int32_t RichText::DefaultVisibleLines() const {
  // The floor of 24 keeps the divisor above zero for a tiny font. At 8 points a line is 192 twips,
  // so a Height of 2000 gives 1940 / 192, or 10 lines.
  const int lineTwips = std::max(24, static_cast<int>(FontSize * 24));
  return std::max(1, (Height - 60) / lineTwips);
}

void ComboBox::AddItem(std::string item) {
  List_.push_back(std::move(item));
  Changed(Change::Items);
}

void ComboBox::Clear() {
  List_.clear();
  // The index must be reset with the list, because Text() uses any index from 0 up without
  // checking it against the size.
  ListIndex_ = -1;
  Changed(Change::Items);
}

void ComboBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) index = -1;
  const bool changed = ListIndex_ != index;
  ListIndex_ = index;
  if (changed) Changed(Change::Selection);
  // Unlike a check box, choosing the entry already selected clicks again. An index outside the
  // list becomes -1 and raises no click: with three entries, 3 deselects.
  if (index >= 0) RaiseClick();
}

std::string ComboBox::Text() const { return ListIndex_ >= 0 ? List_[ListIndex_] : std::string(); }

void Slider::SetValue(int value) {
  // Min must not exceed Max, and a new range should be set before the value, which is clamped to
  // the range of the moment.
  value = std::clamp(value, Min, Max);
  if (Value_ == value) return;
  Value_ = value;
  Changed(Change::Selection);
  if (ChangeEvent) ChangeEvent();
}

void ProgressBar::SetValue(int value) {
  value = std::clamp(value, Min, Max);
  if (Value_ == value) return;
  Value_ = value;
  Changed(Change::State);
}

void StatusBar::SetText(std::string text) {
  if (Text_ == text) return;
  Text_ = std::move(text);
  Changed(Change::Text);
}

void TabStrip::SelectTab(int number) {
  SelectedTab_ = number;
  Changed(Change::Selection);
  // Selecting the tab that is already selected notifies and clicks again.
  RaiseClick();
}

void TabStrip::AddTab(Tab tab) {
  Tabs_.push_back(std::move(tab));
  Changed(Change::Items);
}

void TabStrip::RemoveTab(int number) {
  if (number < 1 || number > TabCount()) return;
  Tabs_.erase(Tabs_.begin() + (number - 1));
  // The selected number is only capped to the new count: with tab 3 of 3 selected, removing one
  // leaves 2, and removing the last tab leaves 0. No click is raised.
  SelectedTab_ = std::min(SelectedTab_, TabCount());
  Changed(Change::Items);
}

void TabStrip::SetTabCaption(int number, std::string caption) {
  if (number < 1 || number > TabCount() || Tabs_[number - 1].Caption == caption) return;
  Tabs_[number - 1].Caption = std::move(caption);
  Changed(Change::Items);
}

void TabStrip::SetHighlighted(int number, bool highlighted) {
  if (number < 1 || number > TabCount()) return;
  Tabs_[number - 1].Highlighted = highlighted;
  Changed(Change::Selection);
}

int ListView::ColumnIndex(std::string_view key) const {
  for (size_t i = 0; i < ColumnHeaders_.size(); ++i)
    if (ColumnHeaders_[i].Key == key) return static_cast<int>(i);
  return -1;
}

void ListView::SetColumnWidth(std::string_view key, int width) {
  const int column = ColumnIndex(key);
  if (column < 0) return;
  ColumnHeaders_[column].Width = width;
  Changed(Change::Layout);
}

void ListView::SetColumnHeader(int column, std::string text, std::string tag) {
  // A column that does not exist throws std::out_of_range here, whereas SetColumnWidth ignores an
  // unknown key.
  auto& header = ColumnHeaders_.at(column);
  header.Text = std::move(text);
  header.Tag = std::move(tag);
  Changed(Change::Layout);
}

int ListView::AddItem(std::string text, std::string tag) {
  return InsertItem(Count(), std::move(text), std::move(tag));
}

int ListView::AddListItem(ListItem item) { return InsertListItem(Count(), std::move(item)); }

int ListView::InsertListItem(int Row, ListItem Item) {
  Row = std::clamp(Row, 0, Count());
  // The row gets one cell per column: missing cells are added empty and surplus ones cut. At least
  // one cell remains even without columns, because ListItem::Text() reads the first.
  Item.SubItems.resize(std::max<size_t>(1, ColumnHeaders_.size()));
  // CheckedCount_ must follow each tick added, removed or flipped, since SelectedChecked answers
  // false from it without looking at the rows.
  if (Item.Checked) ++CheckedCount_;
  Items_.insert(Items_.begin() + Row, std::move(Item));
  // Keeps the selection on the same row: with row 2 selected, an insert at 1 makes it 3. With
  // nothing selected, -1 is below any Row and stays.
  if (Selected_ >= Row) ++Selected_;
  Changed(Change::Items);
  return Row;
}

void ListView::RemoveItem(int row) {
  // The tick is read before the row is erased; a bad row throws here, before anything has changed.
  if (Items_.at(row).Checked) --CheckedCount_;
  Items_.erase(Items_.begin() + row);
  if (Selected_ == row)
    Selected_ = -1;
  else if (Selected_ > row)
    --Selected_;
  Changed(Change::Items);
}

void ListView::Clear() {
  Items_.clear();
  CheckedCount_ = 0;
  Selected_ = -1;
  Changed(Change::Items);
}

const std::string& ListView::Cell(int row, std::string_view key) const { return Cell(row, ColumnIndex(key)); }

const std::string& ListView::Cell(int row, int column) const {
  // The result is a reference, so the empty answer needs a string that outlives the call.
  static const std::string kEmpty;
  // Tested before the row, so an unknown key gives an empty cell even when the row does not exist.
  if (column < 0) return kEmpty;
  const ListItem& item = Items_.at(row);
  return column < static_cast<int>(item.SubItems.size()) ? item.SubItems[static_cast<size_t>(column)] : kEmpty;
}

void ListView::SetCell(int row, std::string_view key, std::string text) {
  const int column = ColumnIndex(key);
  if (column >= 0) SetCell(row, column, std::move(text));
}

void ListView::SetCell(int row, int column, std::string text) {
  auto& cell = Items_.at(row).SubItems.at(column);
  if (cell == text) return;
  cell = std::move(text);
  Changed(Change::Items);
}

// Observers are not told of a new tag.
void ListView::SetItemTag(int row, std::string tag) { Items_.at(row).Tag = std::move(tag); }

void ListView::SetChecked(int row, bool checked) {
  bool& tick = Items_.at(row).Checked;
  if (tick == checked) return;
  tick = checked;
  CheckedCount_ += checked ? 1 : -1;
  Changed(Change::Items);
}

void ListView::SetItemStyle(int row, uint32_t colour, bool bold) {
  Items_.at(row).ForeColour = colour;
  Items_.at(row).Bold = bold;
  Changed(Change::Items);
}

void ListView::SetItemIcon(int row, std::string iconKey, std::string toolTipText) {
  auto& item = Items_.at(row);
  if (item.IconKey == iconKey && item.ToolTipText == toolTipText) return;
  item.IconKey = std::move(iconKey);
  item.ToolTipText = std::move(toolTipText);
  Changed(Change::Items);
}

void ListView::SetSelectedIndex(int row) {
  if (row < -1 || row >= Count()) row = -1;
  if (Selected_ == row) return;
  Selected_ = row;
  Changed(Change::Selection);
}

Timer::~Timer() {
  // Both the tasks and the platform are told, as each was handed this timer by reference. FiredBy_
  // is set only while a tick is under way.
  if (FiredBy_) FiredBy_->Forget(*this);
  if (Scheduler_) Scheduler_->TimerRemoved(*this);
}

void Timer::Attach(Platform& platform) {
  Scheduler_ = &platform;
  // Reports the interval and state set before attaching, which until now were only stored.
  Scheduler_->TimerChanged(*this);
}

void Timer::SetInterval(int milliseconds) {
  if (Interval_ == milliseconds) return;
  Interval_ = milliseconds;
  if (Scheduler_) Scheduler_->TimerChanged(*this);
}

// A closed CPU's timers stay off, whatever its waits that return still ask.
void Timer::SetEnabled(bool enabled) {
  // Only enabling is refused once the owner is closed; disabling still goes through.
  if (Enabled() == enabled || (enabled && Owner() && Owner()->Closed())) return;
  Control::SetEnabled(enabled);
  if (Scheduler_) Scheduler_->TimerChanged(*this);
}

// A tick stands inside its window, and a tick of a CPU's window on that CPU.
void Timer::Fire(CooperativeTasks& Tasks) {
  if (FiredBy_ || !Tick || (Owner() && Owner()->Closed())) return;
  // Marked before Start, so that an Ended call made during Start clears the mark rather than being
  // overwritten by it. Until Ended, further calls to Fire return at once.
  FiredBy_ = &Tasks;
  Tasks.Start(*this, CooperativeTasks::Origin::Timer, Owner() ? Owner()->CPUNumber : CooperativeTasks::kNowhere,
              Owner());
}

// Fire has already checked that a handler is bound.
void Timer::Run() { Tick(); }

void Timer::Ended() { FiredBy_ = nullptr; }

// ---------------------------------------------------------------------------
// Pop-up menus

MenuItem& PopupMenu::Item(std::string_view name) {
  for (MenuItem& item : Items)
    if (item.Name == name) return item;
  // Needs at least one item in the menu. A misspelt name yields the first item, so a state set
  // through it lands there.
  return Items.front();
}

void PopupMenu::Show(Platform& host) {
  const int chosen = host.ShowPopupMenu(*this);
  // An index outside the items, such as a negative one, runs nothing.
  if (chosen < 0 || chosen >= static_cast<int>(Items.size())) return;
  const MenuItem& item = Items[static_cast<size_t>(chosen)];
  if (item.Enabled && !item.Separator && item.Click) item.Click();
}

}  // namespace pentavore

// ---------------------------------------------------------------------------
// The mouse pointer of a rich-text box; list rows inserted, scrolled to and redrawn

namespace pentavore {

void RichText::SetPointer(MousePointer Pointer) {
  if (Pointer_ == Pointer) return;
  Pointer_ = Pointer;
  Changed(Change::State);
}

int ListView::InsertItem(int Row, std::string Text, std::string Tag) {
  ListItem item;
  item.SubItems.push_back(std::move(Text));
  item.Tag = std::move(Tag);
  return InsertListItem(Row, std::move(item));
}

void ListView::EnsureVisible(int Row) {
  if (Row < 0 || Row >= Count()) return;
  VisibleRequest_ = Row;
  // The growing number lets a view notice a repeated request for the same row, for instance after
  // the user has scrolled away.
  ++VisibleRequestNumber_;
  Changed(Change::Selection);
}

void ListView::SetRedraw(bool Redraw) {
  if (Redraw_ == Redraw) return;
  Redraw_ = Redraw;
  // Row changes go on being stored and reported while redrawing is off; this report, sent on both
  // switches, lets the view catch up.
  Changed(Change::Items);
}

void ListView::PressKey(int KeyCode) {
  constexpr int kEnter = 13, kUp = 38, kDown = 40;
  const bool swallowed = KeyDownEvent && KeyDownEvent(KeyCode);
  if (!swallowed) {
    if (KeyCode == kUp && Selected_ > 0) SetSelectedIndex(Selected_ - 1);
    // Down needs a selected row, so with nothing selected neither arrow picks one.
    if (KeyCode == kDown && Selected_ >= 0 && Selected_ + 1 < Count()) SetSelectedIndex(Selected_ + 1);
    if (KeyCode == kEnter && KeyPress) KeyPress(kEnter);
  }
  // Key up is raised even when key down swallowed the key.
  if (KeyUpEvent) KeyUpEvent(KeyCode);
}

// ---------------------------------------------------------------------------
// Tree views

const TreeNode* TreeView::Find(const std::string& Key) const {
  const auto found = Index_.find(Key);
  return found == Index_.end() ? nullptr : &Nodes_[found->second];
}

const TreeNode* TreeView::Add(const std::string& ParentKey, TreeNode Node) {
  // The parent must be in the tree already, so parents always precede their children in Nodes_.
  if (Node.Key.empty() || Index_.count(Node.Key) || (!ParentKey.empty() && !Index_.count(ParentKey))) return nullptr;
  Node.ParentKey = ParentKey;
  // Must run before the push: the current size is the new node's position, and the move below
  // empties Node.Key. Positions stay right because nodes are only appended or all cleared.
  // Appending to a deque also leaves pointers to its elements valid.
  Index_.emplace(Node.Key, Nodes_.size());
  Nodes_.push_back(std::move(Node));
  Changed(Change::Items);
  return &Nodes_.back();
}

void TreeView::SetNodeLook(const std::string& Key, bool Bold, bool Expanded, int16_t Tag) {
  const auto found = Index_.find(Key);
  if (found == Index_.end()) return;
  TreeNode& node = Nodes_[found->second];
  node.Bold = Bold;
  node.Expanded = Expanded;
  node.Tag = Tag;
  Changed(Change::Items);
}

void TreeView::Clear() {
  Nodes_.clear();
  // Nodes and index go together, as the index holds positions in Nodes_. Pointers returned by Find
  // or Add end here.
  Index_.clear();
  SelectedKey_.clear();
  Changed(Change::Items);
}

void TreeView::SetSelectedKey(const std::string& Key) {
  // An unknown key clears the selection. The empty string can stand for none because Add refuses
  // empty keys.
  const std::string wanted = Index_.count(Key) ? Key : std::string();
  if (SelectedKey_ == wanted) return;
  SelectedKey_ = wanted;
  Changed(Change::Selection);
}

}  // namespace pentavore
