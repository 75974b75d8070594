/*
 * Builds literal operands and classifies operand texts, mostly by their first character and
 * without keeping any state.
 */
#include "compiler/back/operand_texts.h"

#include <cstdint>

#include "cpu/instruction_decoder.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore::SupportModule {

std::string ImmediateOperand(int64_t Value) { return "#" + std::to_string(Value); }

bool IsImmediateOperand(std::string_view Text) { return !Text.empty() && Text.front() == '#'; }

bool IsRegisterOperand(std::string_view Text) {
  if (Text.empty()) return false;
  // The letter R alone decides; the digits after it are not checked, so true does not promise a
  // valid register number.
  return Text.front() == 'R' || SpecialRegisterNumber(Text);
}

bool IsNumericOperand(std::string_view Text) {
  int16_t value = 0;
  try {
    return ParseNumber16(Text, value);
  } catch (const SimError&) {
    return true;  // a number, only too large for a word
  }
}

}  // namespace pentavore::SupportModule
