/*
 * Turns operand texts into numbers once, at decoding, and gives the stages the register number or
 * display text of an operand.
 */
#include "cpu/decoded_instruction.h"

#include <cstdlib>
#include <string>
#include <type_traits>

namespace pentavore {

// The stages and the pipeline copy decoded instructions on every clock; with texts held as
// handles such a copy moves plain bytes.
static_assert(std::is_trivially_copyable_v<DecodedInstruction>);

int16_t RegisterNumberOf(const OperandFields& Operand) {
  const auto mode = Operand.ModeKind();
  if (mode != OperandMode::RelativeRegister && mode != OperandMode::RelativeRegisterIndirect) return Operand.RegNo;
  // Widened to int because the magnitude of -32768 does not fit 16 bits; it is cut to 32767, while
  // -3 simply gives 3.
  const int magnitude = std::abs(static_cast<int>(Operand.RegNo));
  return static_cast<int16_t>(magnitude > INT16_MAX ? INT16_MAX : magnitude);
}

bool ReadOperandNumber(std::string_view Text, int16_t& Value) {
  size_t at = 0;
  bool negative = false;
  if (at < Text.size() && (Text[at] == '+' || Text[at] == '-')) negative = Text[at++] == '-';
  int32_t value = 0;
  for (; at < Text.size() && Text[at] >= '0' && Text[at] <= '9'; ++at) {
    value = value * 10 + (Text[at] - '0');
    // 32768 passes here because "-32768" fits and the sign is applied only afterwards; "+32768" is
    // refused below. Stopping inside the loop also keeps long digit strings from overflowing the
    // sum.
    if (value > 32768) return false;
  }
  if (negative) value = -value;
  if (value > INT16_MAX) return false;
  Value = static_cast<int16_t>(value);
  return true;
}

void SetOperandVal(OperandFields& Operand, std::string_view Val) {
  Operand.Val = Val;
  Operand.HasNumber = ReadOperandNumber(Val, Operand.Number);
}

std::string ValText(const OperandFields& Operand) {
  return Operand.HasLoadedData ? std::to_string(Operand.LoadedData) : Operand.Val.str();
}

}  // namespace pentavore
