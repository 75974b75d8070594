#pragma once
// The binary form of an instruction: the opcode byte, then for each operand its mode byte
// and its data. A register takes one byte; a literal, an address and a relative register
// number take 16 bits, high byte first, whatever byte order the data memory uses; a
// relative distance takes one signed byte. So an instruction is 1, 3, 4, 5, 6 or 7 bytes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/decoded_instruction.h"
#include "cpu/instruction_decoder.h"
#include "cpu/opcode_table.h"

namespace pentavore {

inline constexpr int kMaxInstructionBytes = 7;
inline constexpr int16_t kBadAddressingModeError = 2023;
inline constexpr int16_t kBadCodeFormatError = 2040;

struct InstructionBytes {
  std::array<uint8_t, kMaxInstructionBytes> Bytes{};
  int16_t Count = 0;
  std::span<const uint8_t> View() const { return {Bytes.data(), static_cast<size_t>(Count)}; }
};

// The bytes of an instruction that has been decoded. A value that does not fit its field
// raises the overflow fault; a value text that is not a number, the conversion fault.
InstructionBytes EncodeInstruction(const DecodedInstruction& Decoded, const OpcodeTableType& OpcodeTable);

// Decodes Instruction (replacing Decoded, as every decode does) and gives its bytes in
// InstData and their number in InstBytes. Decoding errors reach the caller.
void AssembleInstruction(std::string_view Instruction, int16_t& InstBytes, std::vector<uint8_t>& InstData,
                         DecodedInstruction& Decoded, const DecodeContext& Context);

// ---- Reading the bytes back ----

struct OperandBytes {
  int16_t Mode = 0;
  int16_t Data = 0;  // the register byte, the 16-bit value, or the signed distance
};

struct InstructionOfBytes {
  uint8_t Opcode = 0;
  int OperandCount = 0;
  std::array<OperandBytes, 2> Operands{};
  int16_t Length = 0;  // bytes used, opcode included
};

// Reads one instruction from the start of Bytes. The operand count follows from the
// instruction's format class. An unknown opcode or too few bytes raise 2040; a mode byte
// above 7 raises 2023 with the position after it.
InstructionOfBytes ReadInstructionBytes(std::span<const uint8_t> Bytes, const OpcodeTableType& OpcodeTable);

// An operand as the instruction text writes it: #5, R01, SP, 100, @R03, @100, +6, -3,
// +R5, -R12, +@R2.
std::string OperandTextOf(const OperandBytes& Operand);

// The instruction text of bytes read back: the mnemonic, a blank and the operands joined by ", ".
std::string InstructionTextOf(const InstructionOfBytes& Instruction, const OpcodeTableType& OpcodeTable);

}  // namespace pentavore
