/*
 * Mirrors the compiler's variable table in a list, one row per name and scope. AddSymbolInfo does
 * the writing for single changes, for a full rebuild by DisplaySymbolTable and for temporaries
 * being switched on, while FindRow decides whether an entry already has its row. The row's tag
 * carries the declaration's token index, or -1 for a temporary; both the jump to the source and
 * the hiding of temporaries depend on it.
 */
#include "compiler/window/symbol_table_form.h"

#include "app/simulator.h"
#include "compiler/front/compile_reporter.h"
#include "compiler/front/variable_scopes.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/source_jump.h"
#include "shell/number_text.h"

namespace pentavore {

namespace {

// These numbers index the cells directly, so their order must stay that of SymbolColumns.
enum Column : int { kName = 0, kContext, kType, kSize, kRegister, kAddress, kInitialised, kRefCount };

// An integer array gives "ARRAY: INTEGER"; an element type outside the four cases leaves the
// prefix alone.
std::string TypeText(const VariableEntry& Entry) {
  if (!Entry.IsArray) return SymbolTableForm::TypeWord(Entry.Type);
  switch (Entry.ElementType) {
    case VariableType::Byte:
    case VariableType::Integer:
    case VariableType::Boolean:
    case VariableType::Object:
      return "ARRAY: " + SymbolTableForm::TypeWord(Entry.ElementType);
    default:
      return "ARRAY: ";
  }
}

}  // namespace

std::string SymbolTableForm::TypeWord(int16_t Type) {
  switch (Type) {
    case VariableType::Byte:
      return "BYTE";
    case VariableType::Any:
      return "ANY";
    case VariableType::Integer:
      return "INTEGER";
    case VariableType::String:
      return "STRING";
    case VariableType::Boolean:
      return "BOOLEAN";
    case VariableType::Object:
      return "OBJECT";
    default:
      return "Unknown";
  }
}

std::vector<ColumnHeader> SymbolTableForm::SymbolColumns() {
  return {{"NAME", "Variable Name", 2000}, {"CONTEXT", "Context", 2000}, {"TYPE", "Type", 1100},
          {"SIZE", "Size", 800},           {"REGISTER", "Reg", 800},     {"ADDRESS", "Address", 1100},
          {"INITIALISED", "Init", 600},    {"REFCOUNT", "RefCnt", 1000}};
}

SymbolTableForm::SymbolTableForm(Simulator& sim) : ToolForm(sim, "SymbolTableForm") {
  SetCaption("Symbol Table");
  ScaleWidth = 9855;
  ScaleHeight = 5100;
  Add(SymbolTableFrame).Move(120, 60, 9615, 4380);
  Add(SymbolTableListView, &SymbolTableFrame).Move(120, 240, 9375, 4020);
  // The frame ends at 60 + 4380 = 4440; this box starts at 5100 - 435 = 4665 and the button at
  // 4545, so both sit below it.
  Add(ShowTemporaryVarsCheck).Move(2040, ScaleHeight - 435, 2600, 315);
  Add(RefreshCommand).Move(ScaleWidth - 2640, ScaleHeight - 555, 1200, 435);
  RefreshCommand.SetEnabled(false);
  AddWindowControls(true);
  ShowTemporaryVarsCheck.Click = [this] { ShowTempVariables(ShowTemporaryVarsCheck.Ticked()); };
  RefreshCommand.Click = [this] { DisplaySymbolTable(); };
  SymbolTableListView.DblClick = [this] { JumpToDeclaration(); };
  SymbolTableListView.KeyUpEvent = [this](int) { JumpToDeclaration(); };
  SupportModule::RecordControlLayout(*this, Layout, true);
}

void SymbolTableForm::FormResize() { SupportModule::ScaleControls(*this, Layout); }

void SymbolTableForm::JumpToDeclaration() {
  const int row = SymbolTableListView.SelectedIndex();
  if (row < 0) return;
  const int tag = std::atoi(SymbolTableListView.Item(row).Tag.c_str());
  // A temporary's tag is -1, so selecting its row leads nowhere.
  if (tag >= 0) SupportModule::JumpToSourceToken(Sim, static_cast<int16_t>(tag));
}

std::string SymbolTableForm::RegisterVariableName(const std::string& RegisterText) const {
  for (const ListItem& row : SymbolTableListView.ListItems())
    if (row.SubItems[kRegister] == RegisterText) return row.Text();
  return {};
}

// Scans from the top and compares both texts exactly, so names that differ only in case are
// different rows, and the same name in two scopes has two.
int SymbolTableForm::FindRow(const std::string& Name, const std::string& Scope) const {
  const auto& rows = SymbolTableListView.ListItems();
  for (size_t row = 0; row < rows.size(); ++row)
    if (rows[row].SubItems[kName] == Name && rows[row].SubItems[kContext] == Scope) return static_cast<int>(row);
  return -1;
}

// The row's kind comes from the entry itself. Unless IgnoreContext, the current source tab
// records the variable too, so that it gets its variables back when it is shown again.
void SymbolTableForm::AddSymbolInfo(int16_t SymbolIndex, bool, bool Update, bool IgnoreContext) {
  const CompilerState& s = Sim.Compiler;
  if (SymbolIndex < 0 || SymbolIndex >= kVariableTableSize) throw SubscriptFault();
  const VariableEntry& e = s.VariableTable[static_cast<size_t>(SymbolIndex)];
  int row = FindRow(e.Name, e.Scope);
  // Leaves before the list or the source tab's record is touched. Two entries in use with the same
  // name and scope therefore share one row, filled from whichever was added first.
  if ((row != -1) != Update) return;
  ListView& list = SymbolTableListView;
  CompilerUserForm* compiler = IgnoreContext ? nullptr : Sim.CompilerUserFrm.get();
  if (Update) {
    // The cells below are written only under conditions, so old values must go first: a variable
    // that moved from a register to memory would otherwise show both its old register and its new
    // address.
    for (int column = kContext; column <= kRefCount; ++column) list.SetCell(row, column, "");
    if (compiler) compiler->UpdateVarTableInfo(SymbolIndex);
  } else {
    row = list.AddItem(e.Name);
    if (compiler) compiler->SaveVarTableInfo(SymbolIndex);
  }
  list.SetCell(row, kContext, e.Scope);
  // Any negative tag counts as a temporary when ShowTemporaryVariables takes rows out.
  list.SetItemTag(row, std::to_string(e.IsTemp ? -1 : e.TokenIndex));
  list.SetCell(row, kType, TypeText(e));
  list.SetCell(row, kSize, std::to_string(e.Size));
  if (e.InMemory) {
    // A variable in memory that has no address yet, marked by -1, keeps a blank cell.
    if (e.Address != -1) list.SetCell(row, kAddress, SupportModule::PaddedNumber(e.Address, 4));
  } else {
    list.SetCell(row, kRegister, e.Location);
  }
  list.SetCell(row, kInitialised, e.Initialised ? "Y" : "N");
  const int16_t reference = SupportModule::FindSymbolReference(s, e.Name, e.Scope);
  // Without a reference entry the count stays blank rather than showing 0.
  if (reference != -1)
    list.SetCell(row, kRefCount, std::to_string(s.SymbolReferenceList[static_cast<size_t>(reference)].Count));
}

void SymbolTableForm::RemoveSymbolInfo(int16_t SymbolIndex) {
  if (SymbolIndex < 0 || SymbolIndex >= kVariableTableSize) throw SubscriptFault();
  const VariableEntry& e = Sim.Compiler.VariableTable[static_cast<size_t>(SymbolIndex)];
  // The row is found through the entry's present name and scope, so this has to run before the
  // entry is cleared or reused; otherwise the row is not found and stays in the list.
  const int row = FindRow(e.Name, e.Scope);
  if (row != -1) SymbolTableListView.RemoveItem(row);
}

void SymbolTableForm::DisplaySymbolTable() {
  const CompilerState& s = Sim.Compiler;
  SymbolTableListView.Clear();
  SymbolTableFrame.SetCaption(s.ProgramName);
  for (int16_t i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& e = s.VariableTable[static_cast<size_t>(i)];
    // The last argument keeps a rebuild to the list alone: the source tab does not record the
    // variables again.
    if (e.InUse && (!e.IsTemp || ShowingTemporaries)) AddSymbolInfo(i, false, false, true);
  }
}

void SymbolTableForm::ShowTemporaryVariables() {
  const CompilerState& s = Sim.Compiler;
  if (ShowingTemporaries) {
    for (int16_t i = 0; i <= kLastVariableEntry; ++i) {
      const VariableEntry& e = s.VariableTable[static_cast<size_t>(i)];
      // Temporaries that already have a row are left as they are, so a repeated call adds no
      // duplicates. Unlike the full rebuild, the source tab records each one added here.
      if (e.InUse && e.IsTemp) AddSymbolInfo(i, true);
    }
    return;
  }
  // The row number advances only when nothing was removed, since a removal moves the later rows
  // up: once row 3 goes, the old row 4 is the next row 3 and must be tested too.
  for (int row = 0; row < SymbolTableListView.Count();) {
    if (std::atoi(SymbolTableListView.Item(row).Tag.c_str()) < 0)
      SymbolTableListView.RemoveItem(row);
    else
      ++row;
  }
}

void SymbolTableForm::ShowTempVariables(bool ShowVars) {
  // Set first, because the call below reads it to choose between adding and removing; later
  // rebuilds by DisplaySymbolTable follow it as well.
  ShowingTemporaries = ShowVars;
  ShowTemporaryVariables();
}

}  // namespace pentavore
