/*
 * Splits one instruction's bytes into opcode and operands and works out where each operand lies in
 * the whole code. The instruction set's reader is given only the bytes from the opcode on, so
 * positions are added here, for good reads and for the bad mode error alike. Operand texts are
 * built separately, from an operand already read.
 */
#include "compiler/code_files/instruction_reading.h"

#include "shell/sim_error.h"

namespace pentavore {
namespace {

// Bytes an operand takes, its mode byte included, by mode 0 to 7.
constexpr std::array<int16_t, 8> kOperandLength{3, 2, 3, 2, 3, 2, 3, 3};

}  // namespace

InstructionRead ReadInstructionAt(std::span<const uint8_t> Code, int16_t Address, const OpcodeTableType& OpcodeTable) {
  // An address outside the code gives an empty span, so it fails like code that has ended.
  const std::span<const uint8_t> rest =
      Address >= 0 && static_cast<size_t>(Address) <= Code.size() ? Code.subspan(static_cast<size_t>(Address))
                                                                  : std::span<const uint8_t>{};
  InstructionRead read;
  try {
    read.Bytes = ReadInstructionBytes(rest, OpcodeTable);
  } catch (const SimError& error) {
    if (error.Number != kBadAddressingModeError) throw;
    // The mode bytes before the bad one were good, so the walk finds it.
    size_t at = 1;
    while (at < rest.size() && rest[at] < kOperandLength.size()) at += static_cast<size_t>(kOperandLength[rest[at]]);
    // With the opcode at 100, a good mode 1 operand takes bytes 101 and 102, so a mode byte 9 at
    // 103 is reported at address 104.
    const int mode = at < rest.size() ? rest[at] : 0;
    throw SimError(kBadAddressingModeError, "Bad addressing mode " + std::to_string(mode) + " at address " +
                                                std::to_string(Address + static_cast<int>(at) + 1));
  }
  read.Mnemonic = OpcodeTable[read.Bytes.Opcode].Mnemonic;
  // An opcode at 10 with operands of modes 0 and 1 gives positions 11 and 14 and lengths 3 and 2.
  int position = Address + 1;
  for (int i = 0; i < read.Bytes.OperandCount; ++i) {
    const auto index = static_cast<size_t>(i);
    read.OperandPositions[index] = static_cast<int16_t>(position);
    read.OperandLengths[index] = kOperandLength[static_cast<size_t>(read.Bytes.Operands[index].Mode)];
    position += read.OperandLengths[index];
  }
  return read;
}

std::string DisassembledOperandText(const OperandBytes& Operand) {
  if (Operand.Mode != kRelativeRegisterMode && Operand.Mode != kRelativeRegisterIndirectMode)
    return OperandTextOf(Operand);
  const int distance = Operand.Data;
  std::string text = distance < 0 ? "-" : "+";
  if (Operand.Mode == kRelativeRegisterIndirectMode) text += "@";
  text += "R";
  text += std::to_string(distance < 0 ? -distance : distance);
  return text;
}

}  // namespace pentavore
