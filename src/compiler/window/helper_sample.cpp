#include "compiler/window/compiler_user_form.h"
#include "app/simulator.h"
#include "compiler/window/program_tool_form.h"
#include "shell/force_fore.h"
#include "shell/text_files.h"

// The helper tool's sample box: templates written with the indentation of the line they
// start on, Tab and Enter as a teacher types code, and CLEAR, SAVE... and TRANSFER TO
// COMPILER.

namespace pentavore {

int16_t ProgramToolForm::LeadingBlanks(int32_t Line) const {
  const RichText& box = SampleSourceTextBox;
  const std::string& text = box.Text();
  const auto start = static_cast<size_t>(box.LineIndex(Line));
  const size_t end = text.find_first_not_of(' ', start);
  return static_cast<int16_t>((end == std::string::npos ? text.size() : end) - start);
}

void ProgramToolForm::InsertTemplateText(const std::string& Text) {
  RichText& box = SampleSourceTextBox;
  box.InsertAtCaret(Text);
  const int32_t line = box.LineFromChar(box.SelStart());
  if (line > 0) SampleIndent = LeadingBlanks(line - 1);
  box.InsertAtCaret(std::string(static_cast<size_t>(std::max<int16_t>(SampleIndent, 0)), ' '));
}

void ProgramToolForm::SampleKeyDown(int& KeyCode) {
  if (KeyCode != KeyCode::Return) return;
  const RichText& box = SampleSourceTextBox;
  SampleIndent = LeadingBlanks(box.LineFromChar(box.SelStart()));
}

// Tab moves to the next multiple of four with blanks (four when already on one).
void ProgramToolForm::SampleKeyPress(int& KeyAscii) {
  if (KeyAscii != KeyCode::Tab) return;
  KeyAscii = 0;
  RichText& box = SampleSourceTextBox;
  const int32_t column = box.SelStart() - box.LineIndex(box.LineFromChar(box.SelStart()));
  box.InsertAtCaret(std::string(static_cast<size_t>(4 - column % 4), ' '));
}

void ProgramToolForm::SampleKeyUp(int KeyCode) {
  if (KeyCode != KeyCode::Return || SampleIndent <= 0) return;
  SampleSourceTextBox.InsertAtCaret(std::string(static_cast<size_t>(SampleIndent), ' '));
}

void ProgramToolForm::SampleTextChanged() {
  const bool hasText = !SampleSourceTextBox.Text().empty();
  for (Button* needsText : {&SaveCommand, &TransferCommand, &ClearCommand}) needsText->SetEnabled(hasText);
}

void ProgramToolForm::ClearCommandClick() {
  SampleSourceTextBox.Clear();
  Sim.Host().SetFocus(SampleSourceTextBox);
}

// The sample goes into the chosen file as one quoted item. A cancelled dialog and a file
// that cannot be written leave no message.
void ProgramToolForm::SaveCommandClick() {
  const std::string& sample = SampleSourceTextBox.Text();
  if (sample.empty()) return;
  FileDialogRequest request;
  request.Title = "Save Sample Source";
  request.Filter = "Text (*.txt)|*.txt|All (*.*)|*.*";
  request.FilterIndex = 1;
  request.DefaultExt = ".txt";
  request.AskBeforeOverwrite = true;
  Sim.ToggleStayOnTopWindows();
  const std::optional<FileDialogChoice> choice = Sim.Host().ShowSaveDialog(request);
  Sim.ToggleStayOnTopWindows();
  if (!choice || choice->FileName.empty()) return;
  TextFiles::WriteText(choice->FileName, "\"" + sample + "\"\r\n");
}

void ProgramToolForm::TransferCommandClick() {
  CompilerUserForm* compiler = Sim.CompilerUserFrm.get();
  if (SampleSourceTextBox.Text().empty() || !compiler) return;
  compiler->Show();
  ForceFore::ForceForegroundWindow(Sim.Host(), *compiler);
  compiler->SampleSourceTransferNotification(SampleSourceTextBox.Text());
}

}  // namespace pentavore
