/*
 * Decides whether an instruction's operands suit its opcode. VerifyInstruction wraps
 * CheckInstruction, which looks up the mnemonic, has the decoder fill the DecodedInstruction,
 * checks the register numbers and finally tests the operands against the opcode's format class. A
 * format class is a bit mask of operand combinations, and each bit has a predicate that reads the
 * flags the decoder left in the two operands. The predicates therefore mean something only after a
 * decode. The same masks give ReadInstructionBytes its operand count, so editing a class affects
 * the reading of bytes as well as the checking of text.
 */
#include "cpu/instruction_verifier.h"

#include <array>
#include <initializer_list>
#include <string>

namespace pentavore {
namespace {

using C = OperandCombination;

// Val is filled for literals, direct addresses, relative distances and "@100" alike. LitVal, Sign
// and MemIndirect tell these forms apart where a predicate needs it.
bool HasVal(const OperandFields& op) { return !op.Val.empty(); }
// The decoder sets RegIndirect for "@R02" and also for "+R03" and "+@R03", so this leaves just the
// forms that name a register directly, such as R01 or SP.
bool IsPlainRegister(const OperandFields& op) { return op.IsRegister && !op.RegIndirect; }
// With 32 registers, the special numbers 253 to 255 lie above the set. R32 itself is not above it,
// but it is no member either; CheckRegisterExists refuses it.
bool IsAboveRegisterSet(const OperandFields& op, int16_t registerCount) { return op.RegNo > registerCount; }
bool NoSecond(const DecodedInstruction& d) { return d.Opnd2.Text.empty(); }

// Sets one bit per combination, numbered by its enum value. Class 14 holds LVal (3) and Reg (4),
// so its mask is 8 + 16 = 24. The 31 combinations fit into 32 bits; more than 32 would need a
// wider type here and in the loops that test the bits.
constexpr uint32_t Mask(std::initializer_list<C> combinations) {
  uint32_t mask = 0;
  for (const C c : combinations) mask |= 1u << static_cast<int>(c);
  return mask;
}

// The combinations each format class admits.
constexpr std::array<uint32_t, kFormatClassCount> kFormatClasses{
    Mask({C::RegReg}),                                                                            // 0
    Mask({C::ValReg}),                                                                            // 1
    Mask({C::ValReg, C::RegReg}),                                                                 // 2
    Mask({C::None}),                                                                              // 3
    Mask({C::Val}),                                                                               // 4
    Mask({C::Val, C::Reg, C::IReg, C::RelVal, C::RelReg, C::RelIReg}),                            // 5
    Mask({C::Reg}),                                                                               // 6
    Mask({C::ValReg}),                                                                            // 7
    Mask({C::RegVal, C::ValVal}),                                                                 // 8
    Mask({C::RegIReg, C::RegVal, C::LValVal, C::LValIReg, C::LValIMem, C::RegIMem}),              // 9
    Mask({C::ValReg, C::IRegReg, C::IMemReg}),                                                    // 10
    Mask({C::LValReg, C::RegReg}),                                                                // 11
    Mask({C::LValReg, C::RegReg, C::LValSReg, C::RegSReg, C::SRegSReg}),                          // 12
    Mask({C::ValVal, C::ValIReg, C::IRegVal, C::IRegIReg, C::ValIMem, C::IMemVal, C::IMemIMem}),  // 13
    Mask({C::LVal, C::Reg}),                                                                      // 14
    Mask({C::LValVal, C::RegVal, C::ValVal, C::IRegVal, C::IMemVal}),                             // 15
    Mask({C::ValReg, C::ValVal}),                                                                 // 16
    Mask({C::ValReg, C::ValLVal}),                                                                // 17
    Mask({C::ValLVal}),                                                                           // 18
    Mask({C::LVal, C::Reg, C::SReg}),                                                             // 19
    Mask({C::Reg, C::SReg}),                                                                      // 20
    Mask({C::ValVal, C::RegVal}),                                                                 // 21
    Mask({C::LValReg, C::RegReg}),                                                                // 22
};

using Predicate = bool (*)(const DecodedInstruction&, int16_t);

// Indexed by the enum value of the combination, the same number that picks its bit in a mask. The
// order here must match the enum, or a class would be tested with another combination's predicate.
constexpr std::array<Predicate, kOperandCombinationCount> kPredicates{
    OpndsNone,    OpndsVal,      OpndsRelVal,   OpndsLVal,     OpndsReg,     OpndsRelReg,  OpndsIReg,     OpndsRelIReg,
    OpndsSReg,    OpndsValVal,   OpndsValReg,   OpndsValLVal,  OpndsValIReg, OpndsValIMem, OpndsLValReg,  OpndsLValSReg,
    OpndsLValVal, OpndsLValIReg, OpndsLValIMem, OpndsRegVal,   OpndsRegReg,  OpndsRegSReg, OpndsSRegSReg, OpndsRegIReg,
    OpndsRegIMem, OpndsIRegReg,  OpndsIRegVal,  OpndsIRegIReg, OpndsIMemReg, OpndsIMemVal, OpndsIMemIMem,
};

// Relies on the enum order: None first, then the one-operand combinations up to SReg, then those
// with two operands. A new one-operand combination placed after SReg would be counted as two.
int OperandCountOf(C combination) {
  if (combination == C::None) return 0;
  return static_cast<int>(combination) <= static_cast<int>(C::SReg) ? 1 : 2;
}

// A register operand must name a register of the set or PC, SR, SP. The relative register
// forms are judged by the register they name, whatever their sign.
void CheckRegisterExists(const OperandFields& op, std::string_view instruction, int16_t registerCount) {
  if (!op.Present || !op.IsRegister) return;
  const int16_t number = RegisterNumberOf(op);
  // With 32 registers, 0 to 31 pass. The decoder's own range check lets R32 through and is not
  // applied to relative registers, so R32, "+R40" and "-R40" are all stopped here.
  if ((number >= registerCount || number < 0) && !IsSpecialRegisterNo(number)) {
    throw SimError(kBadRegisterNumberError, "Bad register number in instruction " + std::string(instruction));
  }
}

}  // namespace

bool OpndsNone(const DecodedInstruction& D, int16_t) { return D.Opnd1.Text.empty() && D.Opnd2.Text.empty(); }
bool OpndsVal(const DecodedInstruction& D, int16_t) { return NoSecond(D) && HasVal(D.Opnd1); }
// The decoder sets Sign to 1 or -1 for a relative operand. Relative registers have a Sign too, but
// no Val, so they do not match.
bool OpndsRelVal(const DecodedInstruction& D, int16_t) { return NoSecond(D) && HasVal(D.Opnd1) && D.Opnd1.Sign != 0; }
// A relative distance such as "+6" matches as well, because the decoder marks it as a literal
// value.
bool OpndsLVal(const DecodedInstruction& D, int16_t) { return NoSecond(D) && D.Opnd1.LitVal; }
bool OpndsReg(const DecodedInstruction& D, int16_t) { return NoSecond(D) && IsPlainRegister(D.Opnd1); }
// The mode has to be tested, because IsRegister and RegIndirect are set in the same way for "+R03"
// and "+@R03".
bool OpndsRelReg(const DecodedInstruction& D, int16_t) {
  return NoSecond(D) && D.Opnd1.ModeKind() == OperandMode::RelativeRegister && D.Opnd1.IsRegister;
}
// RegIndirect alone would also let "+R03" and "+@R03" through; the mode narrows the match to
// "@R02".
bool OpndsIReg(const DecodedInstruction& D, int16_t) {
  return NoSecond(D) && D.Opnd1.ModeKind() == OperandMode::RegisterIndirect && D.Opnd1.RegIndirect;
}
bool OpndsRelIReg(const DecodedInstruction& D, int16_t) {
  return NoSecond(D) && D.Opnd1.ModeKind() == OperandMode::RelativeRegisterIndirect && D.Opnd1.RegIndirect;
}
// The second operand is not looked at: PSH PC, R01 passes.
bool OpndsSReg(const DecodedInstruction& D, int16_t RegisterCount) {
  return IsAboveRegisterSet(D.Opnd1, RegisterCount) && IsPlainRegister(D.Opnd1);
}
bool OpndsValVal(const DecodedInstruction& D, int16_t) { return HasVal(D.Opnd1) && HasVal(D.Opnd2); }
bool OpndsValReg(const DecodedInstruction& D, int16_t) { return HasVal(D.Opnd1) && IsPlainRegister(D.Opnd2); }
bool OpndsValLVal(const DecodedInstruction& D, int16_t) { return HasVal(D.Opnd1) && D.Opnd2.LitVal; }
bool OpndsValIReg(const DecodedInstruction& D, int16_t) { return HasVal(D.Opnd1) && D.Opnd2.RegIndirect; }
bool OpndsValIMem(const DecodedInstruction& D, int16_t) { return HasVal(D.Opnd1) && D.Opnd2.MemIndirect; }
bool OpndsLValReg(const DecodedInstruction& D, int16_t) { return D.Opnd1.LitVal && IsPlainRegister(D.Opnd2); }
// PC, SR and SP are plain registers too, so what satisfies this also satisfies OpndsLValReg. The
// range test matters when this combination is asked for by itself.
bool OpndsLValSReg(const DecodedInstruction& D, int16_t RegisterCount) {
  return IsAboveRegisterSet(D.Opnd2, RegisterCount) && D.Opnd1.LitVal && IsPlainRegister(D.Opnd2);
}
bool OpndsLValVal(const DecodedInstruction& D, int16_t) { return D.Opnd1.LitVal && HasVal(D.Opnd2); }
bool OpndsLValIReg(const DecodedInstruction& D, int16_t) { return D.Opnd1.LitVal && D.Opnd2.RegIndirect; }
bool OpndsLValIMem(const DecodedInstruction& D, int16_t) { return D.Opnd1.LitVal && D.Opnd2.MemIndirect; }
bool OpndsRegVal(const DecodedInstruction& D, int16_t) { return D.Opnd1.IsRegister && HasVal(D.Opnd2); }
bool OpndsRegReg(const DecodedInstruction& D, int16_t) { return IsPlainRegister(D.Opnd1) && IsPlainRegister(D.Opnd2); }
bool OpndsRegSReg(const DecodedInstruction& D, int16_t RegisterCount) {
  return IsAboveRegisterSet(D.Opnd2, RegisterCount) && D.Opnd1.IsRegister && IsPlainRegister(D.Opnd2);
}
bool OpndsSRegSReg(const DecodedInstruction& D, int16_t RegisterCount) {
  return IsAboveRegisterSet(D.Opnd1, RegisterCount) && IsAboveRegisterSet(D.Opnd2, RegisterCount) &&
         D.Opnd1.IsRegister && D.Opnd2.IsRegister;
}
bool OpndsRegIReg(const DecodedInstruction& D, int16_t) { return IsPlainRegister(D.Opnd1) && D.Opnd2.RegIndirect; }
bool OpndsRegIMem(const DecodedInstruction& D, int16_t) { return IsPlainRegister(D.Opnd1) && D.Opnd2.MemIndirect; }
bool OpndsIRegReg(const DecodedInstruction& D, int16_t) { return D.Opnd1.RegIndirect && IsPlainRegister(D.Opnd2); }
bool OpndsIRegVal(const DecodedInstruction& D, int16_t) { return D.Opnd1.RegIndirect && HasVal(D.Opnd2); }
bool OpndsIRegIReg(const DecodedInstruction& D, int16_t) { return D.Opnd1.RegIndirect && D.Opnd2.RegIndirect; }
bool OpndsIMemReg(const DecodedInstruction& D, int16_t) { return D.Opnd1.MemIndirect && IsPlainRegister(D.Opnd2); }
bool OpndsIMemVal(const DecodedInstruction& D, int16_t) { return D.Opnd1.MemIndirect && HasVal(D.Opnd2); }
bool OpndsIMemIMem(const DecodedInstruction& D, int16_t) { return D.Opnd1.MemIndirect && D.Opnd2.MemIndirect; }

// Tests a single combination, whatever the opcode's class admits. Combination is used as an index
// without a range check, so it must be one of the enum's real values.
bool OperandsMatch(OperandCombination Combination, const DecodedInstruction& D, int16_t RegisterCount) {
  return kPredicates[static_cast<size_t>(Combination)](D, RegisterCount);
}

// A format number outside the table gives an empty mask. VerifyOprndFormat then answers false and
// OperandCountOfFormat -1, so callers need no range check of their own.
uint32_t AdmittedCombinations(int16_t OpndFormat) {
  return OpndFormat >= 0 && OpndFormat < kFormatClassCount ? kFormatClasses[OpndFormat] : 0;
}

// The lowest set bit decides for the whole class. This works because no class mixes combinations
// of different operand counts: class 5 starts with Val, giving 1, and its other five also take one
// operand. A class that broke this rule would make ReadInstructionBytes read the wrong number of
// operands.
int OperandCountOfFormat(int16_t OpndFormat) {
  const uint32_t mask = AdmittedCombinations(OpndFormat);
  for (int c = 0; c < kOperandCombinationCount; ++c)
    if (mask & (1u << c)) return OperandCountOf(static_cast<C>(c));
  return -1;
}

// One matching combination is enough. For "#5, R01" in class 2, ValReg matches at bit 10 and the
// loop ends before RegReg at bit 20 is tried.
bool VerifyOprndFormat(int16_t OpndFormat, const DecodedInstruction& D, int16_t RegisterCount) {
  const uint32_t mask = AdmittedCombinations(OpndFormat);
  for (int c = 0; c < kOperandCombinationCount; ++c)
    if ((mask & (1u << c)) && kPredicates[c](D, RegisterCount)) return true;
  return false;
}

void CheckInstruction(std::string_view Instruction, DecodedInstruction& Decoded, const DecodeContext& Context) {
  // Looked up ahead of the decode so that an unknown mnemonic raises the verifier's own error;
  // InstDecoder would raise 2002 for it.
  Decoded.OpCode = MnemonicOf(Instruction);
  if (Context.OpcodeTable.OpcodeOf(Decoded.OpCode) == OpcodeTableType::kUnknownOpcode) {
    throw SimError(kIllegalOpCodeError, "Illegal op code: " + Decoded.OpCode.str());
  }
  // This is a full decode: it starts Decoded afresh, reports the size through CurrentInstBytes
  // and, if the context carries a Prediction, may follow it for a conditional jump.
  InstDecoder(Instruction, Decoded, Context);
  // The register checks come before the format check because a predicate such as OpndsValReg does
  // not look at the number: "#5, R32" would match class 1.
  CheckRegisterExists(Decoded.Opnd1, Instruction, Context.RegisterCount);
  CheckRegisterExists(Decoded.Opnd2, Instruction, Context.RegisterCount);
  const int16_t format = Context.OpcodeTable[Decoded.OpcodeIndex].FormatClass;
  if (!VerifyOprndFormat(format, Decoded, Context.RegisterCount)) {
    throw SimError(kIllegalOperandsError, "Illegal operand(s): " + std::string(Instruction));
  }
}

// Turns a SimError into false; an exception of another type still reaches the caller. After a
// failure Decoded keeps whatever had been filled in by then, so it should be used only when the
// result is true.
bool VerifyInstruction(std::string_view Instruction, DecodedInstruction& Decoded, const DecodeContext& Context,
                       bool Silent, const ErrorReporter& Report) {
  try {
    CheckInstruction(Instruction, Decoded, Context);
    return true;
  } catch (const SimError& error) {
    // Silent drops the message but not the verdict, and an empty Report is skipped instead of
    // being called.
    if (!Silent && Report) Report(error);
    return false;
  }
}

}  // namespace pentavore
