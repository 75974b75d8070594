#include "cpu/instruction_decoder.h"

#include <charconv>
#include <string>

#include "programs/program_label_table.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

// Bytes an operand adds to the instruction, mode byte included, by mode 0 to 7.
constexpr int16_t kOperandSize[] = {3, 2, 3, 2, 3, 2, 3, 3};

using SupportModule::IsWholeNumber;
using SupportModule::TrimBlanks;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Register numbers are written in decimal digits; anything else is not a number at all.
int16_t ReadRegisterNumber(std::string_view digits) {
  if (digits.empty()) throw ConversionFault();
  int32_t value = 0;
  for (const char c : digits) {
    if (!IsDigit(c)) throw ConversionFault();
    value = value * 10 + (c - '0');
    if (value > INT16_MAX) throw OverflowFault();
  }
  return static_cast<int16_t>(value);
}

// Val in decimal, with its number.
void SetDecimalVal(OperandFields& op, int16_t value) {
  char buffer[8];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  op.Val = std::string_view(buffer, static_cast<size_t>(end - buffer));
  op.Number = value;
  op.HasNumber = true;
}

char CharAt(std::string_view text, size_t position) { return position < text.size() ? text[position] : '\0'; }

// Decodes the operands of one instruction; every rule that refuses a text raises 2002.
class OperandDecoder {
 public:
  OperandDecoder(std::string_view instruction, DecodedInstruction& decoded, const DecodeContext& context)
      : Instruction_(instruction), Decoded_(decoded), Context_(context) {
    if (context.OpcodeTable.IsOpcode(decoded.OpcodeIndex)) {
      const OpcodeEntry& entry = context.OpcodeTable[decoded.OpcodeIndex];
      JumpKind_ = entry.JumpKind;
      WritesRegister_ = entry.WritesRegister == 1;
    }
  }

  int16_t JumpKind() const { return JumpKind_; }
  bool IsConditional() const { return JumpKind_ == static_cast<int16_t>(JumpKindType::Conditional); }
  bool IsJumpLike() const { return JumpKind_ > 0; }

  void DecodeFirst(OperandFields& op) {
    if (IsConditional() && CharAt(op.Text, 0) == '&') {
      op.Text = op.Text.view().substr(1);
      Decoded_.PredictedTaken = true;
    }
    // Only a jump reads "+" and "-" as a distance from its own address; for any other
    // instruction MOV +5, R01 names the address 5.
    if (IsJumpLike() && (CharAt(op.Text, 0) == '+' || CharAt(op.Text, 0) == '-')) {
      Decoded_.IsRelative = true;
      DecodeRelative(op);
      return;
    }
    TakeLiteralMark(op);
    if (DecodeFirstNumber(op)) return;
    if (op.LitVal) Refuse();
    if (DecodeIndirect(op) || DecodeRegister(op)) {
      CheckRegisterRange(op);
      return;
    }
    if (CharAt(op.Text, 0) == '$') {
      DecodeLabel(op);
      return;
    }
    Refuse();
  }

  void DecodeSecond(OperandFields& op) {
    if (CharAt(op.Text, 0) == '+' || CharAt(op.Text, 0) == '-') {
      DecodeRelative(op);
      return;
    }
    TakeLiteralMark(op);
    if (IsWholeNumber(op.Text)) {
      SetOperandVal(op, op.Text);
      SetMode(op, op.Mode == 0 ? OperandMode::Literal : OperandMode::DirectAddress);
      return;
    }
    if (op.LitVal) Refuse();
    if (DecodeIndirect(op) || DecodeRegister(op)) {
      CheckRegisterRange(op);
      return;
    }
    Refuse();
  }

 private:
  [[noreturn]] void Refuse() const {
    throw SimError(kIllegalInstructionError, "Illegal instruction " + std::string(Instruction_));
  }

  void SetMode(OperandFields& op, OperandMode mode) {
    op.Mode = static_cast<int16_t>(mode);
    Decoded_.ByteSize = static_cast<int16_t>(Decoded_.ByteSize + kOperandSize[op.Mode]);
  }

  void TakeLiteralMark(OperandFields& op) {
    if (CharAt(op.Text, 0) != '#') return;
    op.LitVal = true;
    op.Mode = static_cast<int16_t>(OperandMode::Literal);
    op.Text = op.Text.view().substr(1);
  }

  // "+6", "-12", "+R03", "-R03", "+@R03", "-@R03"; the "-" register forms hold the number negated.
  void DecodeRelative(OperandFields& op) {
    const int16_t sign = CharAt(op.Text, 0) == '-' ? -1 : 1;
    op.Sign = sign;
    const std::string_view text = op.Text;
    if (CharAt(text, 1) == 'R') {
      MarkRelativeRegister(op, ReadRegisterNumber(text.substr(2, 2)), sign, OperandMode::RelativeRegister);
    } else if (CharAt(text, 1) == '@') {
      if (CharAt(text, 2) != 'R') Refuse();
      MarkRelativeRegister(op, ReadRegisterNumber(text.substr(3, 2)), sign, OperandMode::RelativeRegisterIndirect);
    } else {
      // A distance must be a number, or the instruction could be stored and then never assembled.
      if (!IsWholeNumber(text.substr(1))) Refuse();
      op.LitVal = true;
      SetOperandVal(op, op.Text);
      SetMode(op, OperandMode::Relative);
    }
  }

  void MarkRelativeRegister(OperandFields& op, int16_t number, int16_t sign, OperandMode mode) {
    // The direction is the sign of the register number, and R00 has none: "-R00" and
    // "-@R00" would run and be stored as "+R00" and "+@R00".
    if (sign < 0 && number == 0) Refuse();
    op.IsRegister = true;
    op.RegIndirect = true;
    op.RegNo = static_cast<int16_t>(sign * number);
    SetMode(op, mode);
  }

  // The first operand reads numbers as students type them, "H1F" included, and keeps the
  // value in decimal.
  bool DecodeFirstNumber(OperandFields& op) {
    int16_t value = 0;
    // The common case of a whole number is read without the general number reader; the
    // result is the same, an overflow included.
    if (SupportModule::ReadWholeNumber16(op.Text, value)) {
      SetDecimalVal(op, value);
      SetMode(op, op.Mode == 0 ? OperandMode::Literal : OperandMode::DirectAddress);
      return true;
    }
    const bool hexadecimal = CharAt(op.Text, 0) == 'H' || CharAt(op.Text, 0) == 'h';
    std::string normalised;
    if (!SupportModule::ParseNumber16(op.Text, value, hexadecimal ? &normalised : nullptr)) return false;
    if (hexadecimal) op.Text = normalised;
    SetDecimalVal(op, value);
    SetMode(op, op.Mode == 0 ? OperandMode::Literal : OperandMode::DirectAddress);
    return true;
  }

  // "@R02" names a register that holds the address; "@100" a memory cell that holds it.
  bool DecodeIndirect(OperandFields& op) {
    if (CharAt(op.Text, 0) != '@') return false;
    const std::string_view text = op.Text;
    if (CharAt(text, 1) == 'R') {
      op.IsRegister = true;
      op.RegIndirect = true;
      op.RegNo = ReadRegisterNumber(text.substr(2));
      SetMode(op, OperandMode::RegisterIndirect);
    } else if (IsWholeNumber(text.substr(1))) {
      op.MemIndirect = true;
      SetOperandVal(op, text.substr(1));
      SetMode(op, OperandMode::MemoryIndirect);
    } else {
      Refuse();
    }
    return true;
  }

  // "R" and two digits (a further character is not looked at), or PC, SR, SP.
  bool DecodeRegister(OperandFields& op) {
    if (CharAt(op.Text, 0) == 'R') {
      op.IsRegister = true;
      op.RegNo = ReadRegisterNumber(std::string_view(op.Text).substr(1, 2));
      SetMode(op, OperandMode::Register);
      return true;
    }
    if (!SpecialRegister(op.Text, op.RegNo)) return false;
    op.IsRegister = true;
    SetMode(op, OperandMode::Register);
    // Writing the program counter is a jump.
    if (op.RegNo == kProgramCounterRegister && WritesRegister_) Decoded_.JumpState = 1;
    return true;
  }

  void DecodeLabel(OperandFields& op) {
    const std::string_view label = std::string_view(op.Text).substr(1);
    const int16_t address = Context_.Labels ? Context_.Labels->GetProgramLabelAddress(label, Context_.BaseAddress)
                                            : ProgramLabelTable::kNoAddress;
    SetDecimalVal(op, address);
    SetMode(op, OperandMode::DirectAddress);
  }

  // Register numbers above the register set and below the special registers are refused here;
  // the register set's own size is refused by the verifier with its own error.
  void CheckRegisterRange(const OperandFields& op) const {
    if (op.RegNo > Context_.RegisterCount && op.RegNo < kStackPointerRegister) Refuse();
  }

  std::string_view Instruction_;
  DecodedInstruction& Decoded_;
  const DecodeContext& Context_;
  int16_t JumpKind_ = 0;
  bool WritesRegister_ = false;
};

void AssignTrimmed(InternedText& target, std::string_view text) { target = TrimBlanks(text); }

void SetCurrentInstBytes(const DecodeContext& context, int16_t size) {
  if (context.CurrentInstBytes) *context.CurrentInstBytes = size;
}

// A conditional jump follows the pipeline's prediction when it says the jump is taken.
void PredictJump(int16_t Kind, DecodedInstruction& Decoded, const DecodeContext& Context, bool& PredictedJump) {
  if (Kind != static_cast<int16_t>(JumpKindType::Conditional) || !Context.Prediction) return;
  if (!Context.Prediction->FollowPrediction(Context.PCRegisterVirtual)) return;
  PredictedJump = true;
  Decoded.JumpState = 3;
  Decoded.JumpPredicted = true;
  Decoded.PredictedSlotAddress = Context.PCRegisterVirtual;
}

// A call is never fully decoded here; an unconditional jump or return only while its
// target is not forwarded early; a conditional jump unless it is marked predicted taken.
bool FullyDecoded(int16_t Kind, const DecodedInstruction& Decoded, const DecodeContext& Context) {
  if (Kind < 1) return true;
  if (Kind == static_cast<int16_t>(JumpKindType::Call)) return false;
  return !((Kind > 1 && Context.OperandForwarding) || Decoded.PredictedTaken);
}

}  // namespace

std::string_view MnemonicOf(std::string_view Instruction) {
  const size_t blank = Instruction.find(' ');
  return blank == std::string_view::npos ? Instruction : TrimBlanks(Instruction.substr(0, blank));
}

bool InstDecoder(std::string_view Instruction, DecodedInstruction& Decoded, const DecodeContext& Context) {
  Decoded.Reset();
  Decoded.Address = Context.PCRegisterVirtual;
  Decoded.OpCode = MnemonicOf(Instruction);
  Decoded.OpcodeIndex = Context.OpcodeTable.OpcodeOf(Decoded.OpCode);
  if (Decoded.OpcodeIndex == OpcodeTableType::kUnknownOpcode) {
    throw SimError(kIllegalInstructionError,
                   "Bad opcode " + Decoded.OpCode.str() + " at address " + std::to_string(Decoded.Address));
  }
  bool predictedJump = false;
  return InstDecode(Instruction, Decoded, Context, predictedJump);
}

bool InstDecode(std::string_view Inst, DecodedInstruction& Decoded, const DecodeContext& Context, bool& PredictedJump,
                bool* InstDecoded) {
  if (InstDecoded) *InstDecoded = false;
  PredictedJump = false;
  Decoded.ByteSize = 0;

  const size_t blank = Inst.find(' ');
  if (blank == std::string_view::npos) {
    if (Inst.empty()) return false;
    Decoded.ByteSize = 1;
    SetCurrentInstBytes(Context, 1);
    if (InstDecoded) *InstDecoded = true;
    return true;
  }

  OperandDecoder decoder(Inst, Decoded, Context);
  PredictJump(decoder.JumpKind(), Decoded, Context, PredictedJump);

  Decoded.ByteSize = 1;
  const size_t comma = Inst.find(',', blank);
  if (comma != std::string_view::npos) {
    Decoded.Opnd1.Present = Decoded.Opnd2.Present = true;
    AssignTrimmed(Decoded.Opnd1.Text, Inst.substr(blank, comma - blank));
    AssignTrimmed(Decoded.Opnd2.Text, Inst.substr(comma + 1));
  } else if (Inst != Decoded.OpCode) {
    Decoded.Opnd1.Present = true;
    AssignTrimmed(Decoded.Opnd1.Text, Inst.substr(blank));
  }

  Decoded.Opnd1.Mode = static_cast<int16_t>(OperandMode::Absent);
  if (Decoded.Opnd1.Present) decoder.DecodeFirst(Decoded.Opnd1);
  Decoded.Opnd2.Mode = static_cast<int16_t>(OperandMode::Absent);
  if (Decoded.Opnd2.Present) decoder.DecodeSecond(Decoded.Opnd2);

  SetCurrentInstBytes(Context, Decoded.ByteSize);
  if (InstDecoded) *InstDecoded = FullyDecoded(decoder.JumpKind(), Decoded, Context);
  return true;
}

bool InstDecodeFrom(const DecodedInstruction& Earlier, DecodedInstruction& Decoded, const DecodeContext& Context,
                    bool& PredictedJump, bool* InstDecoded) {
  PredictedJump = false;
  const int16_t kind =
      Context.OpcodeTable.IsOpcode(Decoded.OpcodeIndex) ? Context.OpcodeTable[Decoded.OpcodeIndex].JumpKind : int16_t{0};
  Decoded.ByteSize = Earlier.ByteSize;
  Decoded.Opnd1 = Earlier.Opnd1;
  Decoded.Opnd2 = Earlier.Opnd2;
  Decoded.IsRelative = Earlier.IsRelative;
  Decoded.PredictedTaken = Earlier.PredictedTaken;
  if (Earlier.JumpState == 1) Decoded.JumpState = 1;
  const bool withOperands = Earlier.Opnd1.Present;
  if (withOperands) PredictJump(kind, Decoded, Context, PredictedJump);
  SetCurrentInstBytes(Context, Decoded.ByteSize);
  if (InstDecoded) *InstDecoded = !withOperands || FullyDecoded(kind, Decoded, Context);
  return Decoded.ByteSize > 0;
}

bool SpecialRegister(std::string_view Opnd, int16_t& RegNo) {
  if (Opnd.size() < 2) return false;
  const std::string_view name = Opnd.substr(0, 2);
  if (name == "PC")
    RegNo = kProgramCounterRegister;
  else if (name == "SR")
    RegNo = kStatusRegister;
  else if (name == "SP")
    RegNo = kStackPointerRegister;
  else {
    RegNo = 0;
    return false;
  }
  return true;
}

bool IsCharacter(std::string_view Char, int16_t& Code) {
  const std::string_view text = TrimBlanks(Char);
  if (text.size() != 3 || text.front() != '\'' || text.back() != '\'') return false;
  Code = static_cast<unsigned char>(text[1]);
  return true;
}

namespace SupportModule {

bool SpecialRegisterNumber(std::string_view Text, int16_t* Number) {
  int16_t number = 0;
  const bool special = SpecialRegister(Text, number);
  if (Number && Text.size() >= 2) *Number = number;
  return special;
}

}  // namespace SupportModule

}  // namespace pentavore
