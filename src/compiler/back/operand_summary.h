#pragma once
// What the optimiser, the pipeline padding and the dependency count need to know of an
// instruction's operands: which is a register, an indirect register, a literal or an
// address, and their numbers.

#include <cstdint>
#include <string>
#include <string_view>

namespace pentavore {

struct OperandSummary {
  std::string Mnemonic;
  bool FirstIsAddress = false;  // a plain address n, or a relative +n / -n
  bool FirstIsLiteral = false;  // #n
  int16_t FirstValue = 0;       // n; for +n / -n the instruction's address plus the distance
  bool FirstIsRegister = false; // Rnn
  bool FirstIsIndirect = false; // @Rnn
  bool FirstAnyRegister = false;
  int16_t FirstRegister = 0;
  bool SecondIsAddress = false;
  bool SecondIsLiteral = false;
  int16_t SecondValue = 0;
  bool SecondIsRegister = false;
  bool SecondIsIndirect = false;
  bool SecondAnyRegister = false;
  int16_t SecondRegister = 0;
};

// Summarises an instruction at Address; absent or empty operands set nothing, nor do the
// special registers and memory-indirect addresses.
void DecodeInstructionOperands(OperandSummary& Summary, int16_t Address, std::string_view Mnemonic,
                               std::string_view Operand1 = {}, std::string_view Operand2 = {});

// Whether Value is 2 to the power Exponent with Exponent at least 1.
bool IsPowerOfTwo(int16_t Value, int16_t& Exponent);

}  // namespace pentavore

#include "cpu/instruction_encoding.h"

namespace pentavore {

// Appends the mode byte and data of one operand text as the emitter writes it ("#n",
// "Rnn", "PC", "n", "@Rnn", "@n", "+n", "-n", "+Rnn", "-Rnn"); false for any other text.
bool EncodeOperandText(std::string_view Text, InstructionBytes& Code);

}  // namespace pentavore
