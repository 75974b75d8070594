/*
 * Turns a decoded instruction into its bytes and turns bytes back into instruction text. On the
 * way out, AssembleInstruction decodes the text and hands the result to EncodeInstruction, which
 * writes the opcode and then each present operand through a ByteWriter. On the way back,
 * ReadInstructionBytes has to run first, because InstructionTextOf relies on the opcode and
 * operand count it has checked. Both directions share the mode numbers 0 to 7 and the data sizes,
 * so a changed operand layout must be changed in both.
 */
#include "cpu/instruction_encoding.h"

#include <cstdlib>

#include "cpu/instruction_verifier.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

// Two texts one after the other. (Built by appending: adding a text to a short literal
// trips a false alarm of the compiler's optimiser.)
std::string Joined(std::string_view first, std::string_view second) {
  std::string text;
  text.reserve(first.size() + second.size());
  text.append(first).append(second);
  return text;
}

// Data bytes after the mode byte, by mode 0 to 7.
constexpr int kDataSize[] = {2, 1, 2, 1, 2, 1, 2, 2};

bool IsValidMode(int mode) { return mode >= 0 && mode <= 7; }

// A value text of the decoder: an optional sign and decimal digits, blanks around allowed.
int16_t ValueOfText(std::string_view text) {
  int16_t value = 0;
  if (!SupportModule::ReadWholeNumber16(SupportModule::TrimBlanks(text), value)) throw ConversionFault();
  return value;
}

uint8_t RegisterByte(int16_t regNo) {
  if (regNo < 0 || regNo > 255) throw OverflowFault();
  return static_cast<uint8_t>(regNo);
}

// Appends to the caller's InstructionBytes without a bounds check. The array's seven bytes suffice
// because EncodeInstruction writes at most an opcode and two operands of three bytes each.
class ByteWriter {
 public:
  explicit ByteWriter(InstructionBytes& out) : Out_(out) {}
  void Byte(uint8_t value) { Out_.Bytes[Out_.Count++] = value; }
  void Word(int16_t value) {
    // Splitting the unsigned bit pattern keeps negative values intact: -12 is 0xFFF4 and goes out
    // as 0xFF, 0xF4.
    const auto pattern = static_cast<uint16_t>(value);
    Byte(static_cast<uint8_t>(pattern >> 8));
    Byte(static_cast<uint8_t>(pattern & 0xFF));
  }

 private:
  InstructionBytes& Out_;
};

void EncodeOperand(const OperandFields& op, ByteWriter& out) {
  // Checked before anything is written, because the mode byte later tells ReadInstructionBytes how
  // much data follows.
  if (!IsValidMode(op.Mode))
    throw SimError(kBadAddressingModeError, Joined("Bad addressing mode ", std::to_string(op.Mode)));
  out.Byte(static_cast<uint8_t>(op.Mode));
  switch (op.ModeKind()) {
    case OperandMode::Literal:
    case OperandMode::DirectAddress:
    case OperandMode::MemoryIndirect:
      // Val holds the number without its "#" or "@" mark; only the mode byte keeps these three
      // forms apart.
      out.Word(ValueOfText(op.Val));
      break;
    case OperandMode::Register:
    case OperandMode::RegisterIndirect:
      out.Byte(RegisterByte(op.RegNo));
      break;
    case OperandMode::Relative:
      out.Byte(SupportModule::Int16ToByte(ValueOfText(op.Val)));
      break;
    case OperandMode::RelativeRegister:
    case OperandMode::RelativeRegisterIndirect:
      // The sign of the register number is the direction, so it needs a signed word: RegisterByte
      // would refuse the -12 of "-R12".
      out.Word(op.RegNo);
      break;
    case OperandMode::Absent:
      break;
  }
}

[[noreturn]] void BadCodeFormat(std::string_view what) {
  throw SimError(kBadCodeFormatError, Joined("Dis-assembly failed - bad code format: OpCode = ", what));
}

std::string RegisterText(std::string_view prefix, int number) {
  return Joined(prefix, SupportModule::PaddedNumber(number, 2));
}

std::string SignedText(std::string_view plus, std::string_view minus, int value) {
  // The value is an int, so negating even the smallest 16-bit number, -32768, does not overflow.
  return value < 0 ? Joined(minus, std::to_string(-value)) : Joined(plus, std::to_string(value));
}

// A relative register operand names its register in two digits, as every register text does.
std::string SignedRegisterText(std::string_view plus, std::string_view minus, int value) {
  return value < 0 ? RegisterText(minus, -value) : RegisterText(plus, value);
}

}  // namespace

InstructionBytes EncodeInstruction(const DecodedInstruction& Decoded, const OpcodeTableType& OpcodeTable) {
  // The opcode is looked up from the mnemonic again and OpcodeIndex is not read, so Decoded.OpCode
  // must be set.
  const int16_t opcode = OpcodeTable.FindOpCode(Decoded.OpCode);
  if (opcode == OpcodeTableType::kNotFound) {
    throw SimError(kIllegalInstructionError, Joined(Joined("Bad opcode ", Decoded.OpCode),
                                                    Joined(" at address ", std::to_string(Decoded.Address))));
  }
  InstructionBytes bytes;
  ByteWriter out(bytes);
  out.Byte(static_cast<uint8_t>(opcode));
  // Only mode and data are stored. A label has already become its address and a "&" mark has no
  // byte, so neither reappears in text made from the bytes.
  if (Decoded.Opnd1.Present) EncodeOperand(Decoded.Opnd1, out);
  if (Decoded.Opnd2.Present) EncodeOperand(Decoded.Opnd2, out);
  return bytes;
}

void AssembleInstruction(std::string_view Instruction, int16_t& InstBytes, std::vector<uint8_t>& InstData,
                         DecodedInstruction& Decoded, const DecodeContext& Context) {
  // Reset before decoding, so that a throwing decode leaves one zero byte and a count of 0 instead
  // of the previous instruction's data.
  InstData.assign(1, 0);
  InstBytes = 0;
  InstDecoder(Instruction, Decoded, Context);
  const InstructionBytes bytes = EncodeInstruction(Decoded, Context.OpcodeTable);
  InstData.assign(bytes.Bytes.begin(), bytes.Bytes.begin() + bytes.Count);
  InstBytes = bytes.Count;
}

InstructionOfBytes ReadInstructionBytes(std::span<const uint8_t> Bytes, const OpcodeTableType& OpcodeTable) {
  if (Bytes.empty()) BadCodeFormat("");
  InstructionOfBytes result;
  result.Opcode = Bytes[0];
  if (!OpcodeTable.IsOpcode(result.Opcode)) BadCodeFormat(std::to_string(result.Opcode));
  const OpcodeEntry& entry = OpcodeTable[result.Opcode];
  // Nothing in the bytes marks the last operand, so the count has to come from the format class. A
  // class that admits no combination gives -1 and is refused.
  result.OperandCount = OperandCountOfFormat(entry.FormatClass);
  if (result.OperandCount < 0) BadCodeFormat(entry.Mnemonic);

  size_t position = 1;
  for (int i = 0; i < result.OperandCount; ++i) {
    if (position >= Bytes.size()) BadCodeFormat(entry.Mnemonic);
    const int mode = Bytes[position++];
    if (!IsValidMode(mode)) {
      throw SimError(kBadAddressingModeError, Joined(Joined("Bad addressing mode ", std::to_string(mode)),
                                                     Joined(" at address ", std::to_string(position))));
    }
    // position already stands behind the mode byte. With three bytes in all and mode 0 at index 1,
    // position is 2 and 2 + 2 exceeds 3, so the cut-off operand is refused before its second data
    // byte is read.
    if (position + kDataSize[mode] > Bytes.size()) BadCodeFormat(entry.Mnemonic);
    OperandBytes& operand = result.Operands[i];
    operand.Mode = static_cast<int16_t>(mode);
    if (kDataSize[mode] == 2) {
      // The bytes are joined before the sign is extended: 0xFF and 0xF4 give 0xFFF4, which is -12.
      operand.Data = SupportModule::SignExtend16((Bytes[position] << 8) | Bytes[position + 1]);
    } else if (mode == static_cast<int>(OperandMode::Relative)) {
      operand.Data = SupportModule::SignExtend8(Bytes[position]);
    } else {
      // A register byte stays unsigned, so 255 still means PC and does not turn into -1.
      operand.Data = Bytes[position];
    }
    position += kDataSize[mode];
  }
  // Bytes behind the last operand are not looked at; Length tells the caller where they begin.
  result.Length = static_cast<int16_t>(position);
  return result;
}

std::string OperandTextOf(const OperandBytes& Operand) {
  const int data = Operand.Data;
  switch (static_cast<OperandMode>(Operand.Mode)) {
    case OperandMode::Literal:
      return Joined("#", std::to_string(data));
    case OperandMode::Register:
      // The special registers need their names, because the decoder reads just two digits after a
      // plain "R" and could not get 253 to 255 back from a number.
      if (data == kStackPointerRegister) return "SP";
      if (data == kStatusRegister) return "SR";
      if (data == kProgramCounterRegister) return "PC";
      return RegisterText("R", data);
    case OperandMode::DirectAddress:
      return std::to_string(data);
    case OperandMode::RegisterIndirect:
      return RegisterText("@R", data);
    case OperandMode::MemoryIndirect:
      return Joined("@", std::to_string(data));
    case OperandMode::Relative:
      return SignedText("+", "-", data);
    case OperandMode::RelativeRegister:
      return SignedRegisterText("+R", "-R", data);
    case OperandMode::RelativeRegisterIndirect:
      return SignedRegisterText("+@R", "-@R", data);
    case OperandMode::Absent:
      break;
  }
  return "?";
}

std::string InstructionTextOf(const InstructionOfBytes& Instruction, const OpcodeTableType& OpcodeTable) {
  std::string text = OpcodeTable[Instruction.Opcode].Mnemonic;
  for (int i = 0; i < Instruction.OperandCount; ++i) {
    text += i == 0 ? " " : ", ";
    text += OperandTextOf(Instruction.Operands[i]);
  }
  return text;
}

}  // namespace pentavore
