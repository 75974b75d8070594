#pragma once
// A number as a person may type it into a box (blanks around, a sign, a fraction, an
// exponent), rounded to the nearest whole number with halves to the even one.

#include <cstdint>
#include <optional>
#include <string_view>

namespace pentavore {

// Nothing for a text that is no number; a number beyond 16 bits raises the overflow fault.
std::optional<int16_t> ReadRoundedNumber(std::string_view Text);

}  // namespace pentavore
