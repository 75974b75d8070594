#pragma once
// Services every window shares: tab pages, enabling the controls of a container, and
// proportional layout (record the design placement once, rescale on every resize).

#include <cstdint>
#include <string>
#include <vector>

#include "shell/form.h"

namespace pentavore {

struct ControlPlacement {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0, FontSize = 0;
};

struct ControlLayout {
  int32_t ScaleWidth = 0;
  int32_t ScaleHeight = 0;
  std::vector<ControlPlacement> Controls;  // in the order of the window's control collection
};

namespace SupportModule {

// The first other highlighted tab loses its highlight; tab Number (from 1) is highlighted.
void HighlightTab(TabStrip& Strip, int Number);

// Shows the page of the selected tab, hides the others; the container's tag keeps the
// number of the tab whose page is shown, or "0".
void SelectTabPage(TabStrip& Strip, Container& Pages, Form& Window);

// Enables or disables every control inside the named container, descending into inner
// frames and picture boxes (which keep their own state). Timers and combo boxes are left
// alone, and so is the control named Except.
void EnableContainerControls(Form& Window, const std::string& Name, bool Enabled, const std::string& Except = {});
// The same for the element of a container array with that index (a tab page).
void EnableIndexedContainerControls(Form& Window, const std::string& Name, int Index, bool Enabled,
                                    const std::string& Except = {});

// Records the placement of every control; with SetFont, the listed kinds first get the
// standard font size.
void RecordControlLayout(Form& Window, ControlLayout& Layout, bool SetFont);
// Rescales every control from the record to the window's present inner size.
void ScaleControls(Form& Window, const ControlLayout& Layout);

// Lays the children of a container out in a grid of Columns, row by row, inside its
// client area: a small helper for forms that declare their arrangement in code.
void ArrangeInGrid(Container& Box, int Columns, int RowHeight, int Margin = 120, int TopMargin = 240);

}  // namespace SupportModule
}  // namespace pentavore
