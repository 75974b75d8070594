/*
 * Reads operand texts in two independent ways: into flags and numbers that describe them, and into
 * the mode byte and data bytes of the machine instruction. DecodeInstructionOperands runs the same
 * classification over both operands, while EncodeOperandText appends one operand to the caller's
 * instruction bytes. Both share the digit and number helpers, which report unsuitable text as
 * false instead of raising an error.
 */
#include "compiler/back/operand_summary.h"

#include "cpu/instruction_decoder.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

// The limit of three digits keeps a register number at 999 or below, so RegisterNumber can narrow
// it without loss.
bool Digits(std::string_view Text) {
  if (Text.empty() || Text.size() > 3) return false;
  for (const char c : Text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Expects text that has passed the Digits test, as it checks nothing itself; "05" gives 5.
int16_t RegisterNumber(std::string_view Digits) {
  int number = 0;
  for (const char c : Digits) number = number * 10 + (c - '0');
  return static_cast<int16_t>(number);
}

// A number as the compiler writes it (decimal, an optional sign); none for anything else
// or for a value beyond 16 bits.
bool NumberOf(std::string_view Text, int16_t& Value) {
  try {
    return SupportModule::ReadWholeNumber16(Text, Value);
  } catch (const SimError&) {
    return false;
  }
}

// References to one operand's fields in an OperandSummary, so that Summarise can serve both
// operands. They are bound by position, and swapping two of the same type would still compile, so
// the order here must match both lists in DecodeInstructionOperands.
struct SummaryOperand {
  bool& IsAddress;
  bool& IsLiteral;
  int16_t& Value;
  bool& IsRegister;
  bool& IsIndirect;
  bool& AnyRegister;
  int16_t& Register;
};

void Summarise(std::string_view Text, int16_t Address, SummaryOperand Out) {
  if (Text.empty()) return;
  int16_t number = 0;
  if (Text.front() == 'R') {
    if (Digits(Text.substr(1))) {
      Out.IsRegister = true;
      Out.Register = RegisterNumber(Text.substr(1));
    }
  } else if (Text.front() == '@') {
    if (Text.size() > 1 && Text[1] == 'R' && Digits(Text.substr(2))) {
      Out.IsIndirect = true;
      Out.Register = RegisterNumber(Text.substr(2));
    }
  } else if (NumberOf(Text, number)) {
    Out.IsAddress = true;
    const bool relative = Text.front() == '+' || Text.front() == '-';
    // A relative operand becomes the address it leads to: "-6" at address 100 gives 94. NumberOf
    // has read the sign along with the digits, so adding is right for both directions.
    Out.Value = relative ? static_cast<int16_t>(Address + number) : number;
  } else if (Text.front() == '#' && NumberOf(Text.substr(1), number)) {
    Out.IsLiteral = true;
    Out.Value = number;
  }
  Out.AnyRegister = Out.IsRegister || Out.IsIndirect;
}

void Append(InstructionBytes& Code, int32_t Byte) {
  if (Code.Count < kMaxInstructionBytes) Code.Bytes[static_cast<size_t>(Code.Count++)] = static_cast<uint8_t>(Byte);
}

// The high byte goes first: 300 is written as 1, 44 and -5 as 255, 251.
void AppendWord(InstructionBytes& Code, int32_t Value) {
  const int32_t word = SupportModule::LowWord(Value);
  Append(Code, word >> 8);
  Append(Code, word & 0xFF);
}

}  // namespace

// Each form is checked completely before its first byte is appended, so a false result leaves Code
// unchanged.
bool EncodeOperandText(std::string_view Text, InstructionBytes& Code) {
  if (Text.empty()) return false;
  int16_t number = 0;
  const std::string_view rest = Text.substr(1);
  switch (Text.front()) {
    case '#':
      if (!NumberOf(rest, number)) return false;
      Append(Code, 0);
      AppendWord(Code, number);
      return true;
    case 'R':
      if (!Digits(rest)) return false;
      Append(Code, 1);
      Append(Code, RegisterNumber(rest));
      return true;
    case '@':
      if (!rest.empty() && rest.front() == 'R' && Digits(rest.substr(1))) {
        Append(Code, 3);
        Append(Code, RegisterNumber(rest.substr(1)));
        return true;
      }
      if (!NumberOf(rest, number)) return false;
      Append(Code, 4);
      AppendWord(Code, number);
      return true;
    case '+':
    case '-':
      if (!rest.empty() && rest.front() == 'R' && Digits(rest.substr(1))) {
        const int16_t registerNumber = RegisterNumber(rest.substr(1));
        Append(Code, 6);
        // The direction is kept in the sign of the register number: "-R05" is written as mode 6
        // and the word for -5.
        AppendWord(Code, Text.front() == '+' ? registerNumber : -registerNumber);
        return true;
      }
      // The whole text is read, sign included, and the distance then takes a single byte where
      // other numbers take a word.
      if (!NumberOf(Text, number)) return false;
      Append(Code, 5);
      Append(Code, SupportModule::Int16ToByte(number));
      return true;
    default:
      break;
  }
  if (NumberOf(Text, number)) {
    Append(Code, 2);
    AppendWord(Code, number);
    return true;
  }
  int16_t special = 0;
  if (!SupportModule::SpecialRegisterNumber(Text, &special)) return false;
  Append(Code, 1);
  Append(Code, special);
  return true;
}

void DecodeInstructionOperands(OperandSummary& Summary, int16_t Address, std::string_view Mnemonic,
                               std::string_view Operand1, std::string_view Operand2) {
  OperandSummary& s = Summary;
  // Clears what an earlier instruction left behind, since Summarise only sets what it finds.
  // Mnemonic must therefore not be a view of the summary's own string.
  s = OperandSummary{};
  s.Mnemonic = Mnemonic;
  Summarise(Operand1, Address,
            {s.FirstIsAddress, s.FirstIsLiteral, s.FirstValue, s.FirstIsRegister, s.FirstIsIndirect,
             s.FirstAnyRegister, s.FirstRegister});
  Summarise(Operand2, Address,
            {s.SecondIsAddress, s.SecondIsLiteral, s.SecondValue, s.SecondIsRegister, s.SecondIsIndirect,
             s.SecondAnyRegister, s.SecondRegister});
}

// Halves the value until 1 is left: 8 takes three steps and gives 3. Zero, negative values and 1
// give false. Exponent has meaning only on true; 12 stops at 3 with Exponent at 2.
bool IsPowerOfTwo(int16_t Value, int16_t& Exponent) {
  Exponent = 0;
  int value = Value;
  while (value > 0 && value % 2 == 0) {
    value /= 2;
    ++Exponent;
    if (value == 1) return true;
  }
  return false;
}

}  // namespace pentavore
