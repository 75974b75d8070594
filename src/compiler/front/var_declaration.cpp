/*
 * Compiles one variable declaration into a VariableTable entry, its data storage and, for a class
 * member, a record in the class table. The name is looked up in the current scope first; then any
 * size and element type are read, because they decide whether a new entry may take a register.
 * Next the entry is found or declared, its storage laid out and any visibility clause applied. The
 * same code runs before and during code generation: the earlier run reserves data, and the later
 * one keeps those addresses and emits the array headers.
 */
#include <algorithm>

#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/token_text.h"
#include "compiler/window/symbol_table_form.h"

// VAR name type [IS PUBLIC | IS PRIVATE]
// REGVAR name type [IS PUBLIC | IS PRIVATE]
//   type: BYTE | INTEGER | BOOLEAN | OBJECT | STRING(n) | ARRAY(n) element-type

namespace pentavore {

namespace {

inline constexpr int16_t kMaxStringSize = 64;
inline constexpr int16_t kMaxArraySize = 128;
// Two cells of 3 bytes, filled by the two STW instructions below.
inline constexpr int16_t kArrayHeaderSize = 6;
inline constexpr int16_t kMemberCellSize = 3;

enum class DeclaredForm { Scalar, String, Array };

struct ElementKind {
  std::string_view Keyword;
  int16_t Type;
  int16_t BytesPerElement;
};
constexpr std::array<ElementKind, 4> kElementKinds{{
    {"BYTE", VariableType::Byte, 1},
    {"INTEGER", VariableType::Integer, 3},
    {"BOOLEAN", VariableType::Boolean, 3},
    {"OBJECT", VariableType::Object, 3},
}};

}  // namespace

// IsRegVar tells REGVAR from VAR on entry and is set to false for a string or array, which the
// caller sees through the reference.
void StatementCompiler::CompileVarDeclaration(bool& IsRegVar) {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  CompileReporter& reporter = C.Reporter;
  VariableScopes& variables = C.Variables;

  reporter.TraceStatement(IsRegVar ? "REGVAR" : "VAR");
  cursor.NextToken();
  // Copied, because reading the size and type moves CurrentToken on.
  const std::string name = s.CurrentToken;
  const int16_t existing = variables.FindVariableInScope(name, variables.CurrentScope());
  // A known name is expected during code generation, so duplicates are looked for only before it.
  // The first repeat clears the flag; a further one gets error 1320.
  if (existing != -1 && !s.GeneratingCode) {
    VariableEntry& entry = s.VariableTable[static_cast<size_t>(existing)];
    if (entry.DeclaredInPrePass)
      entry.DeclaredInPrePass = false;  // met again after the declarations pass
    else
      reporter.ReportSyntaxError(1320, "Variable " + name + " is already declared", false);
  }

  // A size in brackets: a number up to Limit. With every error listed, a size that is no
  // number counts as 0 and an oversized one keeps its value.
  auto readSize = [&](int16_t limit, int16_t tooLarge, const std::string& tooLargeText, int16_t notNumeric,
                      const std::string& notNumericText) {
    cursor.ExpectKeyword("(", true);
    cursor.NextToken();
    const auto value = SupportModule::NumericTokenValue(s.CurrentToken);
    // "1E2" counts as 100 here: too large for a STRING, within the limit for an ARRAY.
    if (value && *value > limit) reporter.ReportSyntaxError(tooLarge, tooLargeText, false);
    if (!value) reporter.ReportSyntaxError(notNumeric, notNumericText, false);
    const int16_t size = value ? SupportModule::RoundedToInt16(*value) : int16_t{0};
    return size;
  };

  DeclaredForm form = DeclaredForm::Scalar;
  int16_t length = 0;
  int16_t elementType = VariableType::Any;
  int32_t elementBytes = 0;
  if (cursor.ExpectKeyword("STRING")) {
    length = readSize(kMaxStringSize, 1300, "String variable size must not be more than 64", 1301,
                      "String variable requires a numeric size");
    cursor.ExpectKeyword(")", true);
    IsRegVar = false;
    form = DeclaredForm::String;
  }
  if (cursor.ExpectKeyword("ARRAY")) {
    length = readSize(kMaxArraySize, 1310, "Array variable size must not be more than 128", 1311,
                      "Array variable requires a numeric size");
    if (length <= 0) reporter.ReportSyntaxError(1312, "Array size must be a positive integer > 0", false);
    cursor.ExpectKeyword(")", true);
    // The test reads through the token cursor, and find_if stops at the first match, so no other
    // keyword is tried once the element type is found.
    const auto kind = std::find_if(kElementKinds.begin(), kElementKinds.end(),
                                   [&](const ElementKind& k) { return cursor.ExpectKeyword(k.Keyword); });
    if (kind == kElementKinds.end()) {
      reporter.ReportSyntaxError(1314, "Array element type is not valid!", false);
    } else {
      elementType = kind->Type;
      // The product is 32-bit because an oversized length is kept: 3 times 32767 does not fit 16
      // bits.
      elementBytes = static_cast<int32_t>(kind->BytesPerElement) * length;
    }
    IsRegVar = false;
    form = DeclaredForm::Array;
  }

  int16_t index = existing;
  if (existing == -1) {
    const bool storage = form != DeclaredForm::Scalar;
    // In a subroutine a scalar may take a register even with plain VAR; elsewhere only REGVAR may.
    // Strings and arrays are forced into memory in both cases, since IsRegVar is already false for
    // them.
    const bool forceMemory = s.CurrentSubroutine != -1 ? storage : !IsRegVar;
    index = variables.FindOrDeclareVariable(name, false, true, forceMemory);
    if (index < 0) return;  // no data memory left: the error is reported
  } else {
    const VariableEntry& entry = s.VariableTable[static_cast<size_t>(existing)];
    variables.AddSymbolReference(entry.Name, entry.Scope);
    C.Sim.SymbolTableWindow().AddSymbolInfo(existing, false, true);
  }
  VariableEntry& entry = s.VariableTable[static_cast<size_t>(index)];
  const bool inClass = s.CurrentClass != -1;
  // Storage is laid out before code generation; a variable declared afresh while code is
  // generated (in a block or a subroutine body) gets its own, so that its array header
  // never lands on other data.
  const bool layOutStorage = !s.GeneratingCode || existing == -1;

  if (form == DeclaredForm::String) {
    entry.Type = VariableType::String;
    // In a class the string is represented by an integer variable. Its byte count, 12 for
    // STRING(10), is only noted in MemberStringSize; no data is reserved for the characters here.
    if (inClass) {
      entry.Type = VariableType::Integer;
      entry.MemberStringSize = static_cast<int16_t>(length + 2);
    } else if (layOutStorage) {
      // Read before the reservation, so that it is the start of the block. If the reservation
      // fails, the entry keeps the size and address it already had.
      const int16_t address = s.NextDataAddress;
      if (variables.ReserveData(static_cast<int32_t>(length) + 2)) {
        entry.Size = static_cast<int16_t>(length + 2);
        entry.Address = address;
      }
    }
  } else if (form == DeclaredForm::Array) {
    entry.Type = elementType;
    entry.IsArray = true;
    entry.ElementType = elementType;
    entry.ArrayLength = length;
    // ARRAY(10) INTEGER has 30 bytes of elements and so a size of 31; with the header, 37 bytes
    // are reserved.
    const int32_t size = elementBytes + 1;
    if (inClass) {
      entry.Type = VariableType::Integer;
      entry.MemberArraySize = static_cast<int16_t>(std::min<int32_t>(size, 32767));
    } else {
      // Starts true when an earlier pass dealt with the storage, so the header is still emitted
      // now from the address and size kept in the entry.
      bool laidOut = !layOutStorage;
      if (layOutStorage) {
        const int16_t address = s.NextDataAddress;
        laidOut = variables.ReserveData(size + kArrayHeaderSize);
        if (laidOut) {
          entry.Size = static_cast<int16_t>(size);
          entry.Address = address;
          entry.ElementObjects.assign(static_cast<size_t>(std::max<int16_t>(length, 0)), -1);
        }
      }
      // A failed reservation must emit no header, as the entry would not describe an array block.
      // For ARRAY(10) INTEGER at address 100, the value 106 goes to 100 and 31 goes to 103.
      if (s.GeneratingCode && laidOut) {
        // The header: the address of the first element, then the size of the elements.
        C.Emitter.EmitInstruction("STW", "#" + std::to_string(entry.Address + kArrayHeaderSize),
                                  std::to_string(entry.Address));
        C.Emitter.EmitInstruction("STW", "#" + std::to_string(entry.Size), std::to_string(entry.Address + 3));
      }
    }
  } else if (cursor.ExpectKeyword("BYTE")) {
    entry.Type = VariableType::Byte;
    entry.Size = 1;
    variables.ReserveData(1);
  } else if (cursor.ExpectKeyword("INTEGER")) {
    // Only the type is set: the register or memory cell came with the entry when it was declared.
    entry.Type = VariableType::Integer;
  } else if (cursor.ExpectKeyword("BOOLEAN")) {
    entry.Type = VariableType::Boolean;
  } else if (cursor.ExpectKeyword("OBJECT")) {
    entry.Type = VariableType::Object;
  } else {
    reporter.ReportSyntaxError(1302, "Variable type is required!", false);
  }

  // This clause is what sets OwnerClass. A new variable declared in a class without it keeps -1,
  // so it is not listed as a member below and gets no protection as one in FreeScopeVariables.
  if (cursor.ExpectKeyword("IS")) {
    if (!inClass) {
      reporter.ReportSyntaxError(1304, "Keyword \"IS\" allowed only in a class variable declaration", false);
    } else if (cursor.ExpectKeyword("PUBLIC")) {
      entry.OwnerClass = s.CurrentClass;
      entry.Visibility = 1;
    } else if (cursor.ExpectKeyword("PRIVATE", true)) {
      entry.OwnerClass = s.CurrentClass;
      entry.Visibility = 0;
    } else {
      reporter.ReportSyntaxError(1303, "Keyword PUBLIC or PRIVATE missing!", false);
    }
  }

  // A class member held in a register gets a cell of its own in data memory.
  if (entry.OwnerClass != -1 && !entry.InMemory) {
    entry.Size = kMemberCellSize;
    // Makes the test above fail when this entry is met again, so the member does not get a second
    // cell.
    entry.InMemory = true;
    const int16_t address = s.NextDataAddress;
    if (!layOutStorage || variables.ReserveData(kMemberCellSize)) entry.Address = address;
  }
  C.Sim.SymbolTableWindow().AddSymbolInfo(index, entry.IsTemp, true);

  if (entry.OwnerClass != -1 && s.CurrentClass >= 0 && static_cast<size_t>(s.CurrentClass) < s.ClassTable.size()) {
    ClassEntry& cls = s.ClassTable[static_cast<size_t>(s.CurrentClass)];
    // Matched by name, because a later pass compiles the same declaration again and must not list
    // the member twice. MemberCount grows together with Members.
    const bool listed = std::any_of(cls.Members.begin(), cls.Members.end(),
                                    [&](const ClassMember& member) { return member.Name == entry.Name; });
    if (!listed) {
      cls.Members.push_back({entry.Name, entry.Type, entry.Visibility, entry.TokenIndex});
      ++cls.MemberCount;
    }
  }
}

}  // namespace pentavore
