#pragma once
// The help tool window: help topics for the compiler, the CPU and the OS.

#include <string>
#include <string_view>
#include <vector>

#include "shell/tool_form.h"

namespace pentavore {

class ProgramToolForm : public ToolForm {
 public:
  explicit ProgramToolForm(Simulator& sim);
  TabStrip HelperTabStrip{"HelperTabStrip", {{"COMPILER", "COMPILER", ""}, {"CPU", "CPU", ""}, {"OS", "OS", ""}}};
  // Selects that tab (1 COMPILER, 2 CPU, 3 OS).
  void ClickHelperTab(int TabNo);

  // ---- The keywords of the teaching language ----
  // Empty until the compiler window fills it; then the 60 keywords in their fixed order.
  std::vector<std::string> KeywordList;
  void InitialiseKeywordList();
  // True when Token is a keyword, compared case-sensitively (callers pass words upper-cased).
  bool IsTokenAKeyword(std::string_view Token) const;
};

}  // namespace pentavore
