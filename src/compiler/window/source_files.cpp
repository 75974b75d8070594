// Sources on disk: "LOAD..." and "SAVE..." of ".txt" files, and the recovery files that keep
// unsaved edits through a crash ("~[nnnn]name.tx$" in the working folder), written by the
// backup timer and reopened when the window is next made. Failures of recovery files are
// silent: they never stand in the way of the user's work.

#include <cstdio>
#include <filesystem>
#include <set>

#include "app/simulator.h"
#include "compiler/window/compiler_file_dialogs.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/recovery_file_names.h"
#include "shell/text_files.h"

namespace pentavore {

namespace {

constexpr const char* kSourceFilter = "Text (*.txt)|*.txt|All (*.*)|*.*";
constexpr const char* kRecoveryPattern = "~[*]*.tx$";
FileDialogRequest SourceDialog(const std::string& FileName) { return CompilerFileDialog(kSourceFilter, ".txt", FileName); }

bool IsBlank(const std::string& Text) { return Text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

// ---------------------------------------------------------------------------
// LOAD... and SAVE...

void CompilerUserForm::LoadCommandButtonClick() {
  Sim.ToggleStayOnTopWindows();
  const std::optional<std::string> path = Sim.Host().ShowOpenDialog(SourceDialog({}));
  Sim.ToggleStayOnTopWindows();
  if (path) LoadSourceFile(*path);
}

bool CompilerUserForm::LoadSourceFile(const std::string& Path) {
  SetCodeButtons(false);
  const std::optional<std::string> text = TextFiles::ReadText(Path);
  if (!text) {
    Sim.ReportProgramError(kFileNotFound, "File not found: " + Path, "Load Error");
    return false;
  }
  if (text->size() > static_cast<size_t>(SourceTextBox[0]->MaxLength)) {
    Sim.ShowMessage("The file " + GetShortFileName(Path) + " is longer than " +
                        std::to_string(SourceTextBox[0]->MaxLength) + " characters, which a source box cannot hold",
                    MessageStyle::Exclamation);
    return false;
  }
  // A lone empty tab that was never touched gives its place to the file.
  if (SourceTabs.size() == 1 && SlotInUse(0) && SourceTextBox[0]->TextLength() == 0 && !SourceTabs[0].SourceChanged)
    CloseSourceTab();
  KeepCompiledStateOfCurrentTab();
  OpenSourceTab(Path, *text, false);
  ShowSourceTab(CurrentSourceIndex);
  for (Button* source : {&SaveCommandButton, &CompileCommandButton, &RunCommandButton})
    source->SetEnabled(!text->empty());
  CurrentSourceBox().SetSelection(0);
  FocusSourceBox(CurrentSourceIndex);
  return true;
}

void CompilerUserForm::SaveCommandButtonClick() { SaveSourceFile(CurrentSourceIndex); }

// A blank source is not saved. The file is the text with one CR LF at its end; the tab's
// recovery file goes, under the name it had before the save.
bool CompilerUserForm::SaveSourceFile(int16_t SourceIndex) {
  const RichText* box = SourceBox(SourceIndex);
  if (!box || !SlotInUse(SourceIndex) || IsBlank(box->Text())) return false;
  SourceTab& tab = SourceTabs[static_cast<size_t>(SourceIndex)];
  Sim.ToggleStayOnTopWindows();
  const std::optional<FileDialogChoice> choice = Sim.Host().ShowSaveDialog(SourceDialog(tab.FileName));
  Sim.ToggleStayOnTopWindows();
  if (!choice) return false;
  if (!TextFiles::WriteText(choice->FileName, box->Text())) {
    Sim.ReportProgramError(kFileAccessError, "Path/File access error: " + choice->FileName, "Save Error");
    return false;
  }
  DeleteTempRecoverySourceFile(SourceIndex);
  tab.IsUntitled = false;
  tab.FileName = choice->FileName;
  // Both strips name the tab alike.
  const std::string caption = GetShortFileName(tab.FileName);
  TabStrip1.SetTabCaption(SourceIndex + 1, caption);
  TabStrip2.SetTabCaption(SourceIndex + 1, caption);
  tab.ModifiedSinceSave = false;
  return true;
}

void CompilerUserForm::ShowSourceTab(int16_t Slot) {
  const int position = Slot + 1;
  SupportModule::HighlightTab(TabStrip1, position);
  TabStrip1.SelectTab(position);
  SupportModule::HighlightTab(TabStrip2, position);
  TabStrip2.SelectTab(position);
}

void CompilerUserForm::QuerySourceFileSave() {
  for (size_t slot = 0; slot < SourceTabs.size(); ++slot) {
    if (!SourceTabs[slot].InUse || !SourceTabs[slot].ModifiedSinceSave) continue;
    const auto index = static_cast<int16_t>(slot);
    SupportModule::HighlightTab(TabStrip1, index + 1);
    TabStrip1.SelectTab(index + 1);
    if (Sim.Ask("Save " + GetShortFileName(SourceTabs[slot].FileName) + "?",
                MessageStyle::YesNo + MessageStyle::Information) == Answer::Yes)
      SaveSourceFile(index);
  }
}

// ---------------------------------------------------------------------------
// Recovery files

std::string CompilerUserForm::RecoveryFileOf(int16_t SourceIndex) const {
  const SourceTab& tab = SourceTabs.at(static_cast<size_t>(SourceIndex));
  char number[16];
  std::snprintf(number, sizeof number, "%04d", static_cast<int>(tab.RecoveryNumber));
  return std::string("~[") + number + "]" + GetShortFileName(tab.FileName) + ".tx$";
}

std::optional<std::string> CompilerUserForm::RecoveryPathOf(int16_t SourceIndex) const {
  if (SourceIndex < 0 || static_cast<size_t>(SourceIndex) >= SourceTabs.size()) return std::nullopt;
  return RecoveryFileNames::PathIn(Sim.Host().WorkingFolder(), RecoveryFileOf(SourceIndex));
}

bool CompilerUserForm::WriteTempRecoverySourceFile(int16_t SourceIndex) {
  if (!SlotInUse(SourceIndex)) return true;
  SourceTab& tab = SourceTabs[static_cast<size_t>(SourceIndex)];
  if (!tab.ModifiedSinceSave || !tab.ModifiedSinceBackup) return true;
  const std::optional<std::string> path = RecoveryPathOf(SourceIndex);
  const RichText* box = SourceBox(SourceIndex);
  // A failed write leaves the tab waiting for its backup: the next tick tries again.
  if (!path || !box || !TextFiles::WriteText(*path, box->Text())) return false;
  tab.ModifiedSinceBackup = false;
  return true;
}

void CompilerUserForm::WriteAllTempRecoverySourceFiles() {
  for (size_t slot = 0; slot < SourceTabs.size(); ++slot)
    if (!WriteTempRecoverySourceFile(static_cast<int16_t>(slot))) return;
}

void CompilerUserForm::DeleteTempRecoverySourceFile(int16_t SourceIndex) {
  if (const std::optional<std::string> path = RecoveryPathOf(SourceIndex)) {
    std::error_code ignored;
    std::filesystem::remove(*path, ignored);
  }
}

void CompilerUserForm::TempRecoverySourceFileRemoveAll() {
  RecoveryFileNames::RemoveAll(Sim.Host().WorkingFolder(), kRecoveryPattern);
}

void CompilerUserForm::FileBackupTimerTimer() { WriteAllTempRecoverySourceFiles(); }

// Every file is read before any is deleted or written: a tab renumbered onto the name of a
// file not yet read would otherwise overwrite it. Old files not among the new names then
// go, and the tabs are written under their new numbers.
int16_t CompilerUserForm::RecoverTempSourceFiles() {
  const std::string folder = Sim.Host().WorkingFolder();
  struct Found {
    std::string FileName, TabName, Text;
  };
  std::vector<Found> found;
  for (const std::string& name : RecoveryFileNames::List(folder, kRecoveryPattern)) {
    const std::optional<std::string> path = RecoveryFileNames::PathIn(folder, name);
    const std::optional<std::string> text = path ? TextFiles::ReadText(*path) : std::nullopt;
    if (!text || text->size() > static_cast<size_t>(SourceTextBox[0]->MaxLength)) break;
    const size_t dot = name.rfind('.'), bracket = name.find(']');
    std::string tabName = bracket != std::string::npos && dot != std::string::npos && dot > bracket
                              ? name.substr(bracket + 1, dot - bracket - 1)
                              : name;
    found.push_back({name, std::move(tabName), *text});
  }

  std::vector<int16_t> slots;
  for (const Found& file : found) {
    SetCodeButtons(false);
    if (CurrentSourceIndex > 0) KeepCompiledStateOfCurrentTab();
    OpenSourceTab(file.TabName, file.Text, false);
    ShowSourceTab(CurrentSourceIndex);
    for (Button* source : {&SaveCommandButton, &CompileCommandButton, &RunCommandButton}) source->SetEnabled(true);
    CurrentSourceBox().SetSelection(0);
    // Its text is in no saved file.
    SourceTab& tab = SourceTabs[static_cast<size_t>(CurrentSourceIndex)];
    tab.ModifiedSinceSave = tab.ModifiedSinceBackup = true;
    slots.push_back(CurrentSourceIndex);
  }

  std::set<std::string> newNames;
  for (const int16_t slot : slots) newNames.insert(RecoveryFileOf(slot));
  for (const Found& file : found)
    if (!newNames.count(file.FileName))
      if (const std::optional<std::string> path = RecoveryFileNames::PathIn(folder, file.FileName)) {
        std::error_code ignored;
        std::filesystem::remove(*path, ignored);
      }
  for (const int16_t slot : slots) WriteTempRecoverySourceFile(slot);
  return static_cast<int16_t>(slots.size());
}

}  // namespace pentavore
