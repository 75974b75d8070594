/*
 * Compiles one SUB or FUN declaration from its name to its return instruction, or links it from a
 * library. CompileSubDeclaration runs in the declarations, syntax and code passes; the table entry
 * found by key carries facts from one pass to the next. It opens a scope, declares the parameters,
 * emits the pops that fetch them, reads the options and compiles the body. A Header travels
 * through these steps and holds the entry's index. At the end the code is either kept, with the
 * main program led around it, or rolled back when nothing calls the routine.
 */
#include <algorithm>
#include <filesystem>

#include "app/simulator.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/static_library_linker.h"
#include "compiler/front/token_text.h"
#include "compiler/window/ast_form.h"
#include "compiler/window/compiler_user_form.h"

// SUB name [( [BYREF] p, ... )] [PROFILE] [AS THREAD [PRIORITY n] [SYNCHRONISE [BUSYWAIT]]]
//     [INTR n | EXCEPTION | FROM "library" [STATIC] LIB | EXPORT | IS PUBLIC | IS PRIVATE |
//      IS CONSTRUCTOR]
//   statements
// END SUB                  (FUN ... END FUN [= expression])

namespace pentavore {

namespace {
inline constexpr int16_t kLibraryNameError = 1115;
inline constexpr int16_t kTooManyParameters = 1117;
inline constexpr int16_t kByReferenceNeedsRegister = 1118;
inline constexpr int16_t kLockAddress = 0;
inline constexpr const char* kNoBodyContext = "Library subroutine declaration does not require a body";
}  // namespace

// What one declaration's steps share. The table entry is looked up through Index, so Sub may be
// used only after the routine has been found or declared.
struct SubroutineStatements::Header {
  bool IsFunction = false;
  bool IsInline = false;
  std::string Name;  // as written
  std::string Key;
  int16_t Count = 0;
  int16_t Index = -1;
  // Variable indices in source order; EmitParameterEntry walks them backwards.
  std::vector<int16_t> Parameters;
  SubroutineEntry& Sub(SourceCompiler& C) const { return C.Subroutines.Entry(Index); }
};

// Parameters are counted before they are declared, since the count is part of the key.
int16_t SubroutineStatements::CountDeclaredParameters() const {
  // Looks ahead from the name without moving the cursor. For ( BYREF a , b ) it steps over BYREF,
  // counts a, passes the comma, counts b, and stops at the bracket with 2.
  const TokenCursor& cursor = C.Cursor;
  if (cursor.PeekToken(1) != "(") return 0;
  int16_t count = 0;
  int16_t at = 2;
  if (cursor.PeekToken(at) == ")") return 0;
  for (;;) {
    if (cursor.PeekToken(at) == "BYREF") ++at;
    // An empty token means the source ended inside the list; the count so far is returned and
    // DeclareParameters reports the missing bracket.
    if (cursor.PeekToken(at).empty()) return count;
    ++count;
    ++at;
    if (cursor.PeekToken(at) != ",") return count;
    ++at;
  }
}

void SubroutineStatements::CompileSubDeclaration(bool IsFunction, bool IsInline) {
  CompilerState& s = C.S;
  CompileReporter& reporter = C.Reporter;
  reporter.TraceStatement(IsFunction ? "FUN" : "SUB");
  // Catches nesting at whatever depth, for example a SUB inside an IF of another body, which the
  // dispatcher's flag lets through.
  if (s.CurrentSubroutine != -1)
    reporter.ReportSyntaxError(1120, "Nested subroutine declarations are not allowed", false);
  if (IsFunction && IsInline) reporter.ReportSyntaxError(1106, "Functions cannot be inlined", false);

  // Taken before the jump below is emitted, so that restoring these values at the end removes the
  // jump as well.
  const int16_t codeCount = s.CodeCount, codeAddress = s.NextCodeAddress, guardCount = s.GuardBlockCount;
  // Emptied here and again at the end, so that a pending BREAK or CONTINUE jump is not patched
  // across the border between a body and the code around it.
  C.Statements.ResetBreakList();
  C.Statements.ResetContinueList();
  // Main-program code before this declaration runs first and jumps over the body.
  const bool mainStarted = s.NextCodeAddress != s.ProgramStartAddress;
  const int16_t skip = mainStarted && !IsInline ? C.Emitter.EmitInstruction("JMP", "?") : int16_t{-1};

  C.Cursor.NextToken();
  Header h;
  h.IsFunction = IsFunction;
  h.IsInline = IsInline;
  h.Name = s.CurrentToken;
  const int16_t nameToken = s.TokenCursor;
  h.Count = CountDeclaredParameters();
  // An inline body is compiled again at each call, where nothing would take arguments.
  if (IsInline && h.Count > 0) reporter.ReportSyntaxError(1114, "Inline subroutines cannot have parameters", false);
  bool constructorByName = false;
  std::string className;
  // A method named like its class is a constructor unless its visibility is stated otherwise.
  if (s.InClassDeclaration) {
    className = C.Subroutines.ClassName(s.CurrentClass);
    constructorByName = h.Name == className;
  }
  // The parameter count is part of the key, so two routines with the same name but different
  // counts are separate entries.
  h.Key = SubroutineTables::KeyOf(className, h.Name, h.Count);

  const int16_t existing = C.Subroutines.FindSubroutine(h.Key, {}, true);
  if (existing != -1 && !s.GeneratingCode) {
    SubroutineEntry& entry = C.Subroutines.Entry(existing);
    // The first later meeting of a routine known from the declarations pass only clears the mark;
    // meeting the same key again finds it cleared and is a duplicate. The code pass skips this
    // test, since the entries exist by then.
    if (entry.DeclaredInPrePass)
      entry.DeclaredInPrePass = false;
    else
      reporter.ReportSyntaxError(1106, "Duplicate subroutine name " + h.Key, false);
  }
  const Token& token = s.TokenTable[static_cast<size_t>(std::clamp<int16_t>(nameToken, 0, kTokenTableSize - 1))];
  const auto line = static_cast<int16_t>(reporter.CursorLine());
  const std::string parent = C.Variables.CurrentScope();
  // Opened before the parameters are declared so that they land in the routine's own scope. The
  // count in the scope name keeps routines of the same name apart.
  C.Variables.PushScope((IsFunction ? "FUN " : "SUB ") + h.Name + "/" + std::to_string(h.Count));
  ++s.SubroutineDepth;
  // The pass that meets the routine first creates its entry. Later passes keep it and only renew
  // the start address, which lies after the jump and before the parameter pops, so a call runs the
  // pops first.
  if (existing == -1) {
    h.Index = C.Subroutines.DeclareSubroutine({IsFunction, h.Key, -1, false, -1, s.NextCodeAddress, parent,
                                               s.SubroutineDepth, line, token.Offset});
  } else {
    h.Index = existing;
    C.Subroutines.Entry(existing).StartAddress = s.NextCodeAddress;
  }
  s.CurrentSubroutine = h.Index;

  DeclareParameters(h);
  SubroutineEntry& sub = h.Sub(C);
  sub.TokenIndex = nameToken;
  sub.ReturnType = -1;
  sub.IsInline = IsInline;
  sub.ParameterCount = h.Count;
  sub.BareName = h.Name;
  sub.OwnScope = C.Variables.CurrentScope();
  if (s.InClassDeclaration) sub.ClassIndex = s.CurrentClass;

  // Saved for the end of the declaration: the removal test below reads GeneratingCode and needs
  // the real value back.
  const bool savedGenerating = s.GeneratingCode;
  if (IsInline) {
    // An inline subroutine's body is compiled again at each call; here nothing is emitted.
    s.GeneratingCode = false;
    s.EmissionSuppressed = true;
  }
  if (C.Cursor.ExpectKeyword("PROFILE")) {
    if (IsInline) reporter.ReportSyntaxError(1107, "Inline subroutines cannot be profiled", false);
    sub.IsProfiled = true;
  }
  // The pops come before the options because the lock code of SYNCHRONISE must follow them: a
  // thread that retries the lock must not pop its arguments twice.
  EmitParameterEntry(h);
  // The two groups exclude each other: after AS, the words INTR, EXCEPTION, FROM, EXPORT and IS
  // are not looked for.
  if (C.Cursor.ExpectKeyword("AS"))
    CompileThreadOptions(h);
  else
    CompileHandlerOrLibraryOption(h);
  // A visibility of -1 means that none was stated. IS PUBLIC on a method named like its class
  // therefore keeps it an ordinary method.
  if (constructorByName && !sub.IsConstructor && sub.Visibility == -1) {
    sub.IsConstructor = true;
    sub.Visibility = 0;
  }
  // A library declaration has already consumed its END SUB or END FUN.
  if (!sub.IsLibrary) CompileBodyAndReturn(h);

  if (IsInline) {
    s.GeneratingCode = savedGenerating;
    s.EmissionSuppressed = false;
  }
  // Interrupt and exception handlers are entered through the vector table, so having no calls does
  // not make them unused. An exported routine is kept when a library is compiled, since its
  // callers are in other programs.
  const bool remove = s.GeneratingCode && s.CompilerOptions[CompilerOption::RemoveRedundantCode] &&
                      sub.CallCount == 0 && sub.InterruptNumber == -1 && !sub.IsExceptionHandler &&
                      !(sub.IsExported && s.CompilingLibrary);
  if (remove) {
    // Never called: its code (with the jump over it) and its guard blocks go.
    s.CodeCount = codeCount;
    s.NextCodeAddress = codeAddress;
    s.GuardBlockCount = guardCount;
    // An address of -1 marks a routine without code.
    sub.StartAddress = -1;
    sub.EndAddress = -1;
  }
  --s.SubroutineDepth;
  s.CurrentSubroutine = -1;
  C.Variables.PopScope();
  C.Statements.ResetBreakList();
  C.Statements.ResetContinueList();
  // With no main code yet, the program start moves behind the body: from start 0, a body of 40
  // bytes makes it 40, and the next SUB again finds that main has not started. Otherwise the jump
  // emitted above is aimed here; after a removal that jump is gone and needs no patch.
  if (!mainStarted)
    s.ProgramStartAddress = s.NextCodeAddress;
  else if (!remove)
    C.Emitter.BackpatchJump(skip, s.NextCodeAddress);
}

void SubroutineStatements::DeclareParameters(Header& H) {
  CompilerState& s = C.S;
  SubroutineEntry& sub = H.Sub(C);
  // Each pass declares the parameters afresh, so bits from the pass before must not linger.
  sub.ByReferenceParameters = 0;
  if (!C.Cursor.ExpectKeyword("(")) return;
  ASTForm& tree = C.Sim.ASTWindow();
  int16_t number = 0;
  while (!C.Cursor.ExpectKeyword(")")) {
    // A list that is never closed would keep this loop running at the end of the source; asking
    // for the bracket as required reports it.
    if (C.Cursor.AtLastToken()) {
      C.Cursor.ExpectKeyword(")", true);
      return;
    }
    if (C.Cursor.ExpectKeyword(",")) continue;
    const bool byReference = C.Cursor.ExpectKeyword("BYREF");
    C.Cursor.NextToken();
    tree.AddASTChildNode(tree.GetCurrentASTStackKey(), s.CurrentToken, s.TokenCursor);
    // Surplus names are consumed and reported but not declared, which also keeps the shift below
    // within the mask.
    if (number >= kMaxParameters) {
      C.Reporter.ReportSyntaxError(kTooManyParameters,
                                   H.Key + " has too many parameters (at most " + std::to_string(kMaxParameters) + ")",
                                   false);
      ++number;
      continue;
    }
    const int16_t parameter = C.Variables.DeclareInCurrentScope(s.CurrentToken);
    VariableEntry& v = C.Variables.Variable(parameter);
    v.ByReference = byReference;
    if (byReference) {
      // Bit n stands for parameter n, counted from 0: in f(a, BYREF b, BYREF c) bits 1 and 2 are
      // set, giving 6.
      sub.ByReferenceParameters |= 1u << number;
      // The address arrives in a register; a parameter that found none could not be read.
      if (v.InMemory)
        C.Reporter.ReportSyntaxError(kByReferenceNeedsRegister,
                                     "BYREF parameter " + v.Name + " needs a free register", false);
    }
    H.Parameters.push_back(parameter);
    ++number;
  }
}

// The caller pushed the arguments in source order: they are popped from the last.
void SubroutineStatements::EmitParameterEntry(const Header& H) {
  // FROM is read only after this call, so the mark comes from the entry as an earlier pass left
  // it.
  if (H.Sub(C).IsLibrary) return;  // a library routine has no body here
  CodeEmitter& emitter = C.Emitter;
  // For f(a, b) the caller pushes a and then b, so b is on top and is popped first.
  for (auto it = H.Parameters.rbegin(); it != H.Parameters.rend(); ++it) {
    const VariableEntry& v = C.Variables.Variable(*it);
    if (!v.InMemory) {
      emitter.EmitInstruction("POP", v.Location);
      continue;
    }
    // A parameter that lives in memory goes through R00, whose former content is lost.
    emitter.EmitInstruction("POP", "R00");
    if (v.OwnerClass != -1)
      emitter.EmitInstruction("STW", "R00", "@" + std::to_string(v.Address));
    else
      emitter.EmitInstruction(v.Type == VariableType::Byte ? "STB" : "STW", "R00", std::to_string(v.Address));
  }
}

// The words are accepted in one order only: THREAD, which is required after AS, then PRIORITY,
// then SYNCHRONISE with an optional BUSYWAIT.
void SubroutineStatements::CompileThreadOptions(Header& H) {
  CompilerState& s = C.S;
  SubroutineEntry& sub = H.Sub(C);
  if (H.IsInline) C.Reporter.ReportSyntaxError(1205, H.Key + " is inlined and cannot be threaded", false);
  C.Cursor.ExpectKeyword("THREAD", true);
  if (sub.InterruptNumber != -1)
    C.Reporter.ReportSyntaxError(1105, H.Key + " interrupt sub cannot be threaded", false);
  sub.IsThread = true;
  if (C.Cursor.ExpectKeyword("PRIORITY")) {
    C.Cursor.NextToken();
    const auto value = SupportModule::NumericTokenValue(s.CurrentToken);
    // A priority that is not a number is reported and leaves the entry's priority as it was.
    if (!value)
      C.Reporter.ReportSyntaxError(1103, H.Key + " thread priority number must be numeric", false);
    else
      sub.ThreadPriority = SupportModule::RoundedToInt16(*value);
  }
  if (!C.Cursor.ExpectKeyword("SYNCHRONISE")) return;
  if (H.IsInline) C.Reporter.ReportSyntaxError(1112, "No SYNCHRONISE is allowed here: " + H.Key, false);
  // The routine is marked as a thread too, which is why EmitReturn has to test this mark first.
  sub.IsSynchronised = true;
  EmitSynchroniseLock(C.Cursor.ExpectKeyword("BUSYWAIT"));
}

// The lock is the word at data address 0. A busy thread spins on it; any other asks the OS
// to wait until the lock is given back, and then tries again from the TAS.
void SubroutineStatements::EmitSynchroniseLock(bool BusyWait) {
  CodeEmitter& emitter = C.Emitter;
  const Temporary t = C.Registers.NewTemporary();
  // Both forms come back to the TAS. If it stands at address 100, the busy form jumps to 100, and
  // the waiting form pushes #100 for the OS to resume at.
  const int16_t top = C.S.NextCodeAddress;
  emitter.EmitInstruction("TAS", std::to_string(kLockAddress), t.Text, "Test and set");
  // Zero means the lock was free and now belongs to this thread; anything else means it was held.
  emitter.EmitInstruction("CMP", "#0", t.Text);
  if (BusyWait) {
    emitter.EmitInstruction("JNE", std::to_string(top));
  } else {
    const int16_t free = emitter.EmitInstruction("JEQ", "?", {}, "Jump if no lock");
    const int16_t push = emitter.EmitInstruction("PSH", "#" + std::to_string(top), {}, "Push thread start address");
    // The pushed number is a code address although PSH is no jump, so the entry is marked to say
    // so. At -1 there is no entry to mark.
    if (push != -1) {
      CodeEntry& entry = C.S.CodeBuffer[static_cast<size_t>(push)];
      entry.HasCodeAddressOperand = true;
      entry.CodeAddressOperand = 1;  // the PSH literal is its first operand
    }
    emitter.EmitInstruction("SWI", "10");
    emitter.BackpatchJump(free, C.S.NextCodeAddress);
  }
  C.Variables.FreeVariable(t.Var);
}

// Each option is optional; without one the routine stays an ordinary SUB or FUN.
void SubroutineStatements::CompileHandlerOrLibraryOption(Header& H) {
  CompilerState& s = C.S;
  CompileReporter& reporter = C.Reporter;
  SubroutineEntry& sub = H.Sub(C);
  TokenCursor& cursor = C.Cursor;
  if (cursor.ExpectKeyword("INTR")) {
    if (H.IsInline) reporter.ReportSyntaxError(1108, "No INTR is allowed here: " + H.Key, false);
    if (H.IsFunction) reporter.ReportSyntaxError(1104, "Functions cannot be declared as interrupt handlers: " + H.Key, false);
    if (H.Count > 0) reporter.ReportSyntaxError(1105, "Interrupt handlers cannot have parameters: " + H.Key, false);
    cursor.NextToken();
    const auto value = SupportModule::NumericTokenValue(s.CurrentToken);
    if (!value) {
      reporter.ReportSyntaxError(1102, H.Key + " interrupt number must be numeric", false);
      return;
    }
    const int16_t n = SupportModule::RoundedToInt16(*value);
    if (n < 1 || n > kCompiledVectorCount)
      reporter.ReportSyntaxError(1101, H.Key + " interrupt number " + std::to_string(n) + " is not valid", false);
    sub.InterruptNumber = n;
    // Interrupt numbers start at 1 and the table at 0, so INTR 1 fills slot 0. The range is tested
    // again because a reported error need not end the compilation, and the index must stay inside
    // the table.
    if (n >= 1 && n <= kCompiledVectorCount) s.CompiledVectorTable[static_cast<size_t>(n - 1)] = s.NextCodeAddress;
  } else if (cursor.ExpectKeyword("EXCEPTION")) {
    if (H.IsInline) reporter.ReportSyntaxError(1109, "No EXCEPTION is allowed here: " + H.Key, false);
    if (H.IsFunction)
      reporter.ReportSyntaxError(1110, "Functions cannot be declared as exception handlers: " + H.Key, false);
    if (H.Count != 1) reporter.ReportSyntaxError(1103, "Exception handlers require one exception parameter: " + H.Key, false);
    sub.IsExceptionHandler = true;
    // StartAddress is used because the handler's one parameter has already been popped:
    // NextCodeAddress now lies behind that POP, and entering there would leave the argument on the
    // stack. This is the slot that INTR 3 names too.
    s.CompiledVectorTable[2] = sub.StartAddress;
  } else if (cursor.ExpectKeyword("FROM")) {
    CompileLibraryOption(H);
  } else if (cursor.ExpectKeyword("EXPORT")) {
    if (!s.CompilingLibrary) reporter.ReportSyntaxError(1116, "Only allowed in a library", false);
    sub.IsExported = true;
  } else if (cursor.ExpectKeyword("IS")) {
    CompileVisibilityOption(H);
  }
}

// Refuses an empty name, folder separators, a colon and two dots in a row, so math passes while
// sub/math, c:math and a..b do not.
bool SubroutineStatements::IsPlainLibraryName(const std::string& Name) {
  if (Name.empty() || Name == "." || Name == "..") return false;
  return Name.find_first_of("/\\:") == std::string::npos && Name.find("..") == std::string::npos;
}

// Reads the rest of the declaration as well, since a library routine has no body: the name, STATIC
// if present, LIB and the closing END SUB or END FUN.
void SubroutineStatements::CompileLibraryOption(Header& H) {
  CompilerState& s = C.S;
  CompileReporter& reporter = C.Reporter;
  SubroutineEntry& sub = H.Sub(C);
  if (H.IsInline) reporter.ReportSyntaxError(1109, "Inlined subroutine cannot be declared as library subroutine", false);
  sub.IsLibrary = true;
  // The routine's key and the library's name are both kept as string literals, and the entry holds
  // their data addresses.
  sub.NameLiteralAddress = C.Variables.AddStringLiteral(H.Key, 0);
  const CompiledOperand name = C.Expressions.CompileOperand();
  if (name.Type != VariableType::String || name.Kind != OperandKind::Direct) {
    reporter.ReportSyntaxError(kLibraryNameError, "Library name should be a string literal", false);
  } else {
    // The operand of a string literal is its address as text, so the name itself is found again by
    // searching the pool for that address.
    const int16_t address = static_cast<int16_t>(std::atoi(name.Text.c_str()));
    for (int16_t i = 0; i < s.StringLiteralCount; ++i) {
      const StringLiteral& literal = s.StringLiteralPool[static_cast<size_t>(i)];
      // Only the text before the first zero character is the name; without one, the whole text is
      // taken.
      if (literal.Address == address) sub.LibraryName = literal.Text.substr(0, literal.Text.find('\0'));
    }
    sub.LibraryNameAddress = address;
    // The name becomes a file name in the library folder: nothing may lead out of it.
    if (!IsPlainLibraryName(sub.LibraryName))
      reporter.ReportSyntaxError(kLibraryNameError,
                                 "Library name must be a plain file name without a folder: " + sub.LibraryName, false);
  }
  if (C.Cursor.ExpectKeyword("STATIC")) {
    sub.IsStaticLibrary = true;
    // The code does not start at the current address: the linker sets the start once it has copied
    // the routine.
    sub.StartAddress = -1;
  }
  C.Cursor.ExpectKeyword("LIB", true);
  C.Cursor.ExpectKeyword("END", true, kNoBodyContext);
  C.Cursor.ExpectKeyword(H.IsFunction ? "FUN" : "SUB", true, kNoBodyContext);
  // Only the code pass links, as the linker appends instructions through the emitter. The name is
  // tested again because the report above need not have ended the compilation.
  if (sub.IsStaticLibrary && s.GeneratingCode && IsPlainLibraryName(sub.LibraryName)) LinkStaticLibrary(H);
}

void SubroutineStatements::LinkStaticLibrary(const Header& H) {
  // A copy, because the linker declares further routines while it runs and the error text still
  // needs the name afterwards.
  const std::string library = H.Sub(C).LibraryName;
  int16_t errorNumber = 0;
  std::string errorText;
  if (!C.Window.LoadStaticLibCode(C, H.Key, library, errorNumber, errorText))
    C.Reporter.ReportSyntaxError(errorNumber, "Failed to link library " + library + ".lib: " + errorText, false);
}

void SubroutineStatements::CompileVisibilityOption(Header& H) {
  // Visibility is 1 for PUBLIC and 0 for PRIVATE and constructors. The constructor test relies on
  // ClassIndex, which CompileSubDeclaration fills in before it reads the options.
  SubroutineEntry& sub = H.Sub(C);
  if (C.Cursor.ExpectKeyword("PUBLIC")) {
    sub.Visibility = 1;
  } else if (C.Cursor.ExpectKeyword("PRIVATE")) {
    sub.Visibility = 0;
  } else if (C.Cursor.ExpectKeyword("CONSTRUCTOR")) {
    if (sub.ClassIndex == -1) C.Reporter.ReportSyntaxError(1119, "Only class methods can be constructors", false);
    sub.IsConstructor = true;
    sub.Visibility = 0;
  } else {
    C.Reporter.ReportSyntaxError(1119, "Keywords CONSTRUCTOR or PUBLIC or PRIVATE missing", false);
  }
}

void SubroutineStatements::CompileBodyAndReturn(Header& H) {
  CompilerState& s = C.S;
  CodeEmitter& emitter = C.Emitter;
  // Returns with END consumed, so the FUN or SUB after it is still to be read.
  C.Statements.CompileSubBody();
  SubroutineEntry& sub = H.Sub(C);
  // Together with TokenIndex this marks the routine's stretch of tokens, from its name to the END.
  sub.BodyEndToken = s.TokenCursor;
  if (H.IsFunction) {
    C.Cursor.ExpectKeyword("FUN", true);
    // The result expression stands after END FUN but is compiled before the scope is closed, so it
    // can use the parameters and local variables.
    if (C.Cursor.ExpectKeyword("=")) {
      ExpressionArguments args;
      const std::string result = C.Expressions.CompileExpression(args);
      // An immediate result has no variable behind it: END FUN = 5 is recorded as an Integer with
      // address -1.
      const bool hasVariable = args.VarOut >= 0 && args.KindOut != OperandKind::Immediate;
      const VariableEntry& v = C.Variables.Variable(args.VarOut);
      sub.ReturnType = hasVariable ? v.Type : VariableType::Integer;
      sub.ReturnKind = args.KindOut;
      sub.ReturnInMemory = hasVariable && v.InMemory;
      sub.ReturnAddress = hasVariable ? v.Address : int16_t{-1};
      emitter.EmitInstruction("MOV", result, "R00", "Return value = " + result);
      // Freed only after the MOV, which still reads the location.
      C.Variables.FreeVariableAtLocation(result);
    } else {
      sub.ReturnType = VariableType::Integer;
      // A function without a result expression still sets R00, so a caller that reads the value
      // gets 0 and not a leftover.
      emitter.EmitInstruction("MOV", "#0", "R00", "Default return value is 0");
    }
  } else {
    C.Cursor.ExpectKeyword("SUB", true);
  }
  // Taken before the return is emitted, so it is the address of the return instruction itself.
  sub.EndAddress = s.NextCodeAddress;
  EmitReturn(sub);
}

// The order of the tests matters. A synchronised routine is also a thread, so testing IsThread
// first would end it with SWI 1 instead of SWI 2. An exported routine ends with SWI 17 whatever
// else it is, and the static linker replaces that with RET.
void SubroutineStatements::EmitReturn(const SubroutineEntry& Sub) {
  CodeEmitter& emitter = C.Emitter;
  const std::string& key = Sub.Name;
  if (Sub.IsExported)
    emitter.EmitInstruction("SWI", "17", {}, "Return from library subroutine");
  else if (Sub.InterruptNumber != -1)
    emitter.EmitInstruction("IRET", {}, {}, "Return from interrupt " + key);
  else if (Sub.IsExceptionHandler)
    emitter.EmitInstruction("IRET", {}, {}, "Return from exception " + key);
  else if (Sub.IsSynchronised)
    emitter.EmitInstruction("SWI", "2", {}, "Terminate sync thread process " + key);
  else if (Sub.IsThread)
    emitter.EmitInstruction("SWI", "1", {}, "Terminate thread process " + key);
  else
    emitter.EmitInstruction("RET", {}, {}, "Return from " + key + (Sub.IsFunction ? "(Value in R00)" : ""));
}

}  // namespace pentavore
