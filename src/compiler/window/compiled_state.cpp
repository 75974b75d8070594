#include <algorithm>
#include <cstdlib>
#include <limits>

#include "app/simulator.h"
#include "compiler/window/binary_code_form.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/symbol_table_form.h"

// The compiler's result tables hold one compilation. Each source tab keeps a copy of them
// and of the symbol table window's rows, taken after a successful compilation and before
// another tab takes the tables over, and put back when the tab is shown again.

namespace pentavore {

namespace {

// The first Count entries of a table (none for a negative count).
template <typename T>
std::vector<T> FirstEntries(const std::vector<T>& Table, int Count) {
  const auto count = static_cast<size_t>(std::clamp<int>(Count, 0, static_cast<int>(Table.size())));
  return std::vector<T>(Table.begin(), Table.begin() + static_cast<std::ptrdiff_t>(count));
}

// Overwrites the first entries of a fixed-size table, which keeps its size.
template <typename T>
void OverwriteEntries(std::vector<T>& Table, const std::vector<T>& Saved) {
  std::copy_n(Saved.begin(), std::min(Saved.size(), Table.size()), Table.begin());
}

// A table made anew: the saved entries and one blank one after them.
template <typename T>
std::vector<T> WithSpare(const std::vector<T>& Saved) {
  std::vector<T> table = Saved;
  table.emplace_back();
  return table;
}

}  // namespace

void CompilerUserForm::CopyRows(const ListView& From, ListView& To) {
  To.Clear();
  for (const ListItem& row : From.ListItems()) To.AddListItem(row);
}

bool CompilerUserForm::SlotInUse(int16_t Slot) const {
  return Slot >= 0 && static_cast<size_t>(Slot) < SourceTabs.size() && SourceTabs[static_cast<size_t>(Slot)].InUse;
}

void CompilerUserForm::SaveVarTableInfo(int16_t VarTableIndex) {
  if (VarTableIndex < 0 || VarTableIndex >= kVariableTableSize) return;
  if (static_cast<size_t>(CurrentSourceIndex) >= SourceTabs.size()) return;
  SourceTab& tab = SourceTabs[static_cast<size_t>(CurrentSourceIndex)];
  // The count is 16-bit: a tab that was never cleared stops recording there.
  if (tab.SavedSymbolCount == std::numeric_limits<int16_t>::max()) return;
  tab.SavedSymbols.resize(static_cast<size_t>(tab.SavedSymbolCount));
  tab.SavedSymbols.push_back({VarTableIndex, Sim.Compiler.VariableTable[static_cast<size_t>(VarTableIndex)]});
  ++tab.SavedSymbolCount;
}

void CompilerUserForm::UpdateVarTableInfo(int16_t VarTableIndex) {
  if (VarTableIndex < 0 || VarTableIndex >= kVariableTableSize) return;
  if (static_cast<size_t>(CurrentSourceIndex) >= SourceTabs.size()) return;
  SourceTab& tab = SourceTabs[static_cast<size_t>(CurrentSourceIndex)];
  for (int16_t i = 0; i < tab.SavedSymbolCount; ++i) {
    SavedSymbol& symbol = tab.SavedSymbols[static_cast<size_t>(i)];
    if (symbol.VarTableIndex != VarTableIndex) continue;
    symbol.Entry = Sim.Compiler.VariableTable[static_cast<size_t>(VarTableIndex)];
    return;
  }
}

void CompilerUserForm::SetCompiledCodeDirty(int16_t SourceIndex, bool DirtyIt) {
  if (!SlotInUse(SourceIndex)) return;
  SourceTab& tab = SourceTabs[static_cast<size_t>(SourceIndex)];
  tab.CompiledCodeDirty = DirtyIt && tab.SavedCodeCount > 0;
}

// Code compiled for the old register set may name registers that no longer exist.
void CompilerUserForm::SetAllCompiledCodeDirty(bool DirtyIt) {
  for (size_t i = 0; i < SourceTabs.size(); ++i) SetCompiledCodeDirty(static_cast<int16_t>(i), DirtyIt);
  TransferCommandButton.SetEnabled(!DirtyIt);
  SetCPUTransferCommandButtonState(TransferCPU(), !DirtyIt);
}

void CompilerUserForm::SaveCompiledState(int16_t SourceIndex) {
  if (!SlotInUse(SourceIndex)) return;
  SourceTab& tab = SourceTabs[static_cast<size_t>(SourceIndex)];
  const CompilerState& s = Sim.Compiler;
  tab.SavedNextDataAddress = s.NextDataAddress;
  tab.SavedProgramStartAddress = s.ProgramStartAddress;
  const std::string& codeSize = CodeSizeTextBox.Text();
  tab.CodeSize = codeSize.empty() ? 0 : static_cast<int16_t>(std::atoi(codeSize.c_str()));
  tab.SavedProgramName = s.ProgramName;
  tab.SavedTokenCount = s.TokenCount;
  tab.SavedCompilingLibrary = s.CompilingLibrary;
  tab.SavedTokenCursor = s.TokenCursor;
  tab.SavedTokens = FirstEntries(s.TokenTable, s.TokenCount);
  tab.SavedStringLiteralCount = s.StringLiteralCount;
  tab.SavedStringLiterals = FirstEntries(s.StringLiteralPool, s.StringLiteralCount);
  // The reference and class counts are the index of the last entry; -1 keeps the old copy.
  tab.SavedSymbolReferenceCount = s.SymbolReferenceCount;
  if (s.SymbolReferenceCount != -1)
    tab.SavedSymbolReferences = FirstEntries(s.SymbolReferenceList, s.SymbolReferenceCount + 1);
  tab.SavedSubroutineCount = s.SubroutineCount;
  tab.SavedSubroutines = FirstEntries(s.SubroutineTable, s.SubroutineCount);
  tab.SavedClassCount = s.ClassCount;
  if (s.ClassCount >= 0) tab.SavedClasses = FirstEntries(s.ClassTable, s.ClassCount + 1);
  tab.SavedCompiledVectors = s.CompiledVectorTable;
  tab.SavedGuardBlockCount = s.GuardBlockCount;
  tab.SavedGuardBlocks = FirstEntries(s.GuardBlockTable, s.GuardBlockCount);
  tab.SavedCodeCount = s.CodeCount;
  tab.SavedCodeBuffer = FirstEntries(s.CodeBuffer, s.CodeCount);
  ListView* hidden = SymbolList(tab.SymbolListIndex);
  if (!hidden) hidden = &LoadSymbolList(tab.SymbolListIndex);
  CopyRows(Sim.SymbolTableWindow().SymbolTableListView, *hidden);
  if (static_cast<size_t>(SourceIndex) < CodeListView.size()) tab.SavedCodeRows = CodeListView[static_cast<size_t>(SourceIndex)]->ListItems();
  tab.SaveStateOnSwitch = true;
}

void CompilerUserForm::TablesTakenFromCurrentTab() {
  if (SlotInUse(CurrentSourceIndex)) SourceTabs[static_cast<size_t>(CurrentSourceIndex)].SaveStateOnSwitch = false;
}

void CompilerUserForm::RestoreCompiledState(int16_t SourceIndex) {
  if (SourceIndex < 0 || static_cast<size_t>(SourceIndex) >= SourceTabs.size()) return;
  SourceTab& tab = SourceTabs[static_cast<size_t>(SourceIndex)];
  CompilerState& s = Sim.Compiler;
  s.ProgramName = tab.SavedProgramName;
  s.ProgramStartAddress = tab.SavedProgramStartAddress;
  s.CompilingLibrary = tab.SavedCompilingLibrary;
  s.TokenCursor = tab.SavedTokenCursor;
  s.NextDataAddress = tab.SavedNextDataAddress;
  s.TokenCount = tab.SavedTokenCount;
  OverwriteEntries(s.TokenTable, tab.SavedTokens);
  s.StringLiteralCount = tab.SavedStringLiteralCount;
  s.StringLiteralPool = WithSpare(tab.SavedStringLiterals);
  for (int i = 0; i <= kLastVariableEntry; ++i) s.VariableTable[static_cast<size_t>(i)].InUse = false;
  s.SymbolReferenceCount = tab.SavedSymbolReferenceCount;
  if (tab.SavedSymbolReferenceCount != -1) s.SymbolReferenceList = tab.SavedSymbolReferences;

  SymbolTableForm& symbols = Sim.SymbolTableWindow();
  symbols.SymbolTableListView.Clear();
  symbols.SymbolTableFrame.SetCaption(s.ProgramName);
  for (int16_t i = 0; i < tab.SavedSymbolCount && static_cast<size_t>(i) < tab.SavedSymbols.size(); ++i) {
    const SavedSymbol& symbol = tab.SavedSymbols[static_cast<size_t>(i)];
    if (symbol.VarTableIndex < 0 || symbol.VarTableIndex >= kVariableTableSize) continue;
    VariableEntry& entry = s.VariableTable[static_cast<size_t>(symbol.VarTableIndex)];
    entry = symbol.Entry;
    entry.InUse = true;
  }
  SymbolTableCommand.SetEnabled(tab.SavedSymbolCount > 0);
  ASTCommand.SetEnabled(SymbolTableCommand.Enabled());

  s.GuardBlockCount = tab.SavedGuardBlockCount;
  s.GuardBlockTable = WithSpare(tab.SavedGuardBlocks);
  s.SubroutineCount = tab.SavedSubroutineCount;
  OverwriteEntries(s.SubroutineTable, tab.SavedSubroutines);
  SubDetailsCommand.SetEnabled(s.SubroutineCount > 0);
  s.ClassCount = tab.SavedClassCount;
  if (tab.SavedClassCount >= 0) s.ClassTable = tab.SavedClasses;
  ClassMapCommand.SetEnabled(tab.SavedClassCount >= 0);
  s.CompiledVectorTable = tab.SavedCompiledVectors;
  s.CodeCount = tab.SavedCodeCount;
  OverwriteEntries(s.CodeBuffer, tab.SavedCodeBuffer);

  if (tab.SavedCodeCount < 1) {
    CodeSizeTextBox.SetText("0");
    StartAddressTextBox.SetText("0");
    // Without code nothing can be loaded, shown, saved or printed.
    SetCodeButtons(false);
  } else if (tab.CompiledCodeDirty) {
    Sim.ShowMessage("This code is not valid. Please re-compile.", MessageStyle::Exclamation);
    SetCodeButtons(false);
  } else {
    if (static_cast<size_t>(SourceIndex) < CodeListView.size()) {
      ListView& code = *CodeListView[static_cast<size_t>(SourceIndex)];
      if (code.Count() == 0)
        for (const ListItem& row : tab.SavedCodeRows) code.AddListItem(row);
    }
    CodeSizeTextBox.SetText(std::to_string(tab.CodeSize));
    StartAddressTextBox.SetText(std::to_string(s.ProgramStartAddress));
    // Back on a tab with compiled code: show its bytes again without counting them twice.
    BinaryCodeForm& binary = Sim.BinaryCodeWindow();
    binary.SetCaption("Binary Code for " + s.ProgramName);
    binary.DisplayCodeData(false, tab.CodeSize);
    SetCodeButtons(true);
  }
  for (Button* source : {&CompileCommandButton, &RunCommandButton, &SaveCommandButton, &PrintSrcCommand})
    source->SetEnabled(!tab.NoSource);
  const ListView* hidden = SymbolList(tab.SymbolListIndex);
  if (hidden)
    CopyRows(*hidden, symbols.SymbolTableListView);
  else
    symbols.SymbolTableListView.Clear();
  // The subroutine list and the class map redraw themselves here once they exist.
  UpdateSourceCommandButtons(SourceIndex);
  tab.SaveStateOnSwitch = true;
}

// "LOAD IN    MEMORY..." with the CPU windows' load buttons, and the code's SHOW, SAVE and
// PRINT buttons.
void CompilerUserForm::SetCodeButtons(bool Enabled) {
  TransferCommandButton.SetEnabled(Enabled);
  SetCPUTransferCommandButtonState(TransferCPU(), Enabled);
  for (Button* code : {&ShowCodeCommand, &SaveCodeCommand, &PrintCodeCommand}) code->SetEnabled(Enabled);
}

}  // namespace pentavore
