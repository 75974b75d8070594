#pragma once
// Checking an instruction text before it is stored anywhere: the mnemonic must exist, the
// registers must exist, and the operands must be a combination that the instruction's
// operand-format class admits (PSH takes a literal or a register, a jump an address, a
// register or a distance, and so on).

#include <cstdint>
#include <functional>
#include <string_view>

#include "cpu/decoded_instruction.h"
#include "cpu/instruction_decoder.h"
#include "shell/sim_error.h"

namespace pentavore {

inline constexpr int16_t kIllegalOpCodeError = 2010;
inline constexpr int16_t kIllegalOperandsError = 2020;
inline constexpr int16_t kBadRegisterNumberError = 2022;

inline constexpr int16_t kFormatClassCount = 23;

// The combinations of operand kinds, named first operand then second. Val: a value text
// (literal, address, memory indirect, distance); LVal: a literal or distance; RelVal: a
// distance; Reg: a register; SReg: PC, SR or SP; IReg: register indirect or a relative
// register form; RelReg, RelIReg: the relative register forms; IMem: memory indirect.
enum class OperandCombination : int {
  None = 0,
  Val = 1,
  RelVal = 2,
  LVal = 3,
  Reg = 4,
  RelReg = 5,
  IReg = 6,
  RelIReg = 7,
  SReg = 8,
  ValVal = 9,
  ValReg = 10,
  ValLVal = 11,
  ValIReg = 12,
  ValIMem = 13,
  LValReg = 14,
  LValSReg = 15,
  LValVal = 16,
  LValIReg = 17,
  LValIMem = 18,
  RegVal = 19,
  RegReg = 20,
  RegSReg = 21,
  SRegSReg = 22,
  RegIReg = 23,
  RegIMem = 24,
  IRegReg = 25,
  IRegVal = 26,
  IRegIReg = 27,
  IMemReg = 28,
  IMemVal = 29,
  IMemIMem = 30,
};
inline constexpr int kOperandCombinationCount = 31;

// One test per combination, on a decoded instruction.
bool OpndsNone(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsVal(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsRelVal(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsLVal(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsRelReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsIReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsRelIReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsSReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsValVal(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsValReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsValLVal(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsValIReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsValIMem(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsLValReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsLValSReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsLValVal(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsLValIReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsLValIMem(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsRegVal(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsRegReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsRegSReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsSRegSReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsRegIReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsRegIMem(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsIRegReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsIRegVal(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsIRegIReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsIMemReg(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsIMemVal(const DecodedInstruction& D, int16_t RegisterCount);
bool OpndsIMemIMem(const DecodedInstruction& D, int16_t RegisterCount);

bool OperandsMatch(OperandCombination Combination, const DecodedInstruction& D, int16_t RegisterCount);

// The combinations a format class admits, one bit per OperandCombination; 0 outside 0 to 22.
uint32_t AdmittedCombinations(int16_t OpndFormat);

// How many operands the class's instructions are written with (0, 1 or 2); -1 outside 0 to 22.
int OperandCountOfFormat(int16_t OpndFormat);

// True when the decoded operands form one of the combinations of class OpndFormat.
bool VerifyOprndFormat(int16_t OpndFormat, const DecodedInstruction& D, int16_t RegisterCount);

// Decodes Instruction into Decoded and raises the first failure: 2010 for an unknown
// mnemonic, the decoder's 2002, 2022 for a register the register set does not have, 2020
// for operands the instruction does not take.
void CheckInstruction(std::string_view Instruction, DecodedInstruction& Decoded, const DecodeContext& Context);

using ErrorReporter = std::function<void(const SimError&)>;

// True when the text is a valid instruction. On a failure the result is false and, unless
// Silent, the error goes once to Report.
bool VerifyInstruction(std::string_view Instruction, DecodedInstruction& Decoded, const DecodeContext& Context,
                       bool Silent, const ErrorReporter& Report);

}  // namespace pentavore
