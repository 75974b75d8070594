#include <algorithm>

#include "app/simulator.h"
#include "compiler/compiler_workspace.h"
#include "compiler/window/binary_code_form.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/symbol_table_form.h"
#include "shell/sim_error.h"

// The source tabs: opening, closing and switching them, and NEW, CLEAR and CLOSE. Both tab
// strips carry the same tabs; slot i owns source box i, progress box i and code list i.
// Slots stay contiguous: a close moves the tabs on its right one slot to the left.

namespace pentavore {

namespace {

// What opening a tab and closing the last one both leave of a record: no caret, no edits,
// no saved program, no undo entries.
void EmptyTabRecord(SourceTab& Tab) {
  Tab.CaretPosition = Tab.CaretLine = 0;
  Tab.SourceChanged = Tab.ModifiedSinceSave = Tab.ModifiedSinceBackup = false;
  Tab.SavedCodeCount = 0;
  Tab.SavedProgramName.clear();
  Tab.SavedProgramStartAddress = 0;
  Tab.CodeSize = 0;
  Tab.SavedSymbolCount = Tab.SavedStringLiteralCount = Tab.SavedSubroutineCount = Tab.SavedTokenCount = 0;
  Tab.UndoBuffer.clear();
  Tab.UndoCount = 0;
}

}  // namespace

std::string CompilerUserForm::GetShortFileName(const std::string& LongFileName) {
  size_t cut = LongFileName.find_last_of("\\/");
  if (cut == std::string::npos) cut = LongFileName.find_last_of(':');
  return cut == std::string::npos ? LongFileName : LongFileName.substr(cut + 1);
}

// ---------------------------------------------------------------------------
// The controls of a slot

// A slot's controls are made like those of slot 0: the same place, size and settings.
void CompilerUserForm::LoadSlotControls(int16_t Slot) {
  const RichText& source0 = *SourceTextBox[0];
  auto source = std::make_unique<RichText>(source0.Name(), Slot);
  source->Move(source0.Left, source0.Top, source0.Width, source0.Height);
  source->SetFontSize(source0.FontSize);
  source->IsEditor = source0.IsEditor;
  source->MaxLength = source0.MaxLength;
  BindSourceBox(*source, Slot);
  Add(*source, &SourceFrame);
  SourceTextBox.push_back(std::move(source));

  const RichText& progress0 = *ProgressTextBox[0];
  auto progress = std::make_unique<RichText>(progress0.Name(), Slot);
  progress->Move(progress0.Left, progress0.Top, progress0.Width, progress0.Height);
  progress->SetFontSize(progress0.FontSize);
  progress->SetLocked(true);
  Add(*progress, &ProgressFrame);
  ProgressTextBox.push_back(std::move(progress));

  const ListView& code0 = *CodeListView[0];
  auto code = std::make_unique<ListView>(code0.Name(), code0.ColumnHeaders(), Slot);
  code->Move(code0.Left, code0.Top, code0.Width, code0.Height);
  code->SetFontSize(code0.FontSize);
  Add(*code, &CodeFrame);
  CodeListView.push_back(std::move(code));
  BindSlotHandlers(Slot);
}

// Only the highest slot is ever given up.
void CompilerUserForm::UnloadSlotControls(int16_t Slot) {
  if (Slot < 1 || static_cast<size_t>(Slot) + 1 != SourceTextBox.size()) return;
  RemoveControl(*SourceTextBox.back());
  RemoveControl(*ProgressTextBox.back());
  RemoveControl(*CodeListView.back());
  SourceTextBox.pop_back();
  ProgressTextBox.pop_back();
  CodeListView.pop_back();
}

ListView& CompilerUserForm::LoadSymbolList(int16_t Index) {
  auto list = std::make_unique<ListView>("SymTableListView", SymbolTableForm::SymbolColumns(), Index);
  list->SetVisible(false);
  ListView& loaded = *list;
  SymTableListView[Index] = std::move(list);
  Add(loaded, &SourceFilesFrame);
  return loaded;
}

ListView* CompilerUserForm::SymbolList(int16_t Index) const {
  const auto found = SymTableListView.find(Index);
  return found == SymTableListView.end() ? nullptr : found->second.get();
}

void CompilerUserForm::UnloadSymbolList(int16_t Index) {
  ListView* list = Index > 0 ? SymbolList(Index) : nullptr;
  if (!list) return;
  RemoveControl(*list);
  SymTableListView.erase(Index);
}

// The boxes of one slot are shown over the others, which are hidden.
void CompilerUserForm::ShowSlotBoxes(int16_t Slot) {
  for (size_t i = 0; i < SourceTextBox.size(); ++i) {
    const bool shown = static_cast<int16_t>(i) == Slot;
    SourceTextBox[i]->SetVisible(shown);
    ProgressTextBox[i]->SetVisible(shown);
  }
}

void CompilerUserForm::FocusSourceBox(int16_t Slot) {
  RichText& box = *SourceTextBox[static_cast<size_t>(Slot)];
  if (Visible() && box.Visible()) Sim.Host().SetFocus(box);
}

void CompilerUserForm::ShowSlotCodeList(int16_t Slot) {
  for (size_t i = 0; i < CodeListView.size(); ++i) CodeListView[i]->SetVisible(static_cast<int16_t>(i) == Slot);
}

// ---------------------------------------------------------------------------
// Opening

void CompilerUserForm::OpenSourceTab(const std::string& LongFileName, const std::string& Text, bool IsUntitled,
                                     bool Locked, bool NoSource) {
  const auto free = std::find_if(SourceTabs.begin(), SourceTabs.end(), [](const SourceTab& t) { return !t.InUse; });
  const auto slot = static_cast<int16_t>(free - SourceTabs.begin());
  if (free == SourceTabs.end()) SourceTabs.emplace_back();
  CurrentSourceIndex = CurrentCodeIndex = slot;

  SourceTab& tab = SourceTabs[static_cast<size_t>(slot)];
  EmptyTabRecord(tab);
  tab.NoSource = NoSource;
  tab.IsUntitled = IsUntitled;
  tab.InUse = true;
  tab.CompiledCodeDirty = tab.Compiled = false;
  tab.FileName = LongFileName;
  tab.SavedNextDataAddress = kFirstDataAddress;
  tab.SavedClassCount = -1;
  tab.SavedSymbolReferenceCount = -1;
  tab.SaveStateOnSwitch = true;
  tab.SymbolListIndex = static_cast<int16_t>(SymTableListView.empty() ? 0 : SymTableListView.rbegin()->first + 1);
  LoadSymbolList(tab.SymbolListIndex);
  tab.RecoveryNumber = OpenCounter++;

  const std::string caption = GetShortFileName(LongFileName);
  if (slot == 0) {
    TabStrip1.SetTabCaption(1, caption);
    TabStrip2.SetTabCaption(1, caption);
  } else {
    TabStrip1.AddTab({caption, ""});
    TabStrip2.AddTab({caption, ""});
    LoadSlotControls(slot);
  }
  RichText& source = *SourceTextBox[static_cast<size_t>(slot)];
  source.SetLocked(Locked);
  source.SetEnabled(true);
  ShowSlotBoxes(slot);
  ProgressTextBox[static_cast<size_t>(slot)]->Clear();
  ListView& code = *CodeListView[static_cast<size_t>(slot)];
  code.Clear();
  code.SetEnabled(true);
  ShowDependencyColumns(TransferCPU());
  ShowSlotCodeList(slot);

  tab.TabIndex = static_cast<int16_t>(slot + 1);
  if (static_cast<size_t>(slot) + 1 == TabSlotMap.size()) TabSlotMap.push_back(slot);
  SupportModule::HighlightTab(TabStrip1, slot + 1);
  TabStrip1.SelectTab(slot + 1);

  for (Button* show : {&SymbolTableCommand, &ASTCommand, &SubDetailsCommand, &ClassMapCommand}) show->SetEnabled(false);
  SetCodeButtons(false);

  // Putting the text in counts as a change; the tab starts unmodified all the same. A
  // source goes in coloured.
  source.Clear();
  if (NoSource) {
    source.SetText(Text);
  } else {
    RecolourSourceText(Text, slot);
    source.SetSelection(0);
  }
  FocusSourceBox(slot);
  tab.SourceChanged = tab.ModifiedSinceSave = tab.ModifiedSinceBackup = false;
  UploadProgressBar.SetValue(0);
  UploadMsgText.SetCaption("");
  FileBackupTimer.SetEnabled(AutoSaveCheck.Ticked());
  RecordLayout();
}

void CompilerUserForm::NewSourceTab() {
  OpenSourceTab("NoName", "", true);
  ShowSourceTab(CurrentSourceIndex);
}

// ---------------------------------------------------------------------------
// Switching

void CompilerUserForm::SwitchSourceTab(int16_t SourceIndex) {
  if (SourceIndex == CurrentSourceIndex) return;
  if (SourceIndex < 0 || static_cast<size_t>(SourceIndex) >= SourceTextBox.size()) return;
  ShowSlotBoxes(SourceIndex);
  // The tables go with the tab only while they are its own: a failed or cancelled
  // compilation leaves the tab's earlier program.
  KeepCompiledStateOfCurrentTab();
  CurrentSourceIndex = SourceIndex;
  RestoreCompiledState(SourceIndex);
  const int position = SourceIndex + 1;
  SupportModule::HighlightTab(TabStrip1, position);
  SupportModule::HighlightTab(TabStrip2, position);
  TabStrip1.SelectTab(position);
  TabStrip2.SelectTab(position);
  if (SourceTextBox[static_cast<size_t>(SourceIndex)]->Visible()) DisplayLineColNumbers(SourceIndex);
  FocusSourceBox(SourceIndex);
  RecordLayout();
}

void CompilerUserForm::KeepCompiledStateOfCurrentTab() {
  if (!SlotInUse(CurrentSourceIndex)) return;
  const SourceTab& leaving = SourceTabs[static_cast<size_t>(CurrentSourceIndex)];
  if (leaving.SaveStateOnSwitch && leaving.CodeSize > 0) SaveCompiledState(CurrentSourceIndex);
}

void CompilerUserForm::SwitchCodeTab(int16_t CodeIndex) {
  if (CodeIndex == CurrentCodeIndex) return;
  if (CodeIndex < 0 || static_cast<size_t>(CodeIndex) >= CodeListView.size()) return;
  ShowSlotCodeList(CodeIndex);
  CurrentCodeIndex = CodeIndex;
  const int position = CodeIndex + 1;
  SupportModule::HighlightTab(TabStrip1, position);
  SupportModule::HighlightTab(TabStrip2, position);
  TabStrip2.SelectTab(position);
  TabStrip1.SelectTab(position);
  ShowDependencyColumns(TransferCPU());
  const bool loadable = CurrentCodeLoadable();
  TransferCommandButton.SetEnabled(loadable);
  SetCPUTransferCommandButtonState(TransferCPU(), loadable);
}

bool CompilerUserForm::CurrentCodeLoadable() const {
  const auto index = static_cast<size_t>(CurrentCodeIndex);
  return CurrentCodeIndex >= 0 && index < CodeListView.size() && index < SourceTabs.size() &&
         CodeListView[index]->Count() > 0 && !SourceTabs[index].CompiledCodeDirty;
}

// ---------------------------------------------------------------------------
// Closing

void CompilerUserForm::ClearUndoBuffer() {
  if (static_cast<size_t>(CurrentSourceIndex) >= SourceTabs.size()) return;
  SourceTab& tab = SourceTabs[static_cast<size_t>(CurrentSourceIndex)];
  tab.UndoBuffer.clear();
  tab.UndoCount = 0;
}

// The tabs to the right move one slot left; each slot keeps its position and its hidden
// list. Closing the first tab makes its right neighbour current, any other its left one.
void CompilerUserForm::CloseSourceTab() {
  const int16_t current = CurrentSourceIndex;
  if (!SlotInUse(current)) return;
  ClearUndoBuffer();
  DeleteTempRecoverySourceFile(current);
  const auto last = static_cast<int16_t>(SourceTabs.size() - 1);
  for (int16_t i = current; i < last; ++i) {
    const auto at = static_cast<size_t>(i);
    SourceTab& into = SourceTabs[at];
    const SourceTab& from = SourceTabs[at + 1];
    if (ListView* hiddenInto = SymbolList(into.SymbolListIndex)) {
      hiddenInto->Clear();
      if (const ListView* hiddenFrom = SymbolList(from.SymbolListIndex)) CopyRows(*hiddenFrom, *hiddenInto);
    }
    SourceTextBox[at]->SetContent(*SourceTextBox[at + 1]);
    ProgressTextBox[at]->SetContent(*ProgressTextBox[at + 1]);
    const int16_t position = into.TabIndex, hidden = into.SymbolListIndex;
    into = from;
    into.TabIndex = position;
    into.SymbolListIndex = hidden;
    CopyRows(*CodeListView[at + 1], *CodeListView[at]);
    TabStrip1.SetTabCaption(i + 1, TabStrip1.Tabs()[at + 1].Caption);
    TabStrip2.SetTabCaption(i + 1, TabStrip2.Tabs()[at + 1].Caption);
  }

  if (last == 0) {
    // The window keeps one free, read-only slot 0, which the next open takes again.
    SourceTab& tab = SourceTabs[0];
    EmptyTabRecord(tab);
    tab.InUse = false;
    tab.IsUntitled = true;
    tab.FileName = "NoName";
    SourceTextBox[0]->SetLocked(true);
    CodeListView[0]->Clear();
    TabStrip1.SetTabCaption(1, "NoName");
    TabStrip2.SetTabCaption(1, "NoName");
    SourceTextBox[0]->Clear();
    ProgressTextBox[0]->Clear();
    UnloadSymbolList(tab.SymbolListIndex);
    for (TabStrip* strip : {&TabStrip1, &TabStrip2}) {
      strip->SetHighlighted(1, false);
      strip->SelectTab(1);
    }
  } else {
    SourceTabs[static_cast<size_t>(last)].InUse = false;
    UnloadSlotControls(last);
    TabStrip1.RemoveTab(last + 1);
    TabStrip2.RemoveTab(last + 1);
    if (current == 0) {
      ShowSlotBoxes(0);
      ShowSlotCodeList(0);
      SupportModule::HighlightTab(TabStrip1, 1);
      TabStrip1.SelectTab(1);
      RestoreCompiledState(0);
    } else {
      // The tables belong to the closed tab: nothing is saved on the way out.
      SourceTabs[static_cast<size_t>(current)].SaveStateOnSwitch = false;
      SupportModule::HighlightTab(TabStrip1, current);
      TabStrip1.SelectTab(current);
      SourceTabs[static_cast<size_t>(CurrentSourceIndex)].SaveStateOnSwitch = true;
    }
    SupportModule::HighlightTab(TabStrip2, CurrentSourceIndex + 1);
    TabStrip2.SelectTab(CurrentSourceIndex + 1);
    UnloadSymbolList(SourceTabs[static_cast<size_t>(last)].SymbolListIndex);
    SourceTabs.pop_back();
  }
  if (!SlotInUse(CurrentSourceIndex)) ShowEmptyWindow();
  RecordLayout();
}

// After the last tab has closed, nothing acts on code or source until a tab opens again.
void CompilerUserForm::ShowEmptyWindow() {
  SetCodeButtons(false);
  Sim.BinaryCodeWindow().ResetCodeView();
  CodeSizeTextBox.SetText("");
  StartAddressTextBox.SetText("");
  for (Button* off : {&CompileCommandButton, &RunCommandButton, &SaveCommandButton, &PrintSrcCommand,
                      &SymbolTableCommand, &ASTCommand, &SubDetailsCommand, &ClassMapCommand})
    off->SetEnabled(false);
  SymbolTableForm& symbols = Sim.SymbolTableWindow();
  symbols.SymbolTableListView.Clear();
  symbols.SymbolTableFrame.SetCaption("");
  // The subroutine list, the class map and the binary code window are emptied here once
  // they exist.
  FileBackupTimer.SetEnabled(false);
}

// ---------------------------------------------------------------------------
// Tab actions beside a compilation

bool CompilerUserForm::RefusedWhileCompiling() {
  if (!CompilingSourceCode && !Sim.CompilerWorkspaceBusy) return false;
  const SimError busy = CompilerBusyError();
  Sim.ReportProgramError(busy.Number, busy.Description);
  return true;
}

void CompilerUserForm::TabStripClick(TabStrip& Strip, int16_t Current, const std::function<void(int16_t)>& Switch) {
  const int position = Strip.SelectedTab();
  if (position < 1 || position >= static_cast<int>(TabSlotMap.size())) return;
  const int16_t slot = TabSlotMap[static_cast<size_t>(position)];
  if (slot == Current) return;
  if (RefusedWhileCompiling()) {
    Strip.SelectTab(Current + 1);
    return;
  }
  // At once: a tab operation selects tabs itself and goes on only once the switch is made.
  Switch(slot);
}

void CompilerUserForm::TabCommand(const std::function<void()>& Action) {
  if (!RefusedWhileCompiling()) Editing.RunWhenIdle(Action);
}

// ---------------------------------------------------------------------------
// NEW, CLEAR and CLOSE

void CompilerUserForm::ClearCommandClick() {
  if (SlotInUse(CurrentSourceIndex)) CurrentSourceBox().Clear();
}

void CompilerUserForm::CloseCommandClick() {
  if (static_cast<size_t>(CurrentSourceIndex) >= SourceTabs.size()) return;
  try {
    const SourceTab& tab = SourceTabs[static_cast<size_t>(CurrentSourceIndex)];
    if (tab.ModifiedSinceSave) {
      switch (Sim.Ask("Save " + GetShortFileName(tab.FileName) + "?",
                      MessageStyle::YesNoCancel + MessageStyle::Information)) {
        case Answer::Yes:
          // A tab whose file was not written stays open, and modified.
          if (!SaveSourceFile(CurrentSourceIndex)) return;
          break;
        case Answer::No:
          break;
        default:
          return;
      }
    }
    CloseSourceTab();
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description, error.Source);
  }
}

// ---------------------------------------------------------------------------
// The editor's change handling

void CompilerUserForm::SourceTextBoxChange(int16_t Index) {
  if (ColouringSource || !SlotInUse(Index)) return;
  SourceTab& tab = SourceTabs[static_cast<size_t>(Index)];
  if (!SourceTextBox[static_cast<size_t>(Index)]->Locked())
    tab.SourceChanged = tab.ModifiedSinceSave = tab.ModifiedSinceBackup = true;
  UpdateSourceCommandButtons(Index);
}

// "SAVE..." stands for the group: only a change of the box's emptiness changes the four.
void CompilerUserForm::UpdateSourceCommandButtons(int16_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= SourceTextBox.size() ||
      static_cast<size_t>(Index) >= SourceTabs.size())
    return;
  const bool empty = SourceTextBox[static_cast<size_t>(Index)]->TextLength() == 0;
  const std::array<Button*, 4> group{&SaveCommandButton, &CompileCommandButton, &RunCommandButton, &PrintSrcCommand};
  if (empty && SaveCommandButton.Enabled())
    for (Button* button : group) button->SetEnabled(false);
  else if (!empty && !SaveCommandButton.Enabled())
    for (Button* button : group) button->SetEnabled(!SourceTabs[static_cast<size_t>(Index)].NoSource);
  DisplayLineColNumbers(Index);
}

}  // namespace pentavore
