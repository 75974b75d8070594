/*
 * Turns the compiler's variable table into text rows for a list window in two separate steps.
 * VariableListing copies the entries into plain listing records and replaces some unset values
 * with 0. PopulateVariablesView then formats such records into the list, leaving out unused ones.
 * The copy is a snapshot, so later changes to the table show only after both steps run again.
 */
#include "app/variables_list_form.h"

#include <cstdlib>

#include "compiler/front/compiler_tables.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr size_t kListedEntries = 256;
constexpr int16_t kStringType = 3;

// Four digits, with the sign in front of them when negative.
std::string FourDigits(int16_t value) {
  // Widening to int first lets -32768 become 32768, which int16_t cannot hold; -7 gives "-0007".
  const std::string digits = SupportModule::PaddedNumber(std::abs(static_cast<int>(value)), 4);
  return value < 0 ? "-" + digits : digits;
}

std::string YesNo(bool flag) { return flag ? "Y" : "N"; }

}  // namespace

std::vector<VariableListingEntry> VariableListing(const std::vector<VariableEntry>& Table) {
  // Unused entries keep their place, so a row's position still equals its table index.
  std::vector<VariableListingEntry> rows(Table.size());
  for (size_t index = 0; index < Table.size(); ++index) {
    const VariableEntry& entry = Table[index];
    VariableListingEntry& row = rows[index];
    row.InUse = entry.InUse;
    row.Name = entry.Name;
    row.Register = entry.Register;
    row.Location = entry.Location;
    row.Address = entry.Address;
    row.Scope = entry.Scope;
    row.Glob = entry.Permanent;
    row.LGlob = entry.Declared;
    row.PRVal = entry.HasKnownValue ? entry.KnownValue : int16_t{0};
    row.SAdd = entry.SaveAddress < 0 ? int16_t{0} : entry.SaveAddress;
    // Address 10 with Size 4 gives 14. A negative address gives 0 here, though row.Address keeps
    // the negative value.
    row.EAdd = entry.Address < 0 ? int16_t{0} : static_cast<int16_t>(entry.Address + entry.Size);
    row.Type = entry.Type;
    row.RefCount = entry.RefCount;
  }
  return rows;
}

VariablesListForm::VariablesListForm(std::string name, int width, int height, int listLeft, int listTop)
    : Form(name) {
  SetCaption(name);
  Resizable = false;
  ScaleWidth = width;
  ScaleHeight = height;
  // The list reaches the right and bottom edges: width 13005 with listLeft 15 leaves 12990.
  Add(ListView1).Move(listLeft, listTop, width - listLeft, height - listTop);
}

void VariablesListForm::PopulateVariablesView(const std::vector<VariableListingEntry>& VariableTable) {
  ListView1.Clear();
  for (size_t index = 0; index < VariableTable.size() && index < kListedEntries; ++index) {
    const VariableListingEntry& entry = VariableTable[index];
    if (!entry.InUse) continue;
    const bool inRegister = entry.Register != -1;
    // The label is the table index, while row is the list position; they differ once an unused
    // entry has been skipped.
    const int row = ListView1.AddItem(std::to_string(index));
    ListView1.SetCell(row, "VARIABLE", entry.Name);
    ListView1.SetCell(row, "REG", inRegister ? entry.Location : std::string());
    ListView1.SetCell(row, "ADDR", inRegister ? std::string() : FourDigits(entry.Address));
    ListView1.SetCell(row, "CNTX", entry.Scope);
    ListView1.SetCell(row, "GLOB", YesNo(entry.Glob));
    ListView1.SetCell(row, "LGLOB", YesNo(entry.LGlob));
    ListView1.SetCell(row, "PRVAL", FourDigits(entry.PRVal));
    ListView1.SetCell(row, "SADD", FourDigits(entry.SAdd));
    ListView1.SetCell(row, "EADD", FourDigits(entry.EAdd));
    ListView1.SetCell(row, "TYP", entry.Type == kStringType ? "STRING" : "OTHER");
    ListView1.SetCell(row, "REFS", std::to_string(entry.RefCount));
  }
}

}  // namespace pentavore
