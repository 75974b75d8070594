/*
 * Tests and converts token texts by ASCII letters and digits alone. The comparing and converting
 * helpers share one upper-casing step, and a number's double value can be narrowed to a clamped
 * 16-bit integer.
 */
#include "compiler/front/token_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pentavore::SupportModule {

namespace {
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string UpperCase(std::string_view Text) {
  std::string upper(Text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

// Only Keyword is folded, so a Text of "byte" does not match "BYTE".
bool EqualsUpper(std::string_view Text, std::string_view Keyword) {
  if (Text.size() != Keyword.size()) return false;
  for (size_t i = 0; i < Text.size(); ++i)
    if (Text[i] != Upper(Keyword[i])) return false;
  return true;
}

std::optional<double> NumericTokenValue(std::string_view Text) {
  size_t digits = 0;
  while (digits < Text.size() && IsDigit(Text[digits])) ++digits;
  if (digits == 0) return std::nullopt;
  if (digits < Text.size()) {
    // An exponent needs at least one digit and takes no sign: "1E3" is 1000, while "1E" has no
    // value.
    if (Upper(Text[digits]) != 'E' || digits + 1 == Text.size()) return std::nullopt;
    for (size_t i = digits + 1; i < Text.size(); ++i)
      if (!IsDigit(Text[i])) return std::nullopt;
  }
  return std::strtod(std::string(Text).c_str(), nullptr);
}

bool IsDecimalDigits(std::string_view Text) {
  return !Text.empty() && std::all_of(Text.begin(), Text.end(), IsDigit);
}

int16_t RoundedToInt16(double Value) {
  // Clamping must precede the cast, which is undefined outside 16 bits: 40000 gives 32767, 2.5
  // gives 2.
  return static_cast<int16_t>(std::clamp(std::nearbyint(Value), -32768.0, 32767.0));
}

}  // namespace pentavore::SupportModule
