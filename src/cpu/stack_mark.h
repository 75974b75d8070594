#pragma once
// The stack view's tag marks the stack as taken: "1" from the operand read of a
// stack-using instruction until its write result, "0" otherwise. Only one such
// instruction at a time passes the operand read. The run step reads and writes the mark
// on every stack instruction, so neither makes a text when the mark already reads so.

#include <string>

#include "shell/controls.h"

namespace pentavore {

inline bool StackMarkedTaken(const Control& StackView) {
  const std::string& tag = StackView.Tag();
  return tag.size() == 1 && tag[0] == '1';
}

inline void SetStackMark(Control& StackView, bool Taken) {
  const char wanted = Taken ? '1' : '0';
  const std::string& tag = StackView.Tag();
  if (tag.size() == 1 && tag[0] == wanted) return;
  StackView.SetTag(std::string(1, wanted));
}

}  // namespace pentavore
