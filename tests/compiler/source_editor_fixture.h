#pragma once
// The compiler window's source box as a person uses it: typing, the Ctrl keys, the
// right-click menu, and reading the colours the box shows.

#include <string>

#include "compiler/window/syntax_scan.h"
#include "source_tab_fixture.h"

namespace pentavore::testing {

class SourceEditorFixture : public SourceTabFixture {
 protected:
  RichText& Box() { return Window.CurrentSourceBox(); }
  void Ctrl(int key) { Box().PressKey(key, KeyCode::CtrlMask); }
  void Undo() { Ctrl('Z'); }
  void RightClick() { Box().MouseDownEvent(2, 0, 100, 100); }

  // The box's characters by colour: k keyword, s literal, c comment, . the rest; blanks
  // and line breaks are shown as they are, whatever their colour.
  std::string Looks() {
    std::string looks;
    for (int32_t at = 0; at < Box().TextLength(); ++at) {
      const char c = Box().Text()[static_cast<size_t>(at)];
      if (c == ' ' || c == '\r' || c == '\n') {
        looks += c;
        continue;
      }
      switch (Box().CharFormat(at).Colour) {
        case SyntaxColour::Keyword: looks += 'k'; break;
        case SyntaxColour::Literal: looks += 's'; break;
        case SyntaxColour::Comment: looks += 'c'; break;
        case SyntaxColour::Plain: looks += '.'; break;
        default: looks += '?'; break;
      }
    }
    return looks;
  }
};

}  // namespace pentavore::testing
