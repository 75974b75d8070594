/*
 * Each value passes through one clamp, so a range given with its maximum below its minimum
 * collapses to the minimum.
 */
#include "compiler/window/code_scroll_bar.h"

#include <algorithm>

namespace pentavore {

int VScrollBar::Clamped(int Value) const { return std::clamp(Value, Min_, std::max(Min_, Max_)); }

void VScrollBar::SetRange(int Min, int Max) {
  Min_ = Min;
  Max_ = std::max(Min, Max);
  // Raises no ChangeEvent, unlike SetValue.
  Value_ = Clamped(Value_);
  Changed(Change::State);
}

void VScrollBar::SetLargeChange(int Lines) {
  LargeChange_ = std::max(1, Lines);
  Changed(Change::State);
}

void VScrollBar::SetValue(int Value) {
  const int wanted = Clamped(Value);
  if (wanted == Value_) return;
  Value_ = wanted;
  Changed(Change::State);
  if (ChangeEvent) ChangeEvent();
}

void VScrollBar::DragThumb(int Value) {
  // Value_ stays put; SetValue stores it.
  if (Scroll) Scroll(Clamped(Value));
}

}  // namespace pentavore
