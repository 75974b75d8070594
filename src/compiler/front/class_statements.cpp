/*
 * Compiles class declarations and object instantiation by recording classes and fields in shared
 * compiler tables and emitting the instructions that bind one to the other. A declaration stores
 * the class body's scope, and instantiation later uses that scope to recognise the member slots.
 * Instantiation resolves the object, or makes an array element's object on first use, then walks
 * the class and its bases to create fields and emit slot stores. The constructor call comes after
 * those stores, because its body reaches members through the slots. Errors may return instead of
 * throwing, so helpers signal failure with -1.
 */
#include "compiler/front/class_statements.h"

#include "compiler/front/object_elements.h"

#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/token_text.h"
#include "compiler/window/symbol_table_form.h"
#include "shell/number_text.h"

namespace pentavore {

namespace {
// Added both when array storage is reserved and when the element address is written, so the two
// must stay in step.
inline constexpr int16_t kArrayHeaderSize = 6;
}  // namespace

void ClassStatements::CompileClassDeclaration() {
  CompilerState& s = C.S;
  CompileReporter& reporter = C.Reporter;
  SubroutineTables& tables = C.Subroutines;
  reporter.TraceStatement("CLASS");
  if (s.InClassDeclaration) reporter.ReportSyntaxError(2055, "Nested class declaration is not allowed", false);
  C.Cursor.NextToken();
  const std::string name = s.CurrentToken;
  C.Variables.PushScope("CLASS_" + name);
  // When code is being generated, a class already in the table is expected, so the duplicate check
  // is skipped.
  if (!s.GeneratingCode) {
    const int16_t found = tables.FindClass(name);
    if (found != -1) {
      ClassEntry& entry = s.ClassTable[static_cast<size_t>(found)];
      if (entry.DeclaredInPrePass) {
        // Met again after the declarations pass: it takes its own slot back below.
        entry.DeclaredInPrePass = false;
        // An empty name frees the slot, so the lookup by name below no longer finds the old entry.
        entry.Name.clear();
      } else {
        reporter.ReportSyntaxError(2050, "Class " + name + " is already declared", false);
      }
    }
  }
  const int16_t index = tables.FindOrAddClass(name);
  ClassEntry& entry = s.ClassTable[static_cast<size_t>(index)];
  entry.TokenIndex = s.TokenCursor;
  // Read after PushScope, so this is the class body's own scope. GiveFields compares slot scopes
  // with it.
  entry.Scope = C.Variables.CurrentScope();
  // Clears a base left by an earlier pass. The class also stays without a base if the lookup below
  // fails.
  entry.BaseClass = -1;
  if (C.Cursor.ExpectKeyword("INHERITS")) {
    C.Cursor.ExpectKeyword("FROM", true);
    C.Cursor.NextToken();
    const int16_t base = tables.FindClass(s.CurrentToken);
    // The class is already in the table here, so naming itself as base would be found; the index
    // comparison rejects it.
    if (base == -1 || base == index)
      reporter.ReportSyntaxError(2060, "Class " + s.CurrentToken + " is not declared", false);
    else
      s.ClassTable[static_cast<size_t>(index)].BaseClass = base;
  }
  s.InClassDeclaration = true;
  s.CurrentClass = index;
  C.Statements.CompileBlockUntilEnd();
  s.InClassDeclaration = false;
  s.CurrentClass = -1;
  C.Variables.PopScope();
}

int16_t ObjectElementIndex(SourceCompiler& C, int16_t Array, const std::string& IndexText) {
  CompileReporter& reporter = C.Reporter;
  const VariableEntry& array = C.Variables.Variable(Array);
  if (!array.IsArray) {
    reporter.ReportSyntaxError(1225, "Object is not an element of object array", false);
    return -1;
  }
  const auto index = SupportModule::NumericTokenValue(IndexText);
  if (!index) {
    reporter.ReportSyntaxError(1220, "Object array index must be a number", false);
    return -1;
  }
  // A fractional index is rounded before the range test, so the test applies to the element really
  // used.
  const int16_t i = SupportModule::RoundedToInt16(*index);
  if (i < 0) reporter.ReportSyntaxError(1221, "Object array index must be a positive number", false);
  if (i >= array.ArrayLength) reporter.ReportSyntaxError(1222, "Object array index number is too large", false);
  // The reports above can return, so the range is tested again. With ArrayLength 3, indexes 0 to 2
  // pass and 3 gives -1.
  return i < 0 || i >= array.ArrayLength ? int16_t{-1} : i;
}

int16_t ClassStatements::ElementObject(int16_t Array, std::string& FieldPrefix) {
  CompilerState& s = C.S;
  C.Cursor.NextToken();
  const std::string indexText = s.CurrentToken;
  C.Cursor.ExpectKeyword(")", true);
  const int16_t i = ObjectElementIndex(C, Array, indexText);
  if (i < 0) return -1;
  VariableEntry& array = C.Variables.Variable(Array);
  // New places get -1, meaning that no object has been made for that element yet.
  if (array.ElementObjects.size() < static_cast<size_t>(array.ArrayLength))
    array.ElementObjects.resize(static_cast<size_t>(array.ArrayLength), -1);
  // Copied before a variable is declared below; the array entry is also looked up again
  // afterwards, so nothing relies on the earlier reference across a table change.
  const bool permanent = array.Permanent, declared = array.Declared;
  int16_t element = array.ElementObjects[static_cast<size_t>(i)];
  // A remembered index counts only while its table entry is in use and still holds an object;
  // otherwise a new object is made.
  const bool known = element >= 0 && C.Variables.Variable(element).InUse &&
                     C.Variables.Variable(element).Type == VariableType::Object;
  if (!known) {
    // The element's object is a variable of its own, kept in data memory.
    element = C.Variables.FindOrDeclareVariable(C.Registers.NewTempRegisterName(), false, false, true);
    if (element < 0) return -1;
    VariableEntry& object = C.Variables.Variable(element);
    object.Type = VariableType::Object;
    // The element takes the array's lifetime flag, so a program-level array does not lose its
    // elements when a scope ends.
    object.Permanent = permanent;
    object.Declared = declared;
    C.Variables.Variable(Array).ElementObjects[static_cast<size_t>(i)] = element;
  }
  // Built from the checked number, not the source text, so different spellings of one index lead
  // to the same field names.
  FieldPrefix += "(" + std::to_string(i) + ")";
  return element;
}

void ClassStatements::CompileInstantiate() {
  CompilerState& s = C.S;
  CompileReporter& reporter = C.Reporter;
  VariableScopes& variables = C.Variables;
  reporter.TraceStatement("INSTANTIATE");
  C.Cursor.NextToken();
  const std::string name = s.CurrentToken;
  std::string scope;
  int16_t object = variables.FindVariable(name, scope);
  if (object == -1) {
    reporter.ReportSyntaxError(1210, "Object " + name + " is not declared", false);
    return;
  }
  if (variables.Variable(object).Type != VariableType::Object) {
    reporter.ReportSyntaxError(1220, "Variable " + name + " is not an object variable!", false);
    return;
  }
  std::string fieldPrefix = name;
  if (C.Cursor.ExpectKeyword("(")) {
    object = ElementObject(object, fieldPrefix);
    if (object == -1) return;
  } else if (variables.Variable(object).IsArray) {
    reporter.ReportSyntaxError(1225, "Object is not an element of object array", false);
    return;
  }
  // Counted after the element lookup, so for an array the reference goes to the element's object
  // and not to the array.
  if (s.GeneratingCode) variables.CountReference(object, variables.Variable(object).Scope);
  if (!C.Cursor.ExpectKeyword("AS", true)) return;
  C.Cursor.NextToken();
  const std::string className = s.CurrentToken;
  const int16_t cls = C.Subroutines.FindClass(className);
  if (cls == -1) {
    reporter.ReportSyntaxError(1230, "Class " + className + " is not declared!", false);
    return;
  }
  variables.Variable(object).ObjectClass = cls;
  variables.FreeTemporaries();
  GiveFields(fieldPrefix, cls);
  CallConstructor(cls);
}

// Every slot of the class and of its bases points at a field of the new object.
void ClassStatements::GiveFields(const std::string& FieldPrefix, int16_t ClassIndex) {
  CompilerState& s = C.S;
  // The visit count stops a circular chain of bases: with ClassCount 2, the loop ends after at
  // most three rounds.
  for (int16_t cls = ClassIndex, visited = 0; cls != -1 && visited <= s.ClassCount;
       cls = C.Subroutines.BaseClassOf(cls), ++visited) {
    const std::string classScope = s.ClassTable[static_cast<size_t>(cls)].Scope;
    for (int i = 0; i <= kLastVariableEntry; ++i) {
      const VariableEntry& slot = s.VariableTable[static_cast<size_t>(i)];
      if (!slot.InUse || slot.OwnerClass != cls || slot.Scope != classScope) continue;
      // With prefix A(2) and slot X the field is A(2).X. A base member of the same name leads to
      // the same field name, so GiveField looks for the existing field first.
      const int16_t field = GiveField(FieldPrefix + "." + slot.Name, static_cast<int16_t>(i));
      if (field < 0) continue;
      // Slots are word cells: the address of the field goes in whole, whatever its type.
      C.Emitter.EmitInstruction("STW", "#" + std::to_string(C.Variables.Variable(field).Address),
                                std::to_string(s.VariableTable[static_cast<size_t>(i)].Address));
    }
  }
}

// A field takes its member's shape when it is made: a STRING or an ARRAY gets storage of
// its own (an array also its header, set before the slot points at it).
int16_t ClassStatements::GiveField(const std::string& FieldName, int16_t Slot) {
  CompilerState& s = C.S;
  VariableScopes& variables = C.Variables;
  std::string scope;
  int16_t field = variables.FindVariable(FieldName, scope);
  // Instantiating the same object again finds its fields, so their storage is reused and the
  // shaping below is skipped.
  const bool made = field == -1;
  if (made) field = variables.FindOrDeclareVariable(FieldName, false, true, true);
  if (field < 0 || field > kLastVariableEntry) return -1;
  // A copy, so changes made through f cannot alter the shape being read.
  const VariableEntry member = variables.Variable(Slot);
  VariableEntry& f = variables.Variable(field);
  if (s.GeneratingCode) variables.CountReference(field, f.Scope);
  if (made) {
    f.Type = member.Type;
    if (member.MemberStringSize > 0) {
      f.Type = VariableType::String;
      // Taken before the reservation, so it is the start of the new block. If the reservation
      // fails, the field keeps its earlier size and address.
      const int16_t address = s.NextDataAddress;
      if (variables.ReserveData(member.MemberStringSize)) {
        f.Size = member.MemberStringSize;
        f.Address = address;
      }
    } else if (member.MemberArraySize > 0) {
      f.Type = member.ElementType;
      f.IsArray = true;
      f.ElementType = member.ElementType;
      f.ArrayLength = member.ArrayLength;
      // A negative length is raised to zero first, since its conversion to size_t would ask for a
      // huge vector.
      f.ElementObjects.assign(static_cast<size_t>(std::max<int16_t>(member.ArrayLength, 0)), -1);
      const int16_t address = s.NextDataAddress;
      // The sum is formed in 32 bits, so a size near the 16-bit limit does not wrap before
      // ReserveData sees it.
      if (variables.ReserveData(static_cast<int32_t>(member.MemberArraySize) + kArrayHeaderSize)) {
        f.Size = member.MemberArraySize;
        f.Address = address;
      }
    }
  }
  // Emitted for existing fields too, so every instantiation sets the header. For an array at 100
  // with size 20, the word at 100 becomes 106 and the word at 103 becomes 20.
  if (f.IsArray) {
    C.Emitter.EmitInstruction("STW", "#" + std::to_string(f.Address + kArrayHeaderSize), std::to_string(f.Address));
    C.Emitter.EmitInstruction("STW", "#" + std::to_string(f.Size), std::to_string(f.Address + 3));
  }
  SymbolTableForm& symbols = C.Sim.SymbolTableWindow();
  symbols.AddSymbolInfo(field, false);
  symbols.AddSymbolInfo(field, false, true);
  return field;
}

// The constructor is the method named like its class, with as many parameters as the
// statement gives arguments; without one in the class, the bases are tried in turn.
void ClassStatements::CallConstructor(int16_t ClassIndex) {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  SubroutineTables& tables = C.Subroutines;
  // The count is needed to choose the constructor, before the argument list itself is consumed
  // below.
  const int16_t count = C.Routines.CountArguments();
  int16_t constructor = -1;
  for (int16_t cls = ClassIndex, visited = 0; constructor == -1 && cls != -1 && visited <= s.ClassCount;
       cls = tables.BaseClassOf(cls), ++visited) {
    const std::string name = tables.ClassName(cls);
    constructor = tables.FindSubroutine(SubroutineTables::KeyOf(name, name, count), count, true);
  }
  // Having no constructor is no error: the slots are already bound and no call is emitted.
  if (constructor == -1) return;
  // Saved before the frame is marked and restored after the call, so the saves stay outside the
  // constructor's frame.
  const int16_t saved = C.Registers.SaveRegistersForCall(constructor);
  C.Emitter.EmitInstruction("MSF", {}, {}, "Mark stack frame base");
  // Accepts no list, an empty pair of brackets, or arguments; the second test consumes the closing
  // bracket of an empty pair.
  if (cursor.ExpectKeyword("(") && !cursor.ExpectKeyword(")")) {
    do {
      std::string value = C.Expressions.CompileExpression();
      int16_t number = 0;
      // A result that reads as a number is pushed as a literal: 7 becomes #7, while a register
      // name stays as it is.
      if (SupportModule::ParseNumber16(value, number)) value = "#" + value;
      C.Emitter.EmitInstruction("PSH", value, {}, C.Variables.VariableNameAtLocation(value));
      // Released after the push has been emitted, so the location is not given up while its value
      // is still needed.
      C.Variables.FreeVariableAtLocation(value);
    } while (cursor.ExpectKeyword(","));
    cursor.ExpectKeyword(")", true);
  }
  SubroutineEntry& sub = tables.Entry(constructor);
  C.Routines.MarkCall(
      C.Emitter.EmitInstruction("CAL", std::to_string(sub.StartAddress), {}, "Call constructor " + sub.Name),
      constructor);
  ++sub.CallCount;
  if (saved > 0) C.Registers.RestoreRegistersAfterCall(saved);
}

}  // namespace pentavore
