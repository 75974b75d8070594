#pragma once
// The one reading of instruction bytes that both disassemblers share: the opcode, its
// operands with where each lies in the code, and the operand texts as the disassembly
// writes them. The two decoders differ only in what they accept and how they fail.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "cpu/instruction_encoding.h"

namespace pentavore {

// Operand modes as the instruction bytes number them.
inline constexpr int16_t kRegisterMode = 1;
inline constexpr int16_t kRegisterIndirectMode = 3;
inline constexpr int16_t kRelativeRegisterMode = 6;
inline constexpr int16_t kRelativeRegisterIndirectMode = 7;

inline constexpr const char* kBadCodeFormatText = "Dis-assembly failed - bad code format: OpCode = ";

struct InstructionRead {
  InstructionOfBytes Bytes;
  std::string Mnemonic;
  // Where each operand's mode byte lies, counted from the start of the code.
  std::array<int16_t, 2> OperandPositions{};
  // Bytes of each operand, its mode byte included.
  std::array<int16_t, 2> OperandLengths{};
};

// Reads the instruction at Address of Code (whose end is the end of the code): the
// instruction set's own reading, with the positions of the operands. An opcode that names
// no instruction, a format class without operands of its own and operand bytes past the end
// raise 2040 with the bad code format text; a mode byte above 7 raises 2023 with the
// position of the byte after it, counted from the start of the code.
InstructionRead ReadInstructionAt(std::span<const uint8_t> Code, int16_t Address, const OpcodeTableType& OpcodeTable);

// The text of an operand read back: the instruction set's texts, except that a relative
// register operand gives its distance without leading zeros (+R5, -R12, +@R2, -R32768).
std::string DisassembledOperandText(const OperandBytes& Operand);

}  // namespace pentavore
