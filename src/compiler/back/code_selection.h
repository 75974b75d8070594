#pragma once
// Code selection: the instructions that bring an expression's final operand into a fresh
// register R, chosen by the operand's kind and by where its variable lives, and, for an
// assignment, the instructions that store R into the destination (a register or memory
// variable, an array element, an object member or a STRING). Also the code that compares
// two STRINGs.

#include <cstdint>
#include <optional>
#include <string>

namespace pentavore {

class SourceCompiler;
struct VariableEntry;

// The addressing forms of a compiled operand.
namespace OperandKind {
inline constexpr int16_t Immediate = 0;         // "#" and a number
inline constexpr int16_t Direct = 1;            // a data address
inline constexpr int16_t Register = 2;          // "R" and two digits
inline constexpr int16_t RegisterIndirect = 3;  // "@" and a register
inline constexpr int16_t MemoryIndirect = 4;    // "@" and an address (an object member's slot)
}  // namespace OperandKind

inline constexpr int16_t kExpressionProgramError = 3999;
inline constexpr int16_t kLiteralTooLongError = 1305;

class CodeSelector {
 public:
  explicit CodeSelector(SourceCompiler& compiler) : C(compiler) {}

  // Loads the operand into a fresh register and returns its text; with DestVar, stores it
  // there and releases the register. For Kind Immediate, OperandVar is the literal's value.
  // IndexText and DestIndexText are scratch registers holding array indices.
  std::string SelectOperandCode(int16_t Kind, int16_t Type, int16_t OperandVar, const std::string& IndexText,
                                std::optional<int16_t> DestVar = {}, const std::string& DestIndexText = {});

  // Compares two STRING variables byte by byte: Z is set when they are equal. Nothing is
  // emitted unless both are STRINGs.
  void CompileStringOperation(int16_t FirstString, int16_t SecondString);

 private:
  void LoadOperand(int16_t Kind, int16_t Type, int16_t OperandVar, const std::string& IndexText,
                   const std::string& Register);
  void StoreResult(int16_t Kind, int16_t Type, int16_t OperandVar, const std::string& Register, int16_t DestVar,
                   const std::string& DestIndexText);
  // Copies the STRING at the address in Source into Destination, never past its size.
  void CopyString(const std::string& Source, int16_t SourceVar, int16_t Destination);
  // How many characters a source STRING is known to hold at most; none when unknown.
  std::optional<int16_t> KnownLength(int16_t SourceVar) const;
  bool IsStringLiteral(int16_t Var) const;
  // Loads the address of a STRING's first character into Register.
  void LoadCharacterAddress(int16_t StringVar, const std::string& Register);
  void Emit(const std::string& Mnemonic, const std::string& Op1 = {}, const std::string& Op2 = {});
  SourceCompiler& C;
};

}  // namespace pentavore
