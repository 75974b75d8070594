#pragma once
// Two debugging windows that list the compiler's variable table, one row per variable in
// use. Nothing in the system opens them.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/form.h"

namespace pentavore {

// What the listing shows of one entry of the compiler's variable table.
struct VariableListingEntry {
  bool InUse = false;
  std::string Name;
  int16_t Register = -1;  // -1: the variable lives in data memory
  std::string Location;   // its operand text while it is in a register
  int16_t Address = -1;
  std::string Scope;
  bool Glob = false;
  bool LGlob = false;
  int16_t PRVal = 0;
  int16_t SAdd = 0;
  int16_t EAdd = 0;
  int16_t Type = 0;  // 3 is STRING
  int16_t RefCount = 0;
};

struct VariableEntry;

// The listing's rows of the compiler's variable table, entry for entry: Glob is a variable
// declared at program level, LGlob one made by a declaration, PRVal its known value, SAdd
// the address it is saved at and EAdd the first address after its data.
std::vector<VariableListingEntry> VariableListing(const std::vector<VariableEntry>& Table);

class VariablesListForm : public Form {
 public:
  ListView ListView1{"ListView1",
                     {{"INX", "Inx", 600},
                      {"VARIABLE", "Variable", 2000},
                      {"REG", "Reg", 700},
                      {"ADDR", "Addr", 800},
                      {"CNTX", "Cntx", 2200},
                      {"GLOB", "Glob", 700},
                      {"LGLOB", "LGlob", 800},
                      {"PRVAL", "PRVal", 900},
                      {"SADD", "SAdd", 900},
                      {"EADD", "EAdd", 900},
                      {"TYP", "Typ", 1000},
                      {"REFS", "Refs", 800}}};

  // Lists entries 0 to 255 of the table that are in use.
  void PopulateVariablesView(const std::vector<VariableListingEntry>& VariableTable);

 protected:
  VariablesListForm(std::string name, int width, int height, int listLeft, int listTop);
};

class Form1 : public VariablesListForm {
 public:
  Form1() : VariablesListForm("Form1", 13005, 7695, 15, 75) {}
};

class Form2 : public VariablesListForm {
 public:
  Form2() : VariablesListForm("Form2", 12960, 7575, 0, 0) {}
};

}  // namespace pentavore
