/*
 * Recognises calls, finds the callee and emits the code that enters it. CompileCall is the centre:
 * it resolves the name to a subroutine, points the class slots at the object, saves registers,
 * pushes the arguments and then emits a call, a tail jump, a library or thread entry, or the
 * expanded body. Afterwards it undoes these steps in reverse, restoring the registers and then the
 * slots. Callees are looked up by a key built from class, name and argument count, so the
 * arguments are counted by looking ahead before any of them is compiled.
 */
#include <algorithm>

#include "app/simulator.h"
#include "compiler/front/object_elements.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/token_text.h"

// CALL name[(arguments)], CALL object.method[(arguments)], CALL array(i).method[(...)],
// the same without CALL when each argument is one token, and function calls in expressions.

namespace pentavore {

namespace {
inline constexpr int16_t kByReferenceArgument = 1117;
inline constexpr int16_t kInlineCallsItself = 1121;

// Builds the name under which an element's fields are found: "shapes" and "2" give "shapes(2)",
// and a field is then "shapes(2).x".
std::string ElementPrefix(const std::string& Array, const std::string& Index) { return Array + "(" + Index + ")"; }
}  // namespace

// ---- Recognising a call without CALL ----

// Every token up to ")" that is not "," counts as an argument: only single-token arguments
// are recognised this way.
bool SubroutineStatements::IsCallStatement() {
  const TokenCursor& cursor = C.Cursor;
  const CompilerState& s = C.S;
  // Counts tokens, not expressions: "f ( a , b )" gives 2, but "f ( a + 1 )" gives 3 and so looks
  // for a subroutine with three parameters. It fails when the tokens run out before a ")".
  auto countFrom = [&](int16_t at, int16_t& count) {
    count = 0;
    for (;; ++at) {
      if (s.TokenCursor + at >= s.TokenCount) return false;
      const std::string token = cursor.PeekToken(at);
      if (token == ")") return true;
      if (token != ",") ++count;
    }
  };
  auto classOf = [&](int16_t variable) {
    if (variable < 0) return std::string();
    const VariableEntry& v = C.Variables.Variable(variable);
    return v.Type == VariableType::Object ? C.Subroutines.ClassName(v.ObjectClass) : std::string();
  };
  std::string scope;
  const std::string name = cursor.PeekToken(1);
  if (name.empty()) return false;
  int16_t count = 0;
  std::string key;
  if (cursor.PeekToken(2) == ".") {
    // In "o . m ( a )" the opening bracket is token 4, so the arguments begin at token 5. Without
    // a bracket the count stays 0.
    if (cursor.PeekToken(4) == "(" && !countFrom(5, count)) return false;
    const std::string cls = classOf(C.Variables.FindVariable(name, scope));
    key = "$" + cls + "$_" + SubroutineTables::KeyOf({}, cursor.PeekToken(3), count);
  } else if (cursor.PeekToken(2) == "(" && cursor.PeekToken(5) == ".") {
    if (cursor.PeekToken(4) != ")") return false;
    if (cursor.PeekToken(7) == "(" && !countFrom(8, count)) return false;
    const int16_t array = C.Variables.FindVariable(name, scope);
    std::string cls;
    // The element's class can be told here just for a literal index, because the value is needed
    // while compiling. A variable as index leaves the class name empty.
    const auto index = SupportModule::NumericTokenValue(cursor.PeekToken(3));
    if (array >= 0 && index) {
      const auto& elements = C.Variables.Variable(array).ElementObjects;
      const auto i = static_cast<size_t>(SupportModule::RoundedToInt16(*index));
      // The sign is tested on the number itself, because a negative index cast to size_t would
      // become a huge one.
      if (*index >= 0 && i < elements.size()) cls = classOf(elements[i]);
    }
    key = "$" + cls + "$_" + SubroutineTables::KeyOf({}, cursor.PeekToken(6), count);
  } else {
    if (cursor.PeekToken(2) == "(" && !countFrom(3, count)) return false;
    const std::string cls = s.InClassDeclaration ? C.Subroutines.ClassName(s.CurrentClass) : std::string();
    key = SubroutineTables::KeyOf(cls, name, count);
  }
  return C.Subroutines.FindSubroutine(key, {}, true) != -1;
}

// ---- Counting ----

int16_t SubroutineStatements::ArgumentListLength() const {
  // Gives the distance from the cursor to the list's closing bracket, or 0 when no list follows.
  // For "( a , f ( b ) )" the depth returns to zero at token 8, past the inner bracket at 7. An
  // unclosed list ends at the last token, so the loop cannot run on.
  const TokenCursor& cursor = C.Cursor;
  if (cursor.PeekToken(1) != "(") return 0;
  int depth = 0;
  for (int16_t at = 1;; ++at) {
    const std::string token = cursor.PeekToken(at);
    if (token.empty() && C.S.TokenCursor + at >= C.S.TokenCount) return at;
    if (token == "(") ++depth;
    if (token == ")" && --depth == 0) return at;
  }
}

int16_t SubroutineStatements::CountArguments() const {
  const TokenCursor& cursor = C.Cursor;
  const int16_t length = ArgumentListLength();
  // Covers a missing list and "()", neither of which the comma count could tell from a single
  // argument.
  if (length <= 1 || cursor.PeekToken(2) == ")") return 0;
  int16_t count = 1;
  int depth = 0;
  for (int16_t at = 1; at < length; ++at) {
    const std::string token = cursor.PeekToken(at);
    if (token == "(") ++depth;
    if (token == ")") --depth;
    // Commas at depth 1 separate this call's own arguments. In "( a , f ( b , c ) )" the comma
    // inside f is at depth 2, so the result is 2.
    if (token == "," && depth == 1) ++count;
  }
  return count;
}

// Decided for each call from the tokens after it: only END IF pairs may stand between the
// call and the end of its subroutine.
bool SubroutineStatements::IsInTailPosition() const {
  const TokenCursor& cursor = C.Cursor;
  // The first token after the argument list, or right after the name when there is none. In "f ( n
  // - 1 ) * n" it is "*", so the multiplication still to be done rules out a tail call.
  int16_t at = static_cast<int16_t>(ArgumentListLength() + 1);
  while (cursor.PeekToken(at) == "END" && cursor.PeekToken(at + 1) == "IF") at = static_cast<int16_t>(at + 2);
  const std::string closing = cursor.PeekToken(at + 1);
  return cursor.PeekToken(at) == "END" && (closing == "SUB" || closing == "FUN");
}

// ---- Finding the callee ----

int16_t SubroutineStatements::FindMethod(int16_t ClassIndex, const std::string& Method, int16_t Count,
                                         int16_t& BindingClass) {
  const std::string notFound = "Method " + Method + " cannot be located";
  // The caller needs the class in which the method was found, not the object's own class, because
  // BindObject redirects that class's slots. Each step up the base classes therefore updates it.
  BindingClass = ClassIndex;
  int16_t found =
      C.Subroutines.FindSubroutine(SubroutineTables::KeyOf(C.Subroutines.ClassName(ClassIndex), Method, Count), {}, true);
  if (found != -1 && C.Subroutines.Entry(found).Visibility != 1) {
    C.Reporter.ReportSyntaxError(1225, notFound, false);
    // A method of the object's own class that is not public is reported but still returned, so the
    // rest of the call is compiled and its tokens are consumed.
    return found;
  }
  // The visit count ends the walk even if the base classes form a loop.
  for (int16_t visited = 0; found == -1 && visited <= C.S.ClassCount; ++visited) {
    BindingClass = C.Subroutines.BaseClassOf(BindingClass);
    if (BindingClass == -1) break;
    found = C.Subroutines.FindSubroutine(SubroutineTables::KeyOf(C.Subroutines.ClassName(BindingClass), Method, Count),
                                         {}, true);
    // A base class method that is not public is passed over, and the search goes on further up.
    if (found != -1 && C.Subroutines.Entry(found).Visibility != 1) found = -1;
  }
  if (found == -1) C.Reporter.ReportSyntaxError(1225, notFound, false);
  return found;
}

// Inside a class its own methods come first (whatever their visibility), then the public
// methods of its base classes, then the subroutines outside classes.
int16_t SubroutineStatements::FindPlainCallee(const std::string& Name, int16_t Count) {
  // Unlike FindMethod, this hands back no binding class: a method called by its bare name works on
  // the object whose fields the slots already point at.
  const CompilerState& s = C.S;
  if (s.InClassDeclaration) {
    int16_t cls = s.CurrentClass;
    int16_t found = C.Subroutines.FindSubroutine(SubroutineTables::KeyOf(C.Subroutines.ClassName(cls), Name, Count), {}, true);
    for (int16_t visited = 0; found == -1 && visited <= s.ClassCount; ++visited) {
      cls = C.Subroutines.BaseClassOf(cls);
      if (cls == -1) break;
      found = C.Subroutines.FindSubroutine(SubroutineTables::KeyOf(C.Subroutines.ClassName(cls), Name, Count), {}, true);
      if (found != -1 && C.Subroutines.Entry(found).Visibility != 1) found = -1;
    }
    if (found != -1) return found;
  }
  const std::string key = SubroutineTables::KeyOf({}, Name, Count);
  const int16_t found = C.Subroutines.FindSubroutineIndex(key);
  if (found == -1) C.Reporter.ReportSyntaxError(1201, key + " is not recognized", false);
  return found;
}

// ---- Compiling a call ----

int16_t SubroutineStatements::CompileCall(int16_t* ResultKind) {
  // Returns the index of the variable holding a function's value, or -1 when there is none: for a
  // plain subroutine, a thread, an inlined body or a call that could not be resolved. ResultKind,
  // when given, is written for functions alone.
  CompilerState& s = C.S;
  CompileReporter& reporter = C.Reporter;
  TokenCursor& cursor = C.Cursor;
  CodeEmitter& emitter = C.Emitter;
  VariableScopes& variables = C.Variables;
  reporter.TraceStatement("CALL");
  cursor.NextToken();
  const std::string name = s.CurrentToken;

  int16_t callee = -1;
  int16_t bindingClass = -1;
  std::string fieldPrefix;
  if (cursor.PeekToken(1) == "." ||
      (cursor.PeekToken(1) == "(" && cursor.PeekToken(3) == ")" && cursor.PeekToken(4) == ".")) {
    std::string scope;
    int16_t object = variables.FindVariable(name, scope);
    if (object == -1) {
      reporter.ReportSyntaxError(1210, "Object " + name + " is not declared", false);
      return -1;
    }
    if (variables.Variable(object).Type != VariableType::Object) {
      reporter.ReportSyntaxError(1220, "Variable " + name + " is not an object variable!", false);
      return -1;
    }
    fieldPrefix = name;
    if (cursor.ExpectKeyword("(")) {
      cursor.NextToken();
      const std::string indexText = s.CurrentToken;
      cursor.ExpectKeyword(")", true);
      // The array's ElementObjects list holds variable indexes, so the object is replaced here by
      // the element's own variable. An index out of range or an empty element gives -1 and ends
      // the call.
      const int16_t i = ObjectElementIndex(C, object, indexText);
      const auto& elements = variables.Variable(object).ElementObjects;
      object = i >= 0 && static_cast<size_t>(i) < elements.size() ? elements[static_cast<size_t>(i)] : int16_t{-1};
      if (object == -1) {
        reporter.ReportSyntaxError(1224, "Object element is not instantiated", false);
        return -1;
      }
      if (variables.Variable(object).Scope != variables.CurrentScope())
        reporter.ReportSyntaxError(1228, "Object is not instantiated in the same context", false);
      // Built from the computed index, not from the source text, so an index written as a constant
      // still leads to the names of the element's fields.
      fieldPrefix = ElementPrefix(name, std::to_string(i));
    }
    cursor.ExpectKeyword(".", true);
    if (s.GeneratingCode) variables.CountReference(object, variables.Variable(object).Scope);
    const int16_t objectClass = variables.Variable(object).ObjectClass;
    if (objectClass == -1) {
      reporter.ReportSyntaxError(1401, "Object " + name + " is not instantiated!", false);
      return -1;
    }
    cursor.NextToken();
    const std::string method = s.CurrentToken;
    // The cursor is on the method name at this point, which is where CountArguments expects it.
    callee = FindMethod(objectClass, method, CountArguments(), bindingClass);
  } else {
    callee = FindPlainCallee(name, CountArguments());
  }
  if (callee == -1) return -1;

  // Binding comes before the registers are saved and the arguments pushed, so the old slot
  // addresses lie deepest on the stack and are popped last.
  const std::vector<int16_t> binding = bindingClass != -1 ? BindObject(fieldPrefix, bindingClass) : std::vector<int16_t>{};
  SubroutineEntry& sub = C.Subroutines.Entry(callee);
  const std::string key = sub.Name;
  const bool recursive = callee == s.CurrentSubroutine;
  // A tail call jumps back and does not return here, so it is ruled out when slots have to be put
  // back after the call. An inlined body has no start address to jump to as a call would.
  const bool tail = recursive && binding.empty() && !sub.IsInline &&
                    s.CompilerOptions[CompilerOption::TailRecursion] && IsInTailPosition();
  if (recursive) sub.TailCall = tail;
  if (sub.InterruptNumber != -1 || sub.IsExceptionHandler)
    reporter.ReportSyntaxError(1105, key + " interrupt/exception routine cannot be explicitly called", false);
  const int16_t start = sub.StartAddress;
  RecordCallee(callee);

  // A thread is entered through a software interrupt with its priority on the stack. No arguments
  // are compiled, no registers are saved and there is no value to return.
  if (sub.IsThread) {
    emitter.EmitInstruction("PSH", "#" + std::to_string(sub.ThreadPriority), {}, "Thread priority");
    emitter.EmitInstruction("THR", std::to_string(callee), {}, "Thread code address");
    emitter.EmitInstruction("SWI", "5", {}, "Enter thread code");
    CountCall(callee);
    return -1;
  }

  int16_t saved = 0;
  // A tail call reuses the frame it runs in, so it neither saves registers nor marks a new frame.
  // An inlined body gets no frame either, but its registers are still saved.
  if (!tail) {
    saved = C.Registers.SaveRegistersForCall(callee);
    if (!sub.IsInline) emitter.EmitInstruction("MSF", {}, {}, "Mark stack frame base");
  }
  const int16_t compiled = CompileArguments(sub);
  // A wrong number of arguments is reported, yet the call is compiled to its end, so the cursor is
  // past the list and later errors can still be found.
  if (compiled != sub.ParameterCount) {
    if (sub.ParameterCount == 0)
      reporter.ReportSyntaxError(1107, key + " requires no parameter(s)", false);
    else
      reporter.ReportSyntaxError(1108, key + " requires " + std::to_string(sub.ParameterCount) + " parameter(s)", false);
  }

  if (sub.IsInline) {
    ExpandInline(callee, key);
    if (saved > 0) C.Registers.RestoreRegistersAfterCall(saved);
    return -1;
  }
  // The code address of such a library routine is not used: the addresses of its two name literals
  // are pushed for the interrupt to find it. A static library is called like any other subroutine.
  if (sub.IsLibrary && !sub.IsStaticLibrary) {
    emitter.EmitInstruction("PSH", "#" + std::to_string(sub.LibraryNameAddress), {}, "Library name index");
    emitter.EmitInstruction("PSH", "#" + std::to_string(sub.NameLiteralAddress), {}, "Library code index");
    emitter.EmitInstruction("SWI", "16", {}, "Enter library code");
  } else if (tail && !sub.IsFunction) {
    // Functions are left out here because their jump is emitted further down, after the temporary
    // for the value has been made.
    MarkCall(emitter.EmitInstruction("JMP", std::to_string(start), {}, "Tail recursive call"), callee);
    CountCall(callee);
  } else if (!tail) {
    MarkCall(emitter.EmitInstruction("CAL", std::to_string(start), {}, "Call " + key), callee);
    CountCall(callee);
  }
  // The function's value is still in R00 at this point, so restoring the registers must leave R00
  // alone.
  if (saved > 0) C.Registers.RestoreRegistersAfterCall(saved);

  int16_t result = -1;
  if (C.Subroutines.SubroutineIsFunction(key)) {
    const SubroutineEntry& function = C.Subroutines.Entry(C.Subroutines.FindSubroutineIndex(key, true));
    // The temporary is taken after the restore; a register filled before it could be overwritten
    // by the old contents.
    const Temporary value = C.Registers.NewTemporary();
    VariableEntry& v = variables.Variable(value.Var);
    // The value is the register's: a function's result never lives in the callee's memory.
    v.Type = function.ReturnType == -1 ? VariableType::Integer : function.ReturnType;
    if (ResultKind) *ResultKind = function.ReturnKind;
    if (tail) {
      MarkCall(emitter.EmitInstruction("JMP", std::to_string(start), {}, "Tail recursive call"), callee);
      CountCall(callee);
    } else {
      // R00 is copied away before the slots are restored below, because that loop uses R00 for
      // each address it pops.
      emitter.EmitInstruction("MOV", "R00", value.Text);
    }
    result = value.Var;
  }
  // The stack gives the addresses back in reverse. If slots 40 and 42 were saved in that order,
  // the old address of 42 comes off first.
  for (auto slot = binding.rbegin(); slot != binding.rend(); ++slot) {
    emitter.EmitInstruction("POP", "R00");
    emitter.EmitInstruction("STW", "R00", std::to_string(*slot));
  }
  return result;
}

// The slots of the binding class point at this object's fields for the call; each slot's
// previous address is kept on the stack. Slots are word cells whatever the member's type.
std::vector<int16_t> SubroutineStatements::BindObject(const std::string& FieldPrefix, int16_t BindingClass) {
  // For a slot at 40 and a field at 120 the code is LDW 40 to R00, PSH R00, STW #120 to 40. The
  // method's code then reaches the field through slot 40, so one body serves every object of the
  // class.
  const CompilerState& s = C.S;
  const std::string classScope =
      BindingClass >= 0 && BindingClass < static_cast<int16_t>(s.ClassTable.size())
          ? s.ClassTable[static_cast<size_t>(BindingClass)].Scope
          : std::string();
  std::vector<int16_t> binding;
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& slot = s.VariableTable[static_cast<size_t>(i)];
    if (!slot.InUse || slot.OwnerClass != BindingClass || slot.Scope != classScope) continue;
    std::string scope;
    const int16_t field = C.Variables.FindVariable(FieldPrefix + "." + slot.Name, scope);
    // A member without a field in this object is skipped before anything is pushed, so the
    // returned list matches the pushes one for one and CompileCall can pop by it.
    if (field == -1) continue;
    const std::string address = std::to_string(slot.Address);
    C.Emitter.EmitInstruction("LDW", address, "R00");
    C.Emitter.EmitInstruction("PSH", "R00");
    C.Emitter.EmitInstruction("STW", "#" + std::to_string(C.Variables.Variable(field).Address), address);
    binding.push_back(slot.Address);
  }
  return binding;
}

void SubroutineStatements::RecordCallee(int16_t CalleeIndex) {
  CompilerState& s = C.S;
  // A call in the main program has no calling subroutine to record it under.
  if (s.CurrentSubroutine == -1) return;
  SubroutineEntry& caller = C.Subroutines.Entry(s.CurrentSubroutine);
  const SubroutineEntry& callee = C.Subroutines.Entry(CalleeIndex);
  C.Registers.AddCalleeRegisters(s.CurrentSubroutine, CalleeIndex);
  for (SubroutineCallee& known : caller.Callees) {
    if (known.SubroutineIndex != CalleeIndex) continue;
    // A callee called again keeps its single record, but the addresses are refreshed, since they
    // may have changed since the record was made.
    known.StartAddress = callee.StartAddress;
    known.EndAddress = callee.EndAddress;
    return;
  }
  caller.Callees.push_back({CalleeIndex, callee.Name, callee.StartAddress, callee.EndAddress});
  ++caller.CalleeCount;
}

// Calls are counted in the syntax pass, so that the code pass knows which subroutines are
// never called before it reaches them.
void SubroutineStatements::CountCall(int16_t CalleeIndex) {
  // The declarations pass and the code pass are both left out, so a call written once is counted
  // once, not once for each pass.
  if (!C.S.GeneratingCode && !C.S.DeclarationsPass) ++C.Subroutines.Entry(CalleeIndex).CallCount;
}

void SubroutineStatements::MarkCall(int16_t EntryIndex, int16_t CalleeIndex) {
  // A negative index means there is no code entry to mark, and it must not reach the buffer access
  // below.
  if (EntryIndex < 0) return;
  CodeEntry& entry = C.S.CodeBuffer[static_cast<size_t>(EntryIndex)];
  entry.Kind = 1;
  entry.SubroutineIndex = CalleeIndex;
}

int16_t SubroutineStatements::CompileArguments(const SubroutineEntry& Callee) {
  TokenCursor& cursor = C.Cursor;
  // The second test runs after "(" has been consumed, so both a missing list and "()" give 0 with
  // the cursor past the brackets.
  if (!cursor.ExpectKeyword("(") || cursor.ExpectKeyword(")")) return 0;
  int16_t count = 0;
  do {
    // Each parameter has one bit, the first in the lowest: a mask of 5 passes arguments 0 and 2 by
    // reference. The limit of 32 keeps the shift within the mask, and arguments beyond it are
    // passed by value.
    const bool byReference = count < 32 && (Callee.ByReferenceParameters >> count & 1u) != 0;
    if (byReference) {
      PushByReference(Callee);
    } else {
      const std::string value = C.Expressions.CompileExpression();
      C.Emitter.EmitInstruction("PSH", value, {}, value);
      // The value is on the stack by now, so its register can serve the next argument. Without
      // this a long list would use up the registers.
      C.Variables.FreeVariableAtLocation(value);
    }
    ++count;
  } while (cursor.ExpectKeyword(","));
  cursor.ExpectKeyword(")", true);
  return count;
}

// A BYREF argument is a variable with a data address (or a BYREF parameter passed on):
// its address is pushed, so the callee's stores reach it.
void SubroutineStatements::PushByReference(const SubroutineEntry& Callee) {
  TokenCursor& cursor = C.Cursor;
  cursor.NextToken();
  const std::string name = C.S.CurrentToken;
  const std::string next = cursor.PeekToken(1);
  std::string scope;
  // The name must be the whole argument. In "x + 1" the next token is "+", so there is no variable
  // to take an address from and the argument is refused.
  const int16_t found = next == "," || next == ")" ? C.Variables.FindVariable(name, scope) : int16_t{-1};
  const std::string refused = "BYREF argument of " + Callee.Name + " must be a variable in data memory: " + name;
  if (found == -1) {
    // After the error the tokens up to the next "," or ")" are skipped, so that CompileArguments
    // can go on with the following argument and its count still fits.
    C.Reporter.ReportSyntaxError(kByReferenceArgument, refused, false);
    while (!cursor.AtLastToken() && cursor.PeekToken(1) != "," && cursor.PeekToken(1) != ")") cursor.NextToken();
    return;
  }
  const VariableEntry& v = C.Variables.Variable(found);
  if (C.S.GeneratingCode) C.Variables.CountReference(found, v.Scope);
  // A BYREF parameter kept in a register already holds the address, so the register is pushed as
  // it is. A variable in memory has its address pushed as an immediate. Arrays and class members
  // are refused; a member's slot holds a field's address, not the value.
  if (v.ByReference && !v.InMemory)
    C.Emitter.EmitInstruction("PSH", v.Location, {}, name + " (address)");
  else if (v.InMemory && v.OwnerClass == -1 && !v.IsArray)
    C.Emitter.EmitInstruction("PSH", "#" + std::to_string(v.Address), {}, "Address of " + name);
  else
    C.Reporter.ReportSyntaxError(kByReferenceArgument, refused, false);
}

// The body is compiled again here, from the token after the subroutine's name (and its
// empty brackets) to its END.
void SubroutineStatements::ExpandInline(int16_t CalleeIndex, const std::string& Key) {
  CompilerState& s = C.S;
  // A body that is being compiled already (its declaration, or an expansion further out)
  // would be expanded into itself without end: the call is refused and left out.
  if (CalleeIndex == s.CurrentSubroutine ||
      std::find(Expanding_.begin(), Expanding_.end(), CalleeIndex) != Expanding_.end()) {
    C.Reporter.ReportSyntaxError(kInlineCallsItself, Key + " is inlined and cannot call itself", false);
    return;
  }
  // The list works as a stack of the expansions under way, so it also catches a circle such as A
  // expanding B and B expanding A, which the test against CurrentSubroutine alone would miss.
  Expanding_.push_back(CalleeIndex);
  // An error raised inside the body leaves the compilation; the list must not keep it.
  struct Expanded {
    std::vector<int16_t>& List;
    ~Expanded() { List.pop_back(); }
  } expanded{Expanding_};
  // The body is read with the same cursor as the call, so both the position and the current token
  // are kept and put back afterwards. Otherwise compilation would go on behind the subroutine's
  // declaration.
  const int16_t resume = s.TokenCursor;
  const std::string current = s.CurrentToken;
  s.TokenCursor = C.Subroutines.Entry(CalleeIndex).TokenIndex;
  if (C.Cursor.PeekToken(1) == "(" && C.Cursor.PeekToken(2) == ")")
    s.TokenCursor = static_cast<int16_t>(s.TokenCursor + 2);
  // The body is compiled in the callee's own scope, so its names resolve to its variables and not
  // to those of the caller. The scope is left before the cursor goes back to the call.
  C.Variables.PushScope("SUB " + Key);
  C.Statements.CompileSubBody();
  C.Variables.PopScope();
  s.TokenCursor = resume;
  s.CurrentToken = current;
}

}  // namespace pentavore
