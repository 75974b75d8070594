#pragma once
// A vertical scroll bar as the core keeps it: its range, its steps and its value. It sits
// in a box of its own on the window; the view draws a scroll bar there and passes the
// user's moves back. Setting the value in code raises the change event, as a person's move
// does; a value outside the range is kept inside it.

#include <functional>
#include <string>

#include "shell/controls.h"

namespace pentavore {

class VScrollBar : public PictureBox {
 public:
  explicit VScrollBar(std::string name) : PictureBox(std::move(name)) {}

  int Min() const { return Min_; }
  int Max() const { return Max_; }
  // A new range keeps the value inside it.
  void SetRange(int Min, int Max);
  int SmallChange() const { return SmallChange_; }
  int LargeChange() const { return LargeChange_; }
  void SetLargeChange(int Lines);

  int Value() const { return Value_; }
  // Raises ChangeEvent when the value moves.
  void SetValue(int Value);
  // The user drags the thumb: Scroll follows it to each line it passes, and ChangeEvent
  // comes when it is let go.
  std::function<void(int Value)> Scroll;
  void DragThumb(int Value);

 private:
  int Clamped(int Value) const;
  int Min_ = 0, Max_ = 0;
  int SmallChange_ = 1, LargeChange_ = 1;
  int Value_ = 0;
};

}  // namespace pentavore
