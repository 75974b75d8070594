#pragma once
// The symbol table window: one row per variable of the program being compiled, added,
// refreshed and removed by the compiler as it declares and frees variables. A row is known
// by its NAME and CONTEXT. The rows are what the source tabs keep of the variables and
// what the listing prints; a double-click or a released key leads to the declaration.

#include <cstdint>
#include <vector>

#include "shell/tool_form.h"
#include "shell/window_services.h"

namespace pentavore {

class SymbolTableForm : public ToolForm {
 public:
  explicit SymbolTableForm(Simulator& sim);

  // The columns of the list, which the source tabs' hidden copies share.
  static std::vector<ColumnHeader> SymbolColumns();
  Frame SymbolTableFrame{"SymbolTableFrame"};
  ListView SymbolTableListView{"SymbolTableListView", SymbolColumns()};
  CheckBox ShowTemporaryVarsCheck{"ShowTemporaryVarsCheck", "Show temporary variables"};
  Button RefreshCommand{"RefreshCommand", "REFRESH"};
  bool ShowingTemporaries = false;

  // Adds the row of VariableTable entry SymbolIndex when it has none (Update false), or
  // refreshes its row when it has one (Update true); otherwise does nothing.
  void AddSymbolInfo(int16_t SymbolIndex, bool TempVar, bool Update = false, bool IgnoreContext = false);
  void RemoveSymbolInfo(int16_t SymbolIndex);
  void DisplaySymbolTable();
  void ShowTemporaryVariables();
  void ShowTempVariables(bool ShowVars);
  // The name of the first row whose register is RegisterText ("R" and two digits); empty
  // when no row has it.
  std::string RegisterVariableName(const std::string& RegisterText) const;
  // The word for a variable type code: "INTEGER", "STRING", ...; "Unknown" for a code
  // that names no type.
  static std::string TypeWord(int16_t Type);

  // Leads to the declaration of the selected row's variable (temporaries have none).
  void JumpToDeclaration();
  void FormResize() override;

 private:
  ControlLayout Layout;
  // The row of a (name, context) pair, -1 when there is none.
  int FindRow(const std::string& Name, const std::string& Scope) const;
};

}  // namespace pentavore
