/*
 * Compiles the operating-system statements into instructions that push the arguments, raise a
 * numbered SWI and, for the services that give a value, pop it afterwards. One entry point picks a
 * handler from the current token for a statement, the other serves expressions, and both leave a
 * word they do not know to their caller. The handlers read their tokens through the shared cursor
 * while they emit, so source order largely fixes push order, which is part of what a service
 * receives. Operands of compiled expressions are released only after the instruction that pushes
 * them has been emitted, or once just their address is needed.
 */
#include "compiler/front/os_statements.h"

#include "compiler/back/operand_texts.h"
#include "compiler/front/source_compiler.h"
#include "compiler/front/token_text.h"
#include "app/simulator.h"

namespace pentavore {

namespace {
inline constexpr int16_t kNumericTimer = 2002;
inline constexpr int16_t kStringRequired = 2021;
inline constexpr int16_t kIntegerRequired = 2022;
inline constexpr int16_t kWaitOrSignal = 2024;
inline constexpr int16_t kInOrOut = 2030;
inline constexpr int16_t kSendTimeout = 2031;
// This number and the next serve more messages than their names say: RESOURCE reports a
// non-numeric and an out-of-range value with them, IPC RECEIVE a bad timeout and a message
// variable that is no string.
inline constexpr int16_t kVariableExpected = 2032;
inline constexpr int16_t kArrayExpected = 2033;
inline constexpr int16_t kIntegerTypeRequired = 2034;
inline constexpr int16_t kIpcFunction = 2035;
inline constexpr int16_t kBadPort = 2042;
inline constexpr int16_t kWordCellBytes = 3;

using SupportModule::ImmediateOperand;
}  // namespace

// False means that no token was consumed and nothing emitted, so the caller can still try the word
// as something else.
bool OsStatements::CompileOsServiceStatement() {
  // A reference to the live token, which the handlers move on. The else-if chain makes this
  // harmless, since no comparison follows once a handler has run.
  const std::string& word = C.S.CurrentToken;
  if (word == "WAIT") CompileWait();
  else if (word == "DATE") CompileDate();
  else if (word == "GETCPUNUMBER") CompileGetCpuNumber();
  else if (word == "SEMAPHORE") CompileSemaphore();
  else if (word == "ALLOCMEM") CompileAllocMem(nullptr, nullptr);
  else if (word == "TIMER") CompileTimer();
  else if (word == "RESOURCE") CompileResource();
  else if (word == "ENTER") Call(18);
  else if (word == "LEAVE") Call(19);
  else if (word == "IPC") CompileIpc();
  else return false;
  return true;
}

// Only ALLOCMEM gives a value; the other OS statements are no operands.
bool OsStatements::CompileOsFunction(std::string& ResultText, int16_t& ResultVar) {
  // On false both results are left as the caller set them.
  if (C.S.CurrentToken != "ALLOCMEM") return false;
  CompileAllocMem(&ResultText, &ResultVar);
  return true;
}

void OsStatements::Push(const std::string& Operand, const std::string& Comment) {
  C.Emitter.EmitInstruction("PSH", Operand, {}, Comment);
}

void OsStatements::Call(int16_t Number) { C.Emitter.EmitInstruction("SWI", std::to_string(Number)); }

// The operand is returned so that the caller can free it once it has been pushed; an expression
// without a result pushes nothing and returns an empty text.
std::string OsStatements::PushExpression(const std::string& Comment) {
  const std::string value = C.Expressions.CompileExpression();
  if (!value.empty()) Push(value, Comment);
  return value;
}

// Consumes the name but does not look at the variable's type; each caller tests that itself before
// it emits the call.
int16_t OsStatements::ReadVariable() {
  C.Cursor.NextToken();
  return C.Variables.FindOrDeclareVariable(C.S.CurrentToken);
}

// Takes the value on top of the stack, so it must directly follow the SWI that left it there. A
// variable with its own register is the direct case and leaves R00 alone; the others overwrite
// R00.
void OsStatements::PopInto(int16_t Variable, const std::string& Comment) {
  const VariableEntry& v = C.Variables.Variable(Variable);
  if (!v.InMemory && !v.ByReference) {
    C.Emitter.EmitInstruction("POP", v.Location, {}, Comment);
    return;
  }
  // A variable without a register of its own gets the value through R00.
  C.Emitter.EmitInstruction("POP", "R00", {}, Comment);
  // The register of a by-reference variable holds an address, so the value is stored through it;
  // popping into that register would destroy the reference.
  if (v.ByReference && !v.InMemory)
    C.Emitter.EmitInstruction("STW", "R00", "@" + v.Location);
  else
    C.Operations.Store("R00", Variable);
}

void OsStatements::CompileWait() {
  TokenCursor& cursor = C.Cursor;
  // WAIT alone takes no argument and has a service of its own, 7; WAIT(n) pushes n for service 6.
  if (!cursor.ExpectKeyword("(")) {
    Call(7);
    return;
  }
  const std::string value = C.Expressions.CompileExpression();
  if (!cursor.ExpectKeyword(")", true)) return;
  Push(value, "Wait time");
  Call(6);
  C.Variables.FreeVariableAtLocation(value);
}

void OsStatements::CompileDate() {
  C.Cursor.ExpectKeyword("(", true);
  const int16_t variable = ReadVariable();
  C.Cursor.ExpectKeyword(")", true);
  const VariableEntry& v = C.Variables.Variable(variable);
  if (v.Type != VariableType::String) {
    C.Reporter.ReportSyntaxError(kStringRequired, "String variable is required", false);
    return;
  }
  // A string in memory is passed as its address, any other as the operand in its Location. No POP
  // follows, unlike GETCPUNUMBER.
  Push(v.InMemory ? ImmediateOperand(v.Address) : v.Location);
  Call(8);
}

void OsStatements::CompileGetCpuNumber() {
  C.Cursor.ExpectKeyword("(", true);
  const int16_t variable = ReadVariable();
  C.Cursor.ExpectKeyword(")", true);
  if (C.Variables.Variable(variable).Type != VariableType::Integer) {
    C.Reporter.ReportSyntaxError(kIntegerRequired, "Integer variable is required", false);
    return;
  }
  // Nothing is pushed for this service; it leaves the number on the stack. The type test comes
  // before the call, so a rejected variable never leaves a value there unpopped.
  Call(9);
  PopInto(variable, {});
}

void OsStatements::CompileSemaphore() {
  TokenCursor& cursor = C.Cursor;
  cursor.ExpectKeyword("(", true);
  // 0 stands for neither keyword. The rest of the statement is still read, so that the cursor ends
  // up past it, and only then is the call dropped.
  int16_t call = 0;
  if (cursor.ExpectKeyword("WAIT"))
    call = 21;
  else if (cursor.ExpectKeyword("SIGNAL"))
    call = 22;
  else
    C.Reporter.ReportSyntaxError(kWaitOrSignal, "WAIT or SIGNAL parameter is required", false);
  cursor.ExpectKeyword(",", true);
  const int16_t variable = ReadVariable();
  cursor.ExpectKeyword(")", true);
  const VariableEntry& v = C.Variables.Variable(variable);
  if (v.Type != VariableType::Integer) {
    C.Reporter.ReportSyntaxError(kIntegerRequired, "Integer variable is required", false);
    return;
  }
  if (call == 0) return;
  // The semaphore goes to the service as the variable's address, not its value.
  Push(ImmediateOperand(v.Address));
  Call(call);
}

// ALLOCMEM(count, array): the count of elements becomes bytes (three for a word element).
void OsStatements::CompileAllocMem(std::string* ResultText, int16_t* ResultVar) {
  TokenCursor& cursor = C.Cursor;
  cursor.ExpectKeyword("(", true);
  const std::string count = C.Expressions.CompileExpression();
  cursor.ExpectKeyword(",", true);
  ExpressionArguments args;
  const std::string array = C.Expressions.CompileExpression(args);
  // Neither error below ends the method: the remaining tokens are still read and an expression
  // still gets a result register. The -1 stays only when no variable was named.
  int16_t arrayAddress = -1;
  if (args.KindOut == OperandKind::Immediate || args.VarOut < 0) {
    C.Reporter.ReportSyntaxError(kVariableExpected, "A variable parameter was expected", false);
  } else {
    const VariableEntry& v = C.Variables.Variable(args.VarOut);
    if (!v.IsArray) C.Reporter.ReportSyntaxError(kArrayExpected, "An array variable was expected", false);
    // The product replaces the count in its own operand, which is why the push comes later: 10
    // INTEGER elements become 30 bytes, while 10 BYTE elements stay 10.
    if (v.ElementType == VariableType::Integer || v.ElementType == VariableType::Boolean)
      C.Emitter.EmitInstruction("MUL", "#" + std::to_string(kWordCellBytes), count, "Memory size in bytes");
    arrayAddress = v.Address;
  }
  C.Variables.FreeVariableAtLocation(array);
  cursor.ExpectKeyword(")", true);
  Push(count, "Memory size in bytes");
  Push(ImmediateOperand(arrayAddress), "Array start address");
  Call(20);
  // The value is popped even for a statement that has no use for it; otherwise each ALLOCMEM would
  // leave a word on the stack.
  const Temporary result = C.Registers.NewTemporary();
  C.Emitter.EmitInstruction("POP", result.Text);
  C.Variables.FreeVariableAtLocation(count);
  if (ResultText) *ResultText = result.Text;
  if (ResultVar) *ResultVar = result.Var;
  // Inside an expression the value is copied out and the register given back.
  C.Variables.Variable(result.Var).HoldsCallResult = true;
  // As a statement the result is not wanted.
  if (!ResultVar) C.Variables.FreeVariable(result.Var);
}

void OsStatements::CompileTimer() {
  CompilerState& s = C.S;
  if (C.Cursor.ExpectKeyword("START")) {
    C.Cursor.NextToken();
    const auto interval = SupportModule::NumericTokenValue(s.CurrentToken);
    if (!interval)
      C.Reporter.ReportSyntaxError(kNumericTimer, "Numeric timer interval required", false);
    else
      Push(ImmediateOperand(SupportModule::RoundedToInt16(*interval)));
    // The flag goes last and so lies on top: 1 has the interval beneath it, 0 for STOP has
    // nothing.
    Push("#1");
  } else {
    C.Cursor.ExpectKeyword("STOP", true);
    Push("#0");
  }
  Call(11);
}

// The resource must be a numeric token, not an expression, because it is checked while compiling:
// with four resources in the simulator, 0 to 3 pass. The verdict is kept in valid until the whole
// statement has been read.
void OsStatements::CompileResource() {
  CompilerState& s = C.S;
  TokenCursor& cursor = C.Cursor;
  cursor.ExpectKeyword("(", true);
  cursor.NextToken();
  const auto number = SupportModule::NumericTokenValue(s.CurrentToken);
  const int16_t resource = number ? SupportModule::RoundedToInt16(*number) : int16_t{-1};
  bool valid = false;
  if (!number)
    C.Reporter.ReportSyntaxError(kVariableExpected, "Numeric resource value required", false);
  else if (resource < 0 || resource >= C.Sim.GetResourceCount())
    C.Reporter.ReportSyntaxError(kArrayExpected, "Bad resource value", false);
  else
    valid = true;
  cursor.ExpectKeyword(",", true);
  // FREE is 14, ALLOCATE 12 and ALLOCATE NOBLOCK 13.
  int16_t call = 14;
  if (cursor.ExpectKeyword("ALLOCATE"))
    call = cursor.ExpectKeyword("NOBLOCK") ? 13 : 12;
  else
    cursor.ExpectKeyword("FREE", true);
  cursor.ExpectKeyword(")", true);
  if (!valid) return;
  Push(ImmediateOperand(resource));
  Call(call);
}

// All four functions end in the same SWI 15 and are told apart by the command number pushed last,
// 0 to 3. The closing parenthesis is read here, so the functions must leave it alone.
void OsStatements::CompileIpc() {
  TokenCursor& cursor = C.Cursor;
  cursor.ExpectKeyword("(", true);
  if (cursor.ExpectKeyword("OPEN"))
    CompileIpcOpen();
  else if (cursor.ExpectKeyword("CLOSE"))
    CompileIpcClose();
  else if (cursor.ExpectKeyword("SEND"))
    CompileIpcSend();
  else if (cursor.ExpectKeyword("RECEIVE"))
    CompileIpcReceive();
  else {
    C.Reporter.ReportSyntaxError(kIpcFunction, "IPC function is not recognized", false);
    return;
  }
  cursor.ExpectKeyword(")", true);
}

// A port is a BYTE or INTEGER value held in a register.
void OsStatements::CompileIpcOpen() {
  TokenCursor& cursor = C.Cursor;
  cursor.ExpectKeyword(",", true);
  if (cursor.ExpectKeyword("IN"))
    Push("#0", "IPC direction IN");
  else if (cursor.ExpectKeyword("OUT"))
    Push("#1", "IPC direction OUT");
  else
    C.Reporter.ReportSyntaxError(kInOrOut, "Require IN or OUT keywords", false);
  cursor.ExpectKeyword(",", true);
  const std::string port = C.Expressions.CompileExpression();
  // Only a three-character text such as R05 is looked up as a register; for one such as #7 the
  // holder and then the type become -1, which the test below reports as a bad port.
  const int16_t holder = port.size() == 3 && port.front() == 'R' ? C.Variables.VariableOfOperand(port) : int16_t{-1};
  const int16_t type = holder >= 0 ? C.Variables.Variable(holder).Type : int16_t{-1};
  if (type != VariableType::Byte && type != VariableType::Integer)
    C.Reporter.ReportSyntaxError(kBadPort, "Bad port number", false);
  if (!port.empty()) Push(port, "IPC port number");
  C.Variables.FreeVariableAtLocation(port);
  Push("#0", "IPC command OPEN");
  Call(15);
}

void OsStatements::CompileIpcClose() {
  C.Cursor.ExpectKeyword(",", true);
  C.Variables.FreeVariableAtLocation(PushExpression("IPC port number"));
  Push("#1", "IPC command CLOSE");
  Call(15);
}

// Consumes one token whether or not it is a number, and leaves Value unchanged when it is not.
bool OsStatements::ReadNumber(int16_t& Value) {
  C.Cursor.NextToken();
  const auto number = SupportModule::NumericTokenValue(C.S.CurrentToken);
  if (number) Value = SupportModule::RoundedToInt16(*number);
  return number.has_value();
}

// ", TIMEOUT n" or nothing: the timeout pushed is n, or 0.
void OsStatements::PushTimeout(int16_t ErrorNumber) {
  // A timeout left out is still pushed, as 0, so the service finds the same number of words in
  // both forms. The error number is the caller's, since SEND and RECEIVE report the same message
  // under different ones.
  int16_t timeout = 0;
  if (C.Cursor.ExpectKeyword(",")) {
    C.Cursor.ExpectKeyword("TIMEOUT", true);
    if (!ReadNumber(timeout)) {
      C.Reporter.ReportSyntaxError(ErrorNumber, "Require numeric timeout value", false);
      return;
    }
  }
  Push(ImmediateOperand(timeout), "IPC timeout");
}

// The start address lets the OS run the statement again.
void OsStatements::CompileIpcSend() {
  TokenCursor& cursor = C.Cursor;
  // The address is read before this push is emitted, so it is that of the push itself; a rerun
  // from there pushes every argument again. Taken any later, it would skip some of them.
  Push(ImmediateOperand(C.S.NextCodeAddress), "IPC start address");
  cursor.ExpectKeyword(",", true);
  const std::string target = PushExpression("IPC send Pid");
  cursor.ExpectKeyword(",", true);
  const std::string port = PushExpression("IPC port number");
  cursor.ExpectKeyword(",", true);
  const std::string message = PushExpression("IPC message reference");
  for (const std::string& value : {target, port, message}) C.Variables.FreeVariableAtLocation(value);
  if (cursor.ExpectKeyword(",")) {
    cursor.ExpectKeyword("BLOCK", true);
    Push("#1", "IPC send blocking");
    PushTimeout(kSendTimeout);
  } else {
    // Both words stand in for the BLOCK form's flag and timeout, so either way SEND passes seven
    // words, the command included.
    Push("#0", "IPC send non-blocking");
    Push("#0", "IPC timeout");
  }
  Push("#2", "IPC command SEND");
  Call(15);
}

void OsStatements::CompileIpcReceive() {
  TokenCursor& cursor = C.Cursor;
  Push(ImmediateOperand(C.S.NextCodeAddress), "IPC start address");
  cursor.ExpectKeyword(",", true);
  C.Variables.FreeVariableAtLocation(PushExpression("IPC port number"));
  cursor.ExpectKeyword(",", true);
  const int16_t sender = ReadVariable();
  cursor.ExpectKeyword(",", true);
  const int16_t message = ReadVariable();
  if (C.Variables.Variable(sender).Type != VariableType::Integer) {
    C.Reporter.ReportSyntaxError(kIntegerTypeRequired, "Variable type Integer required", false);
    return;
  }
  if (C.Variables.Variable(message).Type != VariableType::String) {
    C.Reporter.ReportSyntaxError(kArrayExpected, "Variable type String required", false);
    return;
  }
  // The message is passed as the address of its string variable, whereas the sender comes back on
  // the stack and is popped after the call.
  Push(ImmediateOperand(C.Variables.Variable(message).Address), "IPC msg ref memory address");
  PushTimeout(kVariableExpected);
  Push("#3", "IPC command RECEIVE");
  Call(15);
  PopInto(sender, "IPC sending Pid");
}

}  // namespace pentavore
