/*
 * Counts the uses of variables per scope, hands out data memory and pools string literals, all in
 * the compiler state behind C.S. CountReference finds or adds the record for a name and scope,
 * raises its count and passes the variable on to the symbol table window. AddStringLiteral takes
 * its space through ReserveData, which alone moves NextDataAddress here. InitialValueText later
 * recovers a literal's text by matching the variable's address against the pool.
 */
#include "compiler/front/source_compiler.h"
#include "app/simulator.h"
#include "compiler/window/symbol_table_form.h"

// Symbol references, the string literal pool, data reservations and the texts by which the
// syntax tree shows operands.

namespace pentavore {

int16_t SupportModule::FindSymbolReference(const CompilerState& s, const std::string& Name,
                                           const std::string& Scope) {
  // SymbolReferenceCount is the index of the last record, not a number of records, so the bound is
  // inclusive: with 4, slots 0 to 4 are searched.
  for (int16_t i = 0; i <= s.SymbolReferenceCount && i < static_cast<int16_t>(s.SymbolReferenceList.size()); ++i) {
    const SymbolReference& reference = s.SymbolReferenceList[static_cast<size_t>(i)];
    if (reference.Name == Name && reference.Scope == Scope) return i;
  }
  return -1;
}

int16_t VariableScopes::FindSymbolReference(const std::string& Name, const std::string& Scope) const {
  return SupportModule::FindSymbolReference(C.S, Name, Scope);
}

int16_t VariableScopes::AddSymbolReference(const std::string& Name, const std::string& Scope) {
  CompilerState& s = C.S;
  // Raised first because the new value is the index of the new record. Duplicates are not checked
  // here, so a caller has to search first, as CountReference does.
  ++s.SymbolReferenceCount;
  const auto index = static_cast<size_t>(s.SymbolReferenceCount);
  if (s.SymbolReferenceList.size() <= index) s.SymbolReferenceList.resize(index + 1);
  s.SymbolReferenceList[index] = {Name, Scope, 0};
  return s.SymbolReferenceCount;
}

void VariableScopes::CountReference(int16_t VarIndex, const std::string& Scope) {
  if (VarIndex < 0 || VarIndex >= kVariableTableSize) return;
  const VariableEntry& v = Variable(VarIndex);
  // Records are keyed by name and scope, not by table index: one variable used in two scopes has
  // two counts.
  int16_t reference = FindSymbolReference(v.Name, Scope);
  if (reference == -1) reference = AddSymbolReference(v.Name, Scope);
  ++C.S.SymbolReferenceList[static_cast<size_t>(reference)].Count;
  C.Sim.SymbolTableWindow().AddSymbolInfo(VarIndex, v.IsTemp, true);
}

bool VariableScopes::ReserveData(int32_t Bytes) {
  CompilerState& s = C.S;
  // The sum is formed in 32 bits, so it cannot wrap before the comparison. A block that ends
  // exactly at the limit still fits, and a refused request leaves the address unchanged.
  if (s.NextDataAddress + Bytes > kDataMemoryLimit) {
    C.Reporter.ReportSyntaxError(kCompilerLimitError, kOutOfMemorySpace);
    return false;
  }
  s.NextDataAddress = static_cast<int16_t>(s.NextDataAddress + Bytes);
  return true;
}

// A literal is kept with its closing NUL; two bytes more are set aside behind it. The pool
// always ends with one empty entry.
int16_t VariableScopes::AddStringLiteral(const std::string& Text, int16_t NoReuse, bool* Found,
                                         int16_t* LiteralVariable) {
  CompilerState& s = C.S;
  if (Found) *Found = false;
  if (LiteralVariable) *LiteralVariable = -1;
  // Adding the NUL as a character makes it part of the string's size, so the length and the
  // comparison below both include it.
  const std::string stored = Text + '\0';
  // A nonzero NoReuse skips the search and gives the text its own copy even when an equal literal
  // exists.
  if (NoReuse == 0) {
    for (int16_t i = 0; i < s.StringLiteralCount; ++i) {
      const StringLiteral& literal = s.StringLiteralPool[static_cast<size_t>(i)];
      if (literal.Text != stored) continue;
      if (LiteralVariable) *LiteralVariable = literal.Variable;
      if (Found) *Found = true;
      return literal.Address;
    }
  }
  // Read before ReserveData moves it on. With the next address at 100, "HI" is stored at 100 with
  // length 3, five bytes are reserved and the next address becomes 105.
  const int16_t address = s.NextDataAddress;
  const auto length = static_cast<int16_t>(stored.size());
  // When memory runs out the address is still returned, but no pool entry is made and Found stays
  // false.
  if (!ReserveData(length + 2)) return address;
  // One place is for the new literal and one for the empty entry at the end: the first literal
  // makes the size 2.
  s.StringLiteralPool.resize(static_cast<size_t>(s.StringLiteralCount) + 2);
  s.StringLiteralPool[static_cast<size_t>(s.StringLiteralCount)] = {address, length, stored, -1};
  ++s.StringLiteralCount;
  return address;
}

std::string VariableScopes::InitialValueText(int16_t VarIndex, int16_t Type, int16_t Kind,
                                             const std::string& Operand) const {
  // Index -1 stands for an operand that is not a variable, so its own text is shown; other indexes
  // outside the table give an empty text.
  if (VarIndex == -1) return Operand;
  if (VarIndex < 0 || VarIndex >= kVariableTableSize) return {};
  const CompilerState& s = C.S;
  const VariableEntry& v = s.VariableTable[static_cast<size_t>(VarIndex)];
  switch (Kind) {
    case 0:  // immediate
      if (Type == VariableType::Integer) return v.HasKnownValue ? std::to_string(v.KnownValue) : std::string();
      if (Type == VariableType::Boolean) return v.KnownValue != 0 ? "True" : "False";
      return {};
    case 1:  // direct address
      if (Type == VariableType::String) {
        // The variable holds just an address, so the literal that starts there supplies the text.
        // The closing NUL is dropped before quoting, and the test for an empty text keeps size() -
        // 1 from wrapping.
        for (int16_t i = 0; i < s.StringLiteralCount; ++i) {
          const StringLiteral& literal = s.StringLiteralPool[static_cast<size_t>(i)];
          if (literal.Address == v.Address)
            return "\"" + literal.Text.substr(0, literal.Text.empty() ? 0 : literal.Text.size() - 1) + "\"";
        }
        return {};
      }
      return Type == VariableType::Byte || Type == VariableType::Integer ? v.Name : std::string();
    case 2:
    case 3:
    case 4:
      return v.Name;
    default:
      return {};
  }
}

}  // namespace pentavore
