/*
 * Keeps two tables in the compiler state reached through C.S, one of subroutines and one of
 * classes, and finds entries by scanning from the start. Callers build a key with KeyOf, enter it
 * with DeclareSubroutine and then work with the returned index through Entry. DeclareSubroutine
 * does not set the parameter count, so a lookup that passes a count depends on the entry having
 * been completed since. SubroutineCount is a true count, whereas ClassCount is the index of the
 * last class, which is why the loops have different bounds.
 */
#include "compiler/front/subroutine_table.h"

#include "compiler/front/source_compiler.h"

namespace pentavore {

namespace {
inline constexpr int16_t kTooManySubroutines = 1095;
inline constexpr int16_t kKeywordAsSubroutineName = 1100;
inline constexpr int16_t kInvalidSubroutineName = 1102;

// The name as written: before "/" and, for a method, after "$_".
std::string BareNameOf(const std::string& Key) {
  // For $STACK$_PUSH/1 this leaves $STACK$_PUSH; the "$_" at position 6 then makes the result
  // start at 8, giving PUSH. A key without "/" is taken whole. Only a leading "$" marks a method,
  // so a plain name that contains "$_" is not cut.
  std::string name = Key.substr(0, Key.find('/'));
  const size_t method = name.find("$_");
  if (!name.empty() && name.front() == '$' && method != std::string::npos) name = name.substr(method + 2);
  return name;
}
}  // namespace

std::string SubroutineTables::KeyOf(const std::string& ClassName, const std::string& Name, int Count) {
  // The count is part of the key, so SUM/1 and SUM/2 are separate subroutines that can coexist.
  const std::string key = Name + "/" + std::to_string(Count);
  return ClassName.empty() ? key : "$" + ClassName + "$_" + key;
}

SubroutineEntry& SubroutineTables::Entry(int16_t Index) {
  // The test comes before the cast, because a negative index turned into size_t would become a
  // huge subscript.
  const bool inTable = Index >= 0 && Index < kSubroutineTableSize;
  return C.S.SubroutineTable[static_cast<size_t>(inTable ? Index : kMaxSubroutines)];
}

int16_t SubroutineTables::DeclareSubroutine(const Declaration& D) {
  CompilerState& s = C.S;
  bool isKeyword = false;
  if (!C.Variables.IsValidName(BareNameOf(D.Name), isKeyword)) {
    if (isKeyword)
      C.Reporter.ReportSyntaxError(kKeywordAsSubroutineName, "A keyword cannot be used as a subroutine name", false);
    else
      C.Reporter.ReportSyntaxError(kInvalidSubroutineName, "Subroutine name is not a valid name", false);
  }
  // A repeated declaration changes nothing but the start address; the other fields keep the values
  // of the first one. The same key under another parent gets its own entry, although
  // FindSubroutine does not compare parents and returns the earlier of the two.
  for (int16_t i = 0; i < s.SubroutineCount && i < kMaxSubroutines; ++i) {
    SubroutineEntry& entry = s.SubroutineTable[static_cast<size_t>(i)];
    if (entry.Name == D.Name && entry.Parent == D.Parent) {
      entry.StartAddress = D.StartAddress;
      return i;
    }
  }
  int16_t index = s.SubroutineCount;
  if (s.SubroutineCount >= kMaxSubroutines) {
    C.Reporter.ReportSyntaxError(kTooManySubroutines, "Compiler limitation: Too many subroutines", true);
    index = kMaxSubroutines;
  }
  SubroutineEntry& entry = s.SubroutineTable[static_cast<size_t>(index)];
  // Clears whatever the slot held before, which matters for the spare slot because it can be
  // filled repeatedly, and for fields that are not assigned below.
  entry = SubroutineEntry{};
  entry.IsFunction = D.IsFunction;
  entry.Name = D.Name;
  entry.InterruptNumber = D.InterruptNumber;
  entry.IsThread = D.IsThread;
  entry.ThreadPriority = D.ThreadPriority;
  entry.StartAddress = D.StartAddress;
  entry.Parent = D.Parent;
  entry.Depth = D.Depth;
  entry.SourceLine = D.SourceLine;
  entry.SourcePosition = D.SourcePosition;
  entry.DeclaredInPrePass = s.DeclarationsPass;
  // An entry in the spare slot is not counted, so the count stays at the limit and the searches,
  // which stop below it, never return that entry.
  if (index < kMaxSubroutines) ++s.SubroutineCount;
  return index;
}

void SubroutineTables::ReportUnknown(const std::string& Name) {
  C.Reporter.ReportSyntaxError(kUnknownSubroutineError, "Unknown subroutine " + Name, false);
}

int16_t SubroutineTables::FindSubroutine(const std::string& Name, std::optional<int16_t> ParamCount, bool NoError) {
  const CompilerState& s = C.S;
  for (int16_t i = 0; i < s.SubroutineCount && i < kMaxSubroutines; ++i) {
    const SubroutineEntry& entry = s.SubroutineTable[static_cast<size_t>(i)];
    if (entry.Name == Name && (!ParamCount || entry.ParameterCount == *ParamCount)) return i;
  }
  if (!NoError) ReportUnknown(Name);
  return -1;
}

bool SubroutineTables::SubroutineIsFunction(const std::string& Name) {
  // The search is silent so that the unknown name is reported once, by the next line. Testing the
  // index before calling Entry matters, as Entry(-1) would answer with the flag of the spare slot.
  const int16_t index = FindSubroutine(Name, {}, true);
  if (index == -1) ReportUnknown(Name);
  return index != -1 && Entry(index).IsFunction;
}

int16_t SubroutineTables::SubroutineAddressOf(const std::string& Name) {
  const int16_t index = FindSubroutine(Name, {}, true);
  if (index == -1) {
    ReportUnknown(Name);
    return -1;
  }
  // This can be -1 as well, the default start of a declaration, so -1 does not by itself prove
  // that the name is unknown.
  return Entry(index).StartAddress;
}

// ---- Classes ----

int16_t SubroutineTables::FindClass(const std::string& Name, int16_t* FreeSlot) const {
  const CompilerState& s = C.S;
  if (FreeSlot) *FreeSlot = -1;
  for (int16_t i = 0; i <= s.ClassCount && i < static_cast<int16_t>(s.ClassTable.size()); ++i) {
    const ClassEntry& entry = s.ClassTable[static_cast<size_t>(i)];
    if (entry.Name == Name) return i;
    // The scan continues after a free slot, since the wanted class may still follow it.
    if (FreeSlot && entry.Name.empty()) *FreeSlot = i;
  }
  return -1;
}

int16_t SubroutineTables::FindOrAddClass(const std::string& Name) {
  CompilerState& s = C.S;
  int16_t free = -1;
  int16_t index = FindClass(Name, &free);
  if (index != -1) return index;
  // Reusing an emptied slot leaves ClassCount alone. Otherwise the index grows by one: from 2 it
  // becomes 3, and a table of three entries is resized to four.
  if (free != -1) {
    index = free;
  } else {
    ++s.ClassCount;
    index = s.ClassCount;
    if (static_cast<int16_t>(s.ClassTable.size()) <= index) s.ClassTable.resize(static_cast<size_t>(index) + 1);
  }
  ClassEntry& entry = s.ClassTable[static_cast<size_t>(index)];
  entry.Name = Name;
  entry.DeclaredInPrePass = s.DeclarationsPass;
  return index;
}

std::string SubroutineTables::ClassName(int16_t Index) const {
  const auto& table = C.S.ClassTable;
  return Index >= 0 && Index < static_cast<int16_t>(table.size()) ? table[static_cast<size_t>(Index)].Name
                                                                   : std::string();
}

int16_t SubroutineTables::BaseClassOf(int16_t Index) const {
  const auto& table = C.S.ClassTable;
  return Index >= 0 && Index < static_cast<int16_t>(table.size()) ? table[static_cast<size_t>(Index)].BaseClass
                                                                  : int16_t{-1};
}

}  // namespace pentavore
