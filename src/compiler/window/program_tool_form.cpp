/*
 * Builds the helper window and links its topic lists to the help browser and the sample box. A
 * click or Enter in a list, or a change of tab, ends in HelpListDblClick, which empties the
 * sample, derives a page name from the selected line, shows that page and, for the first list,
 * writes a template. Tabs are numbered from 1 and lists from 0, so the code converts between them
 * throughout. The controls must be declared and their handlers bound before the constructor
 * selects the first lines, because those selections run the handlers.
 */
#include "compiler/window/program_tool_form.h"

#include <filesystem>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/helper_topics.h"
#include "shell/force_fore.h"
#include "shell/help_info_form.h"

// The helper tool's make-up, its tabs and topic lists, and its pages. The sample box's
// editing and its buttons are in helper_sample.cpp.

namespace pentavore {
namespace {

constexpr int kButtonHeight = 435;
// Colours as 0x00BBGGRR.
constexpr uint32_t kListYellow = 0x0080FFFF;
// With blue in the high byte this is pure blue, where the usual RGB order would make it red.
constexpr uint32_t kListBlue = 0x00FF0000;
constexpr uint32_t kSampleYellow = 0x00C0FFFF;

}  // namespace

ProgramToolForm::ProgramToolForm(Simulator& sim) : ToolForm(sim, "ProgramToolForm") {
  SetCaption("Program Helper Tool");
  ScaleWidth = 20130;
  ScaleHeight = 10125;
  DeclareControls();
  SampleIndent = 0;
  // Every list with lines starts on its first line, and that choice shows it as a click
  // would: the page last shown is the CPU list's first.
  for (int list = 0; list < static_cast<int>(HelpList.size()); ++list)
    if (HelpList[static_cast<size_t>(list)].ListCount() > 0) HelpList[static_cast<size_t>(list)].SetListIndex(0);
  // Taken once the controls are in place, as FormResize scales them from this record.
  SupportModule::RecordControlLayout(*this, Layout, true);
  // The first list alone stays visible, in step with CurrentHelperTab below; SelectHelperTab
  // relies on that match when it ignores the tab already in front.
  for (size_t list = 0; list < HelpList.size(); ++list) HelpList[list].SetVisible(list == 0);
  CurrentHelperTab = 1;
}

void ProgramToolForm::DeclareControls() {
  Add(TopicsFrame).Move(120, 120, 5400, 9885);
  Add(HelperTabStrip, &TopicsFrame).Move(120, 300, 5160, 420);
  for (size_t list = 0; list < HelpList.size(); ++list) {
    ListBox& topics = HelpList[list];
    // The three lists lie on one another; the tab's list is the one shown.
    Add(topics, &TopicsFrame).Move(120, 780, 5160, 8985);
    for (const std::string& line : HelperTopics::TopicLines(static_cast<int>(list))) topics.AddItem(line);
    topics.SetBackColour(kListYellow);
    topics.SetForeColour(kListBlue);
    topics.SetFontFace("Comic Sans MS", false, false);
    topics.SetFontSize(list == 2 ? 14.25 : 12);
    // Each handler keeps its own copy of the index, since the loop variable is gone by the time a
    // click or key arrives.
    const int index = static_cast<int>(list);
    topics.Click = [this, index] { HelpListDblClick(index); };
    topics.KeyPress = [this, index](int KeyAscii) {
      if (KeyAscii == KeyCode::Return) HelpListDblClick(index);
    };
  }
  Add(PageFrame).Move(5640, 120, 14370, 6000);
  Add(HelpBrowser, &PageFrame).Move(120, 300, 14130, 5580);
  // Links followed inside a page go through FollowLink together with the program folder.
  HelpBrowser.BeforeNavigate = [this](const std::string& url) {
    HelpInfoForm::FollowLink(HelpBrowser, Sim.Host().ProgramFolder(), url);
  };
  Add(SampleFrame).Move(5640, 6240, 14370, 3765);
  Add(SampleSourceTextBox, &SampleFrame).Move(120, 300, 11400, 3345);
  SampleSourceTextBox.IsEditor = true;
  SampleSourceTextBox.SetBackColour(kSampleYellow);
  SampleSourceTextBox.SetFontFace("Courier New", true, false);
  SampleSourceTextBox.SetFontSize(12);
  Add(ClearCommand, &SampleFrame).Move(11640, 300, 2610, kButtonHeight);
  Add(SaveCommand, &SampleFrame).Move(11640, 840, 2610, kButtonHeight);
  Add(TransferCommand, &SampleFrame).Move(11640, 1380, 2610, kButtonHeight);
  Add(CloseCommand, &SampleFrame).Move(11640, 3210, 2610, kButtonHeight);
  for (Button* needsText : {&ClearCommand, &SaveCommand, &TransferCommand}) needsText->SetEnabled(false);

  HelperTabStrip.Click = [this] { SelectHelperTab(HelperTabStrip.SelectedTab()); };
  ClearCommand.Click = [this] { ClearCommandClick(); };
  SaveCommand.Click = [this] { SaveCommandClick(); };
  TransferCommand.Click = [this] { TransferCommandClick(); };
  SampleSourceTextBox.ChangeEvent = [this] { SampleTextChanged(); };
  SampleSourceTextBox.KeyDownEvent = [this](int& KeyCode, int) { SampleKeyDown(KeyCode); };
  SampleSourceTextBox.KeyPressEvent = [this](int& KeyAscii) { SampleKeyPress(KeyAscii); };
  SampleSourceTextBox.KeyUpEvent = [this](int KeyCode, int) { SampleKeyUp(KeyCode); };
}

void ProgramToolForm::ClickHelperTab(int TabNo) {
  if (TabNo < 1 || TabNo > static_cast<int>(HelpList.size())) return;
  HelperTabStrip.SelectTab(TabNo);
  // Called directly because SelectHelperTab returns early for the tab already in front, and the
  // topic has to be shown in that case too.
  HelpListDblClick(TabNo - 1);
}

void ProgramToolForm::SelectHelperTab(int TabNo) {
  if (TabNo == CurrentHelperTab || TabNo < 1 || TabNo > static_cast<int>(HelpList.size())) return;
  // Tab 2 shows list 1 and hides lists 0 and 2.
  for (size_t list = 0; list < HelpList.size(); ++list) HelpList[list].SetVisible(static_cast<int>(list) == TabNo - 1);
  CurrentHelperTab = static_cast<int16_t>(TabNo);
  SupportModule::HighlightTab(HelperTabStrip, TabNo);
  HelpListDblClick(TabNo - 1);
  // Tab 2 gives the caption CPU HELP INFORMATION.
  PageFrame.SetCaption(HelperTabStrip.Tabs()[static_cast<size_t>(TabNo - 1)].Caption + " HELP INFORMATION");
}

void ProgramToolForm::HelpListDblClick(int Index) {
  // Comes before the checks, so the sample is emptied even when no topic is shown; text the user
  // typed there goes with it.
  SampleSourceTextBox.Clear();
  if (Index < 0 || Index >= static_cast<int>(HelpList.size())) return;
  const ListBox& topics = HelpList[static_cast<size_t>(Index)];
  const std::string topic = HelperTopics::StripTopicDecoration(topics.Text());
  // Without a topic the page on show stays.
  if (topic.empty()) return;
  ShowHelpInfo(topic + ".htm");
  // Only the language list has templates, so a CPU or OS topic leaves the sample box empty.
  if (Index == 0) WriteTemplate(topics.ListIndex());
}

void ProgramToolForm::ShowHelpInfo(const std::string& HelpFilePath) {
  const std::string folder = Sim.Host().ProgramFolder();
  const std::optional<std::string> page = HelpInfoForm::ResolveHelpPage(folder, HelpFilePath);
  std::error_code failed;
  // The overload with an error code does not throw: a path that cannot be examined counts as
  // missing, like one that was not resolved, and the default page is shown.
  if (page && std::filesystem::is_regular_file(*page, failed))
    return HelpInfoForm::NavigateInside(HelpBrowser, folder, *page, {}, HelpFilePath);
  HelpInfoForm::NavigateInside(HelpBrowser, folder, HelpInfoForm::kDefaultPage, {}, HelpFilePath);
}

void ProgramToolForm::WriteTemplate(int Line) {
  // The program statement goes in as one ready block; the other templates go line by line through
  // InsertTemplateText, which carries the indentation from one line to the next.
  if (Line == HelperTopics::kProgramStatementLine) {
    SampleSourceTextBox.InsertAtCaret(HelperTopics::ProgramStatementBlock());
    return;
  }
  for (const std::string& text : HelperTopics::TemplateLines(Line)) InsertTemplateText(text + "\r\n");
}

void ProgramToolForm::FormResize() { SupportModule::ScaleControls(*this, Layout); }

void ProgramToolForm::FormActivate() { Sim.Host().SetFocus(SampleSourceTextBox); }

}  // namespace pentavore
