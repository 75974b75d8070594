#include "compiler/front/variable_scopes.h"

#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/ast_form.h"
#include "compiler/window/program_tool_form.h"
#include "shell/number_text.h"

// Scopes, lookup of names and the freeing of variables.

namespace pentavore {

// A scope inside another is named after it, the statement and the token where it opens:
// a WHILE at token 57 in program DEMO opens DEMO_WHILE_57.
void VariableScopes::PushScope(const std::string& Context) {
  CompilerState& s = C.S;
  if (s.ScopeDepth >= kMaxScopeDepth) {
    C.Reporter.ReportSyntaxError(kCompilerLimitError, "Compiler limitation: Too many program scope contexts");
    return;
  }
  const auto depth = static_cast<size_t>(s.ScopeDepth);
  s.ScopeStack[depth] =
      depth == 0 ? Context : s.ScopeStack[depth - 1] + "_" + Context + "_" + std::to_string(s.TokenCursor);
  ASTForm& tree = C.Sim.ASTWindow();
  tree.PushASTContext(Context);
  tree.AddProgStatement(Context, s.TokenCursor);
  ++s.ScopeDepth;
}

void VariableScopes::PopScope(bool KeepVariables) {
  if (!KeepVariables) FreeScopeVariables();
  if (C.S.ScopeDepth > 0) --C.S.ScopeDepth;
}

std::string VariableScopes::CurrentScope() const {
  const CompilerState& s = C.S;
  return s.ScopeDepth > 0 ? s.ScopeStack[static_cast<size_t>(s.ScopeDepth - 1)] : std::string();
}

int16_t VariableScopes::FindVariableInScope(const std::string& Name, const std::string& Scope) const {
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& v = C.S.VariableTable[static_cast<size_t>(i)];
    if (v.InUse && v.Name == Name && v.Scope == Scope) return static_cast<int16_t>(i);
  }
  return -1;
}

// Inside a class the class's members (and its base classes') come first. Otherwise a name
// declared in the innermost scope or, failing that, in the nearest enclosing scope wins;
// a variable made by its first use is seen only from its own scope.
int16_t VariableScopes::FindVariable(const std::string& Name, std::string& ScopeFound) const {
  const CompilerState& s = C.S;
  int16_t visited = 0;
  for (int16_t cls = s.CurrentClass; cls >= 0 && cls < static_cast<int16_t>(s.ClassTable.size()) &&
                                     visited <= s.ClassCount;
       ++visited) {
    const ClassEntry& entry = s.ClassTable[static_cast<size_t>(cls)];
    const int16_t found = FindVariableInScope(Name, entry.Scope);
    if (found != -1) return found;
    cls = entry.BaseClass;
  }
  ScopeFound = CurrentScope();
  int16_t result = FindVariableInScope(Name, ScopeFound);
  for (int16_t depth = static_cast<int16_t>(s.ScopeDepth - 1); depth >= 0; --depth) {
    const std::string& scope = s.ScopeStack[static_cast<size_t>(depth)];
    const int16_t found = FindVariableInScope(Name, scope);
    if (found != -1 && s.VariableTable[static_cast<size_t>(found)].Declared) {
      ScopeFound = scope;
      return found;
    }
  }
  return result;
}

int16_t VariableScopes::FindClassMemberVariable(const std::string& Name, int16_t ClassIndex) const {
  const CompilerState& s = C.S;
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& v = s.VariableTable[static_cast<size_t>(i)];
    if (!v.InUse || v.Name != Name) continue;
    int16_t visited = 0;
    for (int16_t cls = ClassIndex; cls >= 0 && cls < static_cast<int16_t>(s.ClassTable.size()) &&
                                   visited <= s.ClassCount;
         cls = s.ClassTable[static_cast<size_t>(cls)].BaseClass, ++visited)
      if (v.OwnerClass == cls) return static_cast<int16_t>(i);
  }
  return -1;
}

// A name starts with a letter, "$" or "_", and is not a keyword.
bool VariableScopes::IsValidName(const std::string& Name, bool& IsKeyword) const {
  IsKeyword = C.Sim.ProgramToolFrm && C.Sim.ProgramToolFrm->IsTokenAKeyword(Name);
  if (IsKeyword || Name.empty()) return false;
  const char first = Name.front();
  return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '$' || first == '_';
}

namespace {
bool IsNumericOperand(const std::string& Operand) {
  int16_t value = 0;
  return SupportModule::ParseNumber16(Operand, value);
}
}  // namespace

VariableEntry& VariableScopes::Variable(int16_t Index) {
  const bool inTable = Index >= 0 && Index < kVariableTableSize;
  return C.S.VariableTable[static_cast<size_t>(inTable ? Index : kVariableTableSize - 1)];
}

// An empty operand (an expression that failed) names nothing: it must not free the first
// memory variable, whose Location is empty too.
void VariableScopes::FreeVariableAtLocation(const std::string& Operand) {
  if (Operand.empty() || IsNumericOperand(Operand)) return;
  const std::string name = VariableNameAtLocation(Operand);
  if (!name.empty()) FreeVariableByName(name);
}

std::string VariableScopes::VariableNameAtLocation(const std::string& Operand) const {
  if (IsNumericOperand(Operand)) return {};
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& v = C.S.VariableTable[static_cast<size_t>(i)];
    if (v.InUse && v.Location == Operand) return v.Name;
  }
  return {};
}

int16_t VariableScopes::VariableOfOperand(const std::string& Operand) const {
  if (Operand.size() < 2) return -1;
  int16_t number = 0;
  if (!SupportModule::ReadWholeNumber16(std::string_view(Operand).substr(1), number) || number < 0) return -1;
  if (Operand.front() == 'P') return number;
  const auto& registers = C.S.RegisterTable;
  return static_cast<size_t>(number) < registers.size() ? registers[static_cast<size_t>(number)].Variable : -1;
}

void VariableScopes::FreeVariable(int16_t VarIndex) {
  CompilerState& s = C.S;
  if (VarIndex < C.Registers.FirstUsableRegister() || VarIndex >= kVariableTableSize) return;
  VariableEntry& v = s.VariableTable[static_cast<size_t>(VarIndex)];
  if (!v.InUse) return;
  if (v.Register >= 0 && static_cast<size_t>(v.Register) < s.RegisterTable.size()) {
    CompilerRegisterEntry& r = s.RegisterTable[static_cast<size_t>(v.Register)];
    r.InUse = false;
    r.Variable = -1;
  }
  v.InUse = false;
}

void VariableScopes::FreeVariableByName(const std::string& Name) {
  const std::string scope = CurrentScope();
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& v = C.S.VariableTable[static_cast<size_t>(i)];
    if (v.InUse && !v.Permanent && v.Name == Name && v.Scope == scope) {
      FreeVariable(static_cast<int16_t>(i));
      return;
    }
  }
}

// A scope's end frees its variables, except program-level ones, class members and those
// whose register is saved for a call being compiled.
void VariableScopes::FreeScopeVariables(const std::string& Scope) {
  const CompilerState& s = C.S;
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& v = s.VariableTable[static_cast<size_t>(i)];
    if (!v.InUse || v.Permanent || v.OwnerClass != -1 || v.Scope != Scope) continue;
    const bool saved = v.Register >= 0 && static_cast<size_t>(v.Register) < s.RegisterTable.size() &&
                       s.RegisterTable[static_cast<size_t>(v.Register)].CallSaveOrder != 0;
    if (!saved) FreeVariable(static_cast<int16_t>(i));
  }
}

void VariableScopes::FreeTemporaries() {
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& v = C.S.VariableTable[static_cast<size_t>(i)];
    if (v.InUse && v.IsTemp && !v.Permanent) FreeVariable(static_cast<int16_t>(i));
  }
}

}  // namespace pentavore
