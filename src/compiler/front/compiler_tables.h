#pragma once
// The records of the compiler's front-end tables: tokens, variables, symbol references,
// string literals, registers as the compiler sees them, subroutines, classes, pending
// jumps and guard blocks. Plain values, so that the whole compiler state can be copied.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pentavore {

// One token of the source: where it starts (0-based), how long it is and its text (words
// and one-character delimiters upper-cased, the parts of literals as typed).
struct Token {
  int16_t Offset = 0;
  int16_t Length = 0;
  std::string Text;
};

// Type codes of variables, array elements and class members.
namespace VariableType {
inline constexpr int16_t Byte = 0;
inline constexpr int16_t Any = 1;
inline constexpr int16_t Integer = 2;
inline constexpr int16_t String = 3;
inline constexpr int16_t Boolean = 4;
inline constexpr int16_t Object = 5;
}  // namespace VariableType

struct VariableEntry {
  int16_t TokenIndex = 0;
  bool Permanent = false;  // declared at program level: outlives every scope's end
  bool Declared = false;   // made by a declaration, not by a first use
  bool InUse = false;
  bool IsTemp = false;
  std::string Scope;
  std::string Name;
  int16_t Type = VariableType::Any;
  int16_t Size = 0;
  bool DeclaredInPrePass = false;
  bool IsArray = false;
  int16_t ElementType = VariableType::Any;
  int16_t ArrayLength = 0;
  std::vector<int16_t> ElementObjects;
  int16_t MemberStringSize = 0;
  int16_t MemberArraySize = 0;
  bool ByReference = false;
  int16_t Register = -1;
  std::string Location;  // "Rnn", "" for a memory variable, "P" and four digits for a placeholder
  bool InMemory = false;
  int16_t Address = -1;
  int16_t SaveAddress = -1;
  bool HasKnownValue = false;
  int16_t KnownValue = 0;
  int16_t OwnerClass = -1;
  int16_t ObjectClass = -1;
  int16_t Visibility = -1;
  bool Initialised = false;
  int16_t RefCount = 0;
  bool HoldsCallResult = false;
};

struct SymbolReference {
  std::string Name;
  std::string Scope;
  int16_t Count = 0;
};

struct StringLiteral {
  int16_t Address = 0;
  int16_t Length = 0;  // characters, the terminating NUL included
  std::string Text;    // the literal followed by one NUL
  int16_t Variable = -1;
};

// The compiler's fields of a register's entry (the CPU window keeps its watch settings in
// a table of its own).
struct CompilerRegisterEntry {
  bool InUse = false;
  int16_t Variable = -1;
  bool IsTemp = false;
  int16_t CallSaveOrder = 0;  // -k while the register is the k-th one saved for a call
  bool Marked = false;
};

struct SubroutineCallee {
  int16_t SubroutineIndex = -1;
  std::string Name;
  int16_t StartAddress = -1;
  int16_t EndAddress = -1;
};

inline constexpr int kMaxUsedRegisters = 64;

struct SubroutineEntry {
  bool IsFunction = false;
  bool DeclaredInPrePass = false;
  int16_t ReturnType = -1;
  int16_t ReturnKind = 0;
  bool ReturnInMemory = false;
  int16_t ReturnAddress = -1;
  std::string Name;  // the key: the name, "/" and the number of parameters
  std::string BareName;
  bool IsExported = false;
  bool IsLibrary = false;
  bool IsStaticLibrary = false;
  std::string LibraryName;
  int16_t NameLiteralAddress = -1;
  int16_t LibraryNameAddress = -1;
  int16_t ParameterCount = 0;
  int16_t InterruptNumber = -1;
  bool IsExceptionHandler = false;
  bool IsThread = false;
  bool IsSynchronised = false;
  int16_t ThreadPriority = -1;
  int16_t StartAddress = -1;
  int16_t EndAddress = -1;
  std::string Parent;
  int16_t Depth = 0;
  int16_t SourceLine = 0;
  int16_t SourcePosition = 0;
  bool IsInline = false;
  bool IsProfiled = false;
  int16_t TokenIndex = -1;
  int16_t BodyEndToken = -1;
  bool TailCall = false;
  std::string OwnScope;
  int16_t CallCount = 0;
  std::vector<SubroutineCallee> Callees;
  int16_t CalleeCount = -1;
  bool IsConstructor = false;
  int16_t ClassIndex = -1;
  int16_t Visibility = -1;
  std::array<int16_t, kMaxUsedRegisters> UsedRegisters{};
  int16_t UsedRegisterCount = 0;
  // Bit i is set when parameter i (from 0) is BYREF: the caller passes its variable's address.
  uint32_t ByReferenceParameters = 0;
};

struct ClassMember {
  std::string Name;
  int16_t Type = 0;
  int16_t Visibility = -1;
  int16_t TokenIndex = 0;
};

struct ClassEntry {
  std::string Name;  // empty for a free slot
  int16_t BaseClass = -1;
  std::string Scope;
  int16_t TokenIndex = 0;
  std::vector<ClassMember> Members;
  int16_t MemberCount = 0;
  bool DeclaredInPrePass = false;
};

// A BREAK or CONTINUE jump still to be patched.
struct PendingJump {
  bool Active = false;
  int16_t CodeIndex = 0;
  int16_t Level = 0;
  bool InLoop = false;
};

// A CASE value of a SELECT compiled with a jump table, and where its statements start.
struct CaseEntry {
  int16_t Value = 0;
  int16_t Address = 0;
};
// The CASE values of one SELECT statement; a SELECT nested in one of its groups has its own.
using CaseTable = std::vector<CaseEntry>;

struct GuardBlock {
  int16_t StartAddress = 0;
  int16_t HandlerAddress = 0;
  int16_t StoreIndex = 0;
  int16_t RestoreIndex = -1;
};

}  // namespace pentavore
