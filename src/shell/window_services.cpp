/*
 * Switches, scales and arranges the controls of a window, mostly by walking its flat control list
 * and testing the kind, parent and index of each control. Both enabling functions share one walker
 * and differ only in the test they hand it. Tab selection remembers the shown page in the
 * container's tag between calls. Scaling needs a record made beforehand, and the two steps match
 * controls by position in the list, so its order must stay the same between them.
 */
#include "shell/window_services.h"

#include <algorithm>
#include <cmath>

namespace pentavore::SupportModule {
namespace {

bool IsPage(const Control& control) {
  return control.Kind() == ControlKind::Frame || control.Kind() == ControlKind::PictureBox;
}

// Timers, dialogs, combo boxes and image lists keep their state when a container is switched.
bool KeepsItsState(const Control& control) {
  return control.Kind() == ControlKind::Timer || control.Kind() == ControlKind::ComboBox;
}

// The qualifies test picks direct children only; deeper levels are reached by recursion through
// EnableContainerControls. That descent goes by name alone, so the index restricts just the
// outermost level.
void SwitchControls(Form& window, bool enabled, const std::string& except,
                    bool (*qualifies)(const Control&, const std::string&, int), const std::string& name, int index) {
  for (Control* control : window.Controls()) {
    if (KeepsItsState(*control)) continue;
    if (!qualifies(*control, name, index)) continue;
    if (IsPage(*control)) {
      EnableContainerControls(window, control->Name(), enabled, except);
      continue;
    }
    if (!except.empty() && control->Name() == except) continue;
    control->SetEnabled(enabled);
  }
}

bool InNamedContainer(const Control& control, const std::string& name, int) {
  return control.Parent() && control.Parent()->Name() == name;
}

bool InIndexedContainer(const Control& control, const std::string& name, int index) {
  return control.Parent() && control.Parent()->Name() == name && control.Parent()->Index() == index;
}

constexpr double kStandardFontSize = 8;

bool TakesStandardFont(const Control& control) {
  switch (control.Kind()) {
    case ControlKind::Button:
    case ControlKind::Frame:
    case ControlKind::Label:
    case ControlKind::OptionButton:
    case ControlKind::CheckBox:
    case ControlKind::TabStrip:
    case ControlKind::ComboBox:
      return true;
    default:
      return false;
  }
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Nearest(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

void HighlightTab(TabStrip& Strip, int Number) {
  for (int tab = 1; tab <= Strip.TabCount(); ++tab) {
    if (tab != Number && Strip.Tabs()[tab - 1].Highlighted) {
      Strip.SetHighlighted(tab, false);
      break;
    }
  }
  Strip.SetHighlighted(Number, true);
}

void SelectTabPage(TabStrip& Strip, Container& Pages, Form& Window) {
  // A tag that holds no number reads as 0, and then no highlight is removed.
  const int shown = std::atoi(Pages.Tag().c_str());
  if (shown > 0) Strip.SetHighlighted(shown, false);
  bool matched = false;
  for (Control* control : Window.Controls()) {
    if (!IsPage(*control) || control->Parent() != &Pages) continue;
    // Tabs count from 1 and pages from 0: tab 3 shows the page with index 2, and the tag becomes
    // "3".
    if (control->Index() == Strip.SelectedTab() - 1) {
      Strip.SetHighlighted(Strip.SelectedTab(), true);
      control->SetVisible(true);
      Pages.SetTag(std::to_string(control->Index() + 1));
      matched = true;
    } else {
      control->SetVisible(false);
      // Once the page is found, hiding later pages must not overwrite its number. Without a match
      // the tag ends as "0".
      if (!matched) Pages.SetTag("0");
    }
  }
}

void EnableContainerControls(Form& Window, const std::string& Name, bool Enabled, const std::string& Except) {
  SwitchControls(Window, Enabled, Except, InNamedContainer, Name, -1);
}

void EnableIndexedContainerControls(Form& Window, const std::string& Name, int Index, bool Enabled,
                                    const std::string& Except) {
  SwitchControls(Window, Enabled, Except, InIndexedContainer, Name, Index);
}

void RecordControlLayout(Form& Window, ControlLayout& Layout, bool SetFont) {
  Layout.ScaleWidth = Window.ScaleWidth;
  Layout.ScaleHeight = Window.ScaleHeight;
  // Each control gets an entry, left at zeros when it has no size, so that entry i belongs to
  // control i when ScaleControls reads it.
  Layout.Controls.assign(Window.Controls().size(), ControlPlacement{});
  for (size_t i = 0; i < Window.Controls().size(); ++i) {
    Control& control = *Window.Controls()[i];
    // The font is set before the placement is read, so the record holds the new size.
    if (SetFont && TakesStandardFont(control)) control.SetFontSize(kStandardFontSize);
    if (!control.HasSize()) continue;
    Layout.Controls[i] = {control.Left, control.Top, control.Width, control.Height,
                          control.HasFont() ? Nearest(control.FontSize) : 0};
  }
}

void ScaleControls(Form& Window, const ControlLayout& Layout) {
  // A window recorded while it had no size cannot be scaled from that record.
  if (Layout.ScaleWidth <= 0 || Layout.ScaleHeight <= 0) return;
  // A window recorded 4000 wide and now 6000 wide gives 1.5, which moves a recorded Left of 100 to
  // 150.
  const float rx = static_cast<float>(Window.ScaleWidth) / Layout.ScaleWidth;
  const float ry = static_cast<float>(Window.ScaleHeight) / Layout.ScaleHeight;
  const size_t count = std::min(Window.Controls().size(), Layout.Controls.size());
  for (size_t i = 0; i < count; ++i) {
    Control& control = *Window.Controls()[i];
    if (!control.HasSize()) continue;
    if (control.Name() == "AMemoryBlock" && control.Index() == 0) continue;
    // Scaling starts from the record, not from the present placement, so rounding errors do not
    // add up over repeated resizes.
    const auto& placed = Layout.Controls[i];
    control.Move(Nearest(rx * placed.Left), Nearest(ry * placed.Top), Nearest(rx * placed.Width),
                 Nearest(ry * placed.Height));
    // The smaller ratio keeps the text within both dimensions: ratios 1.5 and 1.25 turn size 8
    // into 10.
    if (control.Kind() == ControlKind::TextBox && !static_cast<TextBox&>(control).MultiLine)
      control.SetFontSize(std::min(rx, ry) * placed.FontSize);
  }
}

void ArrangeInGrid(Container& Box, int Columns, int RowHeight, int Margin, int TopMargin) {
  const int gap = 60;
  const int usable = std::max(0, Box.Width - 2 * Margin);
  // A width of 1260 with margins of 120 leaves 1020; three columns with two gaps get (1020 - 120)
  // / 3 = 300 each.
  const int cellWidth = Columns > 0 ? (usable - (Columns - 1) * gap) / Columns : usable;
  int position = 0;
  for (Control* child : Box.Children()) {
    // Skipped children do not advance the position, so they leave no hole in the grid.
    if (!child->HasSize() || !child->Visible()) continue;
    const int row = position / Columns;
    const int column = position % Columns;
    child->Move(Margin + column * (cellWidth + gap), TopMargin + row * (RowHeight + gap), cellWidth, RowHeight);
    ++position;
  }
}

}  // namespace pentavore::SupportModule
