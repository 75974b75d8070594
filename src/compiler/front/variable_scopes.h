#pragma once
// Scopes and the variable table: the stack of named scopes, looking a name up through the
// class chain and the scopes, declaring variables in a register or in data memory, freeing
// them when their scope ends, the symbol references, the string literal pool and the
// layout of the compiled program's data.

#include <cstdint>
#include <string>

namespace pentavore {

class SourceCompiler;
struct CompilerState;
struct VariableEntry;

namespace SupportModule {
// The index of the symbol reference of (Name, Scope), -1 when there is none.
int16_t FindSymbolReference(const CompilerState& State, const std::string& Name, const std::string& Scope);
}  // namespace SupportModule

inline constexpr int16_t kCompilerLimitError = 1095;
inline constexpr int16_t kTooManyVariablesError = 1096;
inline constexpr int16_t kKeywordAsNameError = 1100;
inline constexpr int16_t kInvalidNameError = 1102;
inline const std::string kOutOfMemorySpace = "Compiler limitation - Run out of memory space.";

class VariableScopes {
 public:
  explicit VariableScopes(SourceCompiler& compiler) : C(compiler) {}

  // ---- Scopes ----
  void PushScope(const std::string& Context);
  void PopScope(bool KeepVariables = false);
  std::string CurrentScope() const;

  // ---- Lookup and declaration ----
  int16_t FindOrDeclareVariable(const std::string& Name, bool IsTemp = false, bool DeclareNew = false,
                                bool ForceMemory = false);
  int16_t FindVariable(const std::string& Name, std::string& ScopeFound) const;
  // A new variable of the current scope, whatever outer scopes hold of that name (a
  // parameter); the one already there when the scope has it.
  int16_t DeclareInCurrentScope(const std::string& Name, bool ForceMemory = false);
  int16_t FindVariableInScope(const std::string& Name, const std::string& Scope) const;
  int16_t FindClassMemberVariable(const std::string& Name, int16_t ClassIndex) const;
  bool IsValidName(const std::string& Name, bool& IsKeyword) const;

  // The entry of a variable index; an index outside the table (a declaration that failed
  // with a listed error) reaches the spare last entry, which no search visits.
  VariableEntry& Variable(int16_t Index);

  // ---- Operand texts ----
  void FreeVariableAtLocation(const std::string& Operand);
  std::string VariableNameAtLocation(const std::string& Operand) const;
  int16_t VariableOfOperand(const std::string& Operand) const;

  // ---- Freeing ----
  void FreeVariable(int16_t VarIndex);
  void FreeVariableByName(const std::string& Name);
  void FreeScopeVariables(const std::string& Scope);
  void FreeScopeVariables() { FreeScopeVariables(CurrentScope()); }
  void FreeTemporaries();

  // ---- Symbol references ----
  int16_t FindSymbolReference(const std::string& Name, const std::string& Scope) const;
  int16_t AddSymbolReference(const std::string& Name, const std::string& Scope);
  // Counts one use of a variable under (its name, Scope) and refreshes its symbol table row.
  void CountReference(int16_t VarIndex, const std::string& Scope);

  // ---- Literals, data and texts ----
  // The data address of the literal: an equal one already pooled unless NoReuse is set.
  int16_t AddStringLiteral(const std::string& Text, int16_t NoReuse, bool* Found = nullptr,
                           int16_t* LiteralVariable = nullptr);
  // Takes Bytes of the program's data at NextDataAddress; refused (error 1095, nothing
  // taken) when the data would pass its limit.
  bool ReserveData(int32_t Bytes);
  std::string InitialValueText(int16_t VarIndex, int16_t Type, int16_t Kind, const std::string& Operand) const;

 private:
  int16_t DeclareVariable(const std::string& Name, bool IsTemp, bool DeclareNew, bool ForceMemory);
  void InitialiseEntry(VariableEntry& Entry, const std::string& Name, bool IsTemp, bool DeclareNew,
                       bool InMemory) const;
  void GiveMemoryCell(int16_t Index, int16_t PreviousAddress, int16_t PreviousSize, bool ForceMemory);
  int16_t FirstFreeEntry() const;
  SourceCompiler& C;
};

}  // namespace pentavore
