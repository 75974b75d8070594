/*
 * Turns a program's code bytes into instructions with operand texts, stopping with an error at the
 * first one it will not take. The outer loop walks the code from byte 0 and lets each
 * instruction's length set the next position. For each one, the shared reader splits the bytes,
 * then every operand has its mode and register number checked before its text is stored.
 */
#include "compiler/code_files/code_file_decoder.h"

#include "compiler/back/code_emitter.h"
#include "compiler/code_files/instruction_reading.h"
#include "compiler/compiler_state.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr int kFirstSpecialRegister = 253;
constexpr int kLastSpecialRegister = 255;
// A relative distance of -1 has the same value, which changes nothing: negative distances pass the
// register check anyway.
constexpr int16_t kNoRegister = -1;

bool IsSpecialRegister(int Number) { return Number >= kFirstSpecialRegister && Number <= kLastSpecialRegister; }

// The register an operand names, for the check after it: none for the modes without one,
// the byte for a register or register-indirect operand, the value itself for a relative
// register operand, in memory or not (so every negative one passes).
int RegisterToCheck(const OperandBytes& Operand) {
  switch (Operand.Mode) {
    case kRegisterMode:
    case kRegisterIndirectMode:
    case kRelativeRegisterMode:
    case kRelativeRegisterIndirectMode:
      return Operand.Data;
    default:
      return kNoRegister;
  }
}

}  // namespace

CodeFileInstruction DecodeCodeFileInstruction(std::span<const uint8_t> Code, int16_t Position,
                                              const OpcodeTableType& OpcodeTable, int16_t RegisterCount,
                                              CodeModes Modes) {
  const InstructionRead read = ReadInstructionAt(Code, Position, OpcodeTable);
  CodeFileInstruction instruction;
  instruction.Mnemonic = read.Mnemonic;
  instruction.OperandCount = read.Bytes.OperandCount;
  instruction.Read = read.Bytes;
  for (int i = 0; i < read.Bytes.OperandCount; ++i) {
    const auto index = static_cast<size_t>(i);
    const OperandBytes& operand = read.Bytes.Operands[index];
    const int afterMode = read.OperandPositions[index] + 1;
    if (operand.Mode == kRelativeRegisterIndirectMode && Modes == CodeModes::CompiledCode)
      throw SimError(kBadAddressingModeError, "Bad addressing mode " + std::to_string(operand.Mode) + " at address " +
                                                  std::to_string(afterMode));
    // Catches plain register operands above the count and tells where the byte lies. With 16
    // registers, 17 stops here, 16 goes on to the check below and stops there with the other
    // error, and 254 passes both.
    if (operand.Mode == kRegisterMode && operand.Data > RegisterCount && !IsSpecialRegister(operand.Data))
      throw SimError(kBadRegisterNumberError, "Bad register number " + std::to_string(operand.Data) +
                                                  " at address " + std::to_string(afterMode));
    const std::string text = DisassembledOperandText(operand);
    const int checked = RegisterToCheck(operand);
    if (checked != kNoRegister && checked >= RegisterCount && !IsSpecialRegister(checked))
      throw SimError(kBadRegisterInOperandError, "Bad register number in operand " + text);
    instruction.Operands[index] = text;
  }
  const std::span<const uint8_t> bytes = Code.subspan(static_cast<size_t>(Position), static_cast<size_t>(read.Bytes.Length));
  std::copy(bytes.begin(), bytes.end(), instruction.Bytes.Bytes.begin());
  instruction.Bytes.Count = read.Bytes.Length;
  return instruction;
}

std::vector<CodeFileInstruction> DecodeCodeFile(std::span<const uint8_t> Code, const OpcodeTableType& OpcodeTable,
                                                int16_t RegisterCount, CodeModes Modes) {
  std::vector<CodeFileInstruction> instructions;
  // Positions are 16-bit numbers.
  if (Code.size() > static_cast<size_t>(INT16_MAX)) Code = Code.first(static_cast<size_t>(INT16_MAX));
  size_t position = 0;
  // The test comes last so that empty code still goes to the reader once and fails there, instead
  // of giving an empty list.
  do {
    // Checked before the push: 8096 instructions are accepted and the next one raises the error.
    if (instructions.size() >= static_cast<size_t>(kCodeBufferLimit))
      throw SimError(kCodeSizeExceededError, "Compiler limitation: Code size exceeded maximum size");
    instructions.push_back(
        DecodeCodeFileInstruction(Code, static_cast<int16_t>(position), OpcodeTable, RegisterCount, Modes));
    // An instruction cut off by the end raises an error in the reader, so the loop can only finish
    // with position equal to the code's size.
    position += static_cast<size_t>(instructions.back().Bytes.Count);
  } while (position < Code.size());
  return instructions;
}

}  // namespace pentavore
