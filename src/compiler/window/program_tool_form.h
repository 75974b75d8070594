#pragma once
// The helper tool ("Program Helper Tool"): help pages from "Help Files" beside the program
// for the language, the CPU and the OS, chosen in three topic lists; for the language
// also a statement template in the sample box, which the user edits, saves as a text file
// or hands over to the compiler's current source. It also keeps the language's keywords.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shell/tool_form.h"
#include "shell/window_services.h"

namespace pentavore {

class ProgramToolForm : public ToolForm {
 public:
  explicit ProgramToolForm(Simulator& sim);

  // ---- The topics ----
  Frame TopicsFrame{"TopicsFrame", "HELP TOPICS"};
  TabStrip HelperTabStrip{"HelperTabStrip", {{"COMPILER", "COMPILER", ""}, {"CPU", "CPU", ""}, {"OS", "OS", ""}}};
  std::array<ListBox, 3> HelpList{ListBox{"HelpList", {}, 0}, ListBox{"HelpList", {}, 1}, ListBox{"HelpList", {}, 2}};
  // ---- The page ----
  Frame PageFrame{"PageFrame", ""};
  WebBrowser HelpBrowser{"HelpBrowser"};
  // ---- The sample source ----
  Frame SampleFrame{"SampleFrame", "SAMPLE SOURCE"};
  RichText SampleSourceTextBox{"SampleSourceTextBox"};
  Button ClearCommand{"ClearCommand", "CLEAR"};
  Button SaveCommand{"SaveCommand", "SAVE..."};
  Button TransferCommand{"TransferCommand", "TRANSFER TO COMPILER"};

  // The tab whose list is in front (1 COMPILER, 2 CPU, 3 OS).
  int16_t CurrentHelperTab = 1;
  // Blanks to put at the start of the next line of the sample.
  int16_t SampleIndent = 0;

  // Selects tab TabNo as a click on it does, then shows the topic selected in its list
  // (what the windows' "SHOW HELP INFORMATION..." buttons do).
  void ClickHelperTab(int TabNo);
  // Brings the tab's list to the front, shows its selected topic and names the page frame.
  void SelectHelperTab(int TabNo);
  // Shows the page of the selected line of list Index and, for the language list, writes
  // that line's template into the emptied sample box.
  void HelpListDblClick(int Index);
  // Shows a page of the help folder, or the default page when it is missing; a path that
  // leads out of the folder is refused.
  void ShowHelpInfo(const std::string& HelpFilePath);
  // Writes one template line (ending in CR LF) at the caret and indents the next line as
  // the line before it.
  void InsertTemplateText(const std::string& Text);
  void ClearCommandClick();
  void SaveCommandClick();
  void TransferCommandClick();
  void FormResize() override;
  void FormActivate() override;

  // ---- The keywords of the teaching language ----
  // Empty until the compiler window fills it; then the 60 keywords in their fixed order.
  std::vector<std::string> KeywordList;
  void InitialiseKeywordList();
  // True when Token is a keyword, compared case-sensitively (callers pass words upper-cased).
  bool IsTokenAKeyword(std::string_view Token) const;

 private:
  void DeclareControls();
  void WriteTemplate(int Line);
  // The sample box's editing keys: Tab to the next multiple of four, Enter keeping the indent.
  void SampleKeyDown(int& KeyCode);
  void SampleKeyPress(int& KeyAscii);
  void SampleKeyUp(int KeyCode);
  void SampleTextChanged();
  // Blanks at the start of a line of the sample box.
  int16_t LeadingBlanks(int32_t Line) const;
  ControlLayout Layout;
};

}  // namespace pentavore
