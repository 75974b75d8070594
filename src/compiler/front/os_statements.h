#pragma once
// The statements that call the simulated OS: WAIT, DATE, GETCPUNUMBER, SEMAPHORE,
// ALLOCMEM, TIMER, RESOURCE, ENTER, LEAVE and IPC. Each pushes its arguments so that the
// OS, popping after the call number, takes them in the order it expects, executes SWI with
// the call number and pops a result where the call gives one.

#include <cstdint>
#include <string>

namespace pentavore {

class SourceCompiler;

class OsStatements {
 public:
  explicit OsStatements(SourceCompiler& compiler) : C(compiler) {}

  // The statement's first word has been read. False when it names no OS statement (and
  // nothing more was read).
  bool CompileOsServiceStatement();
  // ALLOCMEM inside an expression: the register holding its result and its variable.
  bool CompileOsFunction(std::string& ResultText, int16_t& ResultVar);
  // Pops the top of the stack into a variable wherever it lives (a register, data memory,
  // an object member, through a BYREF parameter's address).
  void PopInto(int16_t Variable, const std::string& Comment);

 private:
  void CompileWait();
  void CompileDate();
  void CompileGetCpuNumber();
  void CompileSemaphore();
  void CompileAllocMem(std::string* ResultText, int16_t* ResultVar);
  void CompileTimer();
  void CompileResource();
  void CompileIpc();
  void CompileIpcOpen();
  void CompileIpcClose();
  void CompileIpcSend();
  void CompileIpcReceive();
  // Reads a variable's name and finds (or declares) it.
  int16_t ReadVariable();
  // Compiles an expression and pushes the register holding its value.
  std::string PushExpression(const std::string& Comment);
  void Push(const std::string& Operand, const std::string& Comment = {});
  void Call(int16_t Number);
  // A number token after ",", TIMEOUT; none (and Error reported) when it is no number.
  bool ReadNumber(int16_t& Value);
  void PushTimeout(int16_t ErrorNumber);
  SourceCompiler& C;
};

}  // namespace pentavore
