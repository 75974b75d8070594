#include "compiler/front/source_compiler.h"
#include "app/simulator.h"
#include "compiler/window/symbol_table_form.h"
#include "shell/number_text.h"

// Looking a variable up, and declaring it in a register or in data memory when it is new.

namespace pentavore {

namespace {
// A memory variable needs its own cell and the save cell of a placeholder.
inline constexpr int32_t kMemoryVariableMargin = 6;
inline constexpr int16_t kCellSize = 3;
}  // namespace

int16_t VariableScopes::FindOrDeclareVariable(const std::string& Name, bool IsTemp, bool DeclareNew,
                                              bool ForceMemory) {
  CompilerState& s = C.S;
  bool isKeyword = false;
  if (!IsValidName(Name, isKeyword)) {
    if (isKeyword)
      C.Reporter.ReportSyntaxError(kKeywordAsNameError, "A keyword cannot be used as a variable name", false);
    else
      C.Reporter.ReportSyntaxError(kInvalidNameError, "Variable is not a valid variable name", false);
    return 0;
  }
  if (!DeclareNew || s.GeneratingCode) {
    std::string scope;
    const int16_t found = FindVariable(Name, scope);
    if (found != -1) {
      if (s.GeneratingCode) {
        ++s.VariableTable[static_cast<size_t>(found)].RefCount;
        C.Sim.SymbolTableWindow().AddSymbolInfo(found, IsTemp, true);
      }
      return found;
    }
  }
  return DeclareVariable(Name, IsTemp, DeclareNew, ForceMemory);
}

int16_t VariableScopes::DeclareInCurrentScope(const std::string& Name, bool ForceMemory) {
  bool isKeyword = false;
  if (!IsValidName(Name, isKeyword)) return FindOrDeclareVariable(Name, false, true, ForceMemory);
  const int16_t found = FindVariableInScope(Name, CurrentScope());
  return found != -1 ? found : DeclareVariable(Name, false, true, ForceMemory);
}

int16_t VariableScopes::FirstFreeEntry() const {
  for (int i = std::max<int>(C.Registers.FirstUsableRegister(), 1); i <= kLastVariableEntry; ++i)
    if (!C.S.VariableTable[static_cast<size_t>(i)].InUse) return static_cast<int16_t>(i);
  return kLastVariableEntry + 1;
}

void VariableScopes::InitialiseEntry(VariableEntry& Entry, const std::string& Name, bool IsTemp, bool DeclareNew,
                                     bool InMemory) const {
  const CompilerState& s = C.S;
  Entry.TokenIndex = s.TokenCursor;
  Entry.Permanent = DeclareNew && s.ScopeDepth == 1;
  Entry.Declared = DeclareNew;
  Entry.Scope = CurrentScope();
  Entry.Name = Name;
  Entry.InUse = true;
  Entry.Type = VariableType::Any;
  Entry.Size = 2;
  Entry.IsArray = false;
  Entry.ElementType = VariableType::Any;
  Entry.DeclaredInPrePass = s.DeclarationsPass;
  Entry.ByReference = false;
  Entry.InMemory = InMemory;
  Entry.HasKnownValue = false;
  Entry.IsTemp = IsTemp;
  Entry.Initialised = false;
  Entry.RefCount = 1;
  Entry.HoldsCallResult = false;
  // A reused entry must not keep what made its last variable a class member's string or array.
  Entry.MemberStringSize = 0;
  Entry.MemberArraySize = 0;
  Entry.OwnerClass = -1;
  Entry.ObjectClass = -1;
  Entry.Visibility = -1;
  Entry.Register = -1;
}

// A new variable takes the lowest free register when it may; otherwise a cell in data
// memory, and a "P<i>" placeholder when it had asked for a register.
int16_t VariableScopes::DeclareVariable(const std::string& Name, bool IsTemp, bool DeclareNew, bool ForceMemory) {
  CompilerState& s = C.S;
  const int16_t reg = ForceMemory ? int16_t{-1} : C.Registers.FindFreeRegister();
  const bool inRegister = reg != -1;
  if (!inRegister && s.NextDataAddress + kMemoryVariableMargin >= kDataMemoryLimit) {
    C.Reporter.ReportSyntaxError(kCompilerLimitError, kOutOfMemorySpace);
    return -1;
  }
  const int16_t index = FirstFreeEntry();
  VariableEntry& entry = s.VariableTable[static_cast<size_t>(index)];
  if (index > kLastVariableEntry) {
    // The spare entry takes the declaration so that the caller has somewhere to write; it
    // gets neither a register nor data, and no search ever finds it.
    InitialiseEntry(entry, Name, IsTemp, DeclareNew, true);
    entry.Location.clear();
    C.Reporter.ReportSyntaxError(kTooManyVariablesError, "Compiler limitation - Too many variables.");
    return index;
  }
  const int16_t previousAddress = entry.Address;
  const int16_t previousSize = entry.Size;
  InitialiseEntry(entry, Name, IsTemp, DeclareNew, !inRegister);
  if (inRegister)
    C.Registers.BindRegister(reg, index);
  else
    GiveMemoryCell(index, previousAddress, previousSize, ForceMemory);

  if (!s.GeneratingCode) {
    if (!IsTemp) C.Sim.SymbolTableWindow().AddSymbolInfo(index, IsTemp);
  } else {
    if (FindSymbolReference(entry.Name, entry.Scope) == -1) AddSymbolReference(entry.Name, entry.Scope);
    if (inRegister && !IsTemp) C.Sim.SymbolTableWindow().AddSymbolInfo(index, IsTemp, true);
  }
  return index;
}

// A freed scalar's cell is taken again by the next variable of its entry, unless another
// live variable of the scope already sits there.
void VariableScopes::GiveMemoryCell(int16_t Index, int16_t PreviousAddress, int16_t PreviousSize,
                                    bool ForceMemory) {
  CompilerState& s = C.S;
  VariableEntry& entry = s.VariableTable[static_cast<size_t>(Index)];
  bool reuse = PreviousAddress != -1 && PreviousSize == 2;
  for (int i = 0; reuse && i <= kLastVariableEntry; ++i) {
    const VariableEntry& other = s.VariableTable[static_cast<size_t>(i)];
    if (i != Index && other.InUse && other.Scope == entry.Scope && other.Address == PreviousAddress) reuse = false;
  }
  entry.Address = reuse ? PreviousAddress : s.NextDataAddress;
  if (!reuse) s.NextDataAddress = static_cast<int16_t>(s.NextDataAddress + kCellSize);
  entry.Size = 2;
  entry.Type = VariableType::Any;
  entry.Register = -1;
  if (ForceMemory) {
    entry.Location.clear();
    return;
  }
  entry.Location = "P" + SupportModule::PaddedNumber(Index, 4);
  if (!reuse) {
    entry.SaveAddress = s.NextDataAddress;
    s.NextDataAddress = static_cast<int16_t>(s.NextDataAddress + kCellSize);
  }
}

}  // namespace pentavore
