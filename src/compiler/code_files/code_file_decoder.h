#pragma once
// The code-file decoder: reads the instructions of a program's code bytes back into the
// texts the compiler's emitter takes, strictly. It accepts the operand modes 0 to 6 and only
// registers the CPUs have, and raises a numbered error at the first bad byte:
//   2022 "Bad register number in operand " and the operand text,
//   2023 "Bad addressing mode " and the mode, " at address " and the byte after the mode byte,
//   2024 "Bad register number " and the byte, " at address " and where the byte lies,
//   2040 "Dis-assembly failed - bad code format: OpCode = " and the mnemonic (the opcode's
//        number when it names no instruction), also for operand bytes past the end.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "compiler/code_files/code_modes.h"
#include "cpu/instruction_encoding.h"

namespace pentavore {

inline constexpr int16_t kBadRegisterInOperandError = 2022;
inline constexpr int16_t kBadRegisterNumberError = 2024;

struct CodeFileInstruction {
  std::string Mnemonic;
  int OperandCount = 0;
  std::array<std::string, 2> Operands;  // "#5", "R01", "SP", "120", "@R03", "@200", "+12", "-R5"
  InstructionOfBytes Read;
  InstructionBytes Bytes;  // the instruction's bytes as the code holds them
};

// The instruction at Position of Code; Code ends where the program's code ends.
CodeFileInstruction DecodeCodeFileInstruction(std::span<const uint8_t> Code, int16_t Position,
                                              const OpcodeTableType& OpcodeTable, int16_t RegisterCount,
                                              CodeModes Modes = CodeModes::CompiledCode);

// Every instruction of Code, from its first byte to its last: at least one is read, and
// the last must end exactly at the end. More instructions than the compiler's code buffer
// takes raise its error 1296.
std::vector<CodeFileInstruction> DecodeCodeFile(std::span<const uint8_t> Code, const OpcodeTableType& OpcodeTable,
                                                int16_t RegisterCount, CodeModes Modes = CodeModes::CompiledCode);

}  // namespace pentavore
