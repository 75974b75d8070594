#pragma once
// How code reaches a variable kept in data memory: a plain one at its address, a member of
// an object through its slot (memory-indirect), each as wide as its own type.

#include <string>

#include "compiler/front/compiler_tables.h"

namespace pentavore {

inline bool IsObjectMember(const VariableEntry& V) { return V.OwnerClass != -1; }
// A STRING, or a class member holding the address of one.
inline bool HoldsString(const VariableEntry& V) { return V.Type == VariableType::String || V.MemberStringSize > 0; }
inline const char* LoadMnemonic(int16_t Type) { return Type == VariableType::Byte ? "LDB" : "LDW"; }
inline const char* StoreMnemonic(int16_t Type) { return Type == VariableType::Byte ? "STB" : "STW"; }
inline std::string CellOperand(const VariableEntry& V) {
  return (IsObjectMember(V) ? "@" : "") + std::to_string(V.Address);
}

}  // namespace pentavore
