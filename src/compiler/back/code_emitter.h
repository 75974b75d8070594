#pragma once
// The code emitter: every instruction the compiler produces is appended to the code buffer
// here, encoded into the CPU's bytes with its address, source position and comment.
// Operands that name variables living in data memory ("P<i>") are reached through a work
// register that is saved, loaded, written back and restored around the one instruction.
// The same buffer operations serve the linker, the disassembler and the CPU window's
// assembly of a program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pentavore {

class SourceCompiler;
struct CodeEntry;
struct OpcodeEntry;

// Jumps emitted with "?" that all lead to one address, patched together once it is known.
// In the list's form, element 0 holds how many indices follow.
class JumpList {
 public:
  void Add(int16_t Index) {
    Items.push_back(Index);
    ++Items[0];
  }
  const int16_t* Data() const { return Items.data(); }

 private:
  std::vector<int16_t> Items{0};
};

inline constexpr int16_t kCodeSizeExceededError = 1296;
inline constexpr int16_t kProgramError = 1999;

class CodeEmitter {
 public:
  explicit CodeEmitter(SourceCompiler& compiler) : C(compiler) {}

  // Appends one instruction (or, for a placeholder operand, the instructions that reach it)
  // and returns the index of the last entry while code is being generated, else -1. An
  // empty Comment takes the instruction's explanation; a missing source position that of
  // the token at the cursor.
  int16_t EmitInstruction(std::string_view Mnemonic, std::string_view Op1 = {}, std::string_view Op2 = {},
                          std::string_view Comment = {}, std::optional<int16_t> SourceOffset = {},
                          std::optional<int16_t> SourceLength = {}, bool DoNotOptimise = false);

  // Gives a jump emitted with "?" its target address (only while generating code).
  void BackpatchJump(int16_t Index, int16_t Address);
  // List[0] holds how many indices follow.
  void BackpatchJumpList(const int16_t* List, int16_t Address);
  void BackpatchJumpList(const JumpList& List, int16_t Address) { BackpatchJumpList(List.Data(), Address); }
  // After the instruction at byte address Position grew or shrank by Delta bytes, moves the
  // code addresses kept outside the buffer: the program's start, subroutines, vectors and
  // guard blocks.
  void ShiftCodeAddresses(int16_t Position, int16_t Delta, std::optional<int16_t> IndexDelta = {});
  // Emits the whole buffer again (fresh addresses and bytes) and runs one optimiser pass.
  void ReemitProgram(int16_t TargetCPU);

  static std::string SpecialRegisterName(int16_t RegisterNumber);
  std::string VariableNameAtAddress(int16_t Address) const;
  bool IsJumpOpcode(uint8_t Opcode) const;
  bool IsArithmeticOpcode(uint8_t Opcode) const;

 private:
  struct EncodedOperand;
  int16_t EmitPlaceholderAccess(std::string_view Mnemonic, std::string_view Op1, std::string_view Op2,
                                std::optional<int16_t> SourceOffset, std::optional<int16_t> SourceLength,
                                const OpcodeEntry& Opcode);
  // The index of the variable a "P<i>" or "@P<i>" operand names, if it is one.
  std::optional<int16_t> PlaceholderOf(std::string_view Operand) const;
  void EncodeOperand(std::string_view Operand, bool First, CodeEntry& Entry, std::string& Description);
  void RecordUsedRegister(std::string_view Destination);
  SourceCompiler& C;
};

}  // namespace pentavore
