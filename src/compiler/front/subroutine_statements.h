#pragma once
// SUB and FUN declarations and the calls of subroutines, functions, methods and threads.
//
// Calling convention: the caller saves the registers that the callee uses and that hold
// live values, marks the stack frame (MSF), pushes the arguments in source order and calls
// (CAL); the callee pops its parameters from the last to the first, a FUN leaves its value
// in R00 and RET returns through the frame; the caller then pops the saved registers. A
// BYREF argument is the address of the caller's variable.

#include <cstdint>
#include <string>
#include <vector>

namespace pentavore {

class SourceCompiler;
struct SubroutineEntry;

inline constexpr int16_t kMaxParameters = 17;

class SubroutineStatements {
 public:
  explicit SubroutineStatements(SourceCompiler& compiler) : C(compiler) {}

  // The cursor stands on SUB or FUN.
  void CompileSubDeclaration(bool IsFunction, bool IsInline);
  // Whether the statement after the cursor calls a known subroutine (without moving).
  bool IsCallStatement();
  // The cursor stands before the callee's name. Returns the variable holding a function's
  // result, -1 for anything else.
  int16_t CompileCall(int16_t* ResultKind = nullptr);

  // Whether Name may be a library's name: a plain file name, kept inside the library folder.
  static bool IsPlainLibraryName(const std::string& Name);

  // The number of arguments between the brackets after the cursor, counting commas at
  // bracket depth 0 only; the cursor does not move.
  int16_t CountArguments() const;
  // Marks the emitted entry as a call of the subroutine, whose final start address the
  // pass driver writes in once every subroutine has its code.
  void MarkCall(int16_t EntryIndex, int16_t CalleeIndex);

 private:
  // ---- Declaration parts ----
  struct Header;
  int16_t CountDeclaredParameters() const;
  void DeclareParameters(Header& H);
  void EmitParameterEntry(const Header& H);
  void CompileThreadOptions(Header& H);
  void EmitSynchroniseLock(bool BusyWait);
  void CompileHandlerOrLibraryOption(Header& H);
  void CompileLibraryOption(Header& H);
  void CompileVisibilityOption(Header& H);
  void CompileBodyAndReturn(Header& H);
  void EmitReturn(const SubroutineEntry& Sub);
  void LinkStaticLibrary(const Header& H);

  // ---- Call parts ----
  // How many tokens after the cursor the call's argument list ends (0 without brackets).
  int16_t ArgumentListLength() const;
  // Whether only END IF pairs stand between the call's end and END SUB or END FUN.
  bool IsInTailPosition() const;
  int16_t FindMethod(int16_t ClassIndex, const std::string& Method, int16_t Count, int16_t& BindingClass);
  int16_t FindPlainCallee(const std::string& Name, int16_t Count);
  std::vector<int16_t> BindObject(const std::string& FieldPrefix, int16_t BindingClass);
  void RecordCallee(int16_t CalleeIndex);
  void CountCall(int16_t CalleeIndex);
  int16_t CompileArguments(const SubroutineEntry& Callee);
  void PushByReference(const SubroutineEntry& Callee);
  void ExpandInline(int16_t CalleeIndex, const std::string& Key);
  SourceCompiler& C;
  // The inline subroutines whose bodies are being expanded, outermost first.
  std::vector<int16_t> Expanding_;
};

}  // namespace pentavore
