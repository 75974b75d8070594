#pragma once
// The operation emitters: one two-operand instruction (source first, result in the second
// operand) applied to variables wherever they live. A variable in data memory is loaded
// into a temporary register, operated on there and, as a destination, stored back; a
// member of an object is reached through its slot (memory-indirect), with the width of the
// member's own type. Every temporary taken is released before the emitter returns.

#include <cstdint>
#include <string>

namespace pentavore {

class SourceCompiler;
struct Temporary;
struct VariableEntry;

class OperationEmitters {
 public:
  explicit OperationEmitters(SourceCompiler& compiler) : C(compiler) {}

  // Op from any kind of source: an immediate, a register, a direct address (with Index, an
  // array element of SourceType), or an indirect operand ("@Rnn", "@n") read through.
  void EmitWithSourceOperand(const std::string& Op, const std::string& Source, int16_t SourceType,
                             const std::string& SourceIndex, int16_t Destination);
  void EmitMoveBetweenVariables(int16_t SourceVariable, int16_t Destination);
  void EmitMoveImmediateToVariable(const std::string& Source, int16_t Destination);
  void EmitOperationWithSourceVariable(const std::string& Op, int16_t SourceVariable, int16_t Destination);
  void EmitOperationWithImmediate(const std::string& Op, const std::string& Source, int16_t Destination);
  // With ReuseSourceTemporary (source and destination the same variable in memory) the
  // variable is loaded once and operated on in place.
  void EmitOperationBetweenVariables(const std::string& Op, int16_t SourceVariable, int16_t Destination,
                                     bool ReuseSourceTemporary = false);
  // Op of an operand text (immediate or register) on one variable.
  void EmitOperationOnVariable(const std::string& Op, const std::string& Source, int16_t Destination);

  // The instructions that read a variable in data memory into a register, and store a
  // register or immediate into it.
  void Load(int16_t Variable, const std::string& Register);
  void Store(const std::string& Source, int16_t Variable);
  // Turns the index in Index into the address of the element of the array whose header is
  // at Address (word elements are 3 bytes apart), through Scratch.
  void ElementAddress(const std::string& Address, int16_t ElementType, const std::string& Index,
                      const std::string& Scratch);

 private:
  // The register that holds a source variable: its own, or a loaded temporary.
  std::string SourceText(int16_t SourceVariable, Temporary& Loaded);
  // Loads the value an address, element or indirect operand stands for into Register.
  void LoadOperand(const std::string& Source, int16_t SourceType, const std::string& SourceIndex,
                   const std::string& Register);
  void Emit(const std::string& Mnemonic, const std::string& Op1, const std::string& Op2 = {});
  void Release(const Temporary& Temp);
  SourceCompiler& C;
};

}  // namespace pentavore
